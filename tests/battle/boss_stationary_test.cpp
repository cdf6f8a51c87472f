/*
 * Runs the modules for bosses 1, 2, 7 and 10, and the helpers they share, against a live battle
 * field, and checks when shots start, whom they strike and when done comes. A test sets the turn,
 * the boss's hit points or the queued draws first, because a module may read them as soon as it is
 * called. BossField::run then steps frames, and the recorded strikes are compared with victims
 * placed around the body. Nearly all cases build a fresh field, so units, draws and strikes don't
 * leak from one to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "battle/boss_script_field.h"
#include "battle/mode_game_fixture.h"
#include "core/game.h"
#include "data/action_scripts.h"
#include "data/bossattack/boss_run.h"
#include "rules/range_patterns.h"
#include "rules/script_catalogue.h"

namespace game::testing {
namespace {

// The boss's body fills columns 3-4, rows 3-4; its anchor cell is (3, 4).
constexpr int kCol = 3;
// Rows grow downwards, so kRow + 4 is a cell four rows below the anchor, in front of the boss.
constexpr int kRow = 4;

// The part of BossScriptField::Run that these tests compare. Strike times are dropped, and
// doneAtMs stays empty if done never came before the time limit.
struct Outcome {
    int doneCalls = 0;
    std::optional<double> doneAtMs;
    std::vector<StrikeCall> strikes;
};

// Fixes the setup for the whole file: 12 rows and boss 1 with 1000 hit points, attack 40 and an
// 80-wide image. Expected values such as the healing of module 7 are worked out from these
// numbers.
struct BossField : BossScriptField {
    BossField() : BossScriptField(12, {kCol, kRow}, {1, 1000, 40, 80}) {}

    // The index is built from the cell, e.g. column 3, row 8 gives 38, so victims on different
    // cells keep distinct indices while rows stay below 10. A million hit points let a victim
    // survive the boss's shots and remain a target.
    UnitPtr victim(int col, int row) {
        return f.put(UnitType::player, col * 10 + row, col, row, 1e6);
    }

    // Runs the module, stepping frames until done has come and a second more has passed.
    Outcome run(int no, const std::function<void(double)>& atFrame = nullptr,
                double limitMs = 8000) {
        // The base run is named explicitly because this overload hides it. The extra 1000 ms after
        // done lets a second done call or a late strike show up in the counts. If done never
        // comes, stepping ends at limitMs.
        const Run r = BossScriptField::run(bossAttackModuleName(no), atFrame, limitMs, 1000);
        return {r.doneCalls, r.doneAt, r.strikes};
    }

    // Compares unit pointers, so the answer is true for a strike on exactly this unit at any
    // moment of the run.
    bool struck(const Outcome& o, const UnitPtr& u) const {
        for (const StrikeCall& s : o.strikes)
            if (s.target == u) return true;
        return false;
    }
};

TEST(BossRun, TheAnchorIsTheLowerLeftCellAndOffsetsAreCells) {
    BossField b;
    EXPECT_EQ(anchorCell(*b.f.view, *b.boss), (CellPos{kCol, kRow}));
    const platform::Point p = screenOffset(*b.f.view, {-0.5, 4});
    EXPECT_DOUBLE_EQ(p.x, -0.5 * kGrid);
    EXPECT_DOUBLE_EQ(p.y, 4 * kGrid);
    // Turn 0 counts as even, and 7 shows that the parity is tested rather than equality with 1.
    for (const auto& [turn, odd] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {7, true}}) {
        b.f.view->state().turn = turn;
        EXPECT_EQ(oddTurn(*b.f.view), odd) << turn;
    }
}

TEST(BossRun, TheSharedRangeReachesFourRowsFromTheAnchorInEveryColumn) {
    struct Case {
        int col, row;
        bool inRange;
    };
    const Case cases[] = {
        {6, kRow + 4, true},   // four rows below, outermost column
        {1, kRow + 4, true},   // and the other side
        {6, kRow + 5, false},  // five rows below
        {1, kRow - 3, true},   // the top row of the field, four rows above
    };
    for (const Case& c : cases) {
        BossField b;
        // The field builds its boss by hand, without a range, so the catalogue's pattern is
        // assigned before the search can use it.
        b.boss->range = makeRange(b.f.fixture.game().scripts, UnitType::boss, 1).cells;
        const UnitPtr p = b.victim(c.col, c.row);
        // The attack phase's test: from the lower-left cell of the body.
        const CellPos from = b.f.view->enemies().planCell(*b.boss);
        UnitList list;
        // The search appends the units it reaches to the list. The field holds a single victim, so
        // finding it there or not decides the case.
        b.f.view->targets().enemyRangeFunc(from.col, from.row, *b.boss, list);
        const bool found = std::find(list.begin(), list.end(), p) != list.end();
        EXPECT_EQ(found, c.inRange) << c.col << "," << c.row;
    }
}

TEST(BossRun, RingPointsFanFromTheRightOverTheBottomToTheLeft) {
    const auto& points = ringPoints();
    ASSERT_EQ(points.size(), 20u);
    EXPECT_DOUBLE_EQ(points.front().x, 5.5);
    EXPECT_DOUBLE_EQ(points.front().y, 0.5);
    EXPECT_DOUBLE_EQ(points[4].y, 4.5);
    EXPECT_DOUBLE_EQ(points[15].x, -5.5);
    EXPECT_DOUBLE_EQ(points.back().x, -5.5);
    EXPECT_DOUBLE_EQ(points.back().y, 0.5);
    // Indices 5 to 15 run along the bottom from right to left, one cell apart: 5 is at x 4.5, 10
    // at -0.5 and 15 at -5.5. The tests that queue ring draws rely on this order, since the n-th
    // draw decides the n-th point.
    for (std::size_t i = 5; i < 16; ++i)
        EXPECT_DOUBLE_EQ(points[i].x, 4.5 - static_cast<double>(i - 5)) << i;
}

// A point fires when its draw from 1 to oneIn gives 1. The end callback has to come once for the
// whole volley, whether two shots fly or none do.
TEST(BossRun, RingVolleysFireWhereTheDrawGivesOneAndEndWithTheLastShot) {
    struct Case {
        const char* what;
        int oneIn;
        std::vector<int> fire;  // 0-based points whose draw gives 1
    };
    const Case cases[] = {
        {"1 in 2, first and last", 2, {0, 19}},
        {"1 in 3, the bottom middle", 3, {9, 10}},
        {"none fired", 2, {}},
    };
    for (const Case& c : cases) {
        BossField b;
        for (int i = 0; i < 20; ++i) {
            const bool fires = std::find(c.fire.begin(), c.fire.end(), i) != c.fire.end();
            // One answer is queued per point, in ring order. A point meant to stay quiet gets
            // oneIn, the top of the range, which is never 1 here.
            b.draws.push_back(fires ? 1 : c.oneIn);
        }
        const BossRun run(*b.f.view, *b.boss, nullptr);
        std::vector<platform::ObjectPtr> made;
        int ended = 0;
        const int fired = ringVolley(
            run, c.oneIn, 8,
            [&made](const BossRun& r) {
                // The shot is kept in a list as well as returned, so that its rotation can be
                // checked after the volley has launched.
                made.push_back(r.shotImage("112_1", 0.75));
                return made.back();
            },
            [&ended] { ++ended; });
        EXPECT_EQ(fired, static_cast<int>(c.fire.size())) << c.what;
        ASSERT_EQ(b.asked.size(), 20u) << c.what;
        for (const auto& [lo, hi] : b.asked) {
            EXPECT_EQ(lo, 1) << c.what;
            EXPECT_EQ(hi, c.oneIn) << c.what;
        }
        for (const auto& s : made) EXPECT_DOUBLE_EQ(s->rotation, 180) << c.what;
        if (c.fire.empty()) {
            EXPECT_EQ(ended, 1) << c.what << ": at once, after the last draw";
            continue;
        }
        // The end must wait for the flight of the shots. No frame has been stepped yet, so a
        // callback at this point would mean that launching alone ended the volley.
        EXPECT_EQ(ended, 0) << c.what;
        b.f.ms(3000);
        EXPECT_EQ(ended, 1) << c.what;
    }
}

TEST(BossStationary, ModulesOneAndTwoAimLeftOnOddTurnsAndRightOnEvenOnes) {
    struct Case {
        int no;
        int turn;
        int col, row;  // a victim on the way
        bool struck;
    };
    // Two rows below the anchor, the first shot of each passes the column beside the body's
    // centre on its side.
    const Case cases[] = {
        {1, 1, 3, kRow + 2, true},  {1, 1, 4, kRow + 2, false}, {1, 2, 4, kRow + 2, true},
        {1, 2, 3, kRow + 2, false}, {2, 1, 3, kRow + 2, true},  {2, 1, 4, kRow + 2, false},
        {2, 2, 4, kRow + 2, true},  {2, 2, 3, kRow + 2, false},
    };
    // The turn is set before the run because it decides the side: with the body on columns 3 and
    // 4, an odd turn strikes column 3 and an even one column 4. Done must come once even when the
    // victim is missed.
    for (const Case& c : cases) {
        BossField b;
        b.f.view->state().turn = c.turn;
        const UnitPtr v = b.victim(c.col, c.row);
        const Outcome o = b.run(c.no);
        EXPECT_EQ(o.doneCalls, 1) << c.no << " turn " << c.turn;
        EXPECT_EQ(b.struck(o, v), c.struck) << c.no << " turn " << c.turn << " at " << c.col;
    }
}

TEST(BossStationary, TheFanFiresEveryHundredMillisecondsAndEndsWithItsFourthShot) {
    BossField b;
    b.f.view->state().turn = 1;
    std::vector<double> shotsAt;
    int children = b.boss->numChildren();
    // A shot is recognised by the boss gaining a child between two frames. The count is refreshed
    // on every frame, so that a shot leaving doesn't hide the next one arriving.
    const Outcome o = b.run(2, [&](double t) {
        if (b.boss->numChildren() > children) shotsAt.push_back(t);
        children = b.boss->numChildren();
    });
    ASSERT_EQ(shotsAt.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Shot i is due at 100 x (i + 1) ms. The window opens 1 ms early and closes 20 ms late
        // because times are sampled once per frame: the fourth shot may show from 399 to just
        // under 420 ms.
        EXPECT_GE(shotsAt[i], 100.0 * static_cast<double>(i + 1) - 1) << i;
        EXPECT_LT(shotsAt[i], 100.0 * static_cast<double>(i + 1) + 20) << i;
    }
    EXPECT_EQ(o.doneCalls, 1);
    ASSERT_TRUE(o.doneAtMs);
    EXPECT_GT(*o.doneAtMs, 400);
}

TEST(BossStationary, ModuleSevenHealsBelowFullHealthThenFiresItsRing) {
    struct Case {
        double hp;
        double healed;  // attack 40 x 0.8, rounded down
    };
    for (const Case& c : {Case{1000, 0}, Case{500, 32}}) {
        BossField b;
        // maxhp stays at 1000, so 500 is below full health and gains 40 x 0.8 = 32, while 1000
        // gains nothing.
        b.boss->hp = c.hp;
        for (int i = 0; i < 20; ++i) b.draws.push_back(i == 10 ? 1 : 2);  // (-0.5, 4.5)
        // Ring point 10 lies at (-0.5, 4.5) from the body's centre. The centre is half a cell
        // right of and half a cell above the anchor cell, so the point falls on column 3, four
        // rows below the anchor.
        const UnitPtr v = b.victim(3, kRow + 4);
        const Outcome o = b.run(7);
        EXPECT_DOUBLE_EQ(b.boss->hp, c.hp + c.healed) << c.hp;
        EXPECT_TRUE(b.struck(o, v)) << c.hp << ": the ring still fires";
        EXPECT_EQ(o.doneCalls, 1) << c.hp;
    }
}

TEST(BossStationary, ModuleTenDrawsHalfCellPointsAndAPointAtTheCentreEndsAtOnce) {
    BossField b;
    const Outcome o = b.run(10);  // every draw gives -6: ten points at (-3, -3)
    ASSERT_EQ(b.asked.size() >= 20, true);
    // Ten points take two draws apiece from -6 to 6, and halving them gives coordinates from -3 to
    // 3 in half-cell steps.
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(b.asked[i].first, -6);
        EXPECT_EQ(b.asked[i].second, 6);
    }
    EXPECT_EQ(o.doneCalls, 1);

    BossField centre;
    // Twenty zeros put the ten points on the boss's own centre. There is no distance to fly, and
    // the attack must still finish instead of waiting for a flight.
    for (int i = 0; i < 20; ++i) centre.draws.push_back(0);
    const Outcome c = centre.run(10);
    ASSERT_TRUE(c.doneAtMs);
    EXPECT_GE(*c.doneAtMs, 1000);
    EXPECT_LT(*c.doneAtMs, 1060) << "one 10 ms step after the 1000 ms appearance";
    EXPECT_TRUE(c.strikes.empty()) << "nothing leaves the body";
}

// Removed from the field mid-attack the boss strikes nothing more; felled by a real blow it
// stays through its fall, and what it fired already may still land. Done comes once either way.
TEST(BossStationary, DoneComesOnceWhenTheBossFallsDuringItsAttack) {
    struct Case {
        int no;
        double killAtMs;
    };
    // Two moments are tried per module, an early one and a later one, so that the boss goes at
    // different stages of its attack.
    const Case cases[] = {{1, 50}, {1, 300}, {2, 150},  {2, 450},
                          {7, 50}, {7, 400}, {10, 500}, {10, 1200}};
    for (const bool felled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.no << " at " << c.killAtMs << (felled ? " felled" : " removed"));
            BossField b;
            b.f.view->state().turn = 1;
            // Draws of 1 make all the ring points of module 7 fire, which leaves as many shots as
            // possible pending when the boss goes.
            for (int i = 0; i < 20; ++i) b.draws.push_back(1);
            b.victim(1, kRow + 4);
            b.victim(6, kRow + 4);
            bool killed = false;
            std::size_t strikesAtKill = 0;
            const Outcome o = b.run(c.no, [&](double t) {
                // Acts on the first frame at or after the chosen time, and once only, since the
                // callback keeps coming until the run ends.
                if (killed || t < c.killAtMs) return;
                killed = true;
                // Counted before the boss goes, so that for a removed boss any later strike makes
                // the final count differ.
                strikesAtKill = b.f.view->recordedStrikes.size();
                if (felled)
                    b.f.view->damageFunc(b.boss, attackRecord(1e9), 1e9, 0, "noavoid");
                else
                    b.f.view->removeFromField(b.boss, "killed in the test");
            });
            EXPECT_EQ(o.doneCalls, 1);
            if (!felled) {
                EXPECT_EQ(b.f.view->recordedStrikes.size(), strikesAtKill);
            }
        }
    }
}

}  // namespace
}  // namespace game::testing
