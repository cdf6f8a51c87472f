#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// A row of a score battle's own table (the event's `tablename`): the player's wins, total score,
// last score tier received and the boss met next. `next` 0 stands for 1, `nextLv` 0 or less too.
struct RaidScoreRecord {
    std::int64_t id = 0;
    std::int64_t win = 0, score = 0, gift = 0, next = 0, nextLv = 0;

    static const RowDescriptor<RaidScoreRecord>& rowDescriptor();
};

// The boss met next, as the row's `next` and `nextLv`.
struct RaidPair {
    std::int64_t next = 1, nextLv = 1;
    bool operator==(const RaidPair&) const = default;
};

// The ranking's page size, and how many rows each half of the page around the player asks for.
inline constexpr int kRankingPage = 20;
inline constexpr int kRankingHalf = kRankingPage / 2 + 1;

// The statements the game sends the event's score table, before form encoding. `table` is the
// event's `tablename`.

// A battle won: the player's whole row.
std::string scoreUpsertStatement(const std::string& table, std::int64_t aid,
                                 const RaidScoreRecord& row);
// The enemy refresh: the boss met next.
std::string scoreRefreshStatement(const std::string& table, std::int64_t aid, RaidPair pair);
// A page of the ranking from its top, `offset` rows down.
std::string rankingTopStatement(const std::string& table, std::int64_t offset);
// The page around a score: half above it, half below.
std::string rankingAroundStatement(const std::string& table, std::int64_t score);

}  // namespace game
