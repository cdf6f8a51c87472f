#include "screens/battle/script_contract.h"

#include "rules/script_catalogue.h"
#include "screens/battle/battle_unit.h"

namespace game {

std::string attackModuleOf(std::string_view type, int attackNo) {
    return type == "boss" ? bossAttackModuleName(attackNo) : attackModuleName(attackNo);
}

int sideSign(std::string_view type) {
    return type == "player" ? 1 : -1;
}

int sideSign(const BattleUnit& unit) {
    return sideSign(unit.type);
}

}  // namespace game
