/*
 * Checks how an occupant is pushed out of a cell that something else needs. A push searches ring
 * by ring around the cell, and quarterOrder decides which quarter of a ring is tried first, so
 * tests replace it to get a fixed result. The new cell is taken at once, while the drawn unit
 * slides there later; the tests therefore look at the cells and at the unit's position separately.
 * Placing units and bosses builds on the same push, and the last tests cover what happens when no
 * cell is left.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"

namespace game {
namespace {

// The id of a mover that is no occupant of the field.
const UnitId kNobody{UnitType::none, 0};

using testing::BattleFixture;

// An open field of 15 rows, the bottom line on row 15.
class PushTest : public ::testing::Test {
  protected:
    void SetUp() override { f.openMap(15); }
    // Fills the free cells of the rows with blocks and leaves occupied ones as they are. The
    // indices start again at 101 with each call.
    void fillRows(int from, int to) {
        int index = 100;
        for (int row = from; row <= to; ++row)
            for (int col = 1; col <= kGridColumns; ++col)
                if (!f.at(col, row)) f.put(UnitType::block, ++index, col, row);
    }
    // The cell the unit's cell now refers to, from the cells.
    CellPos cellHolding(const UnitPtr& u) {
        // Searches the cells themselves, not the unit's x and y, which lag behind during a slide.
        // Cells count from 1, so {0, 0} means the unit is on no cell.
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= f.view.rows(); ++row)
                if (f.at(col, row) == u) return {col, row};
        return {0, 0};
    }
    BattleFixture f;
};

TEST_F(PushTest, EmptyOwnAndBossCells) {
    const UnitPtr u = f.put(UnitType::enemy, 1, 3, 8);
    // An empty cell has nobody to push, so the answer is false.
    EXPECT_FALSE(f.view.displacement().pushing(UnitId{UnitType::enemy, 9}, 4, 8));
    // A unit does not push itself off its own cell.
    EXPECT_FALSE(f.view.displacement().pushing(*u));
    EXPECT_EQ(f.at(3, 8), u);
    const UnitPtr boss = f.putBoss(2, 5, 6);
    // The boss anchored at (5, 6) also covers (6, 5). The push reports true there although the
    // boss stays where it is, so true does not prove that the cell became free.
    EXPECT_TRUE(f.view.displacement().pushing(kNobody, 6, 5));
    EXPECT_EQ(f.at(6, 5), boss);
    EXPECT_FALSE(boss->move);
}

TEST_F(PushTest, QuarterOrderChoosesAmongTheThreeFreeCells) {
    struct Case {
        std::array<int, 4> order;
        CellPos expected;
    };
    // 0 front-right, 1 back-right, 2 back-left, 3 front-left; the cell behind is the bottom
    // line and never taken.
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, {3, 13}}, {{1, 0, 2, 3}, {4, 14}}, {{3, 2, 1, 0}, {2, 14}},
        {{2, 1, 0, 3}, {4, 14}}, {{2, 0, 3, 1}, {3, 13}},
    };
    for (const Case& c : cases) {
        // A fresh field for each order, since a push leaves the unit on another cell.
        BattleFixture g;
        g.openMap(15);
        const UnitPtr u = g.put(UnitType::player, 1, 3, 14);
        // With {2, 0, 3, 1}, quarter 2 offers the cell behind, (3, 15), which is refused; quarter
        // 0 is next and gives (3, 13). With {2, 1, 0, 3} the same refusal leads to (4, 14).
        g.view.displacement().quarterOrder = [&] { return c.order; };
        EXPECT_TRUE(g.view.displacement().pushing(kNobody, 3, 14));
        EXPECT_EQ(g.at(c.expected.col, c.expected.row), u)
            << c.order[0] << c.order[1] << c.order[2] << c.order[3];
        EXPECT_FALSE(g.at(3, 14));
    }
}

TEST_F(PushTest, TheRandomOrderGivesEachFreeCellTheSameChance) {
    const UnitPtr u = f.put(UnitType::player, 1, 3, 14);
    std::map<CellPos, int> landed;
    const int trials = 3000;
    for (int i = 0; i < trials; ++i) {
        ASSERT_TRUE(f.view.displacement().pushing(kNobody, 3, 14));
        const CellPos to = cellHolding(u);
        ++landed[to];
        // Puts the unit back by hand so that each trial starts from the same cells.
        f.view.cell(to)->obj = nullptr;
        f.view.cell(3, 14)->obj = u;
    }
    ASSERT_EQ(landed.size(), 3u);
    for (const auto& [cell, n] : landed) {
        EXPECT_NE(cell.row, 15);
        // With 3000 trials the share of a cell has a standard deviation of about 0.009, so a
        // margin of 0.04 rarely fails by chance but still shows a biased order.
        EXPECT_NEAR(n / static_cast<double>(trials), 1.0 / 3, 0.04) << cell.col << ", " << cell.row;
    }
}

TEST_F(PushTest, APartyUnitStaysInTheFourRowsBeforeTheBottomLine) {
    // With the bottom line on 15, the party's rows are 11 to 14. Filling them leaves no cell the
    // unit may take, although rows 1 to 10 are empty.
    fillRows(11, 14);
    const UnitPtr u = f.put(UnitType::player, 1, 3, 14);  // replaces the block there
    EXPECT_FALSE(f.view.displacement().pushing(kNobody, 3, 14));
    EXPECT_EQ(f.at(3, 14), u);
    EXPECT_FALSE(u->move);

    u->skill2 = 1;  // crossing the front line lets it go farther
    EXPECT_TRUE(f.view.displacement().pushing(kNobody, 3, 14));
    const CellPos to = cellHolding(u);
    // Rows 11 to 14 are still full, so the nearest permitted cells are in row 10.
    EXPECT_EQ(to.row, 10);
}

TEST_F(PushTest, AnEnemyIsNeverPushedOntoTheBottomLine) {
    const UnitPtr u = f.put(UnitType::enemy, 1, 3, 14);
    // Three of the four neighbours are blocked and the fourth, (3, 15), is the bottom line. The
    // enemy has to go to the second ring, two steps away, such as (2, 13).
    f.put(UnitType::block, 1, 2, 14);
    f.put(UnitType::block, 2, 4, 14);
    f.put(UnitType::block, 3, 3, 13);
    EXPECT_TRUE(f.view.displacement().pushing(kNobody, 3, 14));
    const CellPos to = cellHolding(u);
    EXPECT_LT(to.row, 15);
    EXPECT_EQ(std::abs(to.col - 3) + std::abs(to.row - 14), 2);
}

TEST_F(PushTest, TheSearchEndsAfterRingRowsPlusFour) {
    fillRows(1, 14);
    const UnitPtr u = f.at(3, 8);
    int rings = 0;
    // The order is asked for once per ring, so counting the calls counts the rings. On 15 rows the
    // search gives up after 19.
    f.view.displacement().quarterOrder = [&] {
        ++rings;
        return std::array<int, 4>{0, 1, 2, 3};
    };
    EXPECT_FALSE(f.view.displacement().pushing(kNobody, 3, 8));
    EXPECT_EQ(rings, 15 + 4);
    EXPECT_EQ(f.at(3, 8), u);
}

TEST_F(PushTest, ADelayedSlideIsMarkedAtOnceAndArrivesAfterItsDelay) {
    const UnitPtr u = f.put(UnitType::enemy, 1, 3, 8);
    f.view.displacement().quarterOrder = [] { return std::array<int, 4>{0, 1, 2, 3}; };
    ASSERT_TRUE(f.view.displacement().pushing(kNobody, 3, 8, 500));
    EXPECT_TRUE(u->move);
    EXPECT_EQ(f.at(3, 7), u);  // the new cell is taken before the slide
    const MapCell* to = f.view.cell(3, 7);
    // The two checks enclose the end of the slide: after 34 frames the unit is still on its way,
    // after 37, about 617 ms, it has arrived.
    f.fixture.frames(34);  // about 567 ms
    EXPECT_TRUE(u->move);
    EXPECT_NE(u->y, to->y);
    f.fixture.frames(3);  // past 600 ms
    EXPECT_FALSE(u->move);
    EXPECT_DOUBLE_EQ(u->y, to->y);
    EXPECT_EQ(f.view.cellOf(*u), (CellPos{3, 7}));
}

// A boss is anchored at its lower-left cell; the body extends one column right and one row up.
// Each body cell leads back to (2, 9), while neighbouring cells give {0, 0}.
TEST_F(PushTest, BossAnchorFromAnyOfItsCells) {
    f.putBoss(1, 2, 9);
    for (const CellPos p : {CellPos{2, 9}, CellPos{3, 9}, CellPos{2, 8}, CellPos{3, 8}})
        EXPECT_EQ(f.view.displacement().getBossMainObj(p.col, p.row), (CellPos{2, 9}))
            << p.col << ", " << p.row;
    for (const CellPos p : {CellPos{4, 9}, CellPos{2, 10}, CellPos{1, 8}})
        EXPECT_EQ(f.view.displacement().getBossMainObj(p.col, p.row), (CellPos{0, 0}))
            << p.col << ", " << p.row;
}

TEST_F(PushTest, ALandingBossPushesOccupantsOutOfItsBody) {
    const UnitPtr a = f.put(UnitType::player, 1, 3, 12);
    const UnitPtr b = f.put(UnitType::enemy, 2, 4, 11);
    // Two of the four cells are occupied, (3, 12) by a and (4, 11) by b. Setting the boss moves
    // both out before the body takes the cells.
    const UnitPtr boss = f.putBoss(1, 3, 12);
    for (const CellPos p : {CellPos{3, 12}, CellPos{4, 12}, CellPos{3, 11}, CellPos{4, 11}})
        EXPECT_EQ(f.at(p.col, p.row), boss);
    for (const UnitPtr& u : {a, b}) {
        const CellPos to = cellHolding(u);
        EXPECT_NE(to, (CellPos{0, 0}));
        EXPECT_TRUE(u->move);
    }
    // Deleting at the anchor has to clear the four cells, or parts of the body would go on
    // blocking the field.
    f.view.bossMapFunc("del", 3, 12, boss);
    for (const CellPos p : {CellPos{3, 12}, CellPos{4, 12}, CellPos{3, 11}, CellPos{4, 11}})
        EXPECT_FALSE(f.at(p.col, p.row));
}

TEST_F(PushTest, PlacingOnABossBodyTakesTheNearestFreeCell) {
    f.putBoss(1, 3, 12);
    const UnitPtr u = f.put(UnitType::player, 1, 1, 1);
    // The unit was put down only to create it. Its cell is cleared so that the field does not hold
    // it twice.
    f.view.cell(1, 1)->obj = nullptr;
    f.view.displacement().quarterOrder = [] { return std::array<int, 4>{0, 1, 2, 3}; };
    const auto placed = f.view.placeUnit(u, 4, 11);
    ASSERT_TRUE(placed);
    // Straight ahead lies outside the party's rows; the cell to the right is next.
    EXPECT_EQ(*placed, (CellPos{5, 11}));
    EXPECT_EQ(f.at(5, 11), u);
    EXPECT_EQ(f.view.cellOf(*u), (CellPos{5, 11}));
}

TEST_F(PushTest, AnOccupantWithNoPlaceLeavesTheField) {
    testing::LogCapture log;
    fillRows(1, 14);
    // Replaces the block on (3, 8) with an enemy that has no free cell to go to.
    const UnitPtr stuck = f.put(UnitType::enemy, 4, 3, 8);
    f.view.state().enemyData[4] = stuck;
    // Removing the stuck enemy has to lower this count along with its entry in enemyData.
    f.view.state().enemyQty = 5;
    const UnitPtr newcomer = f.put(UnitType::enemy, 5, 1, 15);
    f.view.cell(1, 15)->obj = nullptr;
    // The newcomer has precedence: when its target's occupant cannot be pushed anywhere, that
    // occupant is taken out of the battle and the placement still succeeds.
    ASSERT_TRUE(f.view.placeUnit(newcomer, 3, 8));
    EXPECT_EQ(f.at(3, 8), newcomer);
    EXPECT_FALSE(stuck->exists());
    EXPECT_EQ(f.view.state().enemyData.count(4), 0u);
    EXPECT_EQ(f.view.state().enemyQty, 4);
    EXPECT_TRUE(log.contains("leaves the field"));
}

}  // namespace
}  // namespace game
