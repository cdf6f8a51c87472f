#pragma once

// The score battle's enemy refresh as a paid chain.

#include <cstdint>
#include <string>

#include "core/paid_chain.h"
#include "core/play_state.h"
#include "screens/quest/raid_rules.h"

namespace game {

inline constexpr std::int64_t kRefreshPrice = 10;

// Takes the refresh's diamonds and puts the pair into RAIDS, then returns the chain that saves
// them in that order: the player's `diamond`, then the pair into the event's table `table`
// (an insert-or-update of the player's row, found as RAIDS held it, or missing when RAIDS came
// from no row). A break anywhere is finished by the next start's resume, never a free refresh.
// Needs PLAYERS and RAIDS.
PaidChain raidRefreshChain(PlayState& state, const std::string& table, RaidPair pair);

}  // namespace game
