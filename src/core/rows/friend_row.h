#pragma once

#include <cstdint>

#include "core/rows/row_descriptor.h"

namespace game {

// The column `case` of a pair: a pending request or friends.
enum class FriendCase : std::int64_t { Request = 0, Friends = 1 };
constexpr std::int64_t caseColumn(FriendCase c) {
    return static_cast<std::int64_t>(c);
}

// `friends`: one row per pair of players, the smaller number in `ida`.
struct FriendRecord {
    std::int64_t id = 0;
    std::int64_t ida = 0, idb = 0;
    std::int64_t case_ = 0;  // the column `case` (FriendCase)
    std::int64_t send = 0;   // the player who asked

    FriendCase pairCase() const { return static_cast<FriendCase>(case_); }

    static const RowDescriptor<FriendRecord>& rowDescriptor();
};

}  // namespace game
