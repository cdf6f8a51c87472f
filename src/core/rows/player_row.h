#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `players`: the private state.
struct PlayerRecord {
    std::string id{};
    std::int64_t power = 0, timebase = 0, exp = 0, gold = 0, diamond = 0, unit = 0;
    std::int64_t unitindex = 0, pt = 0, login = 0, logincount = 0, piece = 0, piecetotal = 0;
    std::int64_t device = 0, review = 0;
    std::string ui{}, country{}, ver{};

    static const RowDescriptor<PlayerRecord>& rowDescriptor();
};

// The stamina check's read of the player's stamina columns.
std::string staminaStatement(std::int64_t aid);

}  // namespace game
