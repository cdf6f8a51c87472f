/*
 * Computes the EXP that units used as materials give and the level a target reaches with it.
 * choiceExp adds up materialExp over the chosen units, and that sum is what strengthenLevelUp
 * takes as the added EXP.
 */
#include "screens/units/strengthen_rules.h"

#include <algorithm>
#include <cmath>

#include "rules/chara_data.h"
#include "rules/skill_data.h"

namespace game {

bool checkSameAtb(int noA, int noB) {
    return lookupCharaData(noA).atb == lookupCharaData(noB).atb;
}

// With rare 3 and lv 10, base is 500 and the level part 1250; an EXP skill of power 0.5 adds 250,
// and a shared attribute turns 1500 into 1800. Without a shared attribute, the cast drops any
// fraction the skills leave.
std::int64_t materialExp(const UnitRecord& material, int targetNo) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(material.no));
    const double base = 50.0 + chara.rare * chara.rare * 50.0;
    double exp = std::ceil(base * static_cast<double>(material.lv) * 0.25);
    skillAdjFunc(std::vector<std::string>{"EXP"}, chara, [&](int slot, const std::string&) {
        const int skill = slot == 1 ? chara.skill1 : slot == 2 ? chara.skill2 : 0;
        exp += base * getSkillData(skill).record.power;
    });
    if (checkSameAtb(chara.no, targetNo)) exp = std::ceil(exp * 1.2);
    return static_cast<std::int64_t>(exp);
}

// An index that is not in units adds nothing; one listed twice counts twice.
std::int64_t choiceExp(const std::map<std::string, UnitRecord>& units,
                       const std::vector<std::int64_t>& indexes, int targetNo) {
    std::int64_t sum = 0;
    for (std::int64_t index : indexes) {
        const auto it = units.find(std::to_string(index));
        if (it != units.end()) sum += materialExp(it->second, targetNo);
    }
    return sum;
}

LevelProgress strengthenLevelUp(const UnitRecord& target, std::int64_t added) {
    const int cap = getLvCap(target);
    const int type = lookupCharaData(static_cast<int>(target.no)).expType.value_or(0);
    LevelProgress out =
        gainExp(type, {static_cast<int>(target.lv), static_cast<int>(target.exp)}, added, cap);
    if (out.lv >= cap) out.exp = 0;
    return out;
}

}  // namespace game
