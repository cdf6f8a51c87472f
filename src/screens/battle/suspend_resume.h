#pragma once

// The suspend record of a quest or arena battle: what the field is written as, its save and
// reset on the server, and the field rebuilt from it when the battle is resumed.

#include <string>

#include "platform/json.h"

namespace game {

class ModeGame;

// Puts breaksFunc, breaksReset and breaksRestore into the screen's hook fields.
void installSuspendResume(ModeGame& view);

// The suspend data of the running battle (the record's `data`). The helper's `party` is dropped
// from the screen's record as well.
platform::Json suspendData(ModeGame& view);

// The map text as the record keeps it: every line end as the letter "n", and back.
std::string mapToRecord(const std::string& map);
std::string mapFromRecord(const std::string& text);

// Rebuilds the field from view.breaksData (and breaksMap) and opens the input phase.
void restoreSuspended(ModeGame& view);

}  // namespace game
