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

// A battle won: the player's whole row of the event's table (its `tablename`).
std::string scoreUpsertStatement(const std::string& table, std::int64_t aid,
                                 const RaidScoreRecord& row);

}  // namespace game
