#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

// The authored story scenes of the quest areas and stages: an introduction per area
// ("area_" + id) and the scenes before a stage ("stage_" + id + "_" + stage) and after its clear
// (the same + "_e").

namespace game {

// A fresh list of steps for the key on every call, so a caller may change it; nothing for any
// other key or for a key that is not a text. The lookup is by exact text.
std::optional<platform::Json> getAdvDataJson(const platform::Json& key);

// Every key of the catalogue, in the order the scene files give them.
const std::vector<std::string>& advDataJsonKeys();

// What the scene files failed to say, one line per fault naming the file; empty when every
// file reads cleanly.
const std::vector<std::string>& advDataJsonProblems();

}  // namespace game
