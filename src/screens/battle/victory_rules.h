#pragma once

// The arithmetic of a battle's end: stars and the gold multiplier, the one level a clear can
// give, the stage's star list, the score battle's score and gift tiers, the arena's news board.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/bulletin_row.h"
#include "platform/json.h"

namespace game {

// A number or a numeric text under the key; 0 otherwise.
double numberField(const platform::Json& j, const char* key);

struct Stars {
    bool a = false, b = false, c = false;
    int bonus = 0;
    double multiplier = 1;
};
Stars starsOf(int enemyBuster, int enemyMax, int turn, int mapRows, int deadCount);
// ceil(gold x multiplier).
std::int64_t multipliedGold(std::int64_t gold, double multiplier);

// Experience gained: at most one level per clear; the stamina refills to the new maximum.
struct LevelGain {
    std::int64_t lv = 1, exp = 0, power = 0;
    bool rose = false;
};
LevelGain gainExp(std::int64_t lv, std::int64_t exp, std::int64_t power, std::int64_t gain);

// The star list ("2,0,3") with the stage's entry raised to `bonus`; nothing when the stored
// entry is already as high.
std::optional<std::string> improvedStars(const std::string& data, int stage, int bonus);

// A score battle's win: m the speed multiplier, p the knock-out penalty shown (0 for none),
// s the score added.
struct RaidScore {
    double m = 1;
    std::int64_t p = 0;
    std::int64_t s = 0;
};
RaidScore raidScore(double base, double limit, int turn, int deadCount);
// At most 14 significant digits, no trailing zeros.
std::string significant14(double v);

// The objects of a list ordered by ascending `i` (equal keys keep their order); the position of
// an entry is its place in that order from 1. Anything but a list gives none.
std::vector<platform::Json> sortedByI(const platform::Json& list);

// The tiers newly reached, in position order, and the new position.
struct TiersReached {
    std::vector<platform::Json> gifts;
    std::int64_t position = 0;
};
TiersReached scoreTiers(const platform::Json& tiers, std::int64_t total, std::int64_t position);

// The board's rows (as read, any order) with the new line: newest first, at most ten,
// numbered 1 to 10.
std::vector<BulletinLine> newsBoard(const platform::Json& rows, BulletinLine added);

}  // namespace game
