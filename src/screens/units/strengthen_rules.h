#pragma once
// What feeding units to a target gives: the EXP of each material, the level the target
// reaches, and the price of a material.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/rows/unit_row.h"
#include "rules/unit_growth.h"

namespace game {

inline constexpr int kStrengthenCap = 10;

// True when the two characters have the same attribute.
bool checkSameAtb(int noA, int noB);

// base = 50 + rare² × 50; ceil(base × lv / 4), plus base × power of each EXP skill of the
// character, × 1.2 (rounded up) when its attribute is the target's.
std::int64_t materialExp(const UnitRecord& material, int targetNo);
// The sum over the units of these indexes found in `units`.
std::int64_t choiceExp(const std::map<std::string, UnitRecord>& units,
                       const std::vector<std::int64_t>& indexes, int targetNo);

// The target after `added` EXP: levels while the EXP covers the need, up to the cap, where
// the EXP left is dropped.
LevelProgress strengthenLevelUp(const UnitRecord& target, std::int64_t added);

// One material costs the target's level × 100 gold.
inline std::int64_t strengthenPrice(const UnitRecord& target) {
    return target.lv * 100;
}

}  // namespace game
