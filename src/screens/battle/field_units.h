#pragma once

// Building the units of the field: the party, the enemies, the boss and the blocks, each with
// its picture, gauge and range overlays, put on its cell.

#include <memory>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "rules/range_patterns.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_unit.h"

namespace game {

class BattleScreen;
class ScriptRegistry;
struct MapCell;

class FieldUnits {
  public:
    FieldUnits(BattleScreen& v, const ScriptRegistry& scripts, SkillRangeFiles& rangeFiles)
        : v_(v), scripts_(scripts), rangeFiles_(rangeFiles) {}

    void startCharaSetting();
    UnitPtr playerCharaSet(int slot, int col, int row);
    UnitPtr enemyCharaSet(int kind, int col, int row, int index);
    UnitPtr bossCharaSet(int entry, int col, int row, int index);
    UnitPtr blockCharaSet(int col, int row, int index);

  private:
    std::shared_ptr<platform::Group> makeOverlay(
        BattleUnit& unit, const std::optional<std::vector<RangeSquare>>& squares, double shiftX = 0,
        double shiftY = 0);
    void finishUnit(BattleUnit& unit);
    // A party unit or an enemy made from its parameters at the cell's centre (not yet placed).
    UnitPtr unitFromParams(const UnitParams& p, UnitType type, int index, int dataNo,
                           const MapCell& at);
    UnitPtr newUnit(double x, double y);

    BattleScreen& v_;
    const ScriptRegistry& scripts_;
    SkillRangeFiles& rangeFiles_;
};

}  // namespace game
