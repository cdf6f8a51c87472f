#pragma once

#include <span>
#include <string_view>

// The reach of every attack script and the one reach all boss scripts share, as fixed tables.

namespace game {

struct NumberedRange {
    int no;
    std::string_view pattern;
};

// Every attack-script number with its pattern, in ascending order.
std::span<const NumberedRange> attackRangeTable();

// Every boss-attack-script number, in ascending order.
std::span<const int> bossAttackNumbers();

// The pattern shared by all boss attacks: everything within five columns and four rows except the
// boss's own 2 x 2 body ("." and the three "0" left of, below and below-left of it).
std::string_view bossAttackRange();

}  // namespace game
