/*
 * Checks how the special gauge fills and how fallen units return to the grid. The tests build a
 * battle with StrikeFixture, act through the view's damageFunc, deaths() and tap handlers, then
 * read back units, cells and battle state. Revival runs over time, so its tests advance the clock
 * with ms() before checking the outcome. Player revival is covered both from the tapped marker
 * through the gold window and by calling reviveFunc directly, while enemy revival starts from the
 * kill list in the battle state.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/strike_fixture.h"
#include "platform/input.h"

namespace game::testing {
namespace {

TEST(AddSP, PointsUntilTheGaugeIsFullAndNoFurther) {
    struct Case {
        const char* name;
        const char* who;  // "unit", "none" (no special), "block", "record"
        double sp;
        double n;
        double after;
        bool aura;
    };
    // The gauge is tested before the gain, not clamped after it: 9 + 2 gives 11 although spMax is
    // 10, while a gauge already at 10 ignores a gain of 3. The aura belongs to the gain that
    // crosses the top, so a unit set to 10 by hand shows none.
    const Case cases[] = {
        {"a gain", "unit", 3, 2, 5, false},
        {"the gain that fills carries past the top", "unit", 9, 2, 11, true},
        {"a full gauge takes nothing", "unit", 10, 3, 10, false},
        {"no special", "none", 0, 2, 0, false},
        {"a block", "block", 0, 2, 0, false},
        {"an attack-only record", "record", 0, 2, 0, false},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        UnitPtr u;
        const std::string who = c.who;
        if (who == "record") {
            // A record gets neither an aura group nor an spMax here, so addSP has to leave it
            // alone without relying on either.
            u = attackRecord(5);
        } else {
            u = f.unit(who == "block" ? UnitType::block : UnitType::player, 1, 3, 10);
            u->auraGroup = u->newGroup();
            u->spMax = 10;
            u->sp = c.sp;
            if (who != "unit") u->special = 0;
        }
        f.view->deaths().addSP(u, c.n);
        EXPECT_DOUBLE_EQ(u->sp, c.after) << c.name;
        EXPECT_EQ(u->spImage != nullptr, c.aura) << c.name;
    }
}

TEST(AddSP, AKillAtNineOfTenFillsTheGaugeOnceAndAVictimAtNineReachesEleven) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 10);
    UnitPtr hurt = f.unit(UnitType::enemy, 2, 4, 6, 500);
    for (const auto& u : {attacker, victim, hurt}) {
        u->auraGroup = u->newGroup();
        u->spMax = 10;
        u->sp = 9;
    }
    // The victim has 10 hp and takes 50, so this hit is the kill that credits the attacker.
    f.view->damageFunc(victim, attacker, 50, 0, "avoid");
    EXPECT_DOUBLE_EQ(attacker->sp, 10);
    EXPECT_TRUE(attacker->spImage);
    f.view->damageFunc(hurt, stateRecord(), 50, 0, "avoid");
    // Two separate gains of 1 would stop at 10, because a full gauge takes nothing. Reaching 11
    // from 9 therefore needs a single gain of 2.
    EXPECT_DOUBLE_EQ(hurt->sp, 11);
    // The aura is a frame animation at the unit's centre, 1.5 times the image wide.
    ASSERT_EQ(attacker->auraGroup->numChildren(), 1);
    EXPECT_NEAR(attacker->spImage->contentWidth(), 1.5 * attacker->img->contentWidth(), 1e-6);
}

// Adds the steps the revive tests share: a player unit killed through the real damage path, so
// that its marker exists, and taps on that marker or on the window's buttons.
struct ReviveFixture : StrikeFixture {
    ReviveFixture() {
        rare3 = charaWhere([](const CharaRecord& c) { return c.rare == 3; });
        plainSpread();
    }
    UnitPtr downed(int slot, int col, int row) {
        UnitPtr u = unit(UnitType::player, slot, col, row, 10);
        // Fixes the rarity at 3, which makes the revive price 300.
        u->no = rare3;
        view->damageFunc(u, attackRecord(50), 50, 0, "noavoid");
        ms(1100);  // past any last words
        return u;
    }
    void tapMarker(const UnitPtr& u) {
        platform::TapEvent e;
        u->deadImage->dispatchTap(e);
    }
    // Taps the popup children carrying this name, then lets 100 ms pass so the window can react.
    void tapNamed(const std::string& name) {
        for (const auto& c : view->ui().popGroup->children()) {
            if (c->name != name) continue;
            platform::TapEvent e;
            e.target = c;
            c->dispatchTap(e);
        }
        ms(100);
    }
    int rare3 = 0;
};

TEST(Revive, TheWindowAsksRarityTimesOneHundredGold) {
    // One gold short and the exact price: 3 * 100 = 300, so 299 must be refused and 300 must leave
    // 0.
    for (int gold : {299, 300}) {
        ReviveFixture f;
        ASSERT_GT(f.rare3, 0);
        UnitPtr u = f.downed(1, 3, 10);
        f.view->state().gold = gold;
        // The marker opens the window in this phase; the next test shows that enemyMove does not.
        f.view->state().phase = BattlePhase::stay;
        f.tapMarker(u);
        EXPECT_EQ(f.view->state().phase, BattlePhase::pause) << gold;
        EXPECT_GT(f.view->ui().popGroup->numChildren(), 0) << gold;
        f.tapNamed("revive_ok");
        // A refusal costs nothing and leaves the window open with the battle paused. Closing it is
        // what returns the phase to stay.
        if (gold < 300) {
            EXPECT_DOUBLE_EQ(u->hp, 0);
            EXPECT_EQ(f.view->state().gold, gold);
            EXPECT_EQ(f.view->state().phase, BattlePhase::pause);
            f.tapNamed("revive_close");
            EXPECT_EQ(f.view->ui().popGroup->numChildren(), 0);
            EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
            continue;
        }
        EXPECT_EQ(f.view->state().gold, 0);
        EXPECT_EQ(f.view->ui().popGroup->numChildren(), 0);
        EXPECT_EQ(f.view->state().phase, BattlePhase::pause);  // until the revive reports
        f.ms(700);
        EXPECT_DOUBLE_EQ(u->hp, u->maxhp);
        EXPECT_FALSE(u->deadImage);
        EXPECT_DOUBLE_EQ(u->img->alpha, 1);
        EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
        EXPECT_EQ(f.at(3, 10), u);
    }
}

TEST(Revive, ATapOutsideTheInputPhaseOpensNothingButIsConsumed) {
    ReviveFixture f;
    UnitPtr u = f.downed(1, 3, 10);
    f.view->state().phase = BattlePhase::enemyMove;
    platform::TapEvent e;
    // A true result means the tap was consumed, even though no window opens and the phase is
    // untouched.
    EXPECT_TRUE(u->deadImage->dispatchTap(e));
    EXPECT_EQ(f.view->ui().popGroup->numChildren(), 0);
    EXPECT_EQ(f.view->state().phase, BattlePhase::enemyMove);
}

TEST(Revive, ARevivedUnitAlwaysHoldsACell) {
    struct Case {
        const char* name;
        int row;
        bool cellEmptied;  // a boss's entry emptied it
        bool cellTaken;    // and another unit stands there now
        bool stays;
    };
    const Case cases[] = {
        {"on its own cell", 10, false, false, true},
        {"its emptied cell, still free", 10, true, false, true},
        {"its emptied cell, taken meanwhile", 10, true, true, false},
        {"on the bottom line it moves forward", 14, false, false, false},
    };
    for (const Case& c : cases) {
        ReviveFixture f;
        // Pins the direction order so that a unit pushed off its cell lands in the same place on
        // each run.
        f.view->displacement().quarterOrder = [] { return std::array<int, 4>{0, 1, 2, 3}; };
        UnitPtr u = f.downed(1, 3, c.row);
        if (c.cellEmptied) f.view->cell(3, c.row)->obj = nullptr;
        UnitPtr other = c.cellTaken ? f.unit(UnitType::enemy, 1, 3, c.row) : nullptr;
        bool done = false;
        f.view->deaths().reviveFunc(u, 0.5, [&] { done = true; });
        f.ms(800);
        EXPECT_TRUE(done) << c.name;
        EXPECT_DOUBLE_EQ(u->hp, u->maxhp * 0.5) << c.name;
        // Scans the whole grid, since a faulty move could leave the unit in no cell or registered
        // in two.
        int held = 0;
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= f.view->rows(); ++row)
                if (f.at(col, row) == u) ++held;
        EXPECT_EQ(held, 1) << c.name;
        EXPECT_EQ(f.at(3, c.row) == u, c.stays) << c.name;
        if (other) {
            EXPECT_EQ(f.at(3, c.row), other) << c.name;
        }
        if (!c.stays) {
            const CellPos p = f.where(u);
            // A displaced unit must land in the four rows ahead of the bottom line: with
            // bottomLine at 14, rows 10 to 13.
            EXPECT_LT(p.row, f.view->state().bottomLine) << c.name;
            EXPECT_GT(p.row, f.view->state().bottomLine - 5) << c.name;
        }
    }
}

TEST(Revive, ALivingUnitIsLeftAsItIsAndTheCallerStillHearsBack) {
    ReviveFixture f;
    UnitPtr u = f.unit(UnitType::player, 1, 3, 10, 80);
    u->hp = 40;
    bool done = false;
    // A quarter of 80 would be 20, so hp staying at 40 shows the ratio was not applied. The
    // callback must still fire, or a caller waiting on it would hang.
    f.view->deaths().reviveFunc(u, 0.25, [&] { done = true; });
    f.ms(800);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(u->hp, 40);
}

TEST(EnemyRevive, KilledEnemiesComeBackWhereTheyFell) {
    struct Case {
        const char* name;
        const char* mode;
        bool takeAll;     // every cell occupied before
        bool takeDuring;  // one cell taken during the animation
        bool result;
        int back;
        int doneCalls;
    };
    // The callback reports once per call, not per enemy, and does not fire when nothing can
    // return; the false result is then the only signal.
    const Case cases[] = {
        {"three back", "all", false, false, true, 3, 1},
        {"the first only", "first", false, false, true, 1, 1},
        {"every cell taken", "all", true, false, false, 0, 0},
        {"a cell taken meanwhile", "all", false, true, true, 2, 1},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        UnitParams kind;
        kind.no = 19;
        kind.lv = 5;
        kind.hp = 40;
        kind.attack = 10;
        kind.speed = 5;
        f.view->state().enemyChara[1] = kind;
        f.view->state().enemyKillList = {
            {1, {1, 5, 1}}, {2, {2, 6, 1}}, {3, {4, 7, 1}}, {4, {5, 14, 1}}};
        f.view->state().enemyKillListIndex = 5;
        f.view->state().enemyDataIndex = 20;
        if (c.takeAll) {
            f.unit(UnitType::player, 1, 1, 5);
            f.unit(UnitType::player, 2, 2, 6);
            f.unit(UnitType::player, 3, 4, 7);
        }
        int done = 0;
        const bool result = f.view->deaths().enemyRevive(c.mode, 0.5, [&] { ++done; });
        // Taken after enemyRevive has returned true but before its animation ends, so the cell has
        // to be checked again at placement. That enemy stays on the kill list: 4 - 2 leaves 2
        // entries.
        if (c.takeDuring) f.unit(UnitType::player, 4, 2, 6);
        f.ms(800);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(done, c.doneCalls) << c.name;
        EXPECT_EQ(f.view->state().enemyQty, c.back) << c.name;
        // Revived enemies draw fresh indices from this counter: the first takes 20, and three
        // returns move it to 23.
        EXPECT_EQ(f.view->state().enemyDataIndex, 20 + c.back) << c.name;
        EXPECT_EQ(f.view->state().enemyKillList.size(), 4u - static_cast<std::size_t>(c.back))
            << c.name;
        EXPECT_EQ(f.view->state().enemyKillList.count(4), 1u) << c.name;  // below the window
        if (c.back >= 1) {
            UnitPtr first = f.at(1, 5);
            ASSERT_TRUE(first) << c.name;
            EXPECT_EQ(first->type, UnitType::enemy);
            EXPECT_EQ(first->index, 20);
            // Half of the kind's 40 hp.
            EXPECT_DOUBLE_EQ(first->hp, 20);
        }
        if (c.takeDuring) {
            // The player who stepped in keeps the cell.
            EXPECT_EQ(f.at(2, 6)->type, UnitType::player) << c.name;
        }
    }
}

}  // namespace
}  // namespace game::testing
