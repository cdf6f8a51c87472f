#pragma once
// How many units of its character a limit break takes and what each costs.

#include <cstdint>

#include "core/rows/unit_row.h"

namespace game {

// No limit break lifts a cap past this.
inline constexpr int kLimitBreakTop = 99;

// 4 − rarity of the target's character, at least 1.
int limitBreakRequired(int no);
// (lvmax + the target's limit) × rarity × 10 gold for one material.
std::int64_t limitBreakPrice(const UnitRecord& target);

}  // namespace game
