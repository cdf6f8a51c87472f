// The quest road end to end: the game under its driver against a tableserver on the test
// database; the player's rows put into the database and read back from it.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

// Drives the game through the quest screens by named taps and frame steps, then checks both what
// the game reports and what the server wrote to the database. prepare() seeds the player's rows,
// starts the game as that player and waits until the data is loaded. Both tests then open a screen
// with enter(), wait for an object or a state before acting on it, and compare the database cells.
// The fixture's game and live server are shared by the helpers, so prepare() has to finish before
// they are used.
class QuestE2E : public QuestPlayersE2E {
  protected:
    void prepare() override {
        // Full stamina: the payment moves the time base.
        seedQuestPlayers("冒険", static_cast<long long>(std::time(nullptr)));
        live->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,1,'')", {number(aid)});
        // The area's story was seen, so that the stage list stands at once.
        writeDocuments({{"msg_quest_1_1", "true"}});
        // The rows and documents come first, since loaded() waits for the game to hold them. A
        // fatal assertion leaves only the function it stands in, so without this wrapper prepare()
        // would go on after a failed start.
        ASSERT_NO_FATAL_FAILURE(startAsPlayer(tableserver::testing::deviceOf(aid)));
        // The server answers in real time while frames pass only when stepped, so each round does
        // both: up to 300 frames over at least 3 seconds.
        for (int i = 0; i < 300 && !loaded(); ++i) {
            game->send("step 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(loaded()) << game->send("player").value_or(Json()).dump() << game->log();
    }
    // The single quest counted here is the row prepare() inserted for area 1.
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        return p["loading"] == 0 && p["masters"].get<bool>() && p["players"].get<bool>() &&
               p["units"].size() == 1 && !p["parties"].empty() && p["areas"].get<bool>() &&
               p["quests"].get<int>() == 1;
    }
    Json state() { return game->send("state").value_or(Json())["state"]; }
    // Empty while the state names no view, so a polling comparison with a name just fails and is
    // tried again.
    std::string view() {
        const Json s = state();
        return s["view"].is_string() ? s["view"].get<std::string>() : "";
    }
    bool shown(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], name).has_value();
    }
    void enter(const std::string& command, const std::string& name) {
        ASSERT_TRUE(game->send(command));
        // The wait's outcome is not looked at here; the assertion after it decides.
        game->settle([&] { return view() == name; });
        ASSERT_EQ(view(), name);
        game->send("step 40");
    }
    void tapWhenShown(const std::string& name) {
        game->settle([&] { return shown(name); });
        ASSERT_TRUE(game->tapNamed(name)) << name << game->log();
    }
};

TEST_F(QuestE2E, AStageWithAHelperPaysItsStaminaAndAsksForTheBattle) {
    enter("view mode_quest", "mode_quest");
    tapWhenShown("area_1");
    tapWhenShown("stageRow_1");
    // The recent player and the friend, whose points are the friend's 10.
    game->settle([&] { return shown("helper_" + std::to_string(buddy)); });
    EXPECT_TRUE(shown("markFriend"));
    EXPECT_TRUE(shown("points_10"));
    tapWhenShown("helper_" + std::to_string(recent));
    tapWhenShown("questGo");
    game->settle([&] { return state()["asked"]["view"] == "mode_game"; });
    const Json asked = state()["asked"];
    ASSERT_EQ(asked["view"], "mode_game") << asked.dump() << game->log();
    EXPECT_EQ(asked["post"]["questtype"], "normal");
    EXPECT_EQ(asked["post"]["area"], 1);
    EXPECT_EQ(asked["post"]["stage"], 1);
    EXPECT_EQ(asked["post"]["helper"]["id"], std::to_string(recent));
    // The stage costs 2, so a player seeded with full stamina is left with kFull - 2.
    EXPECT_EQ(cell(kMain, "SELECT `power` FROM `players` WHERE `id`=?"), std::to_string(kFull - 2));
    EXPECT_NE(cell(kMain, "SELECT `timebase` FROM `players` WHERE `id`=?"), "5");
}

TEST_F(QuestE2E, TheResultOffersFriendshipAndLeadsBackToTheQuests) {
    // The helper is the recent player, as the friend has no need of an offer. Unit 13 is listed as
    // both gained and new, which gives the one card new_1.
    const Json post = {{"area", 1},
                       {"stage", 2},
                       {"enemyBuster", 3},
                       {"turn", 8},
                       {"deadCount", 0},
                       {"bonus", 3},
                       {"goldPlus", 50},
                       {"lvBefore", 3},
                       {"expBefore", 0},
                       {"exp", 0},
                       {"unit", {13}},
                       {"new", {13}},
                       {"starA", true},
                       {"starB", true},
                       {"starC", true},
                       {"getDia", 0},
                       {"stageImage", "1"},
                       {"helper",
                        {{"id", std::to_string(recent)},
                         {"name", "r"},
                         {"leaderno", "13"},
                         {"leaderlv", "5"},
                         {"lv", "4"},
                         {"class", "1"}}}};
    enter("view mode_result " + post.dump(), "mode_result");
    // The new unit's card opens by itself; a tap closes it.
    game->settle([&] { return shown("new_1"); });
    ASSERT_TRUE(shown("new_1")) << game->log();
    game->send("step 90");
    game->send("tap 160 240");
    game->settle([&] { return shown("resultOk"); });
    ASSERT_TRUE(shown("resultOk")) << game->log();
    game->send("tap 160 200");
    tapWhenShown("offerYes");
    // The request may be stored in either direction, so both orders of the pair are matched. One
    // placeholder is bound; the other ids are written into the text.
    const std::string request =
        "SELECT count(*) FROM `friends` WHERE `case`=0 AND ((`ida`=? AND `idb`=" +
        std::to_string(recent) + ") OR (`idb`=" + std::to_string(aid) +
        " AND `ida`=" + std::to_string(recent) + "))";
    // The row appears only after the server has handled the request, so the database itself is
    // polled.
    game->settle([&] { return cell(kSub, request) == "1"; });
    EXPECT_EQ(cell(kSub, request), "1");
    // The outcome's message, closed by a tap once it stands; then the way out.
    for (int i = 0; i < 10 && view() != "mode_quest"; ++i) {
        // At most 10 rounds of 120 frames; the view is checked before each, so tapping stops once
        // the quests are back.
        game->send("step 60");
        game->send("tap 160 240");
        game->send("step 60");
    }
    EXPECT_EQ(view(), "mode_quest");
}

}  // namespace
}  // namespace e2e
