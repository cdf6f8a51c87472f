#pragma once

// A battle won: the clear test, the victory screen, the common rewards and the quest's chain;
// the score battle's and the arena's branches (raid_arena_outcome.cpp) follow the same start.

#include <functional>
#include <string>

#include "core/paid_chain.h"
#include "platform/json.h"

namespace game {

class ModeGame;

// What a step writing absolute values found: only that the player's account stands, since
// sending it again leaves the same rows.
RowCheck accountCheck(const std::string& aid);

// One message window with the pages (guide pictures in `navi`) and the OK picture on the last
// page (beside `picture` when given), then `then`.
void battleMessage(ModeGame& view, std::vector<std::string> pages, std::vector<std::string> navi,
                   std::function<void()> then, std::string picture = "");

}  // namespace game
