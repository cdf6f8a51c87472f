// What every attack script of the aimed-shot, fixed-direction, attacker-strike and
// target-effect families owes the attack phase, checked over all of them at once: its steps
// kept and done exactly once whenever its attacker falls, and twins of one body striking alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "attack_field.h"
#include "battle/special_harness.h"
#include "data/action_scripts.h"
#include "rules/script_catalogue.h"

namespace game::testing {
namespace {

bool ours(ScriptFamily f) {
    return f == ScriptFamily::NearestShots || f == ScriptFamily::FixedDirectionShots ||
           f == ScriptFamily::AttackerStrikes || f == ScriptFamily::TargetEffects;
}

std::vector<NumberedRange> members() {
    std::vector<NumberedRange> out;
    for (const NumberedRange& r : attackRangeTable())
        if (ours(r.family)) out.push_back(r);
    return out;
}

struct Field : testing::AttackField {
    Field(UnitType side, int attackNo) : AttackField(side, kCol, kRow), no(attackNo) { arm(no); }

    // The cells the pattern reaches, as a party unit sees them.
    Cells reach() const {
        const ActionScript* s = h.scripts.find(attackModuleOf(UnitType::player, no));
        return s && s->range ? testing::readPattern(*s->range, false) : Cells{};
    }
    // An opponent on the cell unless another unit stands there.
    UnitPtr placeFree(Cell c) {
        const int x = col + sign * c.x, y = row + sign * c.y;
        return h.view.gridCheck(x, y) && !h.view.cell(x, y)->obj ? place(c) : nullptr;
    }
    ScriptRun run() { return AttackField::run(no, nullptr, 2500); }

    int no;
};

TEST(AttackScriptFamilies, EveryMemberHasItsBody) {
    const std::vector<NumberedRange> all = members();
    EXPECT_EQ(all.size(), 81u);
    ScriptHarness h;
    installActionScripts(h.scripts);
    for (const NumberedRange& m : all) {
        const ActionScript* s = h.scripts.find(attackModuleOf(UnitType::player, m.no));
        EXPECT_TRUE(s && s->func) << m.no;
    }
}

// The field full of opponents on the whole battle screen, where a blow really fells the
// attacker: a party unit stays downed on its cell, an enemy leaves the field.
struct FallField {
    FallField(UnitType side, int attackNo)
        : sign(sideSign(side)), no(attackNo), module(attackModuleOf(side, no)) {
        attacker = h.unit(side, 1, kCol, kRow, 100, 30.4);
        attacker->atb = 2;
        const ScriptRegistry& scripts = h.fixture.game().scripts;
        attacker->range = makeRange(scripts, side, no).cells;
        const ActionScript* s = scripts.find(attackModuleOf(UnitType::player, no));
        int next = 10;
        for (Cell c : testing::readPattern(*s->range, false)) {
            const int x = kCol + sign * c.x, y = kRow + sign * c.y;
            if (!h.view->gridCheck(x, y) || h.view->cell(x, y)->obj) continue;
            at[h.unit(side == UnitType::player ? UnitType::enemy : UnitType::player, next++, x, y,
                      1e7)
                   .get()] = c;
        }
    }

    struct Strike {
        Cell cell;
        double atMs;
        bool operator==(const Strike&) const = default;
        friend void PrintTo(const Strike& s, std::ostream* os) {
            *os << "(" << s.cell.x << ", " << s.cell.y << ") at " << s.atMs;
        }
    };
    // At the first frame from atMs (none when below 0) the attacker is felled, when asked, and
    // the game's random source seeded afresh, so that a run with the fall and one without draw
    // alike afterwards. The strikes on the opponents, in order.
    std::vector<Strike> run(double atMs = -1, bool fell = false) {
        const testing::SpecialRunRecord r =
            h.runModule(module, *attacker, 10000, 2500, [&](double t) {
                if (atMs < 0 || felledAt >= 0 || t < atMs) return;
                felledAt = t;
                if (fell) h.view->damageFunc(attacker, attackRecord(1e9), 1e9, 0, "noavoid");
                h.view->rng().seed(7);
            });
        found = r.found;
        doneCalls = r.doneCalls;
        doneAtMs = r.doneAtMs.value_or(-1);
        sprites = r.sprites;
        std::vector<Strike> out;
        for (const testing::SpecialOp& op : r.of("damage"))
            if (op.target != attacker) out.push_back({at.at(op.target.get()), op.atMs});
        return out;
    }

    testing::SpecialHarness h;
    int sign;
    int no;
    std::string module;
    UnitPtr attacker;
    std::map<const BattleUnit*, Cell> at;
    double felledAt = -1;
    bool found = false;
    int doneCalls = 0;
    double doneAtMs = -1;
    std::vector<platform::ObjectPtr> sprites;
};

// Felled by a real blow at a frame early and late between the call and its done, every
// attack script (the whole-range and cell strikes too) still keeps its steps and calls done exactly
// once. A party unit, downed on its cell, strikes just as if it stood, at the same times, and is
// done at its time; an enemy, gone from the field, finds no cell and nobody in range any more, its
// shots go with it, and done comes no later than its time. No sprite is left.
TEST(AttackScriptFamilies, AnAttackerFelledMidAttackKeepsItsStepsAndIsDoneOnce) {
    for (const NumberedRange& m : attackRangeTable()) {
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            FallField whole(side, m.no);
            whole.run();
            ASSERT_TRUE(whole.found) << m.no;
            ASSERT_EQ(whole.doneCalls, 1) << m.no << " " << side;
            for (const double part : {0.25, 0.75}) {
                const double fellAt = std::max(kFrame, whole.doneAtMs * part);
                SCOPED_TRACE(std::to_string(m.no) + " " + to_string(side) + " felled at " +
                             std::to_string(fellAt) + " of " + std::to_string(whole.doneAtMs));
                FallField f(side, m.no);
                const auto strikes = f.run(fellAt, true);
                EXPECT_EQ(f.doneCalls, 1);
                if (side == UnitType::player) {
                    FallField standing(side, m.no);
                    EXPECT_EQ(strikes, standing.run(fellAt));
                    EXPECT_NEAR(f.doneAtMs, standing.doneAtMs, 1e-6);
                } else {
                    EXPECT_GE(f.doneAtMs, 0);
                    EXPECT_LE(f.doneAtMs, whole.doneAtMs + kFrame);
                }
                for (const auto& sprite : f.sprites)
                    EXPECT_TRUE(sprite == f.attacker->deadImage || !sprite->exists());
            }
        }
    }
}

struct Struck {
    std::vector<Cell> cells;  // where the struck opponents stood, in order
    std::vector<double> atMs;
    double doneAtMs = -1;
    bool operator==(const Struck&) const = default;
};

// The script run with opponents on the given cells (as a party unit sees them).
Struck strikeOn(UnitType side, int no, const std::vector<Cell>& placed) {
    Field f(side, no);
    for (Cell c : placed) f.placeFree(c);
    const ScriptRun run = f.run();
    Struck s;
    for (const StrikeCall& c : run.strikes) s.cells.push_back(f.at.at(c.target.get()));
    s.atMs = run.strikeAtMs;
    if (run.doneAtMs) s.doneAtMs = *run.doneAtMs;
    return s;
}

// Twins share one body but not their reach: with an opponent on a cell both reach they strike
// alike, at the same times; on a cell only one reaches, the other strikes nobody (beyond the
// neighbouring cells, where a lunge with nobody in reach still probes).
TEST(AttackScriptFamilies, TwinsStrikeAlikeWhereBothReachAndOnlyWithinTheirOwnReach) {
    int pairs = 0;
    for (const NumberedRange& m : members()) {
        if (m.sameFunc.empty()) continue;
        for (const int twin : m.sameFunc) {
            for (const UnitType side : {UnitType::player, UnitType::enemy}) {
                SCOPED_TRACE(std::to_string(m.no) + " and " + std::to_string(twin) + " " +
                             to_string(side));
                const Field a(side, m.no), b(side, twin);
                const Cells ra = a.reach(), rb = b.reach();
                ASSERT_NE(ra, rb);
                const auto onGrid = [&](Cell c) {
                    return a.h.view.gridCheck(kCol + a.sign * c.x, kRow + a.sign * c.y);
                };
                std::vector<Cell> both, onlyA;
                for (Cell c : ra)
                    if (onGrid(c) && rb.count(c))
                        both.push_back(c);
                    else if (onGrid(c) && std::max(std::abs(c.x), std::abs(c.y)) > 1)
                        onlyA.push_back(c);
                ASSERT_FALSE(both.empty() && onlyA.empty());
                if (!both.empty()) {
                    const Struck sa = strikeOn(side, m.no, {both.front()});
                    EXPECT_FALSE(sa.cells.empty());
                    EXPECT_EQ(sa, strikeOn(side, twin, {both.front()}));
                }
                if (!onlyA.empty()) {
                    EXPECT_FALSE(strikeOn(side, m.no, {onlyA.front()}).cells.empty());
                    EXPECT_TRUE(strikeOn(side, twin, {onlyA.front()}).cells.empty());
                }
                ++pairs;
            }
        }
    }
    EXPECT_GT(pairs, 0);
}

}  // namespace
}  // namespace game::testing
