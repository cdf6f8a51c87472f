#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<double> hitsMs;  // every hit falls on the one opponent in range
    double doneMs;
    // When each hit's target is taken, if not at the call.
    std::vector<double> takenMs = {};
    double takenAt(std::size_t hit) const { return hit < takenMs.size() ? takenMs[hit] : 0; }
};

const char* const kFour = "+1: 0 | 0: -1, 1 | -1: 0";
const char* const kWide = "+2: -2..2 | +1: -2, 2 | 0: -2, 2";
const char* const kStar = "+2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0";
const char* const kSnow =
    "+3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0";
const char* const kRing = "+1: -1..1 | 0: -1, 1 | -1: -1..1";

const std::vector<Member>& members() {
    static const std::vector<Member> table{
        {5, kWide, {1000}, 1000},
        {6, kWide, {1000, 1000, 1000}, 1000},
        {37, kStar, {1000}, 1000},
        {38,
         "+2: -2, 0, 2 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: -2, 0, 2",
         {1150, 1300},
         1300,
         {150, 300}},
        {39, "+2: -1, 1 | +1: -2, 2 | -1: -2, 2 | -2: -1, 1", {1000}, 1000},
        {40, "+2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1", {1000}, 1000},
        {86, "+1: 0", {200}, 500},
        {87, kFour, {200}, 500},
        {88, kRing, {200}, 500},
        {104, kFour, {200}, 500},
        {125, "0: -1, 1", {200}, 500},
        {128, "+1: -1..1", {200}, 500},
        {146, "+1: 0", {100}, 200},
        {147, "+1: 0 | 0: -1, 1", {100}, 200},
        // The second hit lands after done.
        {148, kRing, {500, 900}, 800, {0, 400}},
        {178, kStar, {1000}, 1000},
        {179, kSnow, {1000}, 1000},
        {180, kSnow, {1100, 1200}, 1200},
        {184, "+1: 0", {200}, 400},
        {185, kFour, {200}, 400},
        {265, "+2: -1, 1 | 0: -2, 2 | -2: -1, 1", {1000}, 1000},
    };
    return table;
}

using Field = AttackField;

// The hits whose target was taken before takenBeforeMs are expected.
void expectRun(const Member& m, const Field& f, const UnitPtr& target, const ScriptRun& run,
               double takenBeforeMs = 1e9) {
    ASSERT_NO_FATAL_FAILURE(expectDoneOnceAt(run, m.doneMs));
    std::vector<double> want;
    for (std::size_t i = 0; i < m.hitsMs.size(); ++i)
        if (m.takenAt(i) < takenBeforeMs) want.push_back(m.hitsMs[i]);
    ASSERT_EQ(run.strikes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(run.strikes[i].target, target) << i;
        EXPECT_EQ(run.strikes[i].attacker, f.attacker) << i;
        EXPECT_EQ(run.strikes[i].mode, "avoid") << i;
        EXPECT_GE(run.strikeAtMs[i], want[i] - 1e-6) << i;
        EXPECT_LT(run.strikeAtMs[i], want[i] + 2 * kFrame) << i;
    }
    for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
    EXPECT_EQ(f.h.view.layers().effectGroup->numChildren(), 0);
}

TEST(TargetEffectScripts, RangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(members());
}

TEST(TargetEffectScripts, EveryMemberStrikesItsTargetAtItsTimesForBothSides) {
    for (const Member& m : members()) {
        onBothSides(std::to_string(m.no), m.no, [&](Field& f) {
            const UnitPtr target = f.placeInReach(m.reach);
            ASSERT_TRUE(target);
            const double x0 = f.attacker->x, y0 = f.attacker->y, xs0 = f.attacker->xScale;
            const ScriptRun run = f.run(m.no);
            ASSERT_TRUE(run.found);
            EXPECT_TRUE(run.returned);
            expectRun(m, f, target, run);
            EXPECT_EQ(f.attacker->rotation, 0);
            EXPECT_EQ(f.attacker->x, x0);
            EXPECT_EQ(f.attacker->y, y0);
            EXPECT_EQ(f.attacker->xScale, xs0);
        });
    }
}

// Felled before its first hit or between two, the attacker keeps its hits: downed (a party unit
// on its cell) it deals every one as if it stood; gone from the field (an enemy) it still hits
// the targets it took before, while a list taken later finds nobody. Done comes at its time.
TEST(TargetEffectScripts, AnAttackerFelledMidAttackKeepsItsHitsAndIsDoneOnce) {
    for (const Member& m : members()) {
        std::vector<double> kills{m.hitsMs.front() / 2};
        if (m.hitsMs.size() > 1 && m.hitsMs[1] > m.hitsMs[0])
            kills.push_back((m.hitsMs[0] + m.hitsMs[1]) / 2);
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            for (double killMs : kills) {
                SCOPED_TRACE(std::to_string(m.no) + " " + to_string(side) + " at " +
                             std::to_string(killMs));
                Field f(side);
                f.arm(m.no);
                const UnitPtr target = f.placeInReach(m.reach);
                const ScriptRun run = f.run(m.no, f.fellAfter(killMs));
                expectRun(m, f, target, run, f.attacker->isParty() ? 1e9 : killMs);
            }
        }
    }
}

// Among several opponents the nearest-target scripts strike the nearest (by distance, not by
// the list's order), the first of equals in the list's order: the cell ahead, then the unit's
// own left, its right and behind, for both sides.
TEST(TargetEffectScripts, TheNearestOfSeveralIsStruck) {
    struct Case {
        int no;
        std::vector<Cell> placed;
        Cell struck;
    };
    const Case cases[] = {
        {87, {{0, 1}, {1, 0}, {-1, 0}, {0, -1}}, {0, -1}},
        {87, {{0, 1}, {1, 0}, {-1, 0}}, {-1, 0}},
        {104, {{0, 1}, {-1, 0}}, {-1, 0}},
        {185, {{0, 1}, {1, 0}}, {1, 0}},
        {125, {{1, 0}, {-1, 0}}, {-1, 0}},
        {88, {{-1, -1}, {1, 0}}, {1, 0}},
        {128, {{1, -1}, {0, -1}}, {0, -1}},
    };
    for (const Case& c : cases)
        expectStrikesOnBothSides(std::to_string(c.no) + " " + std::to_string(c.placed.size()), c.no,
                                 c.placed, {c.struck});
}

// The random ones draw from the whole list: over several seeds every opponent placed in reach
// is struck, and nobody else.
TEST(TargetEffectScripts, RandomTargetsAreDrawnFromEveryOpponentInRange) {
    for (const int no : {5, 6, 37, 38, 39, 40, 147, 148, 178, 179, 180, 265}) {
        const Member& m = *std::find_if(members().begin(), members().end(),
                                        [no](const Member& x) { return x.no == no; });
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            SCOPED_TRACE(std::to_string(no) + " " + to_string(side));
            std::set<Cell> placed, struck;
            for (std::uint64_t seed = 1; seed <= 12; ++seed) {
                Field f(side);
                f.arm(no);
                for (Cell c : testing::parseNotation(m.reach))
                    if (placed.size() < 3 || placed.count(c)) {
                        if (f.place(c)) placed.insert(c);
                    }
                f.h.view.rng().seed(seed);
                const ScriptRun run = f.run(no);
                EXPECT_EQ(run.doneCalls, 1);
                for (Cell c : f.struck(run)) struck.insert(c);
            }
            EXPECT_EQ(placed.size(), 3u);
            EXPECT_EQ(struck, placed);
        }
    }
}

// The random scripts that test the list end at once on an empty one, showing nothing.
TEST(TargetEffectScripts, AnEmptyListEndsAtOnce) {
    for (const int no : {5, 6, 37, 39, 146, 147, 178, 265}) {
        SCOPED_TRACE(no);
        Field f(UnitType::player);
        f.arm(no);
        const ScriptRun run = f.run(no);
        EXPECT_EQ(run.doneCalls, 1);
        ASSERT_TRUE(run.doneAtMs);
        EXPECT_EQ(*run.doneAtMs, 0);
        EXPECT_TRUE(run.strikes.empty());
        EXPECT_TRUE(run.sprites.empty());
    }
}

// 38 takes the list anew for each orb, 180 keeps the list of the call.
TEST(TargetEffectScripts, TwoOrbsReadTheListAnewTwoFlakesDoNot) {
    struct Case {
        int no;
        std::size_t hits;
    };
    for (const Case c : {Case{38, 2}, Case{180, 0}}) {
        SCOPED_TRACE(c.no);
        Field f(UnitType::player);
        f.arm(c.no);
        UnitPtr late;
        const ScriptRun run = f.run(c.no, [&](double t) {
            if (!late && t >= 50) late = f.placeInReach("+1: -1, 1");
        });
        EXPECT_EQ(run.strikes.size(), c.hits);
        EXPECT_EQ(run.doneCalls, 1);
    }
}

}  // namespace
}  // namespace game::testing
