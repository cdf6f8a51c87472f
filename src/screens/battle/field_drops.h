#pragma once

// Gold piles, portions and traps on the field: laying them, collecting and springing them as
// units stand on them, and their lifetimes.

#include "platform/input.h"
#include "platform/json.h"

namespace game {

class ModeGame;

// Puts the field's gold and item operations into the screen's hook fields.
void installFieldDrops(ModeGame& view);

// A touch while a portion is held (map point mapX, mapY): it follows the finger once 100 ms
// have passed since the pick-up, and is dropped when the touch ends.
void portionTouch(ModeGame& view, const platform::TouchEvent& e, double mapX, double mapY);

// The test entry's field: {"gold": [{"col", "row", "qty"}], "items": [{"type", "setType",
// "col", "row", "turn", "power"}]}, laid as a kill or a skill would lay them.
void layStartField(ModeGame& view, const platform::Json& field);

}  // namespace game
