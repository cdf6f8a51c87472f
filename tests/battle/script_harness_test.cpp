/*
 * Checks the harness that runs action scripts against a battle view, and the rules by which a
 * script is chosen and oriented. The tests put units on the field, run a module by name and read
 * the returned run: whether it was found, its strikes, its sprites and when done was reported.
 * Bodies come either from the installed game scripts or from a lambda set under a module name, and
 * they belong to that test's harness alone.
 */
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "data/action_scripts.h"
#include "rules/script_catalogue.h"
#include "screens/battle/script_contract.h"

namespace game {
namespace {

using testing::ScriptHarness;

// Enemies share the attack modules of the players, while a boss has a family of its own. The sign
// works the other way round: enemy and boss go together at -1, because ahead means down the screen
// for both.
TEST(ScriptContract, ModuleByKindAndSideSign) {
    EXPECT_EQ(attackModuleOf(UnitType::player, 12), "data.attack.12");
    EXPECT_EQ(attackModuleOf(UnitType::enemy, 0), "data.attack.0");
    EXPECT_EQ(attackModuleOf(UnitType::boss, 1012), "data.bossattack.1012");
    EXPECT_EQ(sideSign(UnitType::player), 1);
    EXPECT_EQ(sideSign(UnitType::enemy), -1);
    EXPECT_EQ(sideSign(UnitType::boss), -1);
}

TEST(ScriptHarness, AttackZeroDrawsAndStrikesNothing) {
    ScriptHarness h;
    installActionScripts(h.scripts);
    UnitPtr unit = h.put(UnitType::player, 1, 3, 8);
    h.put(UnitType::enemy, 1, 3, 7);
    const testing::ScriptRun run = h.run(h.scripts, attackModuleOf(unit->type, 0), *unit);
    EXPECT_TRUE(run.found);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.doneCalls, 1);
    // Done at 0 ms means it came within the call itself, with no timer. The time is an optional,
    // and an empty one would not equal 0.0, so this also proves that a time was recorded.
    EXPECT_EQ(run.doneAtMs, 0.0);
    EXPECT_TRUE(run.strikes.empty());
    EXPECT_TRUE(run.sprites.empty());
}

// A script that shows a mark, strikes the cell ahead of the unit after 300 ms and reports done,
// then clears the mark: the harness sees all of it, in time order.
TEST(ScriptHarness, RecordsStrikesSpritesAndDoneOfAScript) {
    ScriptHarness h;
    UnitPtr enemy = h.put(UnitType::enemy, 2, 3, 3);
    UnitPtr foe = h.put(UnitType::player, 1, 3, 4);
    ASSERT_TRUE(h.scripts.setFunc("data.attack.7", [&](BattleScreen& screen, BattleUnit& self,
                                                       ActionDone done) {
        // For an enemy the sign is -1, so y - sign * kGrid becomes y + kGrid: from row 3 the mark
        // lands on row 4, where the foe stands.
        const double sign = sideSign(self);
        auto mark =
            screen.layers().effectGroup->newRect(self.x, self.y - sign * kGrid, kGrid, kGrid);
        auto& timers = screen.game.platform.timers();
        // The callback runs after the script body has returned, so it keeps its own copies of the
        // unit pointers and of done. Capturing those by reference would be wrong for done, which
        // is a parameter of the body.
        timers.performWithDelay(300, [&screen, enemy, foe, done](const platform::TimerEvent&) {
            screen.damageFunc(foe, enemy, 1.0, 2, "attack");
            done();
        });
        timers.performWithDelay(500, [mark](const platform::TimerEvent&) { mark->removeSelf(); });
        return true;
    }));

    const testing::ScriptRun run = h.run(h.scripts, "data.attack.7", *enemy);
    ASSERT_TRUE(run.found);
    EXPECT_EQ(run.doneCalls, 1);
    ASSERT_TRUE(run.doneAtMs);
    // Timers fire on frames, so the time may be off by one frame at 60 per second: about 283 to
    // 317 ms passes.
    EXPECT_NEAR(*run.doneAtMs, 300, 1000.0 / 60);
    ASSERT_EQ(run.strikes.size(), 1u);
    EXPECT_EQ(run.strikes[0].target, foe);
    EXPECT_EQ(run.strikes[0].attacker, enemy);
    // The run still holds the sprite although the script removed it at 500 ms, so its position can
    // be read afterwards. The empty group below shows that the harness ran on past done at 300 ms
    // until the later timer had fired.
    ASSERT_EQ(run.sprites.size(), 1u);
    EXPECT_DOUBLE_EQ(run.sprites[0]->y, enemy->y + kGrid);  // an enemy's ahead is down the screen
    EXPECT_EQ(h.view.layers().effectGroup->numChildren(), 0);
}

TEST(ScriptHarness, AModuleWithoutABodyDoesNotRun) {
    ScriptHarness h;
    UnitPtr unit = h.put(UnitType::player, 1, 3, 8);
    // The test above gives this module a body, but in its own harness; here nothing was installed
    // or set.
    EXPECT_FALSE(h.run(h.scripts, "data.attack.7", *unit).found);
    EXPECT_FALSE(h.run(h.scripts, "data.attack.14", *unit).found);
}

}  // namespace
}  // namespace game
