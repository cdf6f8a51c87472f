#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "attack_field.h"
#include "core/framereel.h"

namespace game::testing {
// Failures name cells as (dx, dy).
inline void PrintTo(const Cell& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
}

namespace {

// One strike of a member: its time and the cells it falls on as a party unit sees them
// (nothing: every opponent on the reached cells).
struct Strike {
    double atMs;
    std::optional<std::vector<Cell>> cells;
};

struct Member {
    int no;
    const char* reach;
    std::vector<Strike> strikes;
    double doneMs;
    // Where the opponents stand; nothing: on every reached cell.
    std::optional<std::vector<Cell>> placed = std::nullopt;
    // The cells are the same on the screen for both sides.
    bool screenCells = false;
    // The strike falls on the unit chosen at the start, not on what stands on a cell then.
    bool aimed = false;
};

const std::vector<Cell> kFront{{-1, -1}, {0, -1}, {1, -1}};
const std::vector<Cell> kAround{{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
const std::vector<Cell> kCross{{0, 1}, {1, 0}, {-1, 0}, {0, -1}};

const std::vector<Member>& members() {
    static const std::vector<Member> table{
        {0, "none", {}, 0},
        {1, "+1: -1..1", {{200, {}}}, 700},
        {2, "+1: -1..1 | 0: -1, 1 | -1: -1..1", {{200, {}}}, 700},
        {3, "+1: -1..1 | 0: -1, 1 | -1: -1..1", {{200, {}}, {600, kFront}}, 900},
        {7, "+1: 0", {{100, {}}}, 300},
        {8, "+1: 0", {{100, {}}, {300, {}}}, 500},
        {9, "+1: -1..1", {{100, {}}}, 300},
        {13, "+1: 0", {{200, {}}}, 700},
        {15, "+2: 0 | +1: 0", {{300, {}}}, 800},
        {16, "+2: 0 | +1: 0", {{800, {}}}, 1300},
        {35, "+1: 0", {{200, {}}}, 300},
        {53, "+2: -1 | +1: -2..0 | 0: -1", {{300, {}}}, 500},
        {57, "+1: -1..1 | 0: -1, 1 | -1: -1..1", {{1000, kAround}}, 1100},
        {66, "+2: 0 | +1: -1..1 | 0: -1, 1 | -1: -1..1", {{800, {}}}, 1300},
        {67, "+2: 0..1 | +1: 0..1 | 0: 1", {{800, {}}}, 1200},
        {73, "+3: 0 | +2: 0 | +1: 0 | 0: -3..-1, 1..3 | -1: 0 | -2: 0 | -3: 0", {{1100, {}}}, 1400},
        {83, "+1: 0", {{100, {}}}, 300},
        {94, "+1: 0", {{500, std::vector<Cell>{{0, -1}}}}, 500},
        {113, "+2: 0 | +1: 0", {{500, {}}}, 1000},
        {114, "+2: 0 | +1: 0", {{510, {}}, {710, {}}}, 1210},
        {115,
         "+2: 0 | +1: 0 | 0: -2..-1, 1..2 | -1: 0 | -2: 0",
         {{510, std::vector<Cell>{{0, -1}, {0, -2}}},
          {710, std::vector<Cell>{{1, 0}, {2, 0}}},
          {910, std::vector<Cell>{{-1, 0}, {-2, 0}}},
          {1110, std::vector<Cell>{{0, 1}, {0, 2}}}},
         1610,
         std::nullopt,
         true},
        {122, "+1: 0", {{500, {}}}, 700},
        {124, "+1: -1..1 | 0: -1, 1 | -1: -1..1", {{700, {}}}, 1600},
        {127, "0: -1, 1", {{200, {}}}, 400},
        {145,
         "+1: -1..1 | 0: -1, 1 | -1: -1..1",
         {{500,
           std::vector<Cell>{
               {1, 1}, {0, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {0, -1}, {-1, -1}}}},
         1000},
        // The nearest of the two stands right behind.
        {152,
         "-1: -1..1",
         {{600, std::vector<Cell>{{0, 1}}}},
         800,
         std::vector<Cell>{{0, 1}, {1, 1}}},
        {161, "+1: 1 | 0: 1", {{350, std::vector<Cell>{{1, 0}, {1, -1}}}}, 900},
        {162,
         "+1: 1..2 | 0: 1..2",
         {{350, std::vector<Cell>{{1, 0}, {1, -1}, {2, 0}, {2, -1}}}},
         900},
        {169, "+1: 0 | 0: -1, 1 | -1: 0", {{500, kCross}, {700, kCross}, {900, kCross}}, 1000},
        // The nearest stands on the unit's row, to its right.
        {211,
         "0: -2..-1, 1..2 | -1: 0 | -2: 0",
         {{500, std::vector<Cell>{{1, 0}, {2, 0}}}},
         1000,
         std::vector<Cell>{{1, 0}, {2, 0}, {0, 2}}},
        {252, "+2: 0 | +1: 0", {{300, {}}, {1050, {}}}, 1550},
        {261, "+1: -1..0 | 0: -1", {{300, {}}}, 500},
        // Only the nearest takes the hit.
        {287,
         "+2: -2..-1, 1..2 | +1: -3..-1, 1..3",
         {{1000, std::vector<Cell>{{1, -1}}}},
         1300,
         std::vector<Cell>{{1, -1}, {2, -2}},
         false,
         true},
    };
    return table;
}

// The field of one member: the attacker at (kCol, kRow), opponents with hit points to spare on
// the given cells (as the attacker sees them; cells off the grid are left out).
using Field = AttackField;

std::vector<Cell> placedCells(const Member& m) {
    if (m.placed) return *m.placed;
    const Cells reach = testing::parseNotation(m.reach);
    return {reach.begin(), reach.end()};
}

// The strike slot (index into m.strikes) of a time, or -1.
int slotOf(const Member& m, double t) {
    for (std::size_t i = 0; i < m.strikes.size(); ++i)
        if (t >= m.strikes[i].atMs && t < m.strikes[i].atMs + 2 * kFrame)
            return static_cast<int>(i);
    return -1;
}

using Hit = std::pair<int, Cell>;

// What the member's strikes should hit, by slot, on a field holding `standing`; strikes after
// untilMs are left out.
std::vector<Hit> expectedHits(const Member& m, const std::vector<Cell>& standing, int sign,
                              double untilMs = 1e9) {
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < m.strikes.size(); ++i) {
        if (m.strikes[i].atMs >= untilMs) continue;
        const std::vector<Cell>& cells = m.strikes[i].cells ? *m.strikes[i].cells : standing;
        for (Cell c : cells) {
            // Cells the same on the screen are a turned cell as the attacker sees them.
            const Cell seen = m.screenCells ? Cell{sign * c.x, sign * c.y} : c;
            if (std::find(standing.begin(), standing.end(), seen) != standing.end())
                hits.push_back({static_cast<int>(i), seen});
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::vector<Hit> recordedHits(const Member& m, const Field& f, const ScriptRun& run) {
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < run.strikes.size(); ++i) {
        const auto it = f.at.find(run.strikes[i].target.get());
        hits.push_back(
            {slotOf(m, run.strikeAtMs[i]), it == f.at.end() ? Cell{99, 99} : it->second});
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

TEST(CellStrikeScripts, RangesAreTheCataloguesPatterns) {
    testing::expectCataloguePatterns(members());
}

TEST(CellStrikeScripts, EveryMemberStrikesItsCellsAtItsTimesForBothSides) {
    for (const Member& m : members()) {
        onBothSides(std::to_string(m.no), m.no, [&](Field& f) {
            std::vector<Cell> standing;
            for (Cell c : placedCells(m))
                if (f.place(c)) standing.push_back(c);
            const double y0 = f.attacker->y, xs0 = f.attacker->xScale;

            const ScriptRun run = f.run(m.no);
            ASSERT_TRUE(run.found);
            EXPECT_TRUE(run.returned);
            ASSERT_NO_FATAL_FAILURE(expectDoneOnceAt(run, m.doneMs));
            EXPECT_EQ(recordedHits(m, f, run), expectedHits(m, standing, f.sign));
            for (const StrikeCall& s : run.strikes) {
                EXPECT_EQ(s.attacker, f.attacker);
                EXPECT_EQ(s.mode, "avoid");
                if (s.power) {
                    EXPECT_EQ(*s.power, 31);  // the unit's attack, rounded up
                }
            }
            for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            EXPECT_EQ(f.h.view.layers().effectGroup->numChildren(), 0);
            EXPECT_EQ(f.attacker->rotation, 0);
            EXPECT_EQ(f.attacker->y, y0);
            EXPECT_EQ(f.attacker->xScale, xs0);
        });
    }
}

// The attacker felled mid-attack, once before any strike and once between its first two strike
// times, keeps its strikes: downed (a party unit on its cell) it strikes as if it stood; gone
// from the field (an enemy) it finds no cell and nobody in range any more, though the unit it
// chose at the start is still struck. Done comes once at its time and no sprite is left.
TEST(CellStrikeScripts, AnAttackerFelledMidAttackKeepsItsStrikesAndIsDoneOnce) {
    for (const Member& m : members()) {
        if (m.strikes.empty()) continue;
        std::vector<double> kills{m.strikes.front().atMs / 2};
        for (const Strike& s : m.strikes)
            if (s.atMs > m.strikes.front().atMs) {
                kills.push_back((m.strikes.front().atMs + s.atMs) / 2);
                break;
            }
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            for (double killMs : kills) {
                SCOPED_TRACE(std::to_string(m.no) + " " + to_string(side) + " at " +
                             std::to_string(killMs));
                Field f(side);
                f.arm(m.no);
                std::vector<Cell> standing;
                for (Cell c : placedCells(m))
                    if (f.place(c)) standing.push_back(c);
                const ScriptRun run = f.run(m.no, f.fellAfter(killMs));
                ASSERT_NO_FATAL_FAILURE(expectDoneOnceAt(run, m.doneMs));
                const double until = f.attacker->isParty() || m.aimed ? 1e9 : killMs;
                EXPECT_EQ(recordedHits(m, f, run), expectedHits(m, standing, f.sign, until));
                for (const auto& sprite : run.sprites) EXPECT_FALSE(sprite->exists());
            }
        }
    }
}

// The rising animations of 113 and 211 at their peak: 113 at 0.5 on both axes with the side
// sign, 211 across at an unsigned 0.5 and grown to 0.5 with the side sign.
TEST(CellStrikeScripts, TheRisingAnimationsCarryTheSideSignOnTheirHeight) {
    struct Case {
        int no;
        Cell placed;
        double xScale, yScale;  // for a party unit; the signed ones turn for an enemy
        bool signedX;
    };
    for (const Case c : {Case{113, {0, -1}, 0.5, 0.5, true}, Case{211, {1, 0}, 0.5, 0.5, false}}) {
        onBothSides(std::to_string(c.no), c.no, [&](Field& f) {
            f.place(c.placed);
            std::shared_ptr<FrameAnim> rise;
            double xs = 0, ys = 0;
            f.run(c.no, [&](double t) {
                for (const auto& child : f.attacker->children())
                    if (auto a = std::dynamic_pointer_cast<FrameAnim>(child)) rise = a;
                if (rise && t >= 500 && xs == 0) {
                    xs = rise->xScale;
                    ys = rise->yScale;
                }
            });
            ASSERT_TRUE(rise);
            EXPECT_NEAR(xs, c.signedX ? f.sign * c.xScale : c.xScale, 0.03);
            EXPECT_NEAR(ys, f.sign * c.yScale, 0.03);
        });
    }
}

// Which way number 211 strikes: sideways only when the nearest lies exactly on the unit's row.
TEST(CellStrikeScripts, SideRiseTurnsOnlyAtExactlyNinetyDegrees) {
    struct Case {
        const char* what;
        std::vector<Cell> placed;
        std::vector<Cell> struck;
    };
    const std::vector<Case> cases{
        {"right", {{1, 0}, {2, 0}, {0, 2}}, {{1, 0}, {2, 0}}},
        {"left", {{-1, 0}, {-2, 0}, {0, 2}}, {{-1, 0}, {-2, 0}}},
        {"behind", {{2, 0}, {0, 1}, {0, 2}}, {{0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        onBothSides(std::string(c.what), 211, [&](Field& f) {
            for (Cell p : c.placed) f.place(p);
            const ScriptRun run = f.run(211);
            std::vector<Cell> struck;
            for (const StrikeCall& s : run.strikes) struck.push_back(f.at.at(s.target.get()));
            EXPECT_EQ(struck, c.struck);
        });
    }
}

TEST(CellStrikeScripts, ABossOffTheRowSendsSideRiseBehind) {
    Field f(UnitType::player);
    f.arm(211);
    f.h.putBoss(1, kCol + 1, kRow);  // body on (1, 0), (2, 0) and the row ahead
    UnitPtr behind = f.place({0, 2});
    const ScriptRun run = f.run(211);
    ASSERT_EQ(run.strikes.size(), 1u);
    EXPECT_EQ(run.strikes[0].target, behind);
}

// A boss is struck once per covered cell; a block only by cell strikes; a moving unit not at all.
TEST(CellStrikeScripts, BossesBlocksAndMovingUnits) {
    struct Case {
        int no;
        const char* on;  // "boss", "block" or "moving"
        std::size_t hits;
    };
    const std::vector<Case> cases{{2, "boss", 2},     {145, "boss", 2},  {15, "boss", 2},
                                  {287, "boss", 1},   {145, "block", 1}, {2, "block", 0},
                                  {145, "moving", 0}, {57, "moving", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.no) + " " + c.on);
        Field f(UnitType::player);
        f.arm(c.no);
        const std::string on = c.on;
        if (on == "boss") {
            f.h.putBoss(1, kCol, kRow - 1);  // covers (0, -1), (1, -1), (0, -2), (1, -2)
        } else if (on == "block") {
            f.place({0, -1}, UnitType::block);
        } else {
            f.place({0, -1})->move = true;
        }
        EXPECT_EQ(f.run(c.no).strikes.size(), c.hits);
    }
}

// The second strike of a double attack reads the range again: a unit gone after the first is
// not struck, the one standing there now is.
TEST(CellStrikeScripts, SecondStrikesReadTheRangeAgain) {
    for (const int no : {8, 114, 252}) {
        SCOPED_TRACE(no);
        Field f(UnitType::player);
        f.arm(no);
        UnitPtr first = f.place({0, -1});
        UnitPtr second;
        const Member& m = *std::find_if(members().begin(), members().end(),
                                        [&](const Member& x) { return x.no == no; });
        const double between = (m.strikes[0].atMs + m.strikes[1].atMs) / 2;
        const ScriptRun run = f.run(no, [&](double t) {
            if (second || t < between) return;
            f.h.view.removeFromField(first, "killed");
            second = f.place({0, -1});
        });
        ASSERT_EQ(run.strikes.size(), 2u);
        EXPECT_EQ(run.strikes[0].target, first);
        EXPECT_EQ(run.strikes[1].target, second);
    }
}

}  // namespace
}  // namespace game::testing
