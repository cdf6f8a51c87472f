#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/play_state.h"
#include "platform/json.h"

namespace game {

// The keys of the story scenes built into the client, in the order the
// developer export writes their texts.
const std::vector<std::string>& advDataKeys();

// A fresh list of steps of the built-in scene for the key (the story player
// changes steps in place); any other key gives an empty list. "story_1"
// greets the player by the name in MASTERS at the time of the call.
platform::Json getAdvData(std::string_view key, const PlayState& state);

}  // namespace game
