/*
 * Plays group moves, touches and taps on a battle field built by ModeGameFixture, then checks
 * where units end up, whether the turn passed and how far bottomLine moved. The larger tests are
 * tables: each entry gets a fresh fixture, so no state leaks from one case to the next. Within a
 * case the order is fixed: open the map, place the units, change the state, act, let f.ms run the
 * clock, then read the result. Touch events are stamped with that same clock, so the f.ms calls
 * between them decide how long a unit counts as held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/message_window.h"

namespace game::testing {
namespace {

// Value of skill1 that lets a unit stand four rows beyond the usual front line. With bottomLine 14
// the usual limit is row 10 (14 - 4), with this skill it is row 6 (14 - 8).
constexpr int kFrontLineSkill = 1;

struct Spot {
    int col, row;
};

// A small field of 14 rows (bottomLine 14) for one group move.
struct GroupCase {
    // Printed with each failed check, since all cases share the same EXPECT lines.
    const char* what;
    const char* direction;
    // The position in the list gives the slot: entry 0 becomes slot 1. The expected list must keep
    // the same order and length, because the two are compared index by index.
    std::vector<Spot> party;  // slots 1, 2, ...
    std::vector<Spot> enemies;
    std::vector<Spot> expected;  // where each party unit ends
    int turn;                    // 0: the move was refused
    // Value after the move. A scroll lowers it by one, so 14 becomes 13; cases that start from
    // another value set it in setUp.
    int bottomLine;
    // Runs after the units are placed and just before the move, so it can change units as well as
    // the field's state. Left out, it stays null and is skipped.
    std::function<void(ModeGameFixture&, std::vector<UnitPtr>&)> setUp = nullptr;
};

// A front move in which no unit can advance is refused and leaves turn at 0. The left, right and
// foot cases pass the turn even when nobody changes cell. Units standing side by side depend on
// each other: with (1, 12) taken by an enemy, the unit on (2, 12) stays and so the one on (3, 12)
// stays too.
TEST(AllMove, GroupMovesFollowTheFrontLineScrollAndBlockRules) {
    const GroupCase cases[] = {
        {"front with nothing ahead scrolls",
         "front",
         {{1, 12}, {2, 12}, {3, 12}},
         {},
         {{1, 11}, {2, 11}, {3, 11}},
         1,
         13},
        {"a blocked unit on the bottom row stops the scroll",
         "front",
         {{1, 13}, {2, 12}},
         {{1, 12}},
         {{1, 13}, {2, 11}},
         1,
         14},
        {"an enemy ahead of every unit refuses the move",
         "front",
         {{1, 12}, {2, 12}},
         {{1, 11}, {2, 11}},
         {{1, 12}, {2, 12}},
         0,
         14},
        {"left against the edge still passes the turn", "left", {{1, 12}}, {}, {{1, 12}}, 1, 14},
        {"side by side, the left one blocked",
         "left",
         {{2, 12}, {3, 12}},
         {{1, 12}},
         {{2, 12}, {3, 12}},
         1,
         14},
        {"side by side, both move", "left", {{2, 12}, {3, 12}}, {}, {{1, 12}, {2, 12}}, 1, 14},
        {"right", "right", {{5, 12}, {6, 12}}, {}, {{5, 12}, {6, 12}}, 1, 14},
        {"foot never scrolls", "foot", {{1, 12}, {2, 12}}, {}, {{1, 12}, {2, 12}}, 1, 14},
        {"a column behind a Confined unit stays",
         "front",
         {{1, 10}, {1, 11}, {1, 12}},
         {},
         {{1, 10}, {1, 11}, {1, 12}},
         0,
         14,
         [](ModeGameFixture&, std::vector<UnitPtr>& p) { p[0]->abnormality[0].turn = 2; }},
        {"without a scroll nobody passes the front line",
         "front",
         {{1, 6}, {2, 5}},
         {},
         {{1, 5}, {2, 5}},
         1,
         9,
         [](ModeGameFixture& f, std::vector<UnitPtr>&) { f.view->state().bottomLine = 9; }},
        {"frontLine goes four rows further",
         "front",
         {{1, 5}, {2, 5}},
         {},
         {{1, 4}, {2, 5}},
         1,
         9,
         [](ModeGameFixture& f, std::vector<UnitPtr>& p) {
             // Puts the usual front line on row 5 (9 - 4), where both units already stand.
             f.view->state().bottomLine = 9;
             // Only slot 1 gets the skill, so it goes on to row 4 while slot 2 is held on row 5.
             // One case thus shows both limits.
             p[0]->skill1 = kFrontLineSkill;
         }},
        {"a unit pushed beyond its line stays on its row",
         "left",
         {{2, 3}, {4, 8}},
         {},
         {{1, 3}, {3, 8}},
         1,
         9,
         [](ModeGameFixture& f, std::vector<UnitPtr>&) { f.view->state().bottomLine = 9; }},
    };
    for (const GroupCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        std::vector<UnitPtr> party;
        for (std::size_t i = 0; i < c.party.size(); ++i) {
            // Slots count from 1 while the list counts from 0, hence the + 1.
            auto u =
                f.put(UnitType::player, static_cast<int>(i) + 1, c.party[i].col, c.party[i].row);
            // Leaves room for the point that a scrolling move gives, so the sp check below is not
            // cut off by a full gauge.
            u->spMax = 30;
            u->special = 1;  // only a unit with a special takes points
            party.push_back(u);
        }
        for (std::size_t i = 0; i < c.enemies.size(); ++i)
            f.put(UnitType::enemy, static_cast<int>(i) + 1, c.enemies[i].col, c.enemies[i].row);
        // Must come after openMap and the placing: some callbacks overwrite bottomLine, others
        // index into party.
        if (c.setUp) c.setUp(f, party);
        f.view->party().allMove(c.direction);
        // A refused move passes the field at once; a move only once the enemies' turn starts.
        const bool refused = f.calls().has("checkGetItem");
        // Gives the move time to finish; turn, bottomLine and the cells are read only after it.
        f.ms(400);
        EXPECT_EQ(f.view->state().turn, c.turn) << c.what;
        EXPECT_EQ(f.view->state().bottomLine, c.bottomLine) << c.what;
        for (std::size_t i = 0; i < party.size(); ++i) {
            // Looks the unit up by itself, while f.at below looks up the cell. Both directions
            // must agree, or a unit could have moved without the field knowing it.
            const CellPos at = f.where(party[i]);
            EXPECT_EQ(at, (CellPos{c.expected[i].col, c.expected[i].row}))
                << c.what << ": slot " << i + 1 << " at " << at.col << "," << at.row;
            EXPECT_EQ(f.at(c.expected[i].col, c.expected[i].row), party[i]) << c.what;
        }
        // Only the scrolling case ends on 13, so this picks the move in which each unit gains one
        // point.
        if (c.bottomLine == 13) {
            for (const auto& u : party) EXPECT_EQ(u->sp, 1) << c.what;
        }
        EXPECT_EQ(refused, c.turn == 0) << c.what;
    }
}

// Two separate reasons to ignore a group move: first the wrong phase, then the right phase with a
// unit in touchChara. The phase is set back to stay in between so that the second check depends on
// the held unit alone.
TEST(AllMove, OnlyInTheInputPhaseWithNothingHeld) {
    ModeGameFixture f;
    f.openMap(14);
    auto u = f.put(UnitType::player, 1, 1, 12);
    f.view->state().phase = BattlePhase::pause;
    f.view->party().allMove("front");
    EXPECT_EQ(f.view->state().turn, 0);
    f.view->state().phase = BattlePhase::stay;
    f.view->state().touchChara = u;
    f.view->party().allMove("foot");
    EXPECT_EQ(f.view->state().turn, 0);
}

// One touch sequence on a party unit: pick-up on its cell, a move after `wait` ms to the
// target cell, then the release (or a cancel).
struct DragCase {
    const char* what;
    Spot from;
    // The cases use 50 and 150 to fall on either side of the 100 ms a unit must be held before it
    // follows the finger.
    double wait;
    Spot to;
    // Cell of the held unit after a release. For a cancelled touch it is the cell the unit hovers
    // over, since nothing has been dropped yet.
    Spot expected;
    int turn;
    bool cancel = false;
    std::function<void(ModeGameFixture&, UnitPtr&)> setUp = nullptr;
};

// Takes a point in map coordinates and adds the offset of mapBaseGroup, because touch expects
// screen coordinates. The time is the clock's at the moment of the call, so build the event only
// when it is due, after any f.ms before it.
platform::TouchEvent touchAt(ModeGameFixture& f, platform::TouchPhase phase, double mapX,
                             double mapY) {
    platform::TouchEvent e;
    e.phase = phase;
    e.x = mapX + f.view->layers().mapBaseGroup->x;
    e.y = mapY + f.view->layers().mapBaseGroup->y;
    e.time = f.fixture.p().clock().nowMs();
    return e;
}

// In a swap the other unit has to respect its own front line. From (5, 10) it may take over row
// 10, the limit for bottomLine 14. From (5, 8) it would land on row 8, which only the held unit's
// skill allows, so the held unit goes back and the turn does not pass.
TEST(Drag, DropsFollowTheHoldTimeClampsAndSwapRules) {
    const DragCase cases[] = {
        {"a release within 100 ms leaves it on its cell", {2, 12}, 50, {3, 12}, {2, 12}, 0},
        {"a drop on a free cell moves it and passes the turn", {2, 12}, 150, {3, 11}, {3, 11}, 1},
        {"the hold is clamped to the front line", {2, 12}, 150, {2, 3}, {2, 10}, 1},
        {"the hold is clamped to row bottomLine - 1", {2, 10}, 150, {2, 14}, {2, 13}, 1},
        {"frontLine reaches row bottomLine - 8",
         {2, 12},
         150,
         {2, 3},
         {2, 6},
         1,
         false,
         [](ModeGameFixture&, UnitPtr& u) { u->skill1 = kFrontLineSkill; }},
        {"a drop on an enemy returns it", {2, 12}, 150, {4, 12}, {2, 12}, 0},
        {"a swap from row bottomLine - 4", {5, 10}, 150, {6, 12}, {6, 12}, 1},
        {"no swap that puts the other beyond its line",
         {5, 8},
         150,
         {6, 12},
         {5, 8},
         0,
         false,
         [](ModeGameFixture&, UnitPtr& u) { u->skill1 = kFrontLineSkill; }},
        {"a cancelled touch drops nothing", {2, 12}, 150, {3, 11}, {3, 11}, 0, true},
    };
    for (const DragCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        UnitPtr held = f.put(UnitType::player, 1, c.from.col, c.from.row);
        // The same two neighbours stand in every case: an ally on (6, 12) for the swaps and an
        // enemy on (4, 12) for the refused drop. Other cases must keep clear of these cells.
        UnitPtr other = f.put(UnitType::player, 2, 6, 12);
        f.put(UnitType::enemy, 1, 4, 12);
        if (c.setUp) c.setUp(f, held);
        const MapCell* from = f.view->cell(c.from.col, c.from.row);
        const MapCell* to = f.view->cell(c.to.col, c.to.row);
        f.view->touch(touchAt(f, platform::TouchPhase::Began, from->x, from->y));
        // Ends the test at once if the pick-up failed, as the later checks would then say nothing
        // about dropping.
        ASSERT_EQ(f.view->state().touchChara, held) << c.what;
        f.ms(c.wait);
        f.view->touch(touchAt(f, platform::TouchPhase::Moved, to->x, to->y));
        f.view->touch(
            touchAt(f, c.cancel ? platform::TouchPhase::Cancelled : platform::TouchPhase::Ended,
                    to->x, to->y));
        f.ms(150);
        EXPECT_EQ(f.view->state().turn, c.turn) << c.what;
        // A cancel keeps the unit in touchChara and leaves its sprite at the last hold position.
        // The cell is therefore worked out from its x and y, and the drop checks below are
        // skipped.
        if (c.cancel) {
            EXPECT_EQ(f.view->state().touchChara, held) << c.what;
            EXPECT_EQ(f.view->posXY(held->x, held->y), (CellPos{c.expected.col, c.expected.row}));
            continue;
        }
        EXPECT_EQ(f.view->state().touchChara, nullptr) << c.what;
        EXPECT_EQ(f.at(c.expected.col, c.expected.row), held) << c.what;
        // Keyed on the case's name: a new case that swaps must start with "a swap" to have the
        // other unit checked on the cell the held one left.
        if (std::string(c.what).find("a swap") == 0) {
            EXPECT_EQ(f.at(c.from.col, c.from.row), other) << c.what;
        }
    }
}

TEST(Cursor, FollowsTheSelectionAndGoesAtZero) {
    ModeGameFixture f;
    f.openMap(14);
    f.view->party().setCursor(2, 12);
    ASSERT_NE(f.view->ui().selectCursor, nullptr);
    EXPECT_DOUBLE_EQ(f.view->ui().selectCursor->x, f.view->cell(2, 12)->x);
    // Column and row 0 mean no selection; the pointer itself must be cleared, not just the image
    // hidden.
    f.view->party().setCursor(0, 0);
    EXPECT_EQ(f.view->ui().selectCursor, nullptr);
}

// The guide follows from bottomLine after the move: front from 25 scrolls to 24 and gives story6,
// just as foot on 24 does. On 26 the direction decides as well: front arriving from 27 gives
// story2, foot gives story3 and left gives none.
TEST(Tutorial, GroupMovesTriggerTheGuideInRowOrder) {
    struct Case {
        int bottomLine;  // before the move
        const char* direction;
        const char* story;  // nothing: none
    };
    // A field of 30 rows, the party far from the front line, the move never scrolls (foot,
    // left) or scrolls by one.
    const Case cases[] = {{25, "front", "story6"}, {26, "front", "story5"}, {28, "front", "story4"},
                          {26, "left", nullptr},   {27, "front", "story2"}, {26, "foot", "story3"},
                          {27, "foot", "story4"},  {24, "foot", "story6"}};
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.openMap(30);
        f.view->state().area = 1;
        f.view->state().stage = 1;
        f.view->state().bottomLine = c.bottomLine;
        f.put(UnitType::player, 1, 2, c.bottomLine - 2);
        f.view->party().allMove(c.direction);
        // The keys are set during allMove itself, so the clock need not run. Comparing the whole
        // set also proves that no second guide was triggered.
        const std::set<std::string>& stories = f.view->scratch().storyShown;
        if (c.story) {
            EXPECT_EQ(stories, std::set<std::string>{c.story}) << c.bottomLine << c.direction;
        } else {
            EXPECT_TRUE(stories.empty()) << c.bottomLine << c.direction;
        }
    }
}

TEST(Tutorial, EachGuideShowsOncePerVisit) {
    ModeGameFixture f;
    f.openMap(14);
    f.view->stageLoading().story(2);
    // Another window is open: the guide is not shown, not even later, and its key is set.
    ASSERT_TRUE(f.fixture.game().ui.Message);
    f.view->stageLoading().story(3);
    EXPECT_EQ(f.view->scratch().storyShown.count("story3"), 1u);
    EXPECT_EQ(queuedMessages(*f.view), 0u);
    f.ms(500);
    f.fixture.p().injectFingerDown(1, 160, 240);  // the open window closes on a touch
    f.fixture.p().injectFingerUp(1, 160, 240);
    f.ms(1000);
    // Also shows that story 3 was not waiting behind the first window, as it would have opened by
    // now.
    EXPECT_FALSE(f.fixture.game().ui.Message);
    // Asked for again once its window has closed, the guide does not come back.
    f.view->stageLoading().story(2);
    EXPECT_FALSE(f.fixture.game().ui.Message);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// A tap opens the card only within 300 ms of a touch made while the red attack range shows.
TEST(StatusCards, ATapWithinTheRedRangeWindowOpensTheCard) {
    struct Case {
        const char* what;
        UnitType type;
        // The values 100 and 400 lie on either side of the 300 ms limit.
        double tapAfter;  // ms after the second touch
        bool opens;
    };
    const Case cases[] = {{"party unit, quick tap", UnitType::player, 100, true},
                          {"party unit, late tap", UnitType::player, 400, false},
                          {"enemy, quick tap", UnitType::enemy, 100, true},
                          {"enemy, late tap", UnitType::enemy, 400, false}};
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        const bool party = c.type == UnitType::player;
        auto u = f.put(c.type, 1, 2, party ? 12 : 5);
        u->rangeImage = u->newGroup();
        u->skillRangeImage[1] = u->newGroup();
        // Both kinds of unit are placed with index 1, but the party's parameters go under key 1
        // and the enemy's under key 0.
        f.view->state().playerChara[1] = UnitParams{};
        f.view->state().enemyChara[0] = UnitParams{};
        std::string opened;
        // Replaces the panel and notes the mode it was asked for. The closing callback is never
        // called, so the phase stays on pause and can be checked below.
        f.parts.panels->statusWindowAnswer = [&opened](const UnitParams&, platform::Group&,
                                                       const std::string& mode,
                                                       std::function<void()>) { opened = mode; };
        const MapCell* cell = f.view->cell(2, party ? 12 : 5);
        const auto touch = [&](platform::TouchPhase phase) {
            platform::TouchEvent e;
            e.phase = phase;
            e.x = cell->x;
            e.y = cell->y + f.view->layers().mapBaseGroup->y;
            e.time = f.fixture.p().clock().nowMs();
            f.view->touch(e);
        };
        // The first touch selects: the range display starts with the attack range.
        touch(platform::TouchPhase::Began);
        // Touching a party unit picks it up, so it is released at once, too soon to count as a
        // drag.
        if (party) touch(platform::TouchPhase::Ended);
        f.ms(100);
        // This second touch, made while the attack range shows, starts the 300 ms in which a tap
        // opens the card.
        touch(platform::TouchPhase::Began);
        f.ms(c.tapAfter);
        platform::TapEvent tap;
        tap.x = cell->x;
        tap.y = cell->y + f.view->layers().mapBaseGroup->y;
        // Sent straight to the unit's image, so only the time since the second touch separates the
        // cases.
        u->img->dispatchTap(tap);
        EXPECT_EQ(!opened.empty(), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(opened, "battle") << c.what;
            EXPECT_EQ(f.view->state().phase, BattlePhase::pause) << c.what;
        }
    }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST(AllMove, WithABossPlacedTheBossEntryRunsInsteadOfTheEnemiesMove) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    f.view->state().bossSetFlag = true;
    f.view->party().allMove("front");
    f.ms(400);
    EXPECT_EQ(f.view->state().turn, 1);
    EXPECT_EQ(f.view->state().phase,
              BattlePhase::event);  // the entry holds input until the party has lined up
    // The entry takes bottomLine from 14 to 9 and the party moves with it: the unit started two
    // rows above the line (12) and ends two rows above it again (7).
    f.ms(2800);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_EQ(f.view->state().bottomLine, 9);
    EXPECT_EQ(f.at(1, 7), f.view->state().playerData.at(1));
    EXPECT_TRUE(f.calls().has("bossInitFnc"));
    // The party's step skills must not run in a turn that is given over to the boss entry.
    EXPECT_FALSE(f.calls().has("stepSkillFunc player"));
}

}  // namespace
}  // namespace game::testing
