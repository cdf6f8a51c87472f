#pragma once
// The driver's stand-in for the title's loading: an account's rows into the play state, so
// that screens can be driven on their own.

#include <cstdint>

#include "platform/platform.h"

namespace game {
class Game;
}

namespace game::app {

// Sends the loads of the account's masters, players, parties and units rows; each answer
// fills its part of the play state. Without an application row the default server map routes
// the tables.
void loadPlayerRows(Game& game, std::int64_t aid);
// What is loaded: the account, gold, the party slots, the leader and the unit indexes.
platform::Json playerSummary(Game& game);

}  // namespace game::app
