/*
 * Finds a new cell for a unit that stands where another must go, and tells which cell anchors a
 * boss's body. A push empties the cell, searches rings of growing distance for an allowed free
 * cell and slides the occupant there; if there is none, the occupant is put back. The grid changes
 * at once while the picture follows over 100 ms, so later searches already see the new place as
 * taken.
 */
#include "screens/battle/displacement.h"

#include <utility>

#include "core/game.h"
#include "platform/random.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_screen.h"

namespace game {
namespace {

constexpr double kSlideMs = 100;

// The n-th cell of a quarter of the ring at distance n.
CellPos quarterCell(int quarter, int n, int i) {
    switch (quarter) {
        case 0:
            return {i, -n + i};  // front-right: (0, -n) .. (n - 1, -1)
        case 1:
            return {n - i, i};  // back-right: (n, 0) .. (1, n - 1)
        case 2:
            return {-i, n - i};  // back-left: (0, n) .. (-(n - 1), 1)
        default:
            return {-n + i, -i};  // front-left: (-n, 0) .. (-1, -(n - 1))
    }
}

}  // namespace

bool Displacement::allowedCell(const BattleUnit& unit, int col, int row) const {
    // gridCheck must come first, since the cell is dereferenced right after it.
    if (!v_.gridCheck(col, row) || v_.cell(col, row)->obj || row >= v_.state().bottomLine)
        return false;
    // Party units without the frontLine skill stay in the last four rows: with bottomLine 12, rows
    // 8 to 11.
    if (unit.isParty() && !checkSkillOfChara(unit, "frontLine"))
        return row > v_.state().bottomLine - 5;
    return true;
}

std::optional<CellPos> Displacement::searchFreeCell(const BattleUnit& unit, int col, int row) {
    // The longest way across the grid is rows - 1 plus 5 for the six columns, so the last ring
    // still reaches the opposite corner.
    const int lastRing = v_.rows() + 4;
    for (int n = 1; n <= lastRing; ++n) {
        std::array<int, 4> order{0, 1, 2, 3};
        if (quarterOrder) {
            order = quarterOrder();
        } else {
            // A fresh shuffle for each ring, so that no direction is preferred among cells equally
            // far away.
            for (int i = 3; i > 0; --i) std::swap(order[i], order[v_.rng().intIn(0, i)]);
        }
        for (int q : order) {
            for (int i = 0; i < n; ++i) {
                const CellPos d = quarterCell(q, n, i);
                if (allowedCell(unit, col + d.col, row + d.row))
                    return CellPos{col + d.col, row + d.row};
            }
        }
    }
    return std::nullopt;
}

// The target must be a cell of the grid. The old cell is not touched here; the caller has to have
// emptied it.
void Displacement::slideTo(const UnitPtr& unit, CellPos to, std::optional<double> delay) {
    MapCell& c = *v_.cell(to);
    v_.targets().pointaDelete(unit->id());
    c.obj = unit;
    unit->move = true;
    platform::TweenParams slide;
    slide.props = {{"x", c.x}, {"y", c.y}};
    slide.time = kSlideMs;
    slide.delay = delay.value_or(0);
    v_.game.platform.tweens().to(unit, slide);
    std::weak_ptr<BattleUnit> weak = unit;
    v_.visit().delay(slide.delay + kSlideMs, [weak] {
        if (auto u = weak.lock(); u && u->exists()) u->move = false;
    });
}

// On false the unit belongs to no cell, and the caller must put it back.
bool Displacement::relocate(const UnitPtr& unit, int col, int row, std::optional<double> delay) {
    const auto to = searchFreeCell(*unit, col, row);
    if (!to) return false;
    slideTo(unit, *to, delay);
    return true;
}

bool Displacement::pushing(const UnitId& unit, int col, int row, std::optional<double> delay) {
    MapCell* c = v_.cell(col, row);
    if (!c || !c->obj || c->obj->id() == unit) return false;
    // A boss stays put but still counts as pushed, so true does not prove that the cell is free.
    if (c->obj->type == UnitType::boss) return true;
    const UnitPtr occupant = std::move(c->obj);
    c->obj = nullptr;
    if (relocate(occupant, col, row, delay)) return true;
    c->obj = occupant;
    return false;
}

bool Displacement::pushing(const BattleUnit& unit, std::optional<double> delay) {
    const CellPos p = v_.cellOf(unit);
    return pushing(unit.id(), p.col, p.row, delay);
}

CellPos Displacement::getBossMainObj(int col, int row) const {
    const auto bossAt = [&](int c, int r) {
        const MapCell* m = v_.cell(c, r);
        return m && m->obj && m->obj->type == UnitType::boss;
    };
    const auto bodyAt = [&](int c, int r) {
        return bossAt(c, r) && bossAt(c + 1, r) && bossAt(c, r - 1) && bossAt(c + 1, r - 1);
    };
    CellPos anchor{0, 0};
    // The asked cell is tried as lower-left, lower-right, upper-left and upper-right of a body.
    // For a body anchored at (3, 7), asking for (4, 6) matches the last guess.
    const std::array<CellPos, 4> guesses{CellPos{col, row}, CellPos{col - 1, row},
                                         CellPos{col, row + 1}, CellPos{col - 1, row + 1}};
    for (const CellPos& g : guesses)
        if (bodyAt(g.col, g.row)) anchor = g;
    return anchor;
}

}  // namespace game
