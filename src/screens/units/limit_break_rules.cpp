/*
 * Works out from the character's rarity how many units a limit break takes, and from its level cap
 * what each one costs.
 */
#include "screens/units/limit_break_rules.h"

#include <algorithm>

#include "rules/chara_data.h"

namespace game {

int limitBreakRequired(int no) {
    return std::max(1, 4 - lookupCharaData(no).rare);
}

std::int64_t limitBreakPrice(const UnitRecord& target) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(target.no));
    return (chara.lvmax.value_or(0) + target.limit) * chara.rare * 10;
}

}  // namespace game
