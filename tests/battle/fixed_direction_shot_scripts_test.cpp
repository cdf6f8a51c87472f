#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attack_field.h"

namespace game::testing {
namespace {

// A row lower than the other families' attacker.
constexpr int kShotRow = 6;

struct Member {
    int no;
    const char* reach;
    std::vector<Cell> ends;  // as a party unit sees them, in launch order
    double gapMs;            // shot i leaves at gap * i (0: all at once)
    double step;
    double doneMs = 0;     // a done of its own time, whatever the shots did
    bool columns = false;  // each shot runs along its own column after a delay of up to 300 ms
};

const std::vector<Member>& members() {
    static const std::vector<Member> table{
        {47,
         "+2: -1, 1 | 0: -3..-2, 2..3 | -2: -1, 1",
         {{-1, -2}, {1, -2}, {-3, 0}, {3, 0}, {-1, 2}, {1, 2}},
         0,
         3},
        {60, "+2: -2, 0, 2 | +1: -1..1", {{-2, -2}, {0, -2}, {2, -2}}, 100, 10},
        {71,
         "+2: -2, 2 | +1: -1..1 | -1: -1, 1 | -2: -2, 2",
         {{2, -2}, {-2, -2}, {-2, 2}, {2, 2}},
         0,
         6},
        {100,
         "+3: -1, 1 | +2: -1..1 | +1: -1..1 | 0: -1, 1",
         {{-1, -3}, {0, -2}, {1, -3}},
         0,
         4,
         0,
         true},
        {103,
         "+2: -1, 1 | +1: -1, 1 | 0: -1, 1 | -1: 0 | -2: 0",
         {{-1, -3}, {0, 2}, {1, -3}},
         0,
         10,
         0,
         true},
        {106, "+1: -1, 1 | -1: 0", {{0, 1}}, 0, 10, 550},
        {109,
         "+1: -3, 0, 3 | -1: -3, 3 | -2: -2, 0, 2 | -3: 0",
         {{-3, -1}, {3, -1}, {-3, 1}, {3, 1}, {-2, 2}, {2, 2}, {0, 3}},
         0,
         5},
        {112,
         "+2: -2, 2 | 0: -3, 3 | -2: -2, 2",
         {{-2, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {2, 2}},
         100,
         6},
        {117, "0: -2..-1, 1..2", {{-2, 0}, {2, 0}}, 0, 10},
        {119,
         "+2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0",
         {{0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}},
         0,
         2},
        {142, "+2: 0 | +1: 0", {{0, -2}}, 0, 10},
        {143, "+2: -1, 1 | +1: 0", {{-1, -2}, {1, -2}}, 0, 10},
        {164, "+3: -1..1", {{-1, -3}, {0, -3}, {1, -3}}, 100, 7},
        {208, "+3: 0 | +2: -1..1 | +1: -1..1", {{0, -3}, {-1, -2}, {1, -2}}, 0, 5},
    };
    return table;
}

struct Field : testing::AttackField {
    explicit Field(UnitType side) : AttackField(side, kCol, kShotRow) {}

    ScriptRun run(int no, const std::function<void(double)>& atFrame = nullptr) {
        return AttackField::run(no, atFrame, 2000);
    }
};

// The latest end of a shot on an empty field: its launch plus one step per 10 ms, a step taking
// at least a frame.
double lastEndMs(const Member& m, double msPerStep) {
    double last = 0;
    for (std::size_t i = 0; i < m.ends.size(); ++i) {
        const double d =
            (m.columns ? std::abs(m.ends[i].y) : std::hypot(m.ends[i].x, m.ends[i].y)) * 51;
        last = std::max(
            last, m.gapMs * (m.gapMs > 0 ? double(i + 1) : 0) + std::ceil(d / m.step) * msPerStep);
    }
    return last;
}

TEST(FixedDirectionShotScripts, RangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(members());
}

// With nobody on any path every shot flies its full length; done follows the last (the
// follow-ups find nobody ahead).
TEST(FixedDirectionShotScripts, OnAnEmptyFieldEveryShotFliesItsLength) {
    for (const Member& m : members()) {
        onBothSides<Field>(std::to_string(m.no), m.no, [&](Field& f) {
            const ScriptRun run = f.run(m.no);
            ASSERT_TRUE(run.found);
            EXPECT_TRUE(run.returned);
            EXPECT_EQ(run.doneCalls, 1);
            ASSERT_TRUE(run.doneAtMs);
            if (m.doneMs > 0) {
                EXPECT_GE(*run.doneAtMs, m.doneMs - 1e-6);
                EXPECT_LT(*run.doneAtMs, m.doneMs + 2 * kFrame);
            } else {
                EXPECT_GE(*run.doneAtMs, lastEndMs(m, 10) + (m.columns ? 60 : 0) - 1e-6);
                EXPECT_LT(*run.doneAtMs, lastEndMs(m, kFrame) + (m.columns ? 300 : 0) + 3 * kFrame);
            }
            EXPECT_TRUE(run.strikes.empty());
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            EXPECT_EQ(f.h.view.layers().effectGroup->numChildren(), 0);
        });
    }
}

// A unit on each end cell: each shot strikes the one on its own end cell, once.
TEST(FixedDirectionShotScripts, EachShotStrikesTheUnitOnItsEndCell) {
    for (const Member& m : members()) {
        onBothSides<Field>(std::to_string(m.no), m.no, [&](Field& f) {
            std::vector<Cell> placed;
            for (Cell c : m.ends)
                if (f.place(c)) placed.push_back(c);
            const ScriptRun run = f.run(m.no);
            EXPECT_EQ(run.doneCalls, 1);
            std::vector<Cell> struck = f.struck(run);
            std::sort(struck.begin(), struck.end());
            std::sort(placed.begin(), placed.end());
            EXPECT_EQ(struck, placed);
            for (const StrikeCall& s : run.strikes) EXPECT_EQ(s.mode, "avoid");
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
        });
    }
}

// One cell beyond a shot's end cell along its flight.
Cell beyond(const Member& m, Cell end) {
    if (m.columns) return {end.x, end.y + (end.y > 0 ? 1 : -1)};
    const double n = std::hypot(end.x, end.y);
    return {static_cast<int>(std::lround(end.x + end.x / n)),
            static_cast<int>(std::lround(end.y + end.y / n))};
}

// Units only one cell beyond the end cells (112's two cells aside, in its range) stay untouched:
// every shot stops on its end cell.
TEST(FixedDirectionShotScripts, NoShotFliesBeyondItsEndCell) {
    for (const Member& m : members()) {
        onBothSides<Field>(std::to_string(m.no), m.no, [&](Field& f) {
            int placed = 0;
            for (Cell c : m.ends) placed += f.place(beyond(m, c)) ? 1 : 0;
            EXPECT_GT(placed, 0);
            const ScriptRun run = f.run(m.no);
            EXPECT_EQ(run.doneCalls, 1);
            EXPECT_EQ(f.struck(run), std::vector<Cell>{});
        });
    }
}

// A shot stops at the first unit on its way, short of its end cell: each of 164's three shots
// crosses the cell in front on its way to the third row; 112's first diagonal stops a cell short.
TEST(FixedDirectionShotScripts, AShotStopsAtTheFirstUnitOnItsWay) {
    struct Case {
        int no;
        std::vector<Cell> placed;
        std::vector<Cell> struck;
    };
    const Case cases[] = {
        {164, {{0, -1}, {-1, -3}, {0, -3}, {1, -3}}, {{0, -1}, {0, -1}, {0, -1}}},
        {112, {{-1, -1}, {-2, -2}}, {{-1, -1}}},
        {60, {{0, -1}, {0, -2}}, {{0, -1}}},
    };
    for (const Case& c : cases)
        expectStrikesOnBothSides<Field>(std::to_string(c.no), c.no, c.placed, c.struck);
}

// The blow ahead takes its target once the shots have ended: 142's shot stops on the unit
// ahead, the blast strikes it again 200 ms later and ends 500 ms after it began; 109's bite
// and 71's sweep strike it after the shots and are done at once.
TEST(FixedDirectionShotScripts, TheBlowAheadFollowsTheShots) {
    struct Case {
        int no;
        std::size_t hits;
        double blowToDone;
    };
    for (const Case c : {Case{142, 2, 300}, Case{109, 1, 0}, Case{71, 1, 0}}) {
        onBothSides<Field>(std::to_string(c.no), c.no, [&](Field& f) {
            const UnitPtr ahead = f.place({0, -1});
            const ScriptRun run = f.run(c.no);
            ASSERT_EQ(run.strikes.size(), c.hits);
            for (const StrikeCall& s : run.strikes) EXPECT_EQ(s.target, ahead);
            ASSERT_TRUE(run.doneAtMs);
            EXPECT_EQ(run.doneCalls, 1);
            EXPECT_GE(*run.doneAtMs, run.strikeAtMs.back() + c.blowToDone - 1e-6);
            EXPECT_LT(*run.doneAtMs, run.strikeAtMs.back() + c.blowToDone + 2 * kFrame);
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            EXPECT_EQ(f.h.view.layers().effectGroup->numChildren(), 0);
        });
    }
}

// 106's claws strike their own cells at 200; the attack ends at 550.
TEST(FixedDirectionShotScripts, ClawsStrikeTheirCellsAtTwoHundred) {
    onBothSides<Field>("", 106, [&](Field& f) {
        f.place({-1, -1});
        f.place({1, -1});
        const ScriptRun run = f.run(106);
        std::vector<Cell> struck = f.struck(run);
        std::sort(struck.begin(), struck.end());
        EXPECT_EQ(struck, (std::vector<Cell>{{-1, -1}, {1, -1}}));
        for (double t : run.strikeAtMs) {
            EXPECT_GE(t, 200 - 1e-6);
            EXPECT_LT(t, 200 + 2 * kFrame);
        }
        ASSERT_TRUE(run.doneAtMs);
        EXPECT_LT(std::abs(*run.doneAtMs - 550), 2 * kFrame);
    });
}

// Attack 100's pulse swells the unit's picture, not its group, so the shots flying inside the
// group keep their size.
TEST(FixedDirectionShotScripts, TheColumnVolleysPulseSwellsOnlyThePicture) {
    onBothSides<Field>("", 100, [&](Field& f) {
        f.attacker->img = f.attacker->newRect(0, 0, 40, 40);
        f.attacker->img->xScale = f.attacker->img->yScale = 0.8;
        double picture = 0, group = 0;
        const ScriptRun run = f.run(100, [&](double t) {
            if (t >= 300 && picture == 0) {
                picture = f.attacker->img->yScale;
                group = f.attacker->xScale;
            }
        });
        EXPECT_EQ(run.doneCalls, 1);
        EXPECT_NEAR(picture, 0.96, 0.02);
        EXPECT_DOUBLE_EQ(group, 1);
        EXPECT_DOUBLE_EQ(f.attacker->img->xScale, 0.8);
        EXPECT_DOUBLE_EQ(f.attacker->img->yScale, 0.8);
    });
}

// Felled mid-attack, the attacker keeps its steps: downed (a party unit on its cell) its shots
// fly on and strike, and its blow follows, as if it stood; gone from the field (an enemy) its
// shots go with it and its blow finds nobody. Done comes once either way.
TEST(FixedDirectionShotScripts, AnAttackerFelledMidAttackKeepsItsStepsAndIsDoneOnce) {
    for (const Member& m : members()) {
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            SCOPED_TRACE(std::to_string(m.no) + " " + to_string(side));
            const auto field = [&] {
                auto f = std::make_unique<Field>(side);
                f->arm(m.no);
                for (Cell c : m.ends) f->place(c);
                f->place({0, -1});
                return f;
            };
            const auto standing = field();
            const ScriptRun whole = standing->run(m.no);
            const auto f = field();
            const ScriptRun run = f->run(m.no, f->fellAfter(30));
            EXPECT_EQ(run.doneCalls, 1);
            if (f->attacker->isParty()) {
                ASSERT_EQ(run.strikes.size(), whole.strikes.size());
                for (std::size_t i = 0; i < run.strikes.size(); ++i) {
                    EXPECT_EQ(f->cellOf(run.strikes[i].target),
                              standing->cellOf(whole.strikes[i].target));
                    EXPECT_NEAR(run.strikeAtMs[i], whole.strikeAtMs[i], 1e-6);
                }
            } else {
                for (double t : run.strikeAtMs) EXPECT_LT(t, 30 + kFrame);
            }
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
        }
    }
}

}  // namespace
}  // namespace game::testing
