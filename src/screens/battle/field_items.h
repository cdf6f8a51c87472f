#pragma once

// What lies on the field besides the units: gold piles, and portions or traps; and the part of
// the battle that lays them, collects and springs them as units stand on them, and ages them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/json.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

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
    UnitType setType = UnitType::none;             // the side that laid it
    int turn = 0;                                  // turns left; -1 never ages, 0 spent
    double power = 0;
    int px = 0, py = 0;  // its cell
};

// The side of a stored or entered item; text that names no unit type reads as none.
inline UnitType itemSide(std::string_view text) {
    return parseUnitType(text).value_or(UnitType::none);
}

class FieldItems : public BattlePart {
  public:
    // The pass over the field: a party unit collects the gold of its cell, every unit takes or
    // springs the item it stands on; countDown ages the items by one turn.
    virtual void checkGetItem(bool countDown) = 0;
    virtual void makeDropGold(int col, int row, int qty) = 0;
    // The pile's collection: true (consumed) for the phase Began.
    virtual bool getGold(const std::shared_ptr<GoldPile>& pile, platform::TouchPhase phase) = 0;
    // A portion or a trap at the map point; nothing for another type.
    virtual std::shared_ptr<FieldItem> setItem(const std::string& type, UnitType setType, double x,
                                               double y, int turn, double power) = 0;
    // Removes the traps of the type and side on the cell of the map point.
    virtual void deleteTrap(const std::string& type, UnitType setType, double x, double y) = 0;
    // The floating gold number; nothing unless all three are given and n is not 0.
    virtual void makeGetNumEff(std::optional<double> n, std::optional<double> x,
                               std::optional<double> y) = 0;
    // A touch while a portion is held (map point mapX, mapY): it follows the finger once 100 ms
    // have passed since the pick-up, and is dropped when the touch ends.
    virtual void portionTouch(const platform::TouchEvent& e, double mapX, double mapY) = 0;
    // The test entry's field: {"gold": [{"col", "row", "qty"}], "items": [{"type", "setType",
    // "col", "row", "turn", "power"}]}, laid as a kill or a skill would lay them.
    virtual void layStartField(const platform::Json& field) = 0;
};

std::unique_ptr<FieldItems> makeFieldItems(ModeGame& screen);

}  // namespace game
