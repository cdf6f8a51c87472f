/*
 * Picks a unit's attack module name and its direction sign by unit type; whatever is not a player,
 * blocks included, gets -1.
 */
#include "screens/battle/script_contract.h"

#include "rules/script_catalogue.h"
#include "screens/battle/battle_unit.h"

namespace game {

std::string attackModuleOf(UnitType type, int attackNo) {
    return type == UnitType::boss ? bossAttackModuleName(attackNo) : attackModuleName(attackNo);
}

int sideSign(UnitType type) {
    return type == UnitType::player ? 1 : -1;
}

int sideSign(const BattleUnit& unit) {
    return sideSign(unit.type);
}

}  // namespace game
