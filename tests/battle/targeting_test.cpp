/*
 * Checks how the battle's targeting finds units on the grid and hands them on as strikes. Each
 * test opens a field, places units by column and row, and asks targets() for a single unit, a
 * list, a distance or an attack. Coordinates count from 1, rows grow downward and a cell is 51
 * units wide and high, so "ahead" is up for the party and down for enemies. A boss fills two by
 * two cells and is listed once per cell found, which is why counts matter as much as membership.
 * Attacks are read back from the view's recordedStrikes, which has to be cleared between attacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"

namespace game {
namespace {

using testing::BattleFixture;

// Compares pointers, so it counts entries for this very unit and not for one with equal values. A
// boss can give up to 4.
int occurrences(const UnitList& list, const UnitPtr& u) {
    int n = 0;
    for (const auto& e : list) n += e == u;
    return n;
}

// The acting unit's upper-left cell is (2, 9); the other occupant's is (4, 9), two columns to
// its right, inside the active window of an open 15-row field.
TEST(Targeting, WhoCountsForEachActingKind) {
    // The three flags tell whether a lookup returns the other unit; the three numbers tell how
    // often a list holds it. A downed enemy shows the difference: no lookup finds it and it is out
    // of attack range, yet enemyAll still lists it once.
    struct Case {
        UnitType actor;
        UnitType other;
        double otherHp;
        bool position, relative, fellow;
        int attackRange, enemyAll, fellowAll;
    };
    // The boss rows show the cell count: a player whose range has one cell on the boss lists it
    // once in checkAttackRange, while enemyAll lists all 4 cells. An acting boss gets nothing from
    // checkAttackRange in its rows, even with a live player on its range cell.
    const std::vector<Case> cases = {
        {UnitType::player, UnitType::player, 10, false, false, true, 0, 0, 1},
        {UnitType::player, UnitType::player, 0, false, false, false, 0, 0, 1},
        {UnitType::player, UnitType::enemy, 10, true, true, false, 1, 1, 0},
        {UnitType::player, UnitType::enemy, 0, false, false, false, 0, 1, 0},
        {UnitType::player, UnitType::boss, 10, true, true, false, 1, 4, 0},
        {UnitType::player, UnitType::block, 10, true, true, false, 0, 0, 0},
        {UnitType::enemy, UnitType::player, 10, true, true, false, 1, 1, 0},
        {UnitType::enemy, UnitType::player, 0, false, false, false, 0, 1, 0},
        {UnitType::enemy, UnitType::enemy, 10, false, false, true, 0, 0, 1},
        {UnitType::enemy, UnitType::enemy, 0, false, false, false, 0, 0, 1},
        {UnitType::enemy, UnitType::boss, 10, false, true, true, 0, 0, 4},
        {UnitType::enemy, UnitType::block, 10, false, true, false, 0, 0, 0},
        {UnitType::boss, UnitType::player, 10, true, true, false, 0, 1, 0},
        {UnitType::boss, UnitType::player, 0, false, false, false, 0, 1, 0},
        {UnitType::boss, UnitType::enemy, 10, false, true, false, 0, 0, 1},
        {UnitType::boss, UnitType::enemy, 0, false, false, false, 0, 0, 1},
        {UnitType::boss, UnitType::boss, 10, false, false, false, 0, 0, 4},
        {UnitType::boss, UnitType::block, 10, false, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.actor)) + " acts, " + to_string(c.other) + " hp " +
                     std::to_string(c.otherHp));
        BattleFixture f;
        f.openMap(15);
        const UnitType actorType = c.actor;
        // putBoss takes the lower row of the boss, put the unit's own row. Row 10 here and row 9
        // there both give the upper-left cell (2, 9), so the same offset fits both kinds.
        const UnitPtr actor =
            actorType == UnitType::boss ? f.putBoss(1, 2, 10) : f.put(actorType, 1, 2, 9);
        // One range cell, two columns to the right: from (2, 9) it reaches (4, 9), the other
        // unit's upper-left cell.
        actor->range.set(2, 0, true);
        const UnitType otherType = c.other;
        const UnitPtr other = otherType == UnitType::boss ? f.putBoss(2, 4, 10, c.otherHp)
                                                          : f.put(otherType, 2, 4, 9, c.otherHp);
        const MapCell* target = f.view.cell(4, 9);

        EXPECT_EQ(f.view.targets().getPositionTarget(actor.get(), target->x, target->y) == other,
                  c.position);
        EXPECT_EQ(f.view.targets().getRelativeTarget(actor.get(), 2, 0) == other, c.relative);
        EXPECT_EQ(f.view.targets().getRelativeFellow(actor.get(), 2, 0) == other, c.fellow);
        EXPECT_EQ(occurrences(f.view.targets().checkAttackRange(*actor), other), c.attackRange);
        EXPECT_EQ(occurrences(f.view.targets().enemyAll(*actor), other), c.enemyAll);
        EXPECT_EQ(occurrences(f.view.targets().fellowAll(*actor), other), c.fellowAll);
    }
}

TEST(Targeting, NothingOffTheGridOrForAMissingUnit) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr p = f.put(UnitType::player, 1, 1, 9);
    f.put(UnitType::enemy, 1, 6, 9);
    // One point past each edge: left, right, above the first row, and 10 below the end of row 15
    // at 15 * 51 = 765.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {3, 100}, {330, 100}, {50, -5}, {50, 15 * 51 + 10}}) {
        EXPECT_FALSE(f.view.targets().getPositionTarget(p.get(), x, y)) << x << ", " << y;
    }
    // One column left of column 1 is off the grid, so the lookup gives nothing instead of wrapping
    // to another cell.
    EXPECT_FALSE(f.view.targets().getRelativeTarget(p.get(), -1, 0));
    // The point lies on the enemy in column 6, row 9, so the empty answer comes from the missing
    // unit and not from an empty cell.
    EXPECT_FALSE(f.view.targets().getPositionTarget(nullptr, 300, 433));
    // The counterpart: 5 columns from column 1 is column 6, where the enemy stands.
    EXPECT_TRUE(f.view.targets().getRelativeTarget(p.get(), 5, 0));
}

TEST(Targeting, FellowAllHoldsTheActorAndTheDowned) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr me = f.put(UnitType::player, 1, 1, 10);
    const UnitPtr down = f.put(UnitType::player, 2, 2, 10, 0);
    const UnitList fellows = f.view.targets().fellowAll(*me);
    // The comparison is of the whole list, so it fixes the order too: column 1 before column 2 in
    // the same row.
    EXPECT_EQ(fellows, (UnitList{me, down}));
}

TEST(Targeting, ScanOrdersPutTheRowFarthestAheadFirst) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr enemy = f.put(UnitType::enemy, 1, 3, 7);
    const UnitPtr a = f.put(UnitType::player, 1, 4, 8);  // (+1, +1)
    const UnitPtr b = f.put(UnitType::player, 2, 2, 8);  // (-1, +1)
    const UnitPtr c = f.put(UnitType::player, 3, 3, 9);  // (0, +2)
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 1}, {-1, 1}, {0, 2}})
        enemy->range.set(dx, dy, true);
    // For an enemy the farthest row ahead is the lowest one, so c in row 9 leads. Within row 8 the
    // scan goes from right to left on the screen: column 4, then column 2.
    EXPECT_EQ(f.view.targets().checkAttackRange(*enemy), (UnitList{c, a, b}));

    const UnitPtr party = f.put(UnitType::player, 4, 3, 12);
    const UnitPtr x = f.put(UnitType::enemy, 2, 2, 11);  // (-1, -1)
    const UnitPtr y = f.put(UnitType::enemy, 3, 4, 11);  // (+1, -1)
    const UnitPtr z = f.put(UnitType::enemy, 4, 3, 10);  // (0, -2)
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{-1, -1}, {1, -1}, {0, -2}})
        party->range.set(dx, dy, true);
    // The party looks up, so z in row 10 leads, and row 11 is read from left to right. Code that
    // takes the first unit of a list depends on this order.
    EXPECT_EQ(f.view.targets().checkAttackRange(*party), (UnitList{z, x, y}));
}

TEST(Targeting, SkillScansByTypeLeavingOutTheUnitItself) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr healer = f.put(UnitType::enemy, 1, 3, 8);
    const UnitPtr friendOne = f.put(UnitType::enemy, 2, 3, 7);
    f.put(UnitType::enemy, 3, 4, 8, 0);  // downed: never listed
    f.put(UnitType::player, 1, 2, 8);
    RangeCells table;
    // The table covers the centre cell (0, 0) as well, so the healer itself is in reach and can be
    // listed or left out.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) table.set(dx, dy, true);
    UnitList all;
    f.view.targets().skillRangeFunc(UnitType::enemy, 3, 8, healer.get(), table, all);
    // Passing the healer does not exclude it here; checkSkillRangeFunc below, with the same table,
    // is the scan that leaves it out. The player at (2, 8) is passed over because the scan asks
    // for enemies.
    EXPECT_EQ(all, (UnitList{friendOne, healer}));
    UnitList others;
    f.view.targets().checkSkillRangeFunc(UnitType::enemy, 3, 8, *healer, table, others);
    EXPECT_EQ(others, (UnitList{friendOne}));
    const UnitPtr boss = f.putBoss(5, 5, 12);
    UnitList bosses;
    f.view.targets().skillRangeFunc(UnitType::boss, 5, 12, nullptr, table, bosses);
    // The boss covers columns 5 and 6 of rows 11 and 12, and the table around (5, 12) reaches all
    // four cells.
    EXPECT_EQ(occurrences(bosses, boss), 4);
}

TEST(Targeting, NearestByImageCentreTiesKeepTheFirst) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr me = f.put(UnitType::player, 1, 3, 10);
    const UnitPtr left = f.put(UnitType::enemy, 1, 2, 10);
    const UnitPtr right = f.put(UnitType::enemy, 2, 4, 10);
    const UnitPtr far = f.put(UnitType::enemy, 3, 3, 6);

    // Both neighbours are 51 away and far is 4 rows off, 204. Left wins because it comes before
    // right in the list, not because of its side.
    NearTarget t = f.view.targets().getNearTarget(*me, {far, left, right});
    EXPECT_EQ(t.unit, left);
    EXPECT_DOUBLE_EQ(t.distance, 51);
    EXPECT_NEAR(t.angle, std::numbers::pi, 1e-12);

    // An image moved inside its unit moves the measure.
    right->img = right->newRect(0, 0, 4, 4);
    right->img->x = -10;
    t = f.view.targets().getNearTarget(*me, {left, right});
    EXPECT_EQ(t.unit, right);
    // The image sits 10 to the left of its unit, so the distance is 51 - 10 = 41 and the tie is
    // gone.
    EXPECT_DOUBLE_EQ(t.distance, 41);

    // An element on the unit's own centre is replaced by the next.
    const UnitPtr onMe = f.put(UnitType::enemy, 4, 3, 10);
    onMe->x = me->x;
    onMe->y = me->y;
    // far is chosen although it is 204 away, so a distance of 0 does not count as a nearest one.
    EXPECT_EQ(f.view.targets().getNearTarget(*me, {onMe, far}).unit, far);

    // Nothing in the list, or nothing that still exists: no unit, the own point.
    left->removeSelf();
    for (const UnitList& list : {UnitList{}, UnitList{left}}) {
        // A removed unit still held by the list is skipped, so a list with nothing else in it
        // answers as an empty one does. Callers have to ask found(), since the point is filled in
        // either way.
        t = f.view.targets().getNearTarget(*me, list);
        EXPECT_FALSE(t.found());
        EXPECT_EQ(t.point, (platform::Point{me->x, me->y}));
        EXPECT_DOUBLE_EQ(t.distance, 0);
        EXPECT_DOUBLE_EQ(t.angle, 0);
    }
}

TEST(Targeting, GridTargetIsDistanceThenAngle) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr me = f.put(UnitType::player, 1, 3, 10);
    const GridVector up = f.view.targets().getGridTarget(me.get(), 0, -1);
    EXPECT_DOUBLE_EQ(up.distance, 51);
    // The angle is in radians with y growing downward, so straight up is minus a quarter turn.
    EXPECT_DOUBLE_EQ(up.angle, -std::numbers::pi / 2);
    const GridVector diag = f.view.targets().getGridTarget(me.get(), 1, 1);
    EXPECT_DOUBLE_EQ(diag.distance, std::sqrt(2.0) * 51);
    // Without a unit there is no starting point, and the distance is 0 instead of an error.
    EXPECT_DOUBLE_EQ(f.view.targets().getGridTarget(nullptr, 1, 1).distance, 0);
}

TEST(Targeting, PointaDeleteLeavesCellsOutsideTheWindow) {
    BattleFixture f;
    f.openMap(20);
    f.view.state().bottomLine = 18;  // window rows 8 to 18
    const UnitPtr u = f.put(UnitType::enemy, 7, 2, 12);
    // Writes the same unit into two more cells by hand. pointaDelete works by id, so only the
    // window's limits can spare these.
    f.view.cell(2, 3)->obj = u;   // a stale reference above the window
    f.view.cell(5, 19)->obj = u;  // and one below it
    const UnitPtr other = f.put(UnitType::enemy, 8, 3, 12);
    f.view.targets().pointaDelete(u->id());
    EXPECT_FALSE(f.at(2, 12));
    EXPECT_EQ(f.at(2, 3), u);
    EXPECT_EQ(f.at(5, 19), u);
    EXPECT_EQ(f.at(3, 12), other);
}

TEST(Targeting, StrikesGoToTheDamageEntries) {
    BattleFixture f;
    f.openMap(15);
    const UnitPtr me = f.put(UnitType::player, 1, 3, 12);
    me->attack = 12.2;
    me->atb = 3;
    const UnitPtr boss = f.putBoss(1, 3, 10);
    // Columns 2 to 5 and rows 9 to 11 around (3, 12) take in all four boss cells, (3, 9) to (4,
    // 10).
    for (int dx = -1; dx <= 2; ++dx)
        for (int dy = -3; dy <= -1; ++dy) me->range.set(dx, dy, true);
    const UnitList inRange = f.view.targets().checkAttackRange(*me);
    EXPECT_EQ(occurrences(inRange, boss), 4);
    f.view.targets().pointaAttackFunc(me, inRange);
    ASSERT_EQ(f.view.recordedStrikes.size(), 4u);
    // The attack is rounded up, 12.2 to 13, and the strike carries the attacker's atb. The boss is
    // struck once per listed cell.
    EXPECT_EQ(f.view.recordedStrikes[0], (StrikeCall{boss, me, 13.0, 3, "avoid"}));

    f.view.recordedStrikes.clear();
    const UnitPtr moving = f.put(UnitType::enemy, 5, 4, 12);
    moving->move = true;
    const UnitPtr still = f.put(UnitType::enemy, 6, 2, 12);
    f.view.targets().listAttackFunc(me, {{1, 0}, {-1, 0}, {0, -2}}, "noavoid");
    // Three cells but two strikes: the unit on (4, 12) is moving and is passed over. The order is
    // that of the given cells, so still comes before the boss.
    ASSERT_EQ(f.view.recordedStrikes.size(), 2u);
    EXPECT_EQ(f.view.recordedStrikes[0],
              (StrikeCall{still, me, std::nullopt, std::nullopt, "noavoid"}));
    EXPECT_EQ(f.view.recordedStrikes[1].target, boss);

    f.view.recordedStrikes.clear();
    f.view.targets().listAttackFuncB(me, {{0, -2}, {1, -2}}, "avoid", 7.5, 5);
    // Both offsets land on the boss, at (3, 10) and (4, 10), so it is struck twice. The given 7.5
    // is rounded up to 8, and the given 5 is used in place of the unit's atb of 3.
    EXPECT_EQ(f.view.recordedStrikes,
              (std::vector<StrikeCall>{{boss, me, 8.0, 5, "avoid"}, {boss, me, 8.0, 5, "avoid"}}));
}

}  // namespace
}  // namespace game
