#pragma once

// The map drawn for a stage that has no map text of its own.

#include <string>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace platform {
class Random;
}

namespace game {

// Weight of each enemy kind of an enemy list ({"1": {...}, ...}), in kind order: `app` when
// present, else `par`, else 30; numbers given as text are read as numbers, negatives as 0.
// Keys other than "1" to "9" are passed over.
std::vector<std::pair<char, long long>> enemyWeights(const platform::Json& enemyList);

struct RandomMap {
    std::vector<std::string> rows;  // six characters each, row 1 first
    int enemies = 0;
    // The weights summed below 1, so no enemy could be drawn.
    bool noKinds = false;
};

// 20 to 30 rows; 10 to 15 enemies on rows 5 to R - 11, each kind drawn by weight; a pass in
// five tries a block instead, never on the last five rows. Ends when the enemies are placed or
// no free cell of the enemy rows is left.
RandomMap drawRandomMap(platform::Random& rng, const platform::Json& enemyList);

}  // namespace game
