/*
 * Checks the boss attacks that move the boss: where it lands, how long the way takes, whom it
 * strikes or pushes aside, and that done comes once. A test places the boss, queues answers for
 * the draws it expects, adds party units and calls run, which steps frames and notes when the boss
 * gives up its cells and takes new ones. Answers are matched by range alone, so the start cell
 * matters: it fixes the windows some attacks ask for. Afterwards the tests read the cells, the
 * strikes and the log of asked ranges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/boss_script_field.h"
#include "battle/mode_game_fixture.h"
#include "data/action_scripts.h"
#include "data/bossattack/boss_move.h"
#include "data/bossattack/boss_run.h"
#include "screens/battle/script_contract.h"

namespace game::testing {
namespace {

using Range = std::pair<long long, long long>;

// The boss field: nine rows, bottomLine 9, a boss whose lower-left cell is given. Draws are
// answered by their range (lo, hi) from lists of the test's own, else with lo; every draw is
// logged.
struct BossField : BossScriptField {
    explicit BossField(CellPos anchor, int rows = 9)
        : BossScriptField(rows, anchor, {50, 1e6, 10, 90}) {
        f.view->state().bottomLine = rows;
        f.view->state().bossSetFlag = true;
        f.view->state().turn = 1;
        f.view->state().enemyData[50] = boss;
    }

    UnitPtr party(int index, int col, int row) {
        auto u = f.put(UnitType::player, index, col, row, 1e6);
        u->hp = u->maxhp = 1e6;
        return u;
    }
    // The cells the boss holds, sorted.
    std::vector<CellPos> bossCells() {
        // Walking column by column gives the same order as the sort in body(), so the two lists
        // compare directly. An empty list is how the tests recognise a boss on the move.
        std::vector<CellPos> out;
        for (int col = 1; col <= 6; ++col)
            for (int row = 1; row <= f.view->rows(); ++row)
                if (f.at(col, row) == boss) out.push_back({col, row});
        return out;
    }
    // The anchor is the lower-left cell and row numbers grow downwards, so {3, 6} gives (3, 5),
    // (3, 6), (4, 5) and (4, 6).
    static std::vector<CellPos> body(CellPos a) {
        std::vector<CellPos> b{
            {a.col, a.row - 1}, {a.col, a.row}, {a.col + 1, a.row - 1}, {a.col + 1, a.row}};
        std::sort(b.begin(), b.end());
        return b;
    }

    // What one attack left behind, with times in ms since the call. An unset leftAt means the boss
    // never gave up its cells, an unset takenAt that it never took cells again after leaving.
    struct Run {
        int doneCalls = 0;
        std::optional<double> doneAt;
        std::optional<double> leftAt;   // the boss held no cell from then
        std::optional<double> takenAt;  // first frame the boss held cells again
        struct Point {
            double t, x, y, scale;
        };
        std::vector<Point> path;  // the boss's point every frame
        std::vector<StrikeCall> strikes;
        std::vector<double> strikeAt;
    };
    // Calls the module and steps frames until 1500 ms after done (or the limit).
    Run run(int module, const std::function<void(double)>& atFrame = nullptr,
            double limit = 12000) {
        Run out;
        bool held = false;
        // Takes the state at the call itself. An attack that clears the cells at once has left at
        // time 0, which the frame handler would miss, since it looks for a change from held to
        // empty.
        const auto called = [&] {
            held = !bossCells().empty();
            if (!held) out.leftAt = 0;
        };
        const auto frame = [&](double now) {
            const bool holds = !bossCells().empty();
            if (!holds && held && !out.leftAt) out.leftAt = now;
            if (holds && !held && !out.takenAt) out.takenAt = now;
            out.path.push_back({now, boss->x, boss->y, boss->xScale});
            held = holds;
            // The test's hook comes last, so a boss it fells in this frame shows up in the next
            // frame's record.
            if (atFrame) atFrame(now);
        };
        const BossScriptField::Run r = BossScriptField::run(attackModuleOf(UnitType::boss, module),
                                                            frame, limit, 1500, called);
        out.doneCalls = r.doneCalls;
        out.doneAt = r.doneAt;
        out.strikes = r.strikes;
        out.strikeAt = r.strikeAt;
        return out;
    }
    CellPos anchor() { return anchorCell(*f.view, *boss); }
    // Counts how often a range was drawn from; 0 shows that a choice was not even rolled.
    int ofRange(Range r) { return static_cast<int>(std::count(asked.begin(), asked.end(), r)); }
};

std::set<int> struck(const BossField::Run& r) {
    std::set<int> out;
    for (const StrikeCall& s : r.strikes) out.insert(s.target->index);
    return out;
}

// --- where each module goes ---

struct Destination {
    int module;
    CellPos from;
    std::vector<std::pair<Range, std::vector<long long>>> answers;
    CellPos to;
};

TEST(BossRelocating, EveryModuleGoesWhereItsRuleSends) {
    // The ranges are checked too: a module asking for another window would not get the prepared
    // value. Some rules look two cells each way, cut to the allowed cells: 8 from (4, 7) asks for
    // columns 2 to 5 and rows 5 to 8, as column 6 and row 9 are cut off.
    const std::vector<Destination> cases{
        {3, {2, 5}, {}, {3, 7}},
        {3, {2, 7}, {}, {5, 7}},
        {3, {5, 7}, {}, {5, 3}},
        {3, {5, 3}, {}, {1, 3}},
        {3, {1, 3}, {}, {1, 7}},
        {3, {3, 3}, {}, {4, 5}},
        {3, {2, 8}, {}, {4, 5}},
        {4, {1, 4}, {{{3, 7}, {6}}}, {3, 6}},
        {2003, {5, 8}, {{{3, 7}, {3}}}, {3, 3}},
        {5, {1, 8}, {{{2, 4}, {4}}, {{3, 5}, {3}}}, {4, 3}},
        {6, {2, 8}, {{{1, 4}, {1}}}, {3, 5}},
        {6, {2, 8}, {{{1, 4}, {2}}}, {1, 3}},
        {6, {2, 8}, {{{1, 4}, {3}}}, {5, 3}},
        {6, {2, 8}, {{{1, 4}, {4}}}, {3, 3}},
        {1012, {3, 4}, {{{1, 5}, {5}}, {{3, 7}, {7}}}, {5, 7}},
        {12, {3, 4}, {{{1, 5}, {1}}, {{2, 7}, {7}}}, {1, 7}},
        {13, {3, 4}, {{{1, 5}, {2}}, {{2, 6}, {6}}}, {2, 6}},
        {14, {3, 8}, {{{1, 5}, {5}}, {{2, 6}, {2}}}, {5, 2}},
        {9, {3, 4}, {{{1, 5}, {5}}, {{2, 5}, {2}}}, {5, 2}},
        {9, {1, 3}, {{{1, 3}, {3}}, {{2, 5}, {5}}}, {3, 5}},
        {11, {5, 5}, {{{3, 7}, {7}}, {{3, 5}, {4}}}, {3, 4}},
        {8, {4, 7}, {{{2, 5}, {2}}, {{5, 8}, {8}}}, {2, 8}},
        {2002, {1, 6}, {{{1, 3}, {3}}, {{4, 8}, {4}}}, {3, 4}},
    };
    for (const Destination& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "module " << c.module << " from " << c.from.col << "," << c.from.row);
        BossField b(c.from);
        for (const auto& [r, v] : c.answers) b.answer(r, v);
        const auto out = b.run(c.module);
        EXPECT_EQ(out.doneCalls, 1);
        EXPECT_EQ(b.bossCells(), BossField::body(c.to));
        EXPECT_EQ(b.anchor(), c.to);
    }
}

// No draws are prepared, as the next cell follows from the present one. From (2, 4) the boss
// passes (4, 5) and (3, 7), then goes round (5, 7), (5, 3), (1, 3) and (1, 7), so the seventh step
// is back at (5, 7).
TEST(BossRelocating, TheTourOfThreeReachesItsLoopAndFollowsIt) {
    BossField b({2, 4});
    const std::vector<CellPos> tour{{4, 5}, {3, 7}, {5, 7}, {5, 3}, {1, 3}, {1, 7}, {5, 7}};
    for (const CellPos& next : tour) {
        b.run(3);
        EXPECT_EQ(b.anchor(), next);
    }
}

// The row window of 9 and 11 (rows 2 to 5) and of 8 and 2002 (rows 2 to 8); a window holding
// none of its rows takes the nearest one.
TEST(BossRelocating, WindowsDrawOnlyTheirAllowedRows) {
    struct Window {
        int module;
        int row;
        Range rows;
    };
    // Rows are the start row plus or minus 2, cut to the module's own. For 9, row 6 reaches 4 to 8
    // and keeps {4, 5}; row 8 reaches 6 to 10, holds none of 2 to 5 and takes {5, 5}.
    const std::vector<Window> cases{
        {9, 7, {5, 5}},  {9, 6, {4, 5}}, {9, 5, {3, 5}},    {9, 8, {5, 5}}, {11, 7, {5, 5}},
        {11, 8, {5, 5}}, {8, 6, {4, 8}}, {2002, 6, {4, 8}}, {8, 8, {6, 8}}, {2002, 3, {2, 5}},
    };
    for (const Window& c : cases) {
        SCOPED_TRACE(::testing::Message() << "module " << c.module << " row " << c.row);
        BossField b({2, c.row});
        b.answer({0, 1}, {1});  // 8 and 2002 from row 5 or less: the jump
        b.answer({0, 2}, {1});  // 11: six shots on a row
        // The upper end tells a drawn row from the default answer, which is the lower end,
        // wherever the window has more than one row.
        b.answer(c.rows, {c.rows.second});
        b.run(c.module);
        EXPECT_EQ(b.ofRange(c.rows), 1);
        EXPECT_EQ(b.anchor().row, c.rows.second);
        // 11 goes to column 3 without drawing a column, so it has no such window.
        if (c.module != 11) {
            EXPECT_EQ(b.ofRange({1, 4}), 1) << "columns 0 to 4 of the window, within 1 to 5";
        }
    }
}

TEST(BossRelocating, AnchorRowsPastTheFieldTakeTheNearestAllowedRow) {
    // Fourteen rows let the anchor stand below the allowed rows. From row 12 the window is 10 to
    // 14, so the nearest allowed row is taken, 8 or 5; from row 10 it is 8 to 12, where only 8 is
    // left.
    BossField b({2, 12}, 14);
    BossRun run(*b.f.view, *b.boss, [] {});
    EXPECT_EQ(bossDestination(run, BossRule::NearJump, {2, 12}).row, 8);
    EXPECT_EQ(bossDestination(run, BossRule::NearHigh, {2, 12}).row, 5);
    EXPECT_EQ(bossDestination(run, BossRule::NearMiddle, {2, 12}), (CellPos{3, 5}));
    EXPECT_EQ(bossDestination(run, BossRule::NearJump, {2, 10}).row, 8);
    EXPECT_EQ(bossDestination(run, BossRule::NearJump, {2, 11}).row, 8);
}

TEST(BossRelocating, EightAndTwoThousandTwoJumpFromRowSixOrMore) {
    for (const int module : {8, 2002}) {
        for (const int row : {6, 7, 8}) {
            // Column 3 gives the column window {1, 5}. Column 1 would give {1, 3}, the very range
            // 2002 rolls for its ring shots, and the zero count below could not hold.
            BossField b({3, row});
            b.run(module);
            EXPECT_EQ(b.ofRange({0, 1}), 0) << module << " " << row;
            EXPECT_EQ(b.ofRange({1, 2}) + b.ofRange({1, 3}), 0) << "no ring shots";
        }
    }
}

TEST(BossRelocating, RingModeStaysWhereItIsAndEndsWithItsLastShot) {
    struct Ring {
        int module;
        // A ring shot fires on a 1 from {1, oneIn}, so answering oneIn itself holds the shot back.
        long long oneIn;
        bool fire;
    };
    const std::vector<Ring> cases{{8, 2, false}, {2002, 3, false}, {8, 2, true}, {2002, 3, true}};
    for (const Ring& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.module << (c.fire ? " all fired" : " none fired"));
        BossField b({3, 5});
        // From row 5 or less this draw picks the mode: 0 for the ring, 1 for the jump.
        b.answer({0, 1}, {0});
        b.answer({1, c.oneIn}, std::vector<long long>(20, c.fire ? 1 : c.oneIn));
        b.party(1, 1, 8);  // on the fan's left side
        const auto out = b.run(c.module);
        EXPECT_EQ(out.doneCalls, 1);
        ASSERT_TRUE(out.doneAt);
        EXPECT_EQ(b.anchor(), (CellPos{3, 5}));
        EXPECT_EQ(b.bossCells(), BossField::body({3, 5}));
        EXPECT_EQ(b.ofRange({1, c.oneIn}), 20);
        if (c.fire) {
            EXPECT_GT(*out.doneAt, 500) << "slow shots, step 2";
            EXPECT_EQ(struck(out), std::set<int>{1});
            EXPECT_EQ(b.ofRange({500, 3000}), c.module == 2002 ? 20 : 0) << "a spin per rock";
        } else {
            // With no shot under way there is nothing to wait for, so done comes at time 0.
            EXPECT_EQ(*out.doneAt, 0.0);
            EXPECT_TRUE(out.strikes.empty());
        }
    }
}

// --- motions ---

// The share of the way from the point at `from` to the point at the end, at time t.
double shareAt(const BossField::Run& r, double t) {
    const auto& first = r.path.front();
    const auto& last = r.path.back();
    for (const auto& p : r.path)
        if (p.t >= t) return (p.x - first.x) / (last.x - first.x);
    return 1;
}

TEST(BossRelocating, MotionsTakeTheNewCellsAfterTheirTimes) {
    struct Motion {
        int module;
        double time;   // from leaving to taking
        double probe;  // ms into the motion
        double share;  // of the way done at the probe
    };
    // Slide 500 is linear, slide 300 eases in, the blink jumps at 300, the jump comes down in
    // its last 400 ms.
    const std::vector<Motion> cases{
        {4, 500, 250, 0.5},  {9, 300, 150, 0.25}, {14, 600, 280, 0.0},
        {14, 600, 320, 1.0}, {8, 1000, 500, 0.0}, {8, 1000, 800, 0.25},
    };
    for (const Motion& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.module << " at " << c.probe);
        // From (1, 8) no range is asked with two meanings, so one set of answers serves all four
        // modules. Row 8 also makes 8 jump without a mode draw.
        BossField b({1, 8});
        b.answer({3, 7}, {4});  // 4: (3, 4)
        b.answer({1, 5}, {5});  // 14: (5, 4)
        b.answer({2, 6}, {4});
        b.answer({1, 3}, {3});  // 8, 9: column 3
        b.answer({5, 5}, {5});  // 9: (3, 5)
        b.answer({6, 8}, {6});  // 8: (3, 6)
        const double y0 = b.boss->y;
        const auto out = b.run(c.module);
        ASSERT_TRUE(out.leftAt && out.takenAt);
        EXPECT_NEAR(*out.takenAt - *out.leftAt, c.time, 20);
        // The path from the moment the boss left.
        BossField::Run motion = out;
        motion.path.clear();
        // Cut to the motion, so that its first and last points stand for shares 0 and 1.
        for (const auto& p : out.path)
            if (p.t >= *out.leftAt && p.t <= *out.takenAt) motion.path.push_back(p);
        EXPECT_NEAR(shareAt(motion, *out.leftAt + c.probe), c.share, 0.07);
        if (c.module == 8) {
            double top = y0, widest = 0;
            for (const auto& p : motion.path) {
                // Smaller y is higher up. The minimum tells the rise only as long as the landing,
                // two rows up, lies lower than that peak.
                top = std::min(top, p.y);
                widest = std::max(widest, p.scale);
            }
            EXPECT_NEAR(top, y0 - 100, 3) << "the rise";
            EXPECT_NEAR(widest, 1.5, 0.03);
            EXPECT_DOUBLE_EQ(b.boss->xScale, 1);
        }
    }
}

// --- what strikes from the new place ---

// Only the landing puts pictures into the effect layer.
int flashes(BossField& b) {
    return b.f.view->layers().effectGroup->numChildren();
}

TEST(BossRelocating, TheLandingStrikesTheCellsOnTheGridOnly) {
    struct Landing {
        CellPos from;
        Range colWindow;
        long long col;
        Range rowWindow;
        long long row;
        int cells;
    };
    // Column 1 loses column 0 (two cells), column 5 column 7, row 2 row 0.
    const std::vector<Landing> cases{
        {{1, 8}, {1, 3}, 1, {6, 8}, 7, 10},
        {{5, 8}, {3, 5}, 5, {6, 8}, 7, 10},
        {{3, 6}, {1, 5}, 3, {4, 8}, 4, 12},
        {{3, 7}, {1, 5}, 2, {5, 8}, 8, 12},  // row 9 lies on the field
    };
    for (const Landing& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
        BossField b(c.from);
        b.answer(c.colWindow, {c.col});
        b.answer(c.rowWindow, {c.row});
        const int base = flashes(b);
        int most = 0;
        const auto out = b.run(8, [&](double) { most = std::max(most, flashes(b)); });
        EXPECT_EQ(most - base, c.cells);
        EXPECT_EQ(flashes(b), base) << "each flash goes after 100 ms";
        EXPECT_EQ(out.doneCalls, 1);
    }
    // Row 2 from a field of nine rows: rows 0 of columns c and c + 1 are skipped.
    BossField top({3, 4});
    top.answer({0, 1}, {1});
    top.answer({1, 5}, {3});
    top.answer({2, 6}, {2});
    const int base = flashes(top);
    int most = 0;
    top.run(8, [&](double) { most = std::max(most, flashes(top)); });
    EXPECT_EQ(most - base, 10);
}

TEST(BossRelocating, AJumpStrikesWhoStandsUnderItBeforePushingThemAside) {
    BossField b({1, 5});
    b.answer({0, 1}, {1});
    b.answer({1, 3}, {3});
    b.answer({3, 7}, {7});
    const UnitPtr under = b.party(1, 3, 7);   // on the new body
    const UnitPtr beside = b.party(2, 5, 7);  // next to it
    // Put on the boss's own starting anchor cell, and expected to hold it still after the boss has
    // left.
    const UnitPtr away = b.party(3, 1, 5);
    const auto out = b.run(8);
    EXPECT_EQ(struck(out), (std::set<int>{1, 2}));
    EXPECT_NE(b.f.where(under), (CellPos{3, 7}));
    EXPECT_NE(b.f.at(b.f.where(under).col, b.f.where(under).row), b.boss);
    EXPECT_EQ(b.f.at(b.f.where(under).col, b.f.where(under).row), under);
    EXPECT_EQ(b.f.where(away), (CellPos{1, 5}));
    EXPECT_EQ(b.bossCells(), BossField::body({3, 7}));
}

TEST(BossRelocating, ASlideOrBlinkPushesWithoutStriking) {
    for (const int module : {1012, 14}) {
        BossField b({1, 3});
        b.answer({1, 5}, {3});
        b.answer({3, 7}, {6});
        b.answer({2, 6}, {6});
        // A claw waits 50 ms per point drawn, so tens keep the claws 500 ms behind the move. Both
        // modules end on (3, 6), 1012 drawing its row from {3, 7} and 14 from {2, 6}.
        b.answer({1, 10}, std::vector<long long>(8, 10));
        const UnitPtr under = b.party(1, 4, 5);
        const auto out = b.run(module, [&](double now) {
            if (now < 500) {
                EXPECT_EQ(b.f.view->recordedStrikes.size(), 0u);
            }
        });
        EXPECT_NE(b.f.where(under), (CellPos{4, 5})) << module;
        EXPECT_EQ(b.f.at(b.f.where(under).col, b.f.where(under).row), under);
        EXPECT_EQ(b.bossCells(), BossField::body({3, 6}));
    }
}

TEST(BossRelocating, ClawsStrikeTheEightCellsAroundTheBodyAfterTheirDelays) {
    // 1012 to (3, 6): the body covers columns 3-4 of rows 5-6.
    BossField b({1, 3});
    b.answer({1, 5}, {3});
    b.answer({3, 7}, {6});
    // Different draws give each claw its own delay, so the strikes come in the order of ring and
    // can be matched by position. The first lands at 500 + 50 + 100 = 650 ms, the eighth at 1000
    // ms.
    b.answer({1, 10}, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<CellPos> ring{{2, 6}, {2, 5}, {3, 4}, {4, 4}, {5, 6}, {5, 5}, {3, 7}, {4, 7}};
    for (std::size_t i = 0; i < ring.size(); ++i)
        b.party(static_cast<int>(i) + 1, ring[i].col, ring[i].row);
    b.party(20, 1, 6);  // two cells away
    const auto out = b.run(1012);
    ASSERT_EQ(out.strikes.size(), 8u);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(out.strikes[i].target->index, static_cast<int>(i) + 1);
        // The slide, the claw's delay, then its three frames.
        EXPECT_NEAR(out.strikeAt[i], 500 + 50.0 * static_cast<double>(i + 1) + 100, 20);
    }
    ASSERT_TRUE(out.doneAt);
    EXPECT_NEAR(*out.doneAt, out.strikeAt.back(), 20);
}

TEST(BossRelocating, FourteenSpinsByTheTurnThenClaws) {
    for (const int turn : {1, 2}) {
        BossField b({3, 8});
        b.f.view->state().turn = turn;
        b.answer({1, 5}, {3});
        b.answer({2, 6}, {6});
        // Keeps the reading farthest from zero with its sign, as the rotation is back at 0 by the
        // end and only the frames show which way it went.
        double turned = 0;
        const auto out = b.run(14, [&](double) {
            if (std::abs(b.boss->rotation) > std::abs(turned)) turned = b.boss->rotation;
        });
        EXPECT_GT(turned * (turn == 1 ? 1 : -1), 300) << turn;
        EXPECT_EQ(b.boss->rotation, 0);
        ASSERT_TRUE(out.doneAt);
        // blink 600, spin 500, claws of 50 ms (the draws' low end) and their frames
        EXPECT_NEAR(*out.doneAt, 600 + 500 + 50 + 100, 25);
    }
}

TEST(BossRelocating, BoltsStrikeTwoColumnsChosenByTheTurn) {
    struct Bolts {
        int turn;
        std::set<int> cols;
    };
    // The columns repeat every three turns: turn 4 is back at the outer pair, turn 6 at the middle
    // one. The direction of the spin goes by odd and even turns instead.
    const std::vector<Bolts> cases{{1, {1, 6}}, {2, {2, 5}}, {3, {3, 4}}, {4, {1, 6}}, {6, {3, 4}}};
    for (const Bolts& c : cases) {
        SCOPED_TRACE(c.turn);
        BossField b({3, 4});
        b.f.view->state().turn = c.turn;
        b.answer({2, 4}, {2});
        b.answer({3, 5}, {3});  // body on columns 2-3, rows 2-3
        for (int col = 1; col <= 6; ++col) b.party(col, col, 7);
        double spun = 0;
        const auto out = b.run(5, [&](double) {
            if (b.boss->img && std::abs(b.boss->img->rotation) > std::abs(spun))
                spun = b.boss->img->rotation;
        });
        EXPECT_EQ(struck(out), c.cols);
        EXPECT_GT(spun * (c.turn % 2 == 1 ? 1 : -1), 300);
        EXPECT_EQ(b.boss->img->rotation, 0);
        ASSERT_TRUE(out.doneAt);
        EXPECT_NEAR(*out.doneAt, 500 + 25 * 18 + 500, 20);
    }
}

TEST(BossRelocating, ColumnShotsRunDownSixColumnsSomeOffTheField) {
    struct Columns {
        long long draw;  // 1: (3, 5), 2: (1, 3), 3: (5, 3)
        std::set<int> struck;
    };
    // From column 1 the shots run down columns -1 to 4, from column 5 down 3 to 8.
    const std::vector<Columns> cases{{2, {1, 2, 3, 4}}, {3, {3, 4, 5, 6}}, {1, {1, 2, 3, 4, 5, 6}}};
    for (const Columns& c : cases) {
        SCOPED_TRACE(c.draw);
        BossField b({3, 3});
        b.answer({1, 4}, {c.draw});
        for (int col = 1; col <= 6; ++col) b.party(col, col, 8);
        const auto out = b.run(6);
        EXPECT_EQ(struck(out), c.struck);
        // Shots down columns off the field have to end as well, or done would not come.
        EXPECT_EQ(out.doneCalls, 1);
    }
}

TEST(BossRelocating, FourShotsGoDownTheMiddleOnOddTurnsAndToTheSidesOnEven) {
    for (const int module : {4, 2003}) {
        for (const int turn : {1, 2}) {
            BossField b({3, 3});
            b.f.view->state().turn = turn;
            b.answer({3, 7}, {3});  // stays on (3, 3)
            const UnitPtr middle = b.party(1, 3, 7);
            const UnitPtr side = b.party(2, 1, 4);
            const auto out = b.run(module);
            EXPECT_EQ(struck(out), (turn == 1 ? std::set<int>{1} : std::set<int>{2}))
                << module << " turn " << turn;
            EXPECT_EQ(out.doneCalls, 1);
        }
    }
}

TEST(BossRelocating, ADestinationEqualToTheAnchorTakesTheSameCellsPushingNoOne) {
    BossField b({3, 4});
    b.answer({2, 4}, {3});
    b.answer({3, 5}, {4});
    // Stands right beside the body, where a needless push would show.
    const UnitPtr near = b.party(1, 5, 4);
    const auto out = b.run(5);
    EXPECT_EQ(b.bossCells(), BossField::body({3, 4}));
    EXPECT_EQ(b.f.where(near), (CellPos{5, 4}));
    EXPECT_FALSE(near->move);
    EXPECT_EQ(out.doneCalls, 1);
}

TEST(BossRelocating, AnotherBossOnTheBodyRunsThePassesToTheirBoundAndTheTakeFollows) {
    BossField b({1, 8});
    b.answer({3, 7}, {6});
    auto other = std::make_shared<BattleUnit>(&b.f.fixture.p().stage());
    b.f.view->layers().charaGroup->insert(other);
    other->type = UnitType::boss;
    other->index = 51;
    other->hp = other->maxhp = 100;
    // Written straight into a cell of the new body. The passes that clear the body cannot shift a
    // boss, so they end only by their bound, and the take then overwrites this cell.
    b.f.view->cell(3, 6)->obj = other;
    const auto out = b.run(4);
    EXPECT_EQ(b.bossCells(), BossField::body({3, 6}));
    EXPECT_EQ(out.doneCalls, 1);
}

TEST(BossRelocating, AUnitWithNoFreeCellLeavesTheFieldAtTheTake) {
    // Rows 5 to 8 are the party's; all but the body's cells are full.
    BossField b({1, 3});
    b.answer({3, 7}, {6});
    // Twenty-four units fill rows 5 to 8, so those on the new body, rows 5 and 6 of columns 3 and
    // 4, have nowhere to go.
    int index = 1;
    for (int row = 5; row <= 8; ++row)
        for (int col = 1; col <= 6; ++col) b.party(index++, col, row);
    const UnitPtr stuck = b.f.at(3, 6);
    const auto out = b.run(4);
    EXPECT_EQ(b.bossCells(), BossField::body({3, 6}));
    for (int col = 1; col <= 6; ++col)
        for (int row = 1; row <= 9; ++row) EXPECT_NE(b.f.at(col, row), stuck);
    EXPECT_EQ(out.doneCalls, 1);
}

// --- done once, whatever befalls the boss ---

// Where the volleys of 9, 11, 12 and 13 strike before the move: party units on the cells their
// points name (and decoys on the cells beside them), each struck by the shots that reach it.
TEST(BossRelocating, TheVolleysBeforeTheMoveStrikeTheCellsOfTheirPoints) {
    struct Case {
        const char* what;
        int module;
        CellPos anchor;
        std::vector<std::pair<Range, std::vector<long long>>> answers;
        std::vector<CellPos> units;
        std::map<CellPos, int> struck;  // cell -> strikes
    };
    // 11's ten drawn points: (0.5, 5.5), (-0.5, 5.5), (0.5, -2.5), (-0.5, -2.5), six at the centre.
    std::vector<long long> eleven{1, 11, -1, 11, 1, -5, -1, -5};
    eleven.resize(20, 0);
    // 12 from (3, 5) has its middle at row 4.5, so a row and a half either way gives rows 6 and 3.
    // For 13 an unanswered {0, 1} is 0, the right column, and the 1s choose the left.
    const Case cases[] = {
        {"9: two straight down, two off the sides",
         9,
         {3, 4},
         {},
         {{3, 9}, {4, 9}, {2, 9}, {5, 9}},
         {{{3, 9}, 1}, {{4, 9}, 1}}},
        {"11: ten drawn points",
         11,
         {3, 4},
         {{{0, 2}, {0}}, {{-6, 6}, eleven}},
         {{3, 9}, {4, 9}, {3, 1}, {4, 1}, {2, 9}, {5, 9}, {2, 1}, {5, 1}},
         {{{3, 9}, 1}, {{4, 9}, 1}, {{3, 1}, 1}, {{4, 1}, 1}}},
        {"12: a row and a half below and above",
         12,
         {3, 5},
         {},
         {{3, 6}, {4, 6}, {3, 3}, {4, 3}, {3, 7}, {4, 7}, {3, 2}, {4, 2}},
         {{{3, 6}, 1}, {{4, 6}, 1}, {{3, 3}, 1}, {{4, 3}, 1}}},
        {"13: down and up the right column, and to the sides",
         13,
         {3, 6},
         {},
         {{4, 7}, {4, 3}, {3, 7}, {3, 3}, {2, 6}, {5, 6}, {1, 6}},
         {{{4, 7}, 6}, {{4, 3}, 5}, {{2, 6}, 1}, {{5, 6}, 1}}},
        {"13: down and up the left column, the side shots short of the edges",
         13,
         {3, 6},
         {{{0, 1}, std::vector<long long>(12, 1)}},
         {{4, 7}, {4, 3}, {3, 7}, {3, 3}, {1, 6}, {6, 6}},
         {{{3, 7}, 6}, {{3, 3}, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossField b(c.anchor);
        for (const auto& [range, values] : c.answers) b.answer(range, values);
        std::map<int, CellPos> at;
        // The index col * 10 + row is unique on nine rows, (3, 9) being 39. It ties a strike to
        // the cell the unit was put on, even if the move pushes it away later.
        for (const CellPos u : c.units) at[b.party(u.col * 10 + u.row, u.col, u.row)->index] = u;
        const auto out = b.run(c.module);
        EXPECT_EQ(out.doneCalls, 1);
        std::map<CellPos, int> struck;
        for (const StrikeCall& s : out.strikes) ++struck[at.at(s.target->index)];
        // The whole map is compared, so a struck decoy fails the case just as a missed unit does.
        EXPECT_EQ(struck, c.struck);
    }
}

TEST(BossRelocating, DoneComesOnceWhenTheBossFallsDuringItsAttackOrItsMove) {
    // Marks a fall tied to the empty cells instead of a time.
    constexpr double kDuringMove = -1;
    struct Fall {
        int module;
        double at;  // ms after the call, or the first frame the boss holds no cell
    };
    std::vector<Fall> cases;
    // During the move for every module; for the movers also during the strikes after it, for
    // the others during their volley, for 8 and 2002 during ring shots.
    for (const int m : {3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 1012, 2002, 2003})
        cases.push_back({m, kDuringMove});
    for (const int m : {3, 4, 5, 6, 14, 1012, 2003}) cases.push_back({m, 700});
    for (const int m : {9, 11, 12, 13}) cases.push_back({m, 200});
    for (const int m : {8, 2002}) cases.push_back({m, 100});
    for (const Fall& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.module << " at " << c.at);
        BossField b({3, 4});
        // Row 4 leaves 8 and 2002 the choice of mode: 0 keeps them in place for the fall at 100
        // ms, 1 makes them jump, so that there is a move to fall in.
        const bool ring = (c.module == 8 || c.module == 2002) && c.at != kDuringMove;
        b.answer({0, 1}, {ring ? 0 : 1});
        b.answer({1, 2}, std::vector<long long>(20, 1));
        b.answer({1, 3}, std::vector<long long>(20, 1));
        b.answer({0, 2}, {1});
        b.answer({1, 5}, {1});
        b.answer({2, 5}, {5});
        b.answer({2, 6}, {6});
        b.answer({2, 7}, {7});
        b.answer({3, 7}, {7});
        b.answer({2, 4}, {4});
        b.answer({3, 5}, {5});
        b.answer({1, 4}, {1});
        b.answer({1, 10}, std::vector<long long>(8, 10));  // claws from 500 ms after the move
        b.party(1, 1, 7);
        b.party(2, 6, 8);
        const UnitPtr killer = b.party(9, 6, 5);
        std::optional<double> felledAt;
        const auto out = b.run(c.module, [&](double now) {
            const bool moving = b.bossCells().empty();
            // The boss is felled once; without the felledAt check its cells, still empty after the
            // fall, would look like a move again.
            if (!felledAt && (c.at == kDuringMove ? moving : now >= c.at)) {
                felledAt = now;
                b.f.view->damageFunc(b.boss, killer, 1e9, 0, "");
            }
        });
        ASSERT_TRUE(felledAt);
        EXPECT_EQ(b.boss->hp, 0);
        EXPECT_EQ(out.doneCalls, 1);
        ASSERT_TRUE(out.doneAt);
        EXPECT_GE(*out.doneAt, *felledAt - 20) << "done waited for the attack";
        // A fall during the move has to stop the take, or a boss without hit points would hold
        // cells again.
        EXPECT_TRUE(b.bossCells().empty()) << "not written back into cells";
    }
}

}  // namespace
}  // namespace game::testing
