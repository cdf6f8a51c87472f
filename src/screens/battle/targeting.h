#pragma once

// Who stands where: the range scans and the targeting operations of the field, and the strikes
// on the units they find.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "rules/range_patterns.h"
#include "screens/battle/battle_unit.h"

namespace game {

class BattleScreen;

// What getNearTarget answers: the nearest unit, or none and the acting unit's own point.
struct NearTarget {
    UnitPtr unit;  // empty: no element existed
    platform::Point point;
    double distance = 0;
    double angle = 0;
    bool found() const { return unit != nullptr; }
};

struct GridVector {
    double distance = 0;
    double angle = 0;
};

// A cell relative to a unit's own.
struct TargetOffset {
    int x = 0;
    int y = 0;
};

class Targeting {
  public:
    explicit Targeting(BattleScreen& v) : v_(v) {}

    // --- range scans ---
    UnitList& enemyRangeFunc(int col, int row, const BattleUnit& unit, UnitList& list);
    UnitList& playerRangeFunc(int col, int row, const BattleUnit& unit, UnitList& list);
    UnitList& skillRangeFunc(UnitType type, int col, int row, const BattleUnit* unit,
                             const RangeCells& rangeTable, UnitList& out);
    UnitList& checkSkillRangeFunc(UnitType type, int col, int row, const BattleUnit& unit,
                                  const RangeCells& rangeTable, UnitList& out);

    // --- targeting ---
    UnitList checkAttackRange(const BattleUnit& unit);
    UnitPtr getPositionTarget(const BattleUnit* unit, double x, double y);
    UnitPtr getRelativeTarget(const BattleUnit* unit, int dx, int dy);
    UnitPtr getRelativeFellow(const BattleUnit* unit, int dx, int dy);
    NearTarget getNearTarget(const BattleUnit& unit, const UnitList& list) const;
    GridVector getGridTarget(const BattleUnit* unit, double dx, double dy) const;
    UnitList enemyAll(const BattleUnit& unit);
    UnitList fellowAll(const BattleUnit& unit);
    void pointaDelete(const UnitId& unit);
    void pointaAttackFunc(const UnitPtr& unit, const UnitList& list,
                          std::string_view strikeMode = "avoid",
                          std::optional<double> power = std::nullopt,
                          std::optional<int> atb = std::nullopt);
    void listAttackFunc(const UnitPtr& unit, const std::vector<TargetOffset>& offsets,
                        std::string_view strikeMode);
    void listAttackFuncB(const UnitPtr& unit, const std::vector<TargetOffset>& offsets,
                         std::string_view strikeMode, double power, int atb);

  private:
    BattleScreen& v_;
};

}  // namespace game
