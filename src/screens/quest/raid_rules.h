#pragma once

// The arithmetic of the score battle screen and its ranking: the boss of the moment, the
// enemy refresh draw and the gift lists.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/raid_score_row.h"
#include "platform/json.h"

namespace game {

// ceil(((level - 1) x 0.1 + 1) x base) in 64-bit floating point, in this order: a base of 100
// gives 171 at level 8 (the product lies just above 170) and 130 at level 4.
std::int64_t raidBossScore(double base, std::int64_t level);

// The boss of the moment: the entry at `next` (0 stands for 1) of the list sorted by `i`, at
// `nextLv` (0 or less stands for 1), with `lv` set and `hp`, `attack` and `score` scaled.
// A `next` beyond the list counts as 1 (`indexReset` says so); an empty list gives nothing.
struct RaidBoss {
    platform::Json entry;
    std::int64_t index = 1, level = 1;
    bool indexReset = false;
};
std::optional<RaidBoss> bossOfTheMoment(const std::vector<platform::Json>& bosses,
                                        std::int64_t next, std::int64_t nextLv);

// A new pair for the enemy refresh: `next` from 1 to bossCount and `nextLv` from 1 to win + 1,
// drawn again while both equal the pair met before (as the screen counts it: 0 and a `next`
// beyond the list are 1, a level of 0 or less is 1). `draw(lo, hi)` is the game's source.
RaidPair refreshPair(const std::function<long long(long long, long long)>& draw,
                     std::int64_t bossCount, std::int64_t win, RaidPair before);

// The rows of the score-gift list: the tiers by position, those the total has reached left
// out when `filter` is set; `received` for the positions up to `gift`.
struct ScoreGiftRow {
    std::int64_t position = 0;
    std::int64_t score = 0;
    platform::Json gift;
    bool received = false;
};
std::vector<ScoreGiftRow> scoreGiftRows(const std::vector<platform::Json>& tiers, bool filter,
                                        std::int64_t total, std::int64_t gift);

// The rank-gift tiers with their ranks: each starts after the previous one and covers
// `rankqty` ranks (a last rank below 1 is raised to 1).
struct RankGiftRange {
    std::int64_t first = 1, last = 1;
    std::string heading;  // "1位", "2位～10位"
    platform::Json gifts = platform::Json::array();
};
std::vector<RankGiftRange> rankGiftRanges(const std::vector<platform::Json>& tiers,
                                          std::string_view lang = "ja");

// The JSON text of a row column as a list; `ok` false when the text is not a JSON list (an
// empty text is an empty list).
struct JsonList {
    platform::Json list = platform::Json::array();
    bool ok = true;
};
JsonList jsonListOf(const platform::Json& row, const char* column);

// The rank icon: "image/score/icon_rank_" + rank for ranks 1 to 3, else + 0.
std::string rankIcon(std::int64_t rank);

}  // namespace game
