// What every attack script of the aimed-shot, fixed-direction, attacker-strike and
// target-effect families owes the attack phase, checked over all of them at once: done exactly
// once whenever its attacker falls, and twins of one body striking alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "attack_field.h"
#include "data/action_scripts.h"
#include "rules/script_catalogue.h"
#include "screens/battle/script_contract.h"
#include "support/range_notation.h"
#include "support/script_harness.h"

namespace game {
namespace {

using testing::Cell;
using testing::Cells;
using testing::ScriptHarness;
using testing::ScriptRun;

constexpr double kFrame = 1000.0 / 60;
constexpr int kCol = 3;
constexpr int kRow = 5;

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
    Field(const std::string& side, int attackNo) : AttackField(side, kCol, kRow), no(attackNo) {
        arm(no);
    }

    // The cells the pattern reaches, as a party unit sees them.
    Cells reach() const {
        const ActionScript* s = h.scripts.find(attackModuleOf("player", no));
        return s && s->range ? testing::readPattern(*s->range, false) : Cells{};
    }
    // An opponent on the cell unless another unit stands there.
    UnitPtr placeFree(Cell c) {
        const int x = col + sign * c.x, y = row + sign * c.y;
        return h.view.gridCheck(x, y) && !h.view.cell(x, y)->obj ? place(c) : nullptr;
    }
    void fill() {
        for (Cell c : reach()) placeFree(c);
    }

    // killMs < 0: the attacker stands throughout.
    ScriptRun run(double killMs = -1) {
        bool killed = false;
        return AttackField::run(
            no,
            [&](double t) {
                if (killMs < 0 || killed || t < killMs) return;
                killed = true;
                killedAtMs = t;
                if (attacker->isParty())
                    attacker->hp = 0;
                else
                    h.view.removeFromField(attacker, "killed");
            },
            2500);
    }

    int no;
    double killedAtMs = -1;
};

TEST(AttackScriptFamilies, EveryMemberHasItsBody) {
    const std::vector<NumberedRange> all = members();
    EXPECT_EQ(all.size(), 81u);
    ScriptHarness h;
    installActionScripts(h.scripts);
    for (const NumberedRange& m : all) {
        const ActionScript* s = h.scripts.find(attackModuleOf("player", m.no));
        EXPECT_TRUE(s && s->func) << m.no;
    }
}

// On a field full of opponents, the attacker removed (an enemy) or downed (a party unit) at a
// frame early, midway and late between the call and its done: done comes exactly once, no
// later than it would have, nothing is struck after the fall and no sprite is left.
TEST(AttackScriptFamilies, DoneExactlyOnceWhenTheAttackerFallsAtAnyPoint) {
    for (const NumberedRange& m : members()) {
        for (const std::string side : {"player", "enemy"}) {
            Field whole(side, m.no);
            whole.fill();
            const ScriptRun full = whole.run();
            ASSERT_TRUE(full.found) << m.no;
            ASSERT_EQ(full.doneCalls, 1) << m.no << " " << side;
            ASSERT_TRUE(full.doneAtMs);
            for (const double part : {0.2, 0.5, 0.8}) {
                const double killMs = std::max(kFrame, *full.doneAtMs * part);
                SCOPED_TRACE(std::to_string(m.no) + " " + side + " killed at " +
                             std::to_string(killMs) + " of " + std::to_string(*full.doneAtMs));
                Field f(side, m.no);
                f.fill();
                const ScriptRun run = f.run(killMs);
                EXPECT_EQ(run.doneCalls, 1);
                ASSERT_TRUE(run.doneAtMs);
                EXPECT_LE(*run.doneAtMs, *full.doneAtMs + kFrame);
                if (f.killedAtMs >= 0) {
                    for (const double at : run.strikeAtMs) EXPECT_LE(at, f.killedAtMs + 1e-6);
                }
                for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            }
        }
    }
}

std::vector<int> numbers(std::string_view list) {
    std::vector<int> out;
    std::stringstream in{std::string(list)};
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::stoi(item));
    return out;
}

struct Struck {
    std::vector<Cell> cells;  // where the struck opponents stood, in order
    std::vector<double> atMs;
    double doneAtMs = -1;
    bool operator==(const Struck&) const = default;
};

// The script run with opponents on the given cells (as a party unit sees them).
Struck strikeOn(const std::string& side, int no, const std::vector<Cell>& placed) {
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
        for (const int twin : numbers(m.sameFunc)) {
            for (const std::string side : {"player", "enemy"}) {
                SCOPED_TRACE(std::to_string(m.no) + " and " + std::to_string(twin) + " " + side);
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
}  // namespace game
