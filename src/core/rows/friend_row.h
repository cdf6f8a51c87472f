#pragma once

#include <cstdint>
#include <string>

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

// The statements the game sends `friends`.

// The player's friendships (`case` 1), as one union.
std::string friendListStatement(std::int64_t aid);
// How many requests wait for the player's answer.
std::string friendRequestCountStatement(std::int64_t aid);
// The player's pending and accepted rows (`case` below 2), as one union.
std::string friendApplicationsStatement(std::int64_t aid);
// The delete of one pair row that names the player.
std::string friendDeleteStatement(std::int64_t rowId, std::int64_t aid);

}  // namespace game
