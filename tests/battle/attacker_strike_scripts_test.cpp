#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attack_field.h"

namespace game::testing {
namespace {

// A hit: its time and the struck cell as the attacker sees it (turned for an enemy).
struct Hit {
    double atMs;
    Cell cell;
};

struct Member {
    int no;
    const char* reach;
    std::vector<Cell> placed;  // as the attacker sees them
    std::vector<Hit> hits;     // for a party unit
    double doneMs;
    // The hits' x lies on the screen (screen-left first for both sides).
    bool screenX = false;
    // The hits fall on the unit aimed at the start, not on what stands on a cell then.
    bool aimed = false;
};

const std::vector<Cell> kRing{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
const char* const kFour = "+1: 0 | 0: -1, 1 | -1: 0";

const std::vector<Member>& members() {
    static const std::vector<Member> table{
        {21, "+1: 0", kRing, {{509, {0, -1}}}, 509},
        {22, "+1: -1, 1", kRing, {{509, {-1, -1}}, {809, {1, -1}}}, 809},
        // The four neighbours: the cell ahead is the nearest of equals.
        {31, kFour, {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}, {{200, {0, -1}}}, 400, false, true},
        {32, kFour, {{0, -1}, {1, 0}}, {{200, {0, -1}}, {400, {0, -1}}}, 600, false, true},
        {80, kFour, {{-1, 0}, {0, 1}}, {{250, {-1, 0}}}, 500, false, true},
        {92, "+1: 0", {{0, -1}}, {{600, {0, -1}}}, 600},
        {123, "+1: 0 | 0: -1, 1", {{1, 0}}, {{500, {1, 0}}}, 500},
        {153, "-1: -1..1", kRing, {{700, {-1, 1}}, {720, {0, 1}}, {740, {1, 1}}}, 800, true},
        {212, kFour, {{0, 1}, {1, 0}}, {{500, {1, 0}}}, 500},
        {257, kFour, {{0, 1}}, {{600, {0, 1}}}, 600},
    };
    return table;
}

using Field = AttackField;

void expectHits(const Member& m, const Field& f, const ScriptRun& run, double untilMs = 1e9) {
    const std::vector<Cell> got = f.struck(run);
    std::vector<Hit> want;
    for (const Hit& h : m.hits)
        if (h.atMs < untilMs) want.push_back(h);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Cell c = m.screenX ? Cell{f.sign * want[i].cell.x, want[i].cell.y} : want[i].cell;
        EXPECT_EQ(got[i], c) << i;
        EXPECT_GE(run.strikeAtMs[i], want[i].atMs - 1e-6) << i;
        EXPECT_LT(run.strikeAtMs[i], want[i].atMs + 2 * kFrame) << i;
    }
}

TEST(AttackerStrikeScripts, RangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(members());
}

TEST(AttackerStrikeScripts, EveryMemberStrikesItsCellsAtItsTimesForBothSides) {
    for (const Member& m : members()) {
        onBothSides(std::to_string(m.no), m.no, [&](Field& f) {
            for (Cell c : m.placed) f.place(c);
            const double x0 = f.attacker->x, y0 = f.attacker->y, xs0 = f.attacker->xScale;

            const ScriptRun run = f.run(m.no);
            ASSERT_TRUE(run.found);
            EXPECT_TRUE(run.returned);
            ASSERT_NO_FATAL_FAILURE(expectDoneOnceAt(run, m.doneMs));
            expectHits(m, f, run);
            for (const StrikeCall& s : run.strikes) {
                EXPECT_EQ(s.attacker, f.attacker);
                EXPECT_EQ(s.mode, "avoid");
            }
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            EXPECT_EQ(f.attacker->rotation, 0);
            EXPECT_EQ(f.attacker->x, x0);
            EXPECT_EQ(f.attacker->y, y0);
            EXPECT_EQ(f.attacker->xScale, xs0);
        });
    }
}

// Felled before its first hit, or between two, the attacker keeps its hits: downed (a party unit
// on its cell) it deals every one as if it stood; gone from the field (an enemy) it still hits
// the unit it aimed at, while a cell looked at or probed later finds it no more. Done comes once
// at its time and no sprite is left.
TEST(AttackerStrikeScripts, AnAttackerFelledMidAttackKeepsItsHitsAndIsDoneOnce) {
    for (const Member& m : members()) {
        std::vector<double> kills{m.hits.front().atMs / 2};
        if (m.hits.size() > 1) kills.push_back((m.hits[0].atMs + m.hits[1].atMs) / 2);
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            for (double killMs : kills) {
                SCOPED_TRACE(std::to_string(m.no) + " " + to_string(side) + " at " +
                             std::to_string(killMs));
                Field f(side);
                f.arm(m.no);
                for (Cell c : m.placed) f.place(c);
                const ScriptRun run = f.run(m.no, f.fellAfter(killMs));
                ASSERT_NO_FATAL_FAILURE(expectDoneOnceAt(run, m.doneMs));
                expectHits(m, f, run, f.attacker->isParty() || m.aimed ? 1e9 : killMs);
                for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            }
        }
    }
}

// The probe, not the aim, decides: the aimed unit gone before the lunge lands is missed and
// whoever stands on the probed cell then is struck.
TEST(AttackerStrikeScripts, TheLungeProbeStrikesWhoeverStandsThere) {
    for (const int no : {123, 257}) {
        SCOPED_TRACE(no);
        Field f(UnitType::player);
        f.arm(no);
        UnitPtr aimed = f.place({1, 0});
        UnitPtr newcomer;
        const ScriptRun run = f.run(no, [&](double t) {
            if (newcomer || t < 200) return;
            f.h.view.removeFromField(aimed, "killed");
            newcomer = f.place({1, 0});
        });
        ASSERT_EQ(run.strikes.size(), 1u);
        EXPECT_EQ(run.strikes[0].target, newcomer);
    }
}

// The second thrust goes to the unit aimed at first; once that is gone it strikes nobody.
TEST(AttackerStrikeScripts, TheSecondThrustKeepsItsTarget) {
    Field f(UnitType::player);
    f.arm(32);
    UnitPtr aimed = f.place({0, -1});
    const ScriptRun run = f.run(32, [&](double t) {
        if (t >= 300 && aimed->exists()) {
            f.h.view.removeFromField(aimed, "killed");
            f.place({0, -1});
        }
    });
    ASSERT_EQ(run.strikes.size(), 2u);
    EXPECT_EQ(run.strikes[0].target, aimed);
    EXPECT_EQ(run.strikes[1].target, aimed);
}

// On the edge column the missing cells strike nobody; the others still are struck.
TEST(AttackerStrikeScripts, EdgeColumnsLoseOnlyTheirMissingCells) {
    for (const int no : {22, 153}) {
        SCOPED_TRACE(no);
        Field f(UnitType::player, 1);
        f.arm(no);
        for (Cell c : kRing) f.place(c);
        const ScriptRun run = f.run(no);
        const std::vector<Cell> want =
            no == 22 ? std::vector<Cell>{{1, -1}} : std::vector<Cell>{{0, 1}, {1, 1}};
        EXPECT_EQ(f.struck(run), want);
    }
}

}  // namespace
}  // namespace game::testing
