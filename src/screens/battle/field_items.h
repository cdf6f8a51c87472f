#pragma once

// What lies on the field besides the units: gold piles, and portions or traps.

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace game {

struct GoldPile {
    std::shared_ptr<platform::DisplayObject> obj;  // its point is the pile's
    int px = 0, py = 0;                            // its cell, refreshed by every pass
    std::string type = "gold";
    int qty = 0;  // 0 once collected
};

// An item's picture: one image, or several played as a looping frame animation.
struct ItemPicture {
    std::vector<std::string> img;
    int fps = 1;  // display ticks per frame
    int loop = 0;
    int maxFrame = 0;
    double xScale = 1, yScale = 1;
};

struct FieldItem {
    std::shared_ptr<platform::Group> obj;          // at half scale; its point is the item's
    std::shared_ptr<platform::DisplayObject> img;  // the picture inside it
    double DxScale = 1, DyScale = 1;               // the picture's own scale
    std::string type;                              // "portion" or a trap kind
    std::string setType;                           // "player", "enemy" or "boss"
    int turn = 0;                                  // turns left; -1 never ages, 0 spent
    double power = 0;
    int px = 0, py = 0;  // its cell
};

}  // namespace game
