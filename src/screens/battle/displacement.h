#pragma once

// Moving a unit out of a cell another must take, and finding a boss's body.

#include <array>
#include <functional>
#include <optional>

#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_unit.h"

namespace game {

class BattleScreen;

class Displacement {
  public:
    explicit Displacement(BattleScreen& v) : v_(v) {}

    // Moves the occupant of the cell (the unit's own cell when none is given) to the nearest
    // allowed free cell; true when the cell held another unit and it was moved, or held a
    // boss (never moved).
    bool pushing(const UnitId& unit, int col, int row, std::optional<double> delay = std::nullopt);
    bool pushing(const BattleUnit& unit, std::optional<double> delay = std::nullopt);
    // Lower-left cell of the boss body covering the cell; {0, 0} when none does.
    CellPos getBossMainObj(int col, int row) const;
    // The order in which the four quarters of a ring are walked (0 front-right, 1 back-right,
    // 2 back-left, 3 front-left); drawn from the game's random source unless a test scripts it.
    std::function<std::array<int, 4>()> quarterOrder;

    // Whether the unit may be put on the cell by a displacement.
    bool allowedCell(const BattleUnit& unit, int col, int row) const;
    // Moves an occupant already taken off (col, row) to the nearest allowed free cell.
    bool relocate(const UnitPtr& unit, int col, int row, std::optional<double> delay);
    // The nearest allowed free cell around (col, row), by rings of growing distance.
    std::optional<CellPos> searchFreeCell(const BattleUnit& unit, int col, int row);

  private:
    // Gives the unit the cell and slides it there over 100 ms (after delay); its move flag is
    // set until it arrives.
    void slideTo(const UnitPtr& unit, CellPos to, std::optional<double> delay);

    BattleScreen& v_;
};

}  // namespace game
