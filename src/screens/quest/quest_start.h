#pragma once

// The stamina payment that starts a quest.

#include <cstdint>

#include "core/paid_chain.h"
#include "core/play_state.h"

namespace game {

// Takes the stage's cost from the player's stamina (regeneration counting from now when it was
// full) and returns the chain that saves it: one save of both columns, keyed by the values it
// found, so that a resend leaves the same row and cannot pay twice. Needs PLAYERS and MASTERS.
PaidChain questStartChain(PlayState& state, std::int64_t point);

}  // namespace game
