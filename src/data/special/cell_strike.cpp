/*
 * Turns lists of cell offsets around the user into blows on whoever stands there. Control runs
 * from strikeCellsAt through strikeCells, which finds each victim with victimAt and hands it to
 * hitAs, where the checks are made and the damage is sent. The cell lists are built once on first
 * use and shared by reference; the other helpers place effects relative to the user.
 */
#include "data/special/cell_strike.h"

#include <utility>

#include "rules/special_data.h"

namespace game {

const CellOffsets& blockAhead() {
    static const CellOffsets cells{{-1, -1}, {0, -1},  {1, -1}, {-1, -2}, {0, -2},
                                   {1, -2},  {-1, -3}, {0, -3}, {1, -3}};
    return cells;
}

const CellOffsets& rowTwoAhead() {
    static const CellOffsets cells = [] {
        CellOffsets c;
        for (int dx = -5; dx <= 5; ++dx) c.push_back({dx, -2});
        return c;
    }();
    return cells;
}

const CellOffsets& ringCells() {
    static const CellOffsets cells{{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                   {1, 1},   {1, 0},  {1, -1}, {0, -1}};
    return cells;
}

UnitPtr victimAt(const SpecialFiring& f, BattleScreen::Offset o, Facing facing) {
    return f.opponentAt(facing == Facing::Turned ? f.turn(o) : o);
}

// The checks run again for each victim, so when one blow ends the firing or fells the user, the
// remaining cells of the same list are skipped.
void hitAs(const SpecialFiring& f, const UnitPtr& victim, StrikeKind kind) {
    // A victim sliding aside is skipped by the damage too; it is not even handed over.
    if (!victim || !victim->living() || victim->move || !f.standing() || f.finished()) return;
    const UnitPtr& u = f.user;
    if (kind == StrikeKind::Plain) {
        f.screen.damageSendFunc(u, victim, "avoid");
        return;
    }
    const SpecialRecord sp = getSpecialData(u->special);
    const int atb = kind == StrikeKind::SpecialAtb ? sp.atb : kind == StrikeKind::Fire ? 1 : u->atb;
    f.hit(victim, u->attack * sp.power, atb);
}

void strikeCells(const SpecialFiring& f, const CellOffsets& cells, StrikeKind kind, Facing facing) {
    for (const BattleScreen::Offset& o : cells) hitAs(f, victimAt(f, o, facing), kind);
}

void strikeCellsAt(const SpecialFiring& f, double ms, CellOffsets cells, StrikeKind kind,
                   Facing facing) {
    // The list is moved into the callback because a caller may pass a temporary such as {cell},
    // which is gone long before ms.
    f.dealAt(ms,
             [f, cells = std::move(cells), kind, facing] { strikeCells(f, cells, kind, facing); });
}

platform::Point cellCentre(const SpecialFiring& f, BattleScreen::Offset o, Facing facing) {
    const BattleScreen::Offset t = facing == Facing::Turned ? f.turn(o) : o;
    return {f.user->x + t.x * f.screen.grid, f.user->y + t.y * f.screen.grid};
}

double ahead(const SpecialFiring& f, double px) {
    // From y 300, 100 px ahead is y 200 when d is 1 and y 400 when d is -1.
    return f.user->y - px * f.d;
}

void riseAndFall(const SpecialFiring& f, double r, double g, double b, double a) {
    auto v = f.veil(r, g, b, a);
    f.to(v, {{"alpha", 1}}, 300);
    // The last argument is a delay, so this fade starts at 300 as the first one ends, and both are
    // over by the removal at 600.
    f.to(v, {{"alpha", 0}}, 300, 300);
    f.removeAt(600, v);
}

}  // namespace game
