/*
 * Runs the enemies' move phase: it plans for the whole side first, then moves the units together.
 * Enemies that can already attack keep their cell; the others try in turn to approach, to support
 * and to wander, and stop if nothing fits. Plans are kept by the index in enemyData, and moves
 * whose target clashes with another plan are cancelled before anything is animated. The turn then
 * passes to attackplayer.
 */
#include "screens/battle/enemy_move.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "platform/random.h"
#include "rules/skill_data.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

// Attack and Stop both keep the unit on its cell; the difference counts when deciding whether the
// whole side stood still.
enum class PlanCase { Attack, Move, Stop };

struct EnemyPlan {
    CellPos target;
    PlanCase kind = PlanCase::Stop;
};

// Rows grow towards the party, so steps forward are tried first and steps back last.
constexpr std::array<CellPos, 8> kStepOrder{
    {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}}};
// The first kind the unit has and finds a cell for wins.
constexpr std::array<const char*, 5> kSupportKinds{"heal", "HealAbn", "Relative", "AttackSupport",
                                                   "Impregnable"};

}  // namespace

std::unique_ptr<EnemyMoves> makeEnemyMoves(ModeGame& screen) {
    return std::make_unique<EnemyMoves>(screen);
}

// A scripted draw sees the calls in the order the planning makes them, so adding or moving a draw
// changes what each scripted value decides.
long long EnemyMoves::draw(long long lo, long long hi) {
    if (scriptedDraw) return scriptedDraw(lo, hi);
    return v_.rng().intIn(lo, hi);
}

CellPos EnemyMoves::planCell(const BattleUnit& unit) const {
    CellPos c = v_.cellOf(unit);
    if (unit.type == UnitType::boss) c.row += 1;  // the lower-left cell of its body
    return c;
}

void EnemyMoves::enemyMove() {
    if (v_.state().phase != BattlePhase::enemyMove) return;
    v_.skills().stepSkillFunc(UnitType::player);
    // Leaves enemyMove at once, so a second call returns at the check above.
    v_.state().phase = BattlePhase::event;

    std::map<int, EnemyPlan> plans;
    const auto shown = [](const UnitPtr& u) { return u && u->exists(); };
    const auto inRange = [this](int col, int row, const BattleUnit& u) {
        UnitList list;
        return !v_.targets().enemyRangeFunc(col, row, u, list).empty();
    };
    // Plans made so far reserve their targets, including the own cell of a unit that attacks or
    // stops.
    const auto targeted = [&plans](CellPos p) {
        for (const auto& [i, plan] : plans)
            if (plan.target == p) return true;
        return false;
    };
    // A cell of a boss's body never counts: its plan names only the anchor.
    const auto emptyOrEnemy = [this](CellPos p) {
        const MapCell* c = v_.cell(p);
        return c && (!c->obj || c->obj->type == UnitType::enemy);
    };

    for (const auto& [index, unit] : v_.state().enemyData) {
        if (!shown(unit) || unit->hp <= 0) continue;
        const CellPos at = planCell(*unit);
        if (inRange(at.col, at.row, *unit)) plans[index] = {at, PlanCase::Attack};
    }

    const auto tryApproach = [&](const BattleUnit& unit, CellPos at) -> std::optional<CellPos> {
        // One time in three a front-line unit looks through the whole window instead of its
        // neighbour cells. If that finds nothing, the steps below are not tried.
        if (v_.party().hasFrontLine(unit) && draw(1, 3) == 1) {
            const bool reverse = draw(1, 2) == 1;
            for (int ci = 0; ci < kGridColumns; ++ci) {
                // In reverse the search runs from the last column to the first and from the row
                // above bottomLine upwards.
                const int col = reverse ? kGridColumns - ci : ci + 1;
                for (int ri = 0; ri < kWindowDepth; ++ri) {
                    const int row = reverse ? v_.state().bottomLine - 1 - ri
                                            : v_.state().bottomLine - kWindowDepth + ri;
                    const CellPos p{col, row};
                    if (!v_.gridCheck(col, row)) continue;
                    if (inRange(col, row, unit) && !targeted(p) && emptyOrEnemy(p)) return p;
                }
            }
            return std::nullopt;
        }
        for (const CellPos& d : kStepOrder) {
            const CellPos p{at.col + d.col, at.row + d.row};
            if (!v_.gridCheck(p.col, p.row) || p.row > v_.state().bottomLine - 1) continue;
            if (inRange(p.col, p.row, unit) && !targeted(p) && emptyOrEnemy(p)) return p;
            // A unit standing on the bottomLine row itself may step back up even when nobody is in
            // range from there.
            if (at.row == v_.state().bottomLine && p.row < at.row && !targeted(p) &&
                emptyOrEnemy(p))
                return p;
        }
        return std::nullopt;
    };

    // Looks for a neighbour cell from which one of the unit's skill ranges reaches a fellow enemy.
    // It is tried half of the time, and only for units with one of the listed kinds.
    const auto trySupport = [&](const BattleUnit& unit, CellPos at) -> std::optional<CellPos> {
        if (draw(1, 2) != 1) return std::nullopt;
        for (const char* kind : kSupportKinds) {
            if (!checkSkillOfChara(unit, SkillKey(std::string(kind)))) continue;
            std::vector<CellPos> list{{0, -1}};
            // Left and right are swapped at random, so units do not all lean to the same side.
            if (draw(1, 2) == 1) {
                list.push_back({1, -1});
                list.push_back({-1, -1});
            } else {
                list.push_back({-1, -1});
                list.push_back({1, -1});
            }
            for (const CellPos& d :
                 {CellPos{-1, 0}, CellPos{1, 0}, CellPos{-1, 1}, CellPos{1, 1}, CellPos{0, 1}})
                list.push_back(d);
            if (draw(1, 2) == 1) std::reverse(list.begin(), list.end());
            const std::array<std::optional<int>, 4> slots{unit.skill1, unit.skill2, unit.skill3,
                                                          unit.skill4};
            for (const CellPos& d : list) {
                const CellPos p{at.col + d.col, at.row + d.row};
                for (int s = 1; s <= 4; ++s) {
                    // Slots are read up to the first empty one; skills after a gap are not looked
                    // at. slots counts from 0, skillRange from 1.
                    if (!slots[s - 1] || *slots[s - 1] == 0) break;
                    if (!v_.gridCheck(p.col, p.row) || p.row < v_.state().bottomLine - 8) continue;
                    UnitList fellows;
                    if (unit.skillRange[s])
                        v_.targets().checkSkillRangeFunc(UnitType::enemy, p.col, p.row, unit,
                                                         *unit.skillRange[s], fellows);
                    if (!fellows.empty() && !targeted(p) && emptyOrEnemy(p)) return p;
                    if (at.row == v_.state().bottomLine && p.row < at.row && !targeted(p) &&
                        emptyOrEnemy(p))
                        return p;
                }
            }
        }
        return std::nullopt;
    };

    const auto tryWander = [&](CellPos at) -> std::optional<CellPos> {
        if (v_.state().area == 1 && v_.state().stage == 1) return std::nullopt;
        if (draw(1, 3) != 1) return std::nullopt;
        std::vector<CellPos> list{{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}};
        // Close to the party, steps back are possible too: with bottomLine 12, from row 9 on.
        if (at.row >= v_.state().bottomLine - 3) {
            list.push_back({0, -1});
            list.push_back({-1, -1});
            list.push_back({1, -1});
        }
        // Only one candidate is drawn, so a blocked one means no wandering this turn. Other plans
        // are not checked here; the clash loop deals with them.
        const CellPos d =
            list[static_cast<std::size_t>(draw(0, static_cast<long long>(list.size()) - 1))];
        const CellPos p{at.col + d.col, at.row + d.row};
        if (!v_.gridCheck(p.col, p.row) || p.row > v_.state().bottomLine - 1 || v_.cell(p)->obj)
            return std::nullopt;
        return p;
    };

    const auto planningPass = [&] {
        for (const auto& [index, unit] : v_.state().enemyData) {
            if (!shown(unit)) continue;
            const CellPos at = planCell(*unit);
            // Bosses, immobile units and those without hp get a Stop plan on their own cell, which
            // keeps the others off it.
            if (!plans.count(index) && unit->hp > 0 && !PartyMovement::immobile(*unit) &&
                unit->type == UnitType::enemy) {
                std::optional<CellPos> to = tryApproach(*unit, at);
                if (!to) to = trySupport(*unit, at);
                if (!to) to = tryWander(at);
                if (to) plans[index] = {*to, PlanCase::Move};
            }
            if (!plans.count(index)) plans[index] = {at, PlanCase::Stop};
        }
    };

    planningPass();
    // Cancelling one move can cause the next clash: if A goes back to its cell, C, which was
    // heading there, has to stop too. Each change turns a Move into a Stop, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [i, p] : plans) {
            if (p.kind != PlanCase::Move) continue;
            for (const auto& [j, q] : plans) {
                if (i == j || p.target != q.target) continue;
                p = {planCell(*v_.state().enemyData[i]), PlanCase::Stop};
                changed = true;
                break;
            }
        }
        if (changed) planningPass();
    }

    bool allStop = true;
    // A single attacker is enough to make this false, even when nobody moves.
    for (const auto& [i, p] : plans) allStop = allStop && p.kind == PlanCase::Stop;
    const double d = allStop ? 10 : 300;
    for (const auto& [index, unit] : v_.state().enemyData) {
        if (!shown(unit) || unit->hp <= 0 || PartyMovement::immobile(*unit)) continue;
        unit->toFront();
        const auto it = plans.find(index);
        if (it == plans.end() || it->second.kind != PlanCase::Move) continue;
        const CellPos to = it->second.target;
        // Each mover gives up its old cell at the start and takes the new one on arrival, so one
        // enemy can follow into a cell another is leaving. nextX and nextY name the target in
        // between.
        if (MapCell* c = v_.cell(planCell(*unit)); c && c->obj == unit) c->obj = nullptr;
        unit->nextX = to.col;
        unit->nextY = to.row;
        const MapCell* t = v_.cell(to);
        platform::TweenParams tp;
        tp.props = {{"x", t->x}, {"y", t->y}};
        tp.time = d;
        tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(unit), to] {
            auto u = w.lock();
            // A unit that died on the way does not take the cell.
            if (!u || !u->exists() || u->hp <= 0) return;
            if (MapCell* c = v_.cell(to)) c->obj = u;
            u->nextX.reset();
            u->nextY.reset();
        };
        v_.visit().to(unit, tp);
    }
    v_.state().lastEnemyPlanStop = allStop;
    // When all stood still there is no motion to wait for, so the turn changes after 10 ms.
    v_.turns().changeTurn(BattlePhase::attackplayer, allStop ? 10 : TurnCycle::kDefaultTurnDelay);
}

}  // namespace game
