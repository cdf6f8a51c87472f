#pragma once

#include <cstdint>

#include "core/rows/row_descriptor.h"

namespace game {

// `friends`: one row per pair of players, the smaller number in `ida`.
struct FriendRecord {
    std::int64_t id = 0;
    std::int64_t ida = 0, idb = 0;
    std::int64_t case_ = 0;  // the column `case`: 0 a pending request, 1 friends
    std::int64_t send = 0;   // the player who asked

    static const RowDescriptor<FriendRecord>& rowDescriptor();
};

}  // namespace game
