#pragma once

// What lies on the field besides the units: gold piles, and portions or traps.

#include <memory>
#include <string>

#include "platform/display.h"

namespace game {

struct GoldPile {
    std::shared_ptr<platform::DisplayObject> obj;
    int gold = 0;
};

struct FieldItem {
    std::shared_ptr<platform::DisplayObject> obj;
    std::string type;  // "portion" or a trap kind
    int turn = 0;      // turns left; 0 for a used-up portion
    double power = 0;
    int px = 0, py = 0;  // its cell
};

}  // namespace game
