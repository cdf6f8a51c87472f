// Skills acting around a unit's own attack: rushes, warps, jumps, pulls, drains, block breaks,
// shock waves, withdrawals and waiting. Each reports its end exactly once.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/skill_engine_parts.h"

namespace game {
namespace {

using platform::Easing;
using Done = std::function<void()>;

// done may be asked for twice on odd paths (a callback and a fallback); it runs once.
Done once(Done done) {
    // Every copy of the returned function shares this one slot, so whichever copy runs first uses
    // up the call for all of them. The slot is emptied before the call is made, so a done that
    // leads back here finds nothing to run.
    auto pending = std::make_shared<Done>(std::move(done));
    return [pending] {
        if (!*pending) return;
        Done run = std::move(*pending);
        *pending = nullptr;
        run();
    };
}

// An offset in cells from the acting unit. A negative dy points up the grid, the way party units
// advance.
struct Step {
    int dx;
    int dy;
};

// Limits only party units. With bottomLine at 20 they may stand on rows 16 and below; row 15 and
// anything higher needs hasFrontLine. The caller still has to check that the cell exists and is
// free.
bool partyMayStand(const ModeGame& v, const BattleUnit& unit, int row) {
    return !unit.isParty() || row > v.state().bottomLine - 5 || v.party().hasFrontLine(unit);
}

void emptyCell(ModeGame& v, const UnitPtr& unit) {
    v.targets().pointaDelete(unit->id());
}

// The destination filled at the end by the place rule: a cell taken meanwhile never holds two.
void land(ModeGame& v, const UnitPtr& unit, CellPos at) {
    // A unit that vanished during its move is not put back on the grid. The callers still run done
    // afterwards, so the turn goes on.
    if (!unit->exists()) return;
    emptyCell(v, unit);
    if (const MapCell* c = v.cell(at)) {
        unit->x = c->x;
        unit->y = c->y;
    }
    v.placeUnit(unit, at.col, at.row);
}

// Walks the column from the row by step over empty cells: the last empty cell when the walk
// reaches the row `enough` or the cell of `end` after one; nothing when another occupant or the
// grid's edge comes first.
std::optional<int> columnWalk(ModeGame& v, int col, int fromRow, int step, const BattleUnit& end,
                              std::optional<int> enough) {
    // Stays empty until one free cell has been passed, so an end unit standing right next to the
    // start gives nothing. From row 10 with step -1 and enough 7, free rows 9, 8 and 7 give 7; an
    // end unit met on row 8 gives 9.
    std::optional<int> candidate;
    for (int row = fromRow + step;; row += step) {
        const MapCell* c = v.cell(col, row);
        if (!c) return std::nullopt;
        if (c->obj) return c->obj->isSame(end) ? candidate : std::nullopt;
        candidate = row;
        if (enough && row == *enough) return candidate;
    }
}

// Takes the first target the unit can run up to and ignores the rest. The walk stays in the unit's
// own column and only the target's row counts, so the target may stand in another column. A target
// behind the unit is never matched, since the walk leads away from it until something stops it.
void rush(ModeGame& v, const UnitPtr& unit, const UnitList& targets, const Done& done) {
    const CellPos from = v.cellOf(*unit);
    const int step = unit->isParty() ? -1 : 1;
    for (const UnitPtr& target : targets) {
        if (!target || !target->exists() || target->move) continue;
        const int targetRow = v.cellOf(*target).row;
        const int d = std::abs(targetRow - from.row);
        // Fewer than two rows apart leaves no cell to run into.
        if (d < 2) continue;
        const std::optional<int> candidate =
            columnWalk(v, from.col, from.row, step, *target, targetRow - step);
        if (!candidate || !partyMayStand(v, *unit, *candidate)) continue;
        const CellPos to{from.col, *candidate};
        // The start cell is given up before the wind-up, and the destination is not reserved.
        // Another unit can enter it during the run, which is why land settles the place at the
        // end.
        emptyCell(v, unit);
        v.cues().skillEffect(unit);
        if (unit->img) {
            const double y0 = unit->img->y, s0 = unit->img->xScale;
            v.visit().to(unit->img, tween({{"y", y0 + 15}, {"xScale", 0.6}, {"yScale", 0.6}}, 300));
            v.visit().to(unit->img, tween({{"y", y0}, {"xScale", s0}, {"yScale", s0}}, 300, 300));
        }
        // 300 ms for each row crossed: a target 4 rows away means 3 cells and 900 ms. The run
        // starts at 600 ms, once the two 300 ms halves of the wind-up are over.
        const double travel = 300.0 * (d - 1);
        v.visit().delay(600, [&v, unit, to, travel] {
            if (!unit->exists()) return;
            v.party().setStep(unit);
            const MapCell* c = v.cell(to);
            v.visit().to(unit, tween({{"x", c->x}, {"y", c->y}}, travel));
        });
        // Runs even when the unit has vanished on the way, so setStep is always answered by
        // stopStep and done is still called.
        v.visit().delay(600 + travel, [&v, unit, to, done] {
            v.party().stopStep(unit);
            land(v, unit, to);
            done();
        });
        return;
    }
    done();
}

// Puts the unit in the cell before or behind the first target that has room there. Party units
// face up the grid, so for a target on row 8 a party Warp tries row 9 and WarpBack tries row 7.
// Behind a boss it is two rows up, row 6, whichever side the unit is on.
void warp(ModeGame& v, const UnitPtr& unit, const UnitList& targets, bool back, const Done& done) {
    for (const UnitPtr& target : targets) {
        if (!target || !target->exists()) continue;
        const bool boss = target->type == UnitType::boss;
        int o = unit->isParty() ? 1 : -1;
        if (back) o = boss ? -2 : -o;
        const CellPos t = v.cellOf(*target);
        std::optional<CellPos> dest;
        const auto freeCell = [&](CellPos p) {
            const MapCell* c = v.cell(p);
            return c && !c->obj;
        };
        if (freeCell({t.col, t.row + o})) {
            dest = CellPos{t.col, t.row + o};
        } else if (boss && freeCell({t.col + 1, t.row + o})) {
            dest = CellPos{t.col + 1, t.row + o};
        }
        if (!dest) continue;
        // With bottomLine at 20 a party unit can only arrive on rows 12 to 19, and on 12 to 15
        // only when partyMayStand allows it. Other units are held just to the lower limit.
        if (unit->isParty() &&
            (!partyMayStand(v, *unit, dest->row) || dest->row <= v.state().bottomLine - 9))
            continue;
        if (dest->row >= v.state().bottomLine) continue;
        const CellPos to = *dest;
        emptyCell(v, unit);
        v.cues().skillEffect(unit);
        const double s0 = unit->xScale;
        v.visit().to(unit, tween({{"xScale", s0 * 1.2}, {"yScale", s0 * 1.2}, {"alpha", 0}}, 300));
        // The position changes while alpha is 0, so the unit is never seen crossing the field. It
        // fades in until 600 ms, and land follows at 700 ms, after the last tween.
        v.visit().delay(300, [&v, unit, to, s0] {
            if (!unit->exists()) return;
            const MapCell* c = v.cell(to);
            unit->x = c->x;
            unit->y = c->y;
            v.visit().to(unit, tween({{"xScale", s0}, {"yScale", s0}, {"alpha", 1}}, 300));
        });
        v.visit().delay(700, [&v, unit, to, done] {
            land(v, unit, to);
            done();
        });
        return;
    }
    done();
}

// Lands on the target's own cell after pushing it away. The list is taken by value because each
// target that fails is struck from it before the next nearest is looked up.
void jump(ModeGame& v, const UnitPtr& unit, UnitList list, const Done& done) {
    while (!list.empty()) {
        const NearTarget near = v.targets().getNearTarget(*unit, list);
        if (!near.found()) break;
        const UnitPtr target = near.unit;
        const CellPos t = v.cellOf(*target);
        bool eligible = target->type != UnitType::boss;
        if (eligible && unit->isParty())
            eligible = partyMayStand(v, *unit, t.row) && t.row > v.state().bottomLine - 9 &&
                       t.row < v.state().bottomLine;
        // The push comes last in the test, so nobody is shoved for a jump that is not allowed. It
        // also comes before emptyCell, so a failed push leaves the jumper standing in its own
        // cell.
        if (eligible && v.displacement().pushing(unit->id(), t.col, t.row, 500)) {
            emptyCell(v, unit);
            v.cues().skillEffect(unit);
            const MapCell* c = v.cell(t);
            const double s0 = unit->xScale;
            v.visit().to(unit, tween({{"x", c->x}, {"y", c->y}}, 500));
            v.visit().to(unit, tween({{"xScale", s0 * 1.5}, {"yScale", s0 * 1.5}}, 250));
            v.visit().to(unit, tween({{"xScale", s0}, {"yScale", s0}}, 250, 250));
            v.visit().delay(700, [&v, unit, t, done] {
                land(v, unit, t);
                done();
            });
            return;
        }
        const int index = target->index;
        // Removes the refused target and any null entries, so the list shrinks on each pass and
        // the loop ends.
        std::erase_if(list, [index](const UnitPtr& u) { return !u || u->index == index; });
    }
    done();
}

// Looks only at the cell straight ahead: one row up for party units, one row down for the others.
// If anything but a block is there, the skill ends at once without an effect.
void blockBreak(ModeGame& v, const UnitPtr& unit, const Done& done) {
    const CellPos at = v.cellOf(*unit);
    const int ahead = unit->isParty() ? -1 : 1;
    const MapCell* c = v.cell(at.col, at.row + ahead);
    if (!c || !c->obj || c->obj->type != UnitType::block) return done();
    const UnitPtr block = c->obj;
    v.cues().skillEffect(unit);
    if (unit->img) {
        const double y0 = unit->img->y;
        // Draws back against the direction of attack for 400 ms, then snaps forward in 50 ms; the
        // damage at 450 ms falls on that snap.
        v.visit().to(unit->img, tween({{"y", y0 - ahead * 15}}, 400));
        v.visit().to(unit->img, tween({{"y", y0}}, 50, 400));
    }
    v.visit().delay(450, [&v, unit, block] {
        if (unit->exists()) v.damageSendFunc(unit, block, "noavoid");
    });
    v.visit().delay(650, done);
}

void heartSteal(ModeGame& v, const UnitPtr& unit, const UnitList& targets, const Done& done) {
    // The list only decides whether the skill runs at all. Who gets drained is read from the eight
    // surrounding cells.
    if (targets.empty()) return done();
    static constexpr std::array<Step, 8> around{Step{0, -1}, Step{1, -1}, Step{1, 0},
                                                Step{1, 1},  Step{0, 1},  Step{-1, 1},
                                                Step{-1, 0}, Step{-1, -1}};
    const CellPos at = v.cellOf(*unit);
    bool drained = false;
    for (const Step& s : around) {
        const MapCell* c = v.cell(at.col + s.dx, at.row + s.dy);
        if (!c || !c->obj || !c->obj->living()) continue;
        const UnitPtr opp = c->obj;
        if (unit->isParty() ? !opp->isFoe() : !opp->isParty()) continue;
        // The drain depends on maximum hp and is rounded up: 455 gives 46 from an ordinary unit
        // and 5 from a boss. The same amount is later healed.
        const double amount = std::ceil(opp->maxhp * (opp->type == UnitType::boss ? 0.01 : 0.1));
        const double ox = c->x, oy = c->y;
        v.damageSendFunc(attackRecord(amount), opp, "noavoid");
        drained = true;
        if (!v.layers().effectGroup) continue;
        auto orb = setImage(v.game.drawEnv(), *v.layers().effectGroup, "image/ui/exp_aura.png");
        orb->setSize(kGrid, kGrid);
        orb->x = ox;
        orb->y = oy;
        v.visit().to(orb, tween({{"rotation", 360}}, 1000));
        v.visit().to(orb, tween({{"x", unit->x}, {"y", unit->y}}, 400, 400));
        // 800 ms is when the orb arrives, after a 400 ms wait and a 400 ms flight. The orb is held
        // weakly because it may already have been removed, and a unit that died meanwhile gets no
        // heal.
        v.visit().delay(800, [&v, unit, amount, w = platform::WeakObject(orb)] {
            if (auto o = w.lock()) o->removeSelf();
            if (unit->living()) skillHeal(v, unit, amount);
        });
    }
    if (!drained) return done();
    v.cues().skillEffect(unit);
    v.visit().delay(1500, done);
}

void attracted(ModeGame& v, const UnitPtr& unit, const UnitList& targets, const Done& done) {
    const CellPos at = v.cellOf(*unit);
    const int dir = unit->isParty() ? 1 : -1;
    for (const UnitPtr& target : targets) {
        if (!target || !target->exists() || target->type == UnitType::boss) continue;
        const CellPos t = v.cellOf(*target);
        if (t.col != at.col) continue;
        const int d = std::abs(t.row - at.row);
        if (d < 2) continue;
        // Here the target walks towards the unit, and the walk must end at the unit itself. With a
        // party unit on row 15 and a foe on row 10, rows 11 to 14 must be free and the foe stops
        // on 14, taking 1200 ms. Anyone in between rules the target out.
        const std::optional<int> candidate = columnWalk(v, at.col, t.row, dir, *unit, std::nullopt);
        if (!candidate) continue;
        if (target->isParty() && !partyMayStand(v, *target, *candidate)) continue;
        const CellPos to{at.col, *candidate};
        emptyCell(v, target);
        v.cues().skillEffect(unit);
        const double ms = 300.0 * (d - 1);
        v.visit().to(target, tween({{"y", v.cell(to)->y}}, ms));
        v.visit().to(target, tween({{"rotation", 720}}, ms, 0, Easing::InOutQuad));
        v.visit().delay(ms, [&v, target, to, done] {
            // Two full turns look like none, so the angle goes back to 0 and does not build up
            // over later pulls.
            target->rotation = 0;
            land(v, target, to);
            done();
        });
        return;
    }
    done();
}

void shockWave(ModeGame& v, const UnitPtr& unit, const SkillRecord& r, const Done& done) {
    auto wave = setImage(v.game.drawEnv(), *unit, "image/document/weapon/e3.png");
    wave->xScale = wave->yScale = 0.1;
    wave->alpha = 0;
    const double grown = unit->xScale + 2;
    v.visit().to(wave, tween({{"xScale", grown}, {"yScale", grown}}, 500));
    v.visit().to(wave, tween({{"rotation", 180}}, 500));
    v.visit().to(wave, tween({{"alpha", 0.5}}, 100));
    v.visit().to(wave, tween({{"alpha", 0}}, 150, 350));
    double base = unit->attack;
    if (stateActive(*unit, "AttackSupport")) base += unit->abnormalityOf("AttackSupport")->plus;
    // The support bonus is added before multiplying: attack 100, plus 30 and power 1.5 give 195.
    // Power and push are copied out here because r belongs to attackFront and is gone by the time
    // the delayed strike runs.
    const double power = std::floor(base * r.power);
    const bool push = r.pushing.value_or(false);
    v.visit().delay(350, [&v, unit, power, push] {
        if (!unit->exists()) return;
        static constexpr std::array<Step, 8> order{Step{-1, 0}, Step{-1, -1}, Step{0, -1},
                                                   Step{1, -1}, Step{1, 0},   Step{1, 1},
                                                   Step{0, 1},  Step{-1, 1}};
        for (const Step& s : order) {
            const UnitPtr struck = v.targets().getRelativeTarget(unit.get(), s.dx, s.dy);
            if (!struck) continue;
            v.damageFunc(struck, unit, power, unit->atb, "avoid");
            // Damage comes first, so only survivors are pushed, and blocks stay where they are.
            // The cell is read after the hit.
            if (push && struck->type != UnitType::block && struck->living()) {
                const CellPos p = v.cellOf(*struck);
                v.displacement().pushing(unit->id(), p.col, p.row);
            }
        }
    });
    v.visit().delay(500, [done, w = platform::WeakObject(wave)] {
        if (auto o = w.lock()) o->removeSelf();
        done();
    });
}

void withdrawal(ModeGame& v, const UnitPtr& unit, const SkillRecord& r, const Done& done) {
    const CellPos at = v.cellOf(*unit);
    const int y = r.y.value_or(0);
    // A positive y means backwards for both sides: with y 2 a party unit goes from row 15 to 17,
    // any other unit from 10 to 8.
    const CellPos to{at.col, at.row + (unit->isParty() ? y : -y)};
    MapCell* c = v.cell(to);
    if (y == 0 || !c || c->obj || to.row <= v.state().bottomLine - 9 ||
        to.row >= v.state().bottomLine || !partyMayStand(v, *unit, to.row))
        return done();
    v.cues().skillEffect(unit);
    emptyCell(v, unit);
    unit->move = true;
    // Unlike the longer moves, this one claims its destination before sliding, so land is not
    // needed. The old cell is cleared by unit id first, which keeps that clearing away from the
    // new claim.
    c->obj = unit;
    v.visit().to(unit, tween({{"x", c->x}, {"y", c->y}}, 200, 0, Easing::OutExpo));
    v.visit().delay(200, [unit, done] {
        unit->move = false;
        done();
    });
}

void wait(ModeGame& v, const UnitPtr& unit, const SkillRecord& r, const Done& done) {
    const int period = r.turn.value_or(0);
    // Confines the unit on every turn that is not a multiple of the period: with period 3 it is
    // held on turns 1 and 2 and free on 3. The period is tested before the remainder, so 0 never
    // divides, and a Confine already running keeps its length.
    if (unit->living() && !stateActive(*unit, "Confine") && period > 0 &&
        v.state().turn % period != 0) {
        v.cues().missEffect(unit);
        unit->abnormalityOf("Confine")->turn = 1;
    }
    done();
}

}  // namespace

namespace skills {

// Entry for all the moves above. An empty callback is replaced by one that does nothing, and
// refusals or unknown kinds call done at once, so the caller may be called back before this
// returns.
void attackFront(ModeGame& v, const UnitPtr& unit, const UnitList& targets, const std::string& kind,
                 std::function<void()> callback, std::optional<int> skillNo) {
    const Done done = once(callback ? std::move(callback) : [] {});
    if (!unit || !unit->exists()) return done();
    const SkillRecord r = skillNo ? getSkillData(*skillNo).record : SkillRecord{};
    const bool stranded = stateActive(*unit, "Stranded");
    // A boss's body moves only whole, so its own moves do nothing.
    const bool boss = unit->type == UnitType::boss;
    if (kind == "Rush" || kind == "Warp" || kind == "WarpBack" || kind == "Jump" ||
        kind == "Withdrawal") {
        // Being stranded or a boss stops only the kinds that move the unit itself; breaking,
        // draining, pulling, the shock wave and waiting still go ahead.
        if (stranded || boss) return done();
        if (kind == "Rush") return rush(v, unit, targets, done);
        if (kind == "Jump") return jump(v, unit, targets, done);
        if (kind == "Withdrawal") return withdrawal(v, unit, r, done);
        return warp(v, unit, targets, kind == "WarpBack", done);
    }
    if (kind == "BlockBreak") return blockBreak(v, unit, done);
    if (kind == "HeartSteal") return heartSteal(v, unit, targets, done);
    if (kind == "Attracted") return attracted(v, unit, targets, done);
    if (kind == "ShockWave") return shockWave(v, unit, r, done);
    if (kind == "Wait") return wait(v, unit, r, done);
    done();
}

}  // namespace skills
}  // namespace game
