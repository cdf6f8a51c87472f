/*
 * Finds units on the battle grid and passes them to the screen's damage calls. The range scans
 * walk a table of cell offsets around a position and append the living units they want to the
 * caller's list, without emptying it first. Single-cell lookups turn a point or an offset into one
 * unit or null, and enemyAll and fellowAll sweep the rows that end at bottomLine. The attack
 * helpers then strike a given list, or resolve offsets through getRelativeTarget and strike what
 * stands there. Targeting keeps no state but its BattleScreen reference, so each answer reflects
 * the cells at the moment of the call.
 */
#include "screens/battle/targeting.h"

#include <algorithm>
#include <cmath>

#include "screens/battle/battle_screen.h"

namespace game {
namespace {

bool isFoeType(UnitType type) {
    return type == UnitType::enemy || type == UnitType::boss;
}

}  // namespace

// Scans from the highest offsets down to the lowest, the reverse of playerRangeFunc, so the party
// units nearest the high end of the table come first in the list. Code that takes the first entry
// depends on this order.
UnitList& Targeting::enemyRangeFunc(int col, int row, const BattleUnit& unit, UnitList& list) {
    for (int dy = RangeCells::kMaxY; dy >= RangeCells::kMinY; --dy) {
        for (int dx = RangeCells::kMaxX; dx >= RangeCells::kMinX; --dx) {
            // gridCheck has to come before the lookup, because the result of cell() is
            // dereferenced on the next line without a null test.
            if (!unit.range.at(dx, dy) || !v_.gridCheck(col + dx, row + dy)) continue;
            const UnitPtr& o = v_.cell(col + dx, row + dy)->obj;
            if (o && o->living() && o->isParty()) list.push_back(o);
        }
    }
    return list;
}

UnitList& Targeting::playerRangeFunc(int col, int row, const BattleUnit& unit, UnitList& list) {
    for (int dy = RangeCells::kMinY; dy <= RangeCells::kMaxY; ++dy) {
        for (int dx = RangeCells::kMinX; dx <= RangeCells::kMaxX; ++dx) {
            if (!unit.range.at(dx, dy) || !v_.gridCheck(col + dx, row + dy)) continue;
            const UnitPtr& o = v_.cell(col + dx, row + dy)->obj;
            if (o && o->living() && o->isFoe()) list.push_back(o);
        }
    }
    return list;
}

// Takes the offsets from rangeTable instead of the unit's own range and matches one exact type:
// asking for enemy leaves a boss out, unlike the isFoe() test in playerRangeFunc.
UnitList& Targeting::skillRangeFunc(UnitType type, int col, int row, const BattleUnit* unit,
                                    const RangeCells& rangeTable, UnitList& out) {
    (void)unit;
    for (int dy = RangeCells::kMinY; dy <= RangeCells::kMaxY; ++dy) {
        for (int dx = RangeCells::kMinX; dx <= RangeCells::kMaxX; ++dx) {
            if (!rangeTable.at(dx, dy) || !v_.gridCheck(col + dx, row + dy)) continue;
            const UnitPtr& o = v_.cell(col + dx, row + dy)->obj;
            if (o && o->living() && o->type == type) out.push_back(o);
        }
    }
    return out;
}

UnitList& Targeting::checkSkillRangeFunc(UnitType type, int col, int row, const BattleUnit& unit,
                                         const RangeCells& rangeTable, UnitList& out) {
    // Collected in a separate list so that the index filter touches just this scan's finds and not
    // entries the caller already had in out.
    UnitList found;
    skillRangeFunc(type, col, row, &unit, rangeTable, found);
    for (const UnitPtr& o : found)
        if (o->index != unit.index) out.push_back(o);
    return out;
}

UnitList Targeting::checkAttackRange(const BattleUnit& unit) {
    UnitList list;
    // A unit that has left the field (an enemy felled mid-attack) reaches nobody any more.
    if (!unit.exists()) return list;
    // The cell is looked up only after the exists() test above. Of the foes, just the enemy type
    // is scanned here, so a boss gets an empty list.
    const CellPos c = v_.cellOf(unit);
    if (unit.isParty())
        playerRangeFunc(c.col, c.row, unit, list);
    else if (unit.type == UnitType::enemy)
        enemyRangeFunc(c.col, c.row, unit, list);
    return list;
}

UnitPtr Targeting::getPositionTarget(const BattleUnit* unit, double x, double y) {
    if (!unit || !unit->exists()) return nullptr;
    const CellPos p = v_.calcXY(x, y);
    const MapCell* c = v_.cell(p);
    if (!c || !c->obj || !c->obj->living()) return nullptr;
    // Compares sides, not types: a party unit gets a non-party one and the other way round. An
    // empty cell, a dead unit or a point without a cell gives null.
    const bool party = c->obj->isParty();
    return unit->isParty() != party ? c->obj : nullptr;
}

UnitPtr Targeting::getRelativeTarget(const BattleUnit* unit, int dx, int dy) {
    if (!unit || !unit->exists()) return nullptr;
    const CellPos p = v_.calcXY(unit->x, unit->y);
    const MapCell* c = v_.cell(p.col + dx, p.row + dy);
    // The test here is on type rather than side, so any living unit of a different type is
    // returned.
    if (!c || !c->obj || !c->obj->living() || c->obj->type == unit->type) return nullptr;
    return c->obj;
}

UnitPtr Targeting::getRelativeFellow(const BattleUnit* unit, int dx, int dy) {
    if (!unit || !unit->exists()) return nullptr;
    if (unit->type != UnitType::player && unit->type != UnitType::enemy) return nullptr;
    const CellPos p = v_.calcXY(unit->x, unit->y);
    const MapCell* c = v_.cell(p.col + dx, p.row + dy);
    // The last comparison knows only party or not party, so a block that is not of the party would
    // pass as an enemy's fellow if it were not turned away here.
    if (!c || !c->obj || !c->obj->living() || c->obj->type == UnitType::block) return nullptr;
    return c->obj->isParty() == unit->isParty() ? c->obj : nullptr;
}

NearTarget Targeting::getNearTarget(const BattleUnit& unit, const UnitList& list) const {
    NearTarget best;
    // With nothing to find, the answer keeps the unit's own position, distance 0 and angle 0, and
    // found() is false.
    best.point = {unit.x, unit.y};
    const platform::Point from = unit.imageCentre();
    for (const UnitPtr& e : list) {
        if (!e || !e->exists()) continue;
        // Distance and angle are measured between image centres, while the point handed back is
        // the unit's own x and y.
        const platform::Point to = e->imageCentre();
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (best.distance == 0 || d < best.distance) {
            best.unit = e;
            best.point = {e->x, e->y};
            best.distance = d;
            best.angle = std::atan2(dy, dx);
        }
    }
    return best;
}

GridVector Targeting::getGridTarget(const BattleUnit* unit, double dx, double dy) const {
    if (!unit || !unit->exists()) return {};
    // Offsets are in cells and are scaled to kGrid before measuring: dx 3 and dy 4 give a distance
    // of 5 * kGrid and an angle of about 0.93 radians.
    const double px = dx * kGrid, py = dy * kGrid;
    return {std::sqrt(px * px + py * py), std::atan2(py, px)};
}

namespace {

template <class Pick>
UnitList walkWindow(BattleScreen& view, Pick pick) {
    UnitList out;
    for (int col = 1; col <= kGridColumns; ++col) {
        // Near the start of the map bottomLine - kWindowDepth can fall below 1, the first row, so
        // the start is clamped. Units come out column by column, with rows ascending inside each.
        for (int row = std::max(1, view.state().bottomLine - kWindowDepth);
             row <= view.state().bottomLine; ++row) {
            const MapCell* c = view.cell(col, row);
            if (c && c->obj && c->obj->exists() && pick(*c->obj)) out.push_back(c->obj);
        }
    }
    return out;
}

}  // namespace

UnitList Targeting::enemyAll(const BattleUnit& unit) {
    if (unit.isParty()) return walkWindow(v_, [](const BattleUnit& o) { return o.isFoe(); });
    if (isFoeType(unit.type))
        return walkWindow(v_, [](const BattleUnit& o) { return o.isParty(); });
    return {};
}

UnitList Targeting::fellowAll(const BattleUnit& unit) {
    if (unit.isParty()) return walkWindow(v_, [](const BattleUnit& o) { return o.isParty(); });
    if (isFoeType(unit.type)) return walkWindow(v_, [](const BattleUnit& o) { return o.isFoe(); });
    return {};
}

// Clears the unit from cells in the same window as walkWindow; cells outside it are left alone,
// and so are the player and enemy tables.
void Targeting::pointaDelete(const UnitId& unit) {
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = std::max(1, v_.state().bottomLine - kWindowDepth);
             row <= v_.state().bottomLine; ++row) {
            MapCell* c = v_.cell(col, row);
            if (c && c->obj && c->obj->id() == unit) c->obj = nullptr;
        }
    }
}

void Targeting::pointaAttackFunc(const UnitPtr& unit, const UnitList& list,
                                 std::string_view strikeMode, std::optional<double> power,
                                 std::optional<int> atb) {
    if (!unit) return;
    // Power is rounded up, so 12.1 strikes as 13. A missing power or atb falls back to the unit's
    // own value.
    const double p = std::ceil(power.value_or(unit->attack));
    const int a = atb.value_or(unit->atb);
    for (const UnitPtr& e : list)
        if (e && e->exists()) v_.damageFunc(e, unit, p, a, strikeMode);
}

void Targeting::listAttackFunc(const UnitPtr& unit, const std::vector<TargetOffset>& offsets,
                               std::string_view strikeMode) {
    for (const TargetOffset& o : offsets) {
        UnitPtr t = getRelativeTarget(unit.get(), o.x, o.y);
        // Units with move set are passed over. The target is looked up afresh for each offset, so
        // the effect of an earlier strike on the cells is taken into account.
        if (t && t->living() && !t->move) v_.damageSendFunc(unit, t, strikeMode);
    }
}

void Targeting::listAttackFuncB(const UnitPtr& unit, const std::vector<TargetOffset>& offsets,
                                std::string_view strikeMode, double power, int atb) {
    for (const TargetOffset& o : offsets) {
        UnitPtr t = getRelativeTarget(unit.get(), o.x, o.y);
        if (t && t->living() && !t->move) v_.damageFunc(t, unit, std::ceil(power), atb, strikeMode);
    }
}

}  // namespace game
