/*
 * Runs the turn cycle and the player's controls on a battle screen whose calls to other parts are
 * recorded by name. changeTurn puts the battle in the event phase, waits its delay and then enters
 * the next phase, so tests advance the clock with ms() before they look at the calls. The phase in
 * the state is the shared gate: the pause menu and the special button act in the input phase,
 * stay, and an ended battle ignores a turn change. The counters are driven one viewUpdate at a
 * time, without the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/mode_game_fixture.h"
#include "data/action_scripts.h"

namespace game::testing {
namespace {

// Looks the name up in the fixture's record of calls. The record grows through a test, so a hit
// tells that the call was made at some point, not when.
bool called(const ModeGameFixture& f, const std::string& what) {
    return f.calls().has(what);
}

TEST(ChangeTurn, EveryCallerWaitsItsDelayThenEntersItsPhase) {
    // The same phase appears with several delays because different callers use different ones; the
    // delay must hold whichever phase comes next.
    struct Case {
        BattlePhase next;
        double delay;
        const char* reached;  // the call the phase starts with
    };
    const Case cases[] = {{BattlePhase::stay, 350, "checkGetItem countDown"},
                          {BattlePhase::enemyMove, 350, "stepSkillFunc player"},
                          {BattlePhase::enemyMove, 60, "stepSkillFunc player"},
                          {BattlePhase::enemyMove, 110, "stepSkillFunc player"},
                          {BattlePhase::attackplayer, 10, "attackFunc player"},
                          {BattlePhase::attackplayer, 350, "attackFunc player"}};
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        f.put(UnitType::player, 1, 1, 12);
        f.view->turns().changeTurn(c.next, c.delay);
        // The change shows at once, before the delay has passed, so input is shut during the wait.
        EXPECT_EQ(f.view->state().phase, BattlePhase::event) << c.next;
        // Looks 40 ms before the delay ends and again 60 ms later, that is 20 ms after it: for
        // 350, at 310 and 370. A delay of 10 has no room for the early look.
        if (c.delay > 50) {
            f.ms(c.delay - 40);
            EXPECT_FALSE(called(f, c.reached)) << c.next << " " << c.delay;
        }
        f.ms(60);
        EXPECT_TRUE(called(f, c.reached)) << c.next << " " << c.delay;
    }
}

TEST(ChangeTurn, TheMoveBarSlidesDownOnlyForTheEnemiesMove) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    f.view->turns().changeTurn(BattlePhase::enemyMove, 60);
    // Touch and the pause button go off in the call itself, not when the delay of 60 ends.
    EXPECT_FALSE(f.fixture.game().ui.TOUCH_EFF);
    EXPECT_FALSE(f.view->ui().buttons["button_pause"]->isVisible);
    // The attack phase of a field without enemies ends in a new input phase: the bar is back.
    f.ms(600);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_TRUE(f.fixture.game().ui.TOUCH_EFF);
    EXPECT_DOUBLE_EQ(f.view->ui().bottomButtonGroup->y, ModeGame::kBarY);
    EXPECT_TRUE(f.view->ui().buttons["button_pause"]->isVisible);
}

TEST(ChangeTurn, EndPhasesIgnoreItEvenTheBar) {
    // A turn change still under way when the battle ends must not pull it out of its end phase, so
    // each end phase is tried with the enemies' move, the change that would also move the bar.
    for (BattlePhase end : {BattlePhase::clear, BattlePhase::gameover, BattlePhase::bossbrake}) {
        ModeGameFixture f;
        f.openMap(14);
        f.put(UnitType::player, 1, 1, 12);
        f.view->state().phase = end;
        const double y = f.view->ui().bottomButtonGroup->y;
        f.view->turns().changeTurn(BattlePhase::enemyMove);
        f.ms(400);
        EXPECT_EQ(f.view->state().phase, end);
        EXPECT_DOUBLE_EQ(f.view->ui().bottomButtonGroup->y, y);
        // Not one call is recorded in the 400 ms, so the change is dropped and not merely put off.
        EXPECT_TRUE(f.calls().lines.empty()) << end;
    }
}

TEST(ChangeTurn, TheRowBelowTheWindowIsCleared) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    // Row 13 is now the first row below the window, and the three units that follow are put on it.
    f.view->state().bottomLine = 12;
    // Set by hand, higher than the one enemy placed, so that the fall to 2 shows exactly one
    // subtraction.
    f.view->state().enemyQty = 3;
    f.put(UnitType::enemy, 1, 2, 13);
    f.put(UnitType::player, 2, 3, 13, 0);
    f.put(UnitType::block, 1, 4, 13);
    f.view->turns().changeTurn(BattlePhase::stay, 10);
    f.ms(50);
    EXPECT_EQ(f.at(2, 13), nullptr);
    EXPECT_EQ(f.at(3, 13), nullptr);
    EXPECT_NE(f.at(4, 13), nullptr);  // blocks stay
    EXPECT_EQ(f.view->state().enemyQty, 2);
    // An enemy left behind lowers the number on the field but does not count as defeated.
    EXPECT_EQ(f.view->state().enemyBuster, 0);
    EXPECT_EQ(f.view->state().enemyData.count(1), 0u);
    // The downed party unit is dropped from playerData as well, not only from its cell.
    EXPECT_EQ(f.view->state().playerData.count(2), 0u);
}

TEST(ChangeTurn, TheInputPhaseTestsTheEndsThenWarnsAndSaves) {
    struct Case {
        const char* what;
        QuestType questtype;
        int turn;
        bool partyUp;
        bool resumed;
        const char* expect;     // call that must be made
        const char* forbidden;  // call that must not
        bool message;           // a message window opens (the warning, the time-up)
    };
    // The order of the tests shows where two conditions meet: with everybody down at the limit,
    // timeUp is called and gameoverFunc is not. A raid at turn 5 of 10 gets its warning and still
    // goes on to the countdown.
    const Case cases[] = {
        {"all down", QuestType::normal, 3, false, false, "gameoverFunc", "checkGetItem countDown",
         false},
        {"all down at the limit", QuestType::raid, 10, false, false, "timeUp", "gameoverFunc",
         true},
        {"the limit", QuestType::raid, 10, true, false, "timeUp", "checkGetItem countDown", true},
        {"five turns left", QuestType::raid, 5, true, false, "checkGetItem countDown", "timeUp",
         true},
        {"a multiple of five saves", QuestType::normal, 10, true, false, "breaksFunc", "timeUp",
         false},
        {"the save after a resume is skipped", QuestType::normal, 5, true, true,
         "checkGetItem countDown", "breaksFunc", false},
        {"other turns do not save", QuestType::normal, 7, true, false, "checkGetItem countDown",
         "breaksFunc", false},
    };
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        f.view->state().questtype = c.questtype;
        // The limit is held as text, so it has to be read as a number before the turn is compared
        // with it.
        f.view->state().raidData["turn"] = "10";
        f.put(UnitType::player, 1, 1, 12, c.partyUp ? 10 : 0);
        f.view->state().turn = c.turn;
        // Marks a battle that was just resumed. Turn 5 would save otherwise, and saving would only
        // write back the record it came from.
        f.view->state().breaksFlag = c.resumed;
        f.view->turns().changeTurn(BattlePhase::stay, 10);
        f.ms(50);
        EXPECT_TRUE(called(f, c.expect)) << c.what;
        EXPECT_FALSE(called(f, c.forbidden)) << c.what;
        EXPECT_EQ(f.fixture.game().ui.Message, c.message) << c.what;
        if (c.resumed) {
            // The flag is used up by the skipped save, so the next multiple of five saves again.
            EXPECT_FALSE(f.view->state().breaksFlag) << c.what;
        }
    }
}

TEST(ChangeTurn, AClearCheckThatStartsTheClearKeepsTheBarDown) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    f.parts.outcome->clearCheckAnswer = [&f] {
        f.view->state().phase = BattlePhase::clear;
        return true;
    };
    // Below its place, as the enemies' move left it.
    f.view->ui().bottomButtonGroup->y = ModeGame::kBarY + 55;
    f.view->turns().changeTurn(BattlePhase::stay, 10);
    f.ms(200);
    EXPECT_EQ(f.view->state().phase, BattlePhase::clear);
    // The bar is still 55 below its place: raising it belongs to the input phase, which was never
    // entered.
    EXPECT_DOUBLE_EQ(f.view->ui().bottomButtonGroup->y, ModeGame::kBarY + 55);
    EXPECT_FALSE(called(f, "checkGetItem countDown"));
}

TEST(Counters, GainsCountUpFeesShowAtOnceAndTheFirstFrameShowsZero) {
    ModeGameFixture f;
    f.openMap(14);
    f.view->state().gold = 0;
    f.view->scratch().goldTmp = 499;  // the player's gold minus 1 snaps down to 0
    f.view->controls().viewUpdate();
    // A shown value above the real one drops in a single update; only gains are counted up.
    EXPECT_EQ(f.view->scratch().goldTmp, 0);
    f.view->controls().addGold(300);
    f.view->controls().viewUpdate();
    // The step is 300 / 30 = 10.
    EXPECT_EQ(f.view->scratch().goldTmp, 10);  // a thirtieth of what is left
    for (int i = 0; i < 200; ++i) f.view->controls().viewUpdate();
    // Below 30 left, a thirtieth is less than 1, so reaching exactly 300 needs a step of at least
    // 1 at the end.
    EXPECT_EQ(f.view->scratch().goldTmp, 300);
    f.view->controls().addGold(-100);
    f.view->controls().viewUpdate();
    EXPECT_EQ(f.view->scratch().goldTmp, 200);
    f.view->state().turn = 1;
    f.view->scratch().turnTmp = -1;
    f.view->controls().viewUpdate();
    // From -1 the counter goes to 0 first, even though the turn is already 1, and reaches 1 on the
    // following update.
    EXPECT_EQ(f.view->scratch().turnTmp, 0);
    f.view->controls().viewUpdate();
    EXPECT_EQ(f.view->scratch().turnTmp, 1);
}

TEST(Counters, AddGoldClampsAndReturnsItsArgument) {
    struct Case {
        int start, add, gold;
    };
    // Gold stays within 0 and 9999999: 9999900 + 200 would be 10000100 and is cut to the top, and
    // 100 - 500 stops at 0.
    const Case cases[] = {{0, 300, 300},
                          {9999900, 200, 9999999},
                          {100, -100, 0},
                          {100, -500, 0},
                          {0, 9999999, 9999999}};
    ModeGameFixture f;
    for (const Case& c : cases) {
        f.view->state().gold = c.start;
        // The return value is the amount asked for, not the amount that changed: adding 200 at
        // 9999900 returns 200 though only 99 fit.
        EXPECT_EQ(f.view->controls().addGold(c.add), c.add);
        EXPECT_EQ(f.view->state().gold, c.gold) << c.start << " + " << c.add;
    }
}

TEST(PauseMenu, OpensOnlyInTheInputPhaseWithNothingHeldAndClosesToIt) {
    ModeGameFixture f;
    f.openMap(14);
    auto u = f.put(UnitType::player, 1, 1, 12);
    // First refusal: the phase is wrong although no unit is held. The second, below, has the right
    // phase but a held unit, so each condition is tested alone.
    f.view->state().phase = BattlePhase::event;
    f.view->controls().openPauseMenu();
    EXPECT_EQ(f.view->state().phase, BattlePhase::event);
    f.view->state().phase = BattlePhase::stay;
    f.view->state().touchChara = u;
    f.view->controls().openPauseMenu();
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);  // a held unit holds no cell
    f.view->state().touchChara = nullptr;
    f.view->controls().openPauseMenu();
    EXPECT_EQ(f.view->state().phase, BattlePhase::pause);
    // Opening fills popGroup and closing empties it, so a menu opened again does not pile up on
    // old children.
    EXPECT_FALSE(f.view->ui().popGroup->children().empty());
    f.view->controls().closePauseMenu();
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_TRUE(f.view->ui().popGroup->children().empty());
}

// Back from the background the battle hides the status bar the phone showed again.
TEST(SystemEvents, AResumeHidesTheStatusBarAgainAndASuspendLeavesTheBattleAsItIs) {
    ModeGameFixture f;
    f.openMap(14);
    platform::Device& device = f.fixture.p().device();
    // Plays the phone's part, which shows the bar while the game is away. Without it the bar might
    // be hidden all along and the last check would prove nothing.
    device.showStatusBar();
    f.view->onSystem(platform::SystemEventType::Suspend);
    EXPECT_FALSE(device.statusBarHidden());
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    f.view->onSystem(platform::SystemEventType::Resume);
    EXPECT_TRUE(device.statusBarHidden());
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
}

// The tap fires only in the input phase, for a selected unit with a special whose gauge has
// reached its top; the first case fires, each other lacks one condition.
TEST(SpecialButton, DoesNothingWhileNoSpecialCanBeFired) {
    struct Case {
        const char* what;
        int special;
        double sp;
        BattlePhase phase;
        bool selected;
        bool fires;
    };
    const Case cases[] = {
        {"a full gauge fires", 40, 30, BattlePhase::stay, true, true},
        {"a gauge one short", 40, 29, BattlePhase::stay, true, false},
        {"no special", 0, 30, BattlePhase::stay, true, false},
        {"outside the input phase", 40, 30, BattlePhase::enemyMove, true, false},
        {"nobody selected", 40, 30, BattlePhase::stay, false, false},
    };
    for (const Case& c : cases) {
        ModeGameFixture f;
        // The scripts belong to this fixture's game, and each case builds a new fixture, so they
        // are installed every time.
        installActionScripts(f.fixture.game().scripts);
        f.openMap(14);
        auto u = f.put(UnitType::player, 1, 1, 12);
        u->special = c.special;
        u->spMax = 30;
        // The gauge is compared with spMax, 30: at 30 the special fires, at 29 it does not.
        u->sp = c.sp;
        f.view->state().phase = c.phase;
        if (c.selected) f.view->state().selectObj = u;
        f.view->controls().tapSpecial();
        // Firing moves the battle to the event phase; a refused tap must leave the phase as it
        // was, enemyMove included.
        EXPECT_EQ(f.view->state().phase, c.fires ? BattlePhase::event : c.phase) << c.what;
    }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST(SpecialButton, TheBarShowsTheSpecialAndItsCloseMarkClearsTheSelection) {
    ModeGameFixture f;
    f.openMap(14);
    auto u = f.put(UnitType::player, 1, 1, 12);
    u->special = 40;
    u->rangeImage = u->newGroup();
    f.view->state().selectObj = u;
    // Creates the cursor on the unit's cell, so that its removal by the close mark can be seen
    // further down.
    f.view->party().setCursor(1, 12);
    f.view->controls().setSpButton("set");
    EXPECT_TRUE(f.view->ui().bottomSpButtonGroup->isVisible);
    // The normal bar is hidden through its alpha, the special bar through isVisible; the two are
    // swapped together.
    EXPECT_DOUBLE_EQ(f.view->ui().bottomButtonGroup->alpha, 0);
    // The last child is the close mark.
    auto close = f.view->ui().bottomSpButtonGroup->children().back();
    platform::TapEvent tap;
    // Sends the tap to the mark itself, so the test covers its listener and not just the function
    // behind it.
    close->dispatchTap(tap);
    EXPECT_EQ(f.view->state().selectObj, nullptr);
    EXPECT_EQ(f.view->ui().selectCursor, nullptr);
    EXPECT_FALSE(f.view->ui().bottomSpButtonGroup->isVisible);
    EXPECT_DOUBLE_EQ(f.view->ui().bottomButtonGroup->alpha, 1);
}

}  // namespace
}  // namespace game::testing
