// The HUD with a scripted server: the recovery check's failures, removal during a fade, the
// bottom bar, the arena button, the header numbers and the stamina rule.
#include <gtest/gtest.h>

#include <string>

#include "../core/kit_test_support.h"
#include "core/fade.h"
#include "core/story_player.h"
#include "hud_world.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/player_resources.h"

namespace game {
namespace {

using testing::HudWorld;

// A fixed clock in place of the wall clock: time bases are set as distances back from it, so kNow
// - 400 is 400 s old on every run.
constexpr std::int64_t kNow = 1'800'000'000;

TEST(RecoverStamina, CountsWholePeriodsUpToTheMaximum) {
    struct Case {
        const char* name;
        std::int64_t power, elapsed, max;
        StaminaRecovery want;  // time base relative to the start
    };
    // Only whole periods of 360 s count: 1120 s is three of them, so 10 becomes 13, the base moves
    // 1080 s and the last 40 s still count towards the next point. The base moves by all whole
    // periods even when the points do not fit: 3000 s from 23 moves it 2880 s though power stops
    // at 25, and 30 of 25 keeps its 30.
    const Case cases[] = {
        {"not yet", 10, 359, 25, {10, 0, false}},
        {"one period", 10, 360, 25, {11, 360, true}},
        {"three periods and 40 s", 10, 1120, 25, {13, 1080, true}},
        {"eight periods, two points to the maximum", 23, 3000, 25, {25, 2880, true}},
        {"above the maximum stays", 30, 720, 25, {30, 720, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaminaRecovery got = recoverStamina(c.power, kNow - c.elapsed, kNow, c.max);
        // The result's time base is absolute; taking off the start leaves the move the table
        // lists. For 1120 s, kNow - 40 less kNow - 1120 is 1080.
        got.timebase -= kNow - c.elapsed;
        EXPECT_EQ(got, c.want);
    }
}

// A player at 10 of 25 whose local count has reached a period: the build starts a check.
void startCheck(HudWorld& w) {
    // 400 s is past one period of 360 s and 10 is below the maximum, so a point looks due. The
    // player and the clock must both be set before the build, which compares them.
    w.localPlayer(6, 10, kNow - 400);
    w.state().TimeMaster = kNow;
    makeMenu(w.screen(), "set");
}

TEST(HudRecoveryCheck, EveryFailureEndsInTheNetworkAlert) {
    struct Case {
        const char* name;
        // Used up in the order of the check's requests: the server's clock, the player's row, the
        // save. A case that ends early lists no further replies.
        std::vector<std::string> replies;  // "FAIL": a transport failure
        std::int64_t localAhead = 0;
        bool alert;
    };
    // The row's base is older than the local one, which shows where the points are counted from:
    // with the server at kNow - 59 the local base gives 341 s and no point, the row's gives 941 s
    // and two.
    const std::string rows =
        R"([{"id":"7","power":"10","timebase":")" + std::to_string(kNow - 1000) + R"("}])";
    // Only a local clock that runs ahead is refused, from 60 s on; one 100 s behind passes. "MISS"
    // ends the check when it answers the read, but not when it answers the save, where only a
    // transport failure raises the alert.
    const Case cases[] = {
        {"clock fails", {"FAIL"}, 0, true},
        {"server time 0", {"0"}, 0, true},
        {"server time not a number", {"soon"}, 0, true},
        {"local clock 60 s ahead", {std::to_string(kNow - 60)}, 0, true},
        {"local clock 59 s ahead", {std::to_string(kNow - 59), rows, "UPDATE"}, 0, false},
        {"local clock behind", {std::to_string(kNow + 100), rows, "UPDATE"}, 0, false},
        {"read fails", {std::to_string(kNow), "FAIL"}, 0, true},
        {"read refused", {std::to_string(kNow), "MISS"}, 0, true},
        {"no row", {std::to_string(kNow), "null"}, 0, true},
        {"empty list", {std::to_string(kNow), "[]"}, 0, true},
        {"save fails", {std::to_string(kNow), rows, "FAIL"}, 0, true},
        {"save answered otherwise", {std::to_string(kNow), rows, "MISS"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudWorld w;
        for (const auto& r : c.replies) {
            // The first send and each resend take one failure, hence kMaxResends + 1 of them.
            if (r == "FAIL") {
                // A failure that outlasts the protocol's resends.
                for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i) w.fake().queueFailure();
            } else {
                w.fake().queueReply(r);
            }
        }
        startCheck(w);
        w.frames(10);
        EXPECT_EQ(w.game().ui.ALERT.any(), c.alert);
        if (c.alert) continue;
        EXPECT_TRUE(w.game().ui.TimeFnc);
        EXPECT_GT(w.state().PLAYERS->power, 10);
        // The server's clock has replaced the local one. Only cases without an alert get here, so
        // the first reply is a number; "FAIL" or "soon" would make stoll throw.
        EXPECT_EQ(w.state().TimeMaster, std::stoll(c.replies[0]));
    }
}

TEST(MakeMenu, RemovalDuringAFadeLeavesTheHudAndItsTimer) {
    HudWorld w;
    // At full stamina the build starts no recovery check, so the timer runs at once and no reply
    // has to be queued.
    w.localPlayer(6, 25, kNow);
    w.addScreen(views::mode_quest);
    makeMenu(w.screen(), "set");
    const int top = w.gm().front_ui()->numChildren();
    ASSERT_GT(top, 0);
    ASSERT_TRUE(w.gm().setView(views::mode_quest));
    w.frames(1);
    ASSERT_EQ(w.gm().fade().cased(), FadeCase::Fade);
    // While the fade runs the removal does nothing: both groups keep their children and the timer
    // goes on.
    makeMenu(w.screen(), "del");
    EXPECT_EQ(w.gm().front_ui()->numChildren(), top);
    EXPECT_GT(w.gm().button_ui()->numChildren(), 0);
    EXPECT_TRUE(w.game().ui.TimeFnc);
    EXPECT_TRUE(hudBuilt(w.game()));

    // Once the fade is over the same call empties all three groups and stops the timer.
    w.frames(20);
    makeMenu(w.screen(), "del");
    EXPECT_EQ(w.gm().front_ui()->numChildren(), 0);
    EXPECT_EQ(w.gm().button_ui()->numChildren(), 0);
    EXPECT_EQ(w.gm().back_ui()->numChildren(), 0);
    EXPECT_FALSE(w.game().ui.TimeFnc);
}

TEST(MakeMenu, ARebuildReplacesTheHudAndTheTimer) {
    HudWorld w;
    w.localPlayer(6, 25, kNow);
    makeMenu(w.screen(), "set");
    const int top = w.gm().front_ui()->numChildren();
    const auto timers = w.p().timers().count();
    makeMenu(w.screen(), "set");
    EXPECT_EQ(w.gm().front_ui()->numChildren(), top);
    // A timer left over from the first build would raise this count by one and tick twice a
    // second.
    EXPECT_EQ(w.p().timers().count(), timers);
}

TEST(MakeMenu, TheBottomBarTakesEveryTouchAndCancelsALongTouch) {
    HudWorld w;
    w.localPlayer(6, 25, kNow);
    makeMenu(w.screen(), "set");
    // Its 5000 ms are far longer than the single frame that follows, so it can only become
    // inactive by being cancelled.
    w.game().ui.longTouch = w.p().timers().performWithDelay(5000, [](const auto&) {});
    const int touches = w.hub().touches;
    w.p().stage().fingerDown(1, 53, 470);  // between two buttons
    w.frames(1);
    EXPECT_FALSE(w.p().timers().isActive(w.game().ui.longTouch));
    w.p().stage().fingerUp(1, 53, 470);
    w.frames(1);
    // The screen below saw neither the press nor the release, and no button asked for another
    // view.
    EXPECT_EQ(w.hub().touches, touches);
    EXPECT_EQ(w.gm().lastAsked()->view, views::mode_home);
}

TEST(MakeMenu, TheArenaButtonPlaysItsSceneBelowLevelFive) {
    // The levels on both sides of kArenaLevel, each in a new world, so that the scene of the first
    // cannot be found in the second.
    for (const std::int64_t lv : {4, 5}) {
        SCOPED_TRACE(lv);
        HudWorld w;
        w.localPlayer(lv, 25, kNow);
        w.addScreen(views::mode_battle_front);
        makeMenu(w.screen(), "set");
        w.tap(hudButtonX(4), 455);
        const bool scene = testing::findNamed(w.gm().front_adv(), "advScene") != nullptr;
        EXPECT_EQ(scene, lv < kArenaLevel);
        if (lv < kArenaLevel) {
            EXPECT_EQ(w.gm().lastAsked()->view, views::mode_home);
            w.frames(60);
            EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_home);
        } else {
            // The tap has already run 10 frames, and the slide is still under way; the 60 frames
            // after it let the change finish.
            EXPECT_EQ(w.gm().fadeCase().value_or(""), "downup");
            EXPECT_TRUE(w.gm().sliding());
            w.frames(60);
            EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_battle_front);
        }
    }
}

TEST(MakeMenu, TheHomeButtonOnTheHomeEntersItAgainWithTheWhiteFade) {
    HudWorld w;
    w.localPlayer(6, 25, kNow);
    makeMenu(w.screen(), "set");
    // Entering the home in the constructor has already run init, so the test compares with the
    // count before the tap.
    const int inits = w.hub().inits;
    w.tap(hudButtonX(1), 455);
    EXPECT_FALSE(w.gm().sliding());
    w.frames(20);
    EXPECT_EQ(w.hub().inits, inits + 1);
}

TEST(HeaderNumbers, TheUnitCountTurnsRedOverTheCapacity) {
    for (const int units : {2, 3}) {
        HudWorld w;
        w.localPlayer(6, 25, kNow);
        w.state().PLAYERS->unit = 2;
        // The count comes from the units held, not from the player's row, whose unit field is the
        // capacity. Two of 2 keeps the normal colour; three of 2 turns red.
        for (int i = 1; i <= units; ++i) w.state().UNITS[std::to_string(i)] = UnitRecord{};
        drawUnitQty(w.screen());
        EXPECT_EQ(testing::textOf(w.game().ui.hud.players_units), std::to_string(units));
        EXPECT_EQ(testing::textColour(w.game().ui.hud.players_units),
                  units > 2 ? (platform::Color{255, 0, 0, 255}) : (platform::Color{80, 0, 0, 255}));
        EXPECT_EQ(testing::textOf(w.game().ui.hud.players_unitsB), "/2");
    }
}

TEST(HeaderNumbers, DiamondsAreDrawnOnlyWhileTheHudTimerRuns) {
    HudWorld w;
    w.localPlayer(6, 25, kNow);
    w.state().PLAYERS->diamond = 40;
    // Without a running timer this draws nothing, while drawGold just below draws even with no
    // HUD.
    drawDiamond(w.screen());
    EXPECT_FALSE(platform::alive(w.game().ui.hud.players_diamond));
    drawGold(w.screen());
    EXPECT_TRUE(platform::alive(w.game().ui.hud.players_gold));
    makeMenu(w.screen(), "set");
    EXPECT_EQ(testing::textOf(w.game().ui.hud.players_diamond), "40");
    // A change made anywhere shows within a tick.
    w.state().PLAYERS->diamond = 90;
    // 60 frames are one second, just over the 990 ms between ticks after a build.
    w.frames(60);
    EXPECT_EQ(testing::textOf(w.game().ui.hud.players_diamond), "90");
}

TEST(HeaderNumbers, AnAdderRedrawsItsNumberWhileTheHudStands) {
    HudWorld w;
    w.localPlayer(6, 25, kNow);
    w.state().PLAYERS->gold = 500;
    // Not drawn, but still added to the row: 500 + 100 here and 100 more under the HUD make the
    // 700 shown below.
    addGold(w.screen(), 100);
    EXPECT_FALSE(platform::alive(w.game().ui.hud.players_gold)) << "no HUD, nothing drawn";
    makeMenu(w.screen(), "set");
    addGold(w.screen(), 100);
    EXPECT_EQ(testing::textOf(w.game().ui.hud.players_gold), "700");
    makeMenu(w.screen(), "del");
    EXPECT_FALSE(w.game().ui.headerRedraw);
}

TEST(HeaderNumbers, GaugeCoversMoveWithTheirPercentage) {
    HudWorld w;
    w.localPlayer(6, 10, kNow);  // 10 of 25: 40 %
    makeMenu(w.screen(), "set");
    const auto cover = testing::findNamed(w.gm().front_ui(), kPowerBar);
    ASSERT_TRUE(cover);
    // x is the cover's middle, so half its width comes off to get the left edge: 152 + 1.63 * 40 =
    // 217.2.
    EXPECT_DOUBLE_EQ(cover->x - kGaugeCoverWidth / 2, 152 + 1.63 * 40);
    EXPECT_DOUBLE_EQ(cover->y, kPowerGaugeY);
    w.state().PLAYERS->power = 30;  // above the maximum: further right
    drawPowerGauge(w.screen());
    // 30 of 25 is 120 %, which is not capped: the edge goes to 347.6. The cover found before the
    // redraw is the one that moves, so it is not built anew.
    EXPECT_DOUBLE_EQ(cover->x - kGaugeCoverWidth / 2, 152 + 1.63 * 120);
    EXPECT_EQ(testing::textOf(w.game().ui.hud.players_power), "30/25");
}

TEST(HudTick, NoCountdownAtFullStamina) {
    HudWorld w;
    // 5000 s would be 13 whole periods, yet at the maximum neither the build nor the tick sends a
    // request.
    w.localPlayer(6, 25, kNow - 5000);
    w.state().TimeMaster = kNow;
    makeMenu(w.screen(), "set");
    w.frames(60);
    EXPECT_FALSE(platform::alive(w.game().ui.hud.countdown));
    EXPECT_TRUE(w.fake().sent().empty());
}

}  // namespace
}  // namespace game
