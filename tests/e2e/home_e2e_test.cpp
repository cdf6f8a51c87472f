// The home end to end: a returning player's device goes from the logo through the title to the
// home with its HUD, carousel, buttons and badges, gets the day's bonus on a new game day (seen
// on the server), and goes on through the HUD's unit button to the unit menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

void texts(const Json& node, std::string& out) {
    if (const auto t = node.find("text"); t != node.end() && t->is_string())
        out += t->get_ref<const std::string&>() + "\n";
    if (node.contains("children"))
        for (const auto& c : node["children"]) texts(c, out);
}

class HomeE2E : public LiveE2E {
  protected:
    void prepare() override {
        const std::string uuid = newDevice();
        seedPlayer(*live, aid,
                   {.master = masterColumns("帰還" + std::to_string(aid), 5, 1, 5),
                    // Last paid the day before yesterday: this launch is a new game day.
                    .player = {{"power", number(20)},
                               {"gold", number(1000)},
                               {"diamond", number(5)},
                               {"unit", number(50)},
                               {"unitindex", number(3)},
                               {"login", number(std::time(nullptr) - 2 * 86400)},
                               {"logincount", number(4)}},
                    .units = {{1, 1, 5}, {2, 15, 10}},
                    .party = "0,2,1,0,0"});
        writeDocuments({{"uuid", uuid}, {"msg_home_1", "true"}, {"msg_org_front_1", "true"}});
    }
    void launch() {
        game = std::make_unique<GameProcess>(liveGameArgs(*live, docs.path(), "Europe/Berlin"));
    }
    // From the logo through the title's start checks to the home.
    void toHome() {
        launch();
        game->send("step 200");
        game->send("tap 160 240");  // the notice page
        ASSERT_TRUE(until([&] {
            const Json s = state();
            return s.is_object() && s["view"] == "mode_title" && s["PLAYERS"].is_object();
        })) << game->log();
        // The title is ready: its news page (when it opens) is closed, then the screen tapped.
        ASSERT_TRUE(until([&] { return find(scene(), "title_tap").has_value(); })) << game->log();
        game->send("step 60");
        const auto pages = find(scene(), "native.webViews");
        if (pages && pages->children > 0) {
            game->send("tap 300 20");
            game->send("step 30");
        }
        game->send("tap 160 240");
        ASSERT_TRUE(untilDecliningMusic([&] { return view() == "mode_home"; }))
            << state().dump().substr(0, 2000);
    }

    Json state() { return game->state(); }
    Json scene() { return game->scene(); }
    std::string view() { return game->view(); }
    // Steps (the server answers in real time) until `done` holds.
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 1500; ++i) {
            if (done()) return true;
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The same, declining the music when a download offers it.
    bool untilDecliningMusic(const std::function<bool()>& done) {
        return until([&] {
            const Json s = state();
            if (s.is_object() && !s["alerts"].empty()) game->send("alert 1");
            return done();
        });
    }
    bool tap(const std::string& name) {
        const auto f = find(scene(), name);
        if (!f) return false;
        game->send("tap " + std::to_string(f->x) + " " + std::to_string(f->y));
        game->send("step 20");
        return true;
    }
    std::string sceneText() {
        std::string out;
        texts(scene(), out);
        return out;
    }
};

TEST_F(HomeE2E, AReturningPlayerLandsOnTheHomeGetsTheBonusAndReachesTheUnitMenu) {
    ASSERT_NO_FATAL_FAILURE(toHome());

    // The bonus window, and the day paid on the server: 3000 gold, day 5's 100 friend points.
    ASSERT_TRUE(until([&] { return sceneText().find("ログインボーナス!") != std::string::npos; }))
        << sceneText();
    EXPECT_NE(sceneText().find("累計ログイン5日ボーナス!"), std::string::npos);
    EXPECT_EQ(
        cell(kMain, "SELECT CONCAT_WS(' ',`gold`,`pt`,`logincount`) FROM `players` WHERE `id`=?"),
        "4000 100 5");
    const Json home = scene();
    for (const char* name :
         {"homeScore", "homeNews", "homeMessage", "homeFriend", "homeQuest", "message_aleart",
          "friend_alert", "chara_1", "chara_15", "name_plate", "arrow_left", "hud_org_front"})
        EXPECT_TRUE(find(home, name)) << name;
    EXPECT_FALSE(find(home, "friend_alert").value_or(Found{}).visible);
    const auto picture = docs.path() / "home.png";
    ASSERT_TRUE(game->send("png " + picture.string()));
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);

    // The window closes on a touch; then the HUD's unit button leads to the unit menu.
    game->send("touch began 160 60");
    game->send("touch ended 160 60");
    ASSERT_TRUE(until([&] { return sceneText().find("ログインボーナス!") == std::string::npos; }));
    game->send("step 30");
    ASSERT_TRUE(tap("hud_org_front"));
    ASSERT_TRUE(until([&] { return view() == "mode_org_front"; })) << state().dump().substr(0, 800);
    EXPECT_FALSE(state()["alerts"].size() > 0) << state()["alerts"].dump();
}

TEST_F(HomeE2E, APlayerOfLevelTwoGetsTheGuideBeforeTheBonus) {
    live->db(kMain, "UPDATE `masters` SET `lv`=2 WHERE `id`=?", {Param::ofInteger(aid)});
    // The first battle won: the guide praises it.
    live->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,1,'2')",
             {Param::ofInteger(aid)});
    std::filesystem::remove(docs.path() / "msg_home_1");
    ASSERT_NO_FATAL_FAILURE(toHome());
    ASSERT_TRUE(until([&] { return sceneText().find("初めての戦い") != std::string::npos; }))
        << sceneText();
    // The bonus waits for the guide and its downloads.
    EXPECT_EQ(cell(kMain, "SELECT `logincount` FROM `players` WHERE `id`=?"), "4");
    for (int page = 1; page <= 4; ++page) {
        game->send("touch began 160 60");
        game->send("touch ended 160 60");
        game->send("step 20");
    }
    ASSERT_TRUE(untilDecliningMusic([&] {
        return sceneText().find("ログインボーナス!") != std::string::npos;
    })) << sceneText();
    EXPECT_EQ(cell(kMain, "SELECT `logincount` FROM `players` WHERE `id`=?"), "5");
    std::ifstream seen(docs.path() / "msg_home_1");
    std::string text;
    std::getline(seen, text);
    EXPECT_EQ(text, "true");
}

}  // namespace
}  // namespace e2e
