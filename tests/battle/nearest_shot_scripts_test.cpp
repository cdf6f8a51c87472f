#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "attack_field.h"

namespace game::testing {
namespace {

struct Member {
    int no;
    const char* reach;
    double step;
};

const char* const kDiamond =
    "+3: 0 | +2: -1, 1 | +1: -2, 2 | 0: -3, 3 | -1: -2, 2 | -2: -1, 1 | -3: 0";

const std::vector<Member>& members() {
    static const std::vector<Member> table{
        {10, kDiamond, 15},
        {11, kDiamond, 15},
        {75, "+2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1", 12},
        {81, "+3: 0 | 0: -3, 3 | -3: 0", 15},
        {98, "+2: -1..1", 3},
        {101, "+2: 0 | +1: 0 | -1: 0 | -2: 0", 10},
        {116, "+2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0", 10},
        {140, "+2: -1..1 | +1: 0", 3},
        {141, "+3: -2..2 | +2: -1..1 | +1: 0", 3},
        {171, "+2: 0 | +1: -1..1", 2},
        {172, "+3: 0 | +2: -1..1 | +1: -1..1", 3},
        {259, "+2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2", 10},
    };
    return table;
}

using Field = AttackField;

TEST(NearestShotScripts, RangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(members());
}

// The single shot flies to the opponent, strikes it once and is done when it ends there.
TEST(NearestShotScripts, ASingleShotStrikesTheNearestAndEndsThere) {
    for (const Member& m : members()) {
        onBothSides(std::to_string(m.no), m.no, [&](Field& f) {
            double cells = 0;
            const UnitPtr target = f.placeInReach(m.reach, &cells);
            ASSERT_TRUE(target);
            const ScriptRun run = f.run(m.no);
            ASSERT_TRUE(run.found);
            EXPECT_TRUE(run.returned);
            EXPECT_EQ(run.doneCalls, 1);
            ASSERT_EQ(run.strikes.size(), 1u);
            EXPECT_EQ(run.strikes[0].target, target);
            EXPECT_EQ(run.strikes[0].mode, "avoid");
            ASSERT_TRUE(run.doneAtMs);
            // The shot ends where it strikes, inside the target's cell, at the latest on its
            // centre.
            const double steps = std::ceil(cells * 51 / m.step);
            EXPECT_GE(*run.doneAtMs, std::floor((cells - 1) * 51 / m.step) * 10 - 1e-6);
            EXPECT_LT(*run.doneAtMs, steps * kFrame + 3 * kFrame);
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
        });
    }
}

// Among several opponents a shot flies to the nearest (by distance, not by the list's order),
// to the first of equals in the list's order (the row farthest ahead, then from the unit's own
// left, for both sides), and strikes what stands on its path up to its pierce count.
TEST(NearestShotScripts, ShotsGoToTheNearestOfSeveralAndStrikeUpToTheirPierce) {
    const Cell a{0, -1}, t{0, -3};
    struct Case {
        const char* what;
        int no;
        std::vector<Cell> placed;
        std::vector<Cell> struck;
    };
    const Case cases[] = {
        {"nearer, though listed later", 10, {{0, -3}, {2, -1}}, {{2, -1}}},
        {"equal: the unit's own left", 10, {{2, -1}, {-2, -1}}, {{-2, -1}}},
        {"equal: the row farther ahead", 116, {{1, 1}, {1, -1}}, {{1, -1}}},
        {"pierce 1 stops in front", 10, {a, t}, {a}},
        {"pierce 1 stops in front", 81, {a, t}, {a}},
        {"pierce 2 goes on to its target", 11, {a, t}, {a, t}},
        {"each shot of a volley pierces 2", 12, {a, t}, {a, t, a, t}},
        {"each shot of a volley pierces 2", 70, {a, t}, {a, t, a, t, a, t}},
    };
    for (const Case& c : cases)
        expectStrikesOnBothSides(std::string(c.what) + " " + std::to_string(c.no), c.no, c.placed,
                                 c.struck);
}

// A volley aims each shot afresh: the nearest opponent steps out of range after the first
// launch, and the next shot flies to the one left in range.
TEST(NearestShotScripts, EachShotOfAVolleyAimsAtTheNearestStillInRange) {
    struct Case {
        int no;
        Cell nearCell, farCell, outOfRange;
    };
    for (const Case c :
         {Case{12, {-1, -2}, {0, -3}, {-2, -3}}, Case{260, {-1, -1}, {2, -2}, {-1, -2}}}) {
        onBothSides(std::to_string(c.no), c.no, [&](Field& f) {
            const UnitPtr nearer = f.place(c.nearCell);
            f.place(c.farCell);
            bool stepped = false;
            const ScriptRun run = f.run(c.no, [&](double t) {
                if (t < 150 || stepped) return;
                stepped = true;
                MapCell* to =
                    f.h.view.cell(kCol + f.sign * c.outOfRange.x, kRow + f.sign * c.outOfRange.y);
                f.h.view.cell(f.h.view.cellOf(*nearer))->obj = nullptr;
                to->obj = nearer;
                nearer->x = to->x;
                nearer->y = to->y;
            });
            EXPECT_EQ(f.struck(run), (std::vector<Cell>{c.nearCell, c.farCell}));
        });
    }
}

// The random volleys draw each shot's target from the whole list: over several seeds every
// opponent in range is struck, and nobody else.
TEST(NearestShotScripts, RandomVolleysDrawFromEveryOpponentInRange) {
    struct Case {
        int no;
        std::vector<Cell> placed;
    };
    const Case cases[] = {{23, {{0, -2}, {-1, -1}, {2, 0}}},
                          {24, {{0, -2}, {-2, -1}, {2, 0}, {1, 1}}},
                          {130, {{-1, -1}, {1, -1}, {1, 1}}},
                          {131, {{-2, -2}, {1, -1}, {2, 2}}}};
    for (const Case& c : cases) {
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            SCOPED_TRACE(std::to_string(c.no) + " " + to_string(side));
            std::set<Cell> struck;
            for (std::uint64_t seed = 1; seed <= 12; ++seed) {
                Field f(side);
                f.arm(c.no);
                for (Cell cell : c.placed) ASSERT_TRUE(f.place(cell));
                f.h.view.rng().seed(seed);
                const ScriptRun run = f.run(c.no);
                EXPECT_EQ(run.doneCalls, 1);
                for (const StrikeCall& s : run.strikes) struck.insert(f.cellOf(s.target));
            }
            EXPECT_EQ(struck, std::set<Cell>(c.placed.begin(), c.placed.end()));
        }
    }
}

// With nobody left in range at a launch, a volley at the nearest hides that shot (12, 70),
// while a random volley shows it (23, 24); a shot with a target is shown.
TEST(NearestShotScripts, AVolleysShotWithNobodyInRangeIsHiddenOnlyWhenItAimsAtTheNearest) {
    for (const int no : {12, 70, 23, 24}) {
        for (const bool empty : {true, false}) {
            onBothSides(std::to_string(no) + (empty ? " empty" : ""), no, [&](Field& f) {
                if (!empty) f.place(no == 12 || no == 70 ? Cell{0, -3} : Cell{0, -2});
                const ScriptRun run = f.run(no);
                int shots = 0;
                for (const auto& sprite : run.sprites) {
                    if (sprite->parent() && sprite->parent() != f.attacker.get()) continue;
                    if (sprite->kind() != platform::DisplayKind::Image) continue;
                    ++shots;
                    const bool hidden = empty && (no == 12 || no == 70);
                    EXPECT_EQ(sprite->alpha == 0, hidden);
                }
                EXPECT_GT(shots, 0);
            });
        }
    }
}

// Felled while its shot flies: downed (a party unit on its cell) the shot flies on and strikes
// its target; gone from the field (an enemy) the shot goes with it. Done comes once either way.
TEST(NearestShotScripts, AnAttackerFelledMidFlightKeepsItsShotOnlyOnItsCell) {
    for (const Member& m : members()) {
        onBothSides(std::to_string(m.no), m.no, [&](Field& f) {
            double cells = 0;
            const UnitPtr target = f.placeInReach(m.reach, &cells);
            const ScriptRun run = f.run(m.no, f.fellAfter(5));
            EXPECT_EQ(run.doneCalls, 1);
            if (f.attacker->isParty()) {
                ASSERT_EQ(run.strikes.size(), 1u);
                EXPECT_EQ(run.strikes[0].target, target);
            } else {
                EXPECT_TRUE(run.strikes.empty());
            }
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
        });
    }
}

struct Volley {
    int no;
    const char* reach;
    std::vector<double> launchesMs;
};

const std::vector<Volley>& volleys() {
    static const std::vector<Volley> table{
        {12, kDiamond, {0, 300}},
        {23, "+2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0", {150, 300}},
        {24,
         "+2: 0 | +1: -2..-1, 1..2 | 0: -2, 2 | -1: -2..-1, 1..2 | -2: 0",
         {150, 300, 450, 600}},
        {70,
         "+4: 0 | +3: -1..1 | +2: -2..-1, 1..2 | +1: -3..-2, 2..3 | 0: -4..-3, 3..4 | "
         "-1: -3..-2, 2..3 | -2: -2..-1, 1..2 | -3: -1..1 | -4: 0",
         {0, 400, 800}},
        {130, "+1: -1, 1 | -1: -1, 1", {150, 300}},
        {131, "+2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2", {150, 300, 450, 600}},
        {260, "+2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2", {0, 300}},
    };
    return table;
}

TEST(NearestShotScripts, VolleyRangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(volleys());
}

// Every shot of a volley strikes the one opponent after its own launch; with nobody in range
// each makes one step and ends, and done follows the last.
TEST(NearestShotScripts, VolleysStrikeOncePerShotOrStepOnceOnAnEmptyField) {
    for (const Volley& v : volleys()) {
        for (const bool empty : {false, true}) {
            onBothSides(std::to_string(v.no) + (empty ? " empty" : ""), v.no, [&](Field& f) {
                double cells = 0;
                const UnitPtr target = empty ? nullptr : f.placeInReach(v.reach, &cells);
                const ScriptRun run = f.run(v.no);
                ASSERT_TRUE(run.found);
                EXPECT_EQ(run.doneCalls, 1);
                ASSERT_TRUE(run.doneAtMs);
                EXPECT_GE(*run.doneAtMs, v.launchesMs.back());
                if (empty) {
                    EXPECT_TRUE(run.strikes.empty());
                    EXPECT_LT(*run.doneAtMs, v.launchesMs.back() + 3 * kFrame);
                } else {
                    ASSERT_EQ(run.strikes.size(), v.launchesMs.size());
                    for (std::size_t i = 0; i < run.strikes.size(); ++i) {
                        EXPECT_EQ(run.strikes[i].target, target);
                        EXPECT_GT(run.strikeAtMs[i], v.launchesMs[i]);
                    }
                }
                for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            });
        }
    }
}

// The arrow leaves at 500 and strikes the opponent four rows ahead. With nobody in range it
// steps once to the right from 15 px beside the unit: a party unit's arrow reaches the cell to
// its right and strikes what stands there, an enemy's stays in its own cell.
TEST(NearestShotScripts, TheBowShootsAtFiveHundredAndFallsBackToTheRight) {
    struct Case {
        UnitType side;
        Cell placed;
        std::size_t hits;
    };
    for (const Case c : {Case{UnitType::player, {0, -4}, 1}, Case{UnitType::enemy, {0, -4}, 1},
                         Case{UnitType::player, {1, 0}, 1}, Case{UnitType::enemy, {1, 0}, 0}}) {
        SCOPED_TRACE(std::string(to_string(c.side)) + " " + std::to_string(c.placed.x));
        Field f(c.side);
        f.arm(25);
        const int col = kCol + (c.placed.x == 0 ? 0 : 1);
        const int row = kRow + f.sign * c.placed.y;
        const UnitPtr target =
            f.h.put(f.attacker->isParty() ? UnitType::enemy : UnitType::player, 10, col, row, 1e6);
        const ScriptRun run = f.run(25);
        EXPECT_EQ(run.doneCalls, 1);
        ASSERT_TRUE(run.doneAtMs);
        EXPECT_GE(*run.doneAtMs, 500);
        ASSERT_EQ(run.strikes.size(), c.hits);
        for (std::size_t i = 0; i < run.strikes.size(); ++i) {
            EXPECT_EQ(run.strikes[i].target, target);
            EXPECT_GT(run.strikeAtMs[i], 500);
        }
        for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
    }
}

// The orb grows for 500 ms, then flies and strikes; done comes as it ends, the impact and the
// flash of 4 fade after it.
TEST(NearestShotScripts, OrbsFlyAfterTheirGrowthAndAreDoneAsTheyEnd) {
    for (const int no : {4, 82, 191, 196}) {
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            SCOPED_TRACE(std::to_string(no) + " " + to_string(side));
            Field f(side);
            f.arm(no);
            const ActionScript* s = f.h.scripts.find(attackModuleOf(side, no));
            ASSERT_TRUE(s && s->range);
            UnitPtr target;
            for (Cell c : testing::readPattern(*s->range, false)) {
                const int col = kCol + f.sign * c.x, row = kRow + f.sign * c.y;
                if (!f.h.view.gridCheck(col, row)) continue;
                target = f.h.put(f.attacker->isParty() ? UnitType::enemy : UnitType::player, 10,
                                 col, row, 1e6);
                break;
            }
            ASSERT_TRUE(target);
            const ScriptRun run = f.run(no);
            EXPECT_EQ(run.doneCalls, 1);
            ASSERT_EQ(run.strikes.size(), 1u);
            EXPECT_EQ(run.strikes[0].target, target);
            EXPECT_GT(run.strikeAtMs[0], 500);
            ASSERT_TRUE(run.doneAtMs);
            EXPECT_GE(*run.doneAtMs, run.strikeAtMs[0]);
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            EXPECT_EQ(f.h.view.layers().effectGroup->numChildren(), 0);
        }
    }
}

// Shots aimed as the script starts that leave after a charge (or an orb's growth).
struct Charged {
    int no;
    const char* reach;
    double step;
    double chargeMs = 1000;
};

const char* const kCorners = "+2: -2, 2 | -2: -2, 2";
const char* const kWideDiamond =
    "+3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0";

const std::vector<Charged>& chargedShots() {
    static const std::vector<Charged> table{
        {19, "+2: -1..1 | +1: -2, 2", 5},
        {20, "+2: -1..1 | +1: -3..-2, 2..3", 5},
        {76, "+2: 0 | +1: -2..-1, 1..2", 4},
        {79, "+3: -2, 2 | +2: -1, 1", 6},
        {190, kCorners, 4},
        {192, kCorners, 6},
        {193, kCorners, 5},
        {194, kCorners, 6},
        {195, kWideDiamond, 4},
        {197, kWideDiamond, 6},
        {198, kWideDiamond, 5},
        {199, kWideDiamond, 6},
        {4, "+2: -2..2 | +1: -2, 2", 3, 500},
        {82, "+2: -2..2", 3, 500},
        {191, kCorners, 3, 500},
        {196, kWideDiamond, 3, 500},
    };
    return table;
}

TEST(NearestShotScripts, ChargedShotRangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(chargedShots());
}

// The shot charges (an orb grows) where it stands, then flies to the cell its target stood on
// when the script began: a target that stepped aside meanwhile is missed and whoever took its
// cell is struck. Done once, as the shot ends; the charge leaves nothing behind.
TEST(NearestShotScripts, ChargedShotsFlyAfterTheChargeToWhereTheTargetStood) {
    for (const Charged& c : chargedShots()) {
        for (const bool moved : {false, true}) {
            onBothSides(std::to_string(c.no) + (moved ? " moved" : ""), c.no, [&](Field& f) {
                double cells = 0;
                const UnitPtr aimed = f.placeInReach(c.reach, &cells);
                ASSERT_TRUE(aimed);
                UnitPtr stepIn;
                const ScriptRun run = f.run(c.no, [&](double t) {
                    if (!moved || stepIn || t < c.chargeMs / 2) return;
                    // The aimed unit leaves the shot's path: across the attacker's row, or
                    // off it.
                    const CellPos from = f.h.view.cellOf(*aimed);
                    MapCell* away =
                        f.h.view.cell(from.col, from.row == kRow ? kRow + 2 : 2 * kRow - from.row);
                    ASSERT_TRUE(away && !away->obj);
                    f.h.view.cell(from)->obj = nullptr;
                    away->obj = aimed;
                    aimed->x = away->x;
                    aimed->y = away->y;
                    stepIn = f.h.put(aimed->type, 11, from.col, from.row, 1e6);
                });
                ASSERT_TRUE(run.found);
                EXPECT_EQ(run.doneCalls, 1);
                ASSERT_EQ(run.strikes.size(), 1u);
                EXPECT_EQ(run.strikes[0].target, moved ? stepIn : aimed);
                EXPECT_GT(run.strikeAtMs[0], c.chargeMs);
                ASSERT_TRUE(run.doneAtMs);
                EXPECT_GE(*run.doneAtMs, run.strikeAtMs[0]);
                EXPECT_LT(*run.doneAtMs,
                          c.chargeMs + std::ceil(cells * 51 / c.step) * kFrame + 3 * kFrame);
                for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            });
        }
    }
}

}  // namespace
}  // namespace game::testing
