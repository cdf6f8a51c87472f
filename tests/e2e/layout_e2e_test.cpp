// Every registered screen entered by name with a player loaded, and the states a player meets on
// it (its guide's pages, popups, lists and cards), read for what is drawn wrongly
// (layout_check.h); and no picture named anywhere fails to load.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/view_names.h"
#include "game_process.h"
#include "layout_check.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

// The character numbers of the player's units, by index.
const std::vector<std::pair<int, int>> kUnits = {{13, 5}, {1, 3}, {2, 4}, {3, 1},
                                                 {4, 2},  {5, 1}, {6, 1}};

class LayoutE2E : public LiveE2E {
  protected:
    void prepare() override {
        const Param me = Param::ofInteger(aid);
        std::vector<UnitSeed> units;
        for (const auto& [no, lv] : kUnits)
            units.push_back({static_cast<long long>(units.size()) + 1, no, lv});
        seedPlayer(*live, aid,
                   {.master = masterColumns("画面" + std::to_string(aid), 20, 13, 5,
                                            {{"class", number(1)}}),
                    // Logged in today: the home opens no bonus over the tour.
                    .player = {{"gold", number(5000)},
                               {"diamond", number(300)},
                               {"unit", number(50)},
                               {"unitindex", number(8)},
                               {"power", number(30)},
                               {"pt", number(500)},
                               {"login", number(std::time(nullptr))}},
                    .units = units,
                    .party = "0,2,1,0,0",
                    .battleRow = true});
        // Two stages of the first area cleared, the second area opened.
        live->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,1,'3,2'),(?,2,'')",
                 {me, me});
        live->db(kMain,
                 "INSERT INTO `raidScore1` (`id`,`win`,`score`,`gift`,`next`,`nextLv`) "
                 "VALUES (?,2,50,0,1,1)",
                 {me});
        // The downloaded art as the title's download leaves it, this account's device and the
        // rules and area scene read before.
        std::filesystem::copy(std::filesystem::path(TEST_BINARY_DIR) / "assets" / "image",
                              docs.path() / "image", std::filesystem::copy_options::recursive);
        const std::string device = tableserver::testing::deviceOf(aid);
        writeDocuments({{"uuid", device},
                        {"bossev_rule", "true"},
                        {"battle_rule", "true"},
                        {"msg_quest_1_1", "true"}});
        ASSERT_NO_FATAL_FAILURE(startAsPlayer(device));
        game->settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
    }
    void TearDown() override {
        if (!live) return;
        LiveE2E::TearDown();
        for (const char* t : {"raidScore1", "ids"})
            live->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?",
                     {Param::ofInteger(aid)});
    }
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        return p["loading"] == 0 && p["masters"].get<bool>() && p["players"].get<bool>() &&
               p["areas"].get<bool>() && p["units"].size() == kUnits.size();
    }
    std::string view() { return game->view(); }
    // Frames while the server answers in real time.
    void frames(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool messageOpen() {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], "messageVeil").has_value();
    }
    // Reads the screen as it stands; then turns the pages of an open message window, reading
    // each page.
    void check(const std::string& where) {
        read(where);
        for (int page = 2; page < 12 && messageOpen(); ++page) {
            game->send("touch began 160 470");
            game->send("touch ended 160 470");
            frames(25);
            read(where + ", page " + std::to_string(page));
        }
    }
    void read(const std::string& where) {
        const Json scene = game->scene();
        for (const std::string& f : layout::faults(scene)) found[where].push_back(f);
        // Alerts a screen's loads raise (a screen that cannot be shown) count as faults too.
        const Json s = game->state();
        for (const auto& a : s["alerts"]) {
            found[where].push_back("alert: " + a.value("message", ""));
            game->send("alert 1");
        }
    }
    // A step of a tour: "tap NAME", "at X Y", "wait ROUNDS", "check TAG".
    void run(const std::string& screen, const std::string& step) {
        std::istringstream in(step);
        std::string verb;
        in >> verb;
        if (verb == "tap") {
            std::string name;
            in >> name;
            if (!game->tapNamed(name)) found[screen].push_back("no " + name + " to tap");
            frames(5);
        } else if (verb == "at") {
            double x = 0, y = 0;
            in >> x >> y;
            game->send("tap " + std::to_string(x) + " " + std::to_string(y));
            frames(15);
        } else if (verb == "wait") {
            int n = 0;
            in >> n;
            frames(n);
        } else if (verb == "check") {
            std::string tag;
            in >> tag;
            check(screen + " " + tag);
        }
    }
    std::string report() const {
        std::ostringstream o;
        for (const auto& [where, list] : found) {
            o << "\n" << where << ":";
            for (const std::string& f : list) o << "\n  " << f;
        }
        return o.str();
    }

    std::map<std::string, std::vector<std::string>> found;
};

struct Visit {
    const char* view;
    const char* post;
    std::vector<std::string> steps;  // after the screen and its guide are read
};

// In the order a player could meet them: the result screen first, as a battle leaves it with
// no HUD; the title's screens last, as they leave the player.
const std::vector<Visit>& tour() {
    static const std::vector<Visit> visits = {
        {"mode_result",
         R"({"area":1,"stage":2,"enemyBuster":5,"turn":10,"deadCount":0,"bonus":3,
             "goldBefore":0,"goldPlus":120,"lvBefore":1,"expBefore":20,"exp":25,"unit":[1,2],
             "new":[2],"helper":{"id":1,"name":"helper","leaderno":3,"leaderlv":5,"lv":4,
             "class":1},"starA":true,"starB":true,"starC":true,"stageImage":"1","getDia":25})",
         {"wait 150", "check diamonds", "wait 120", "check level-up", "wait 120", "check card",
          "at 160 240", "wait 60", "check drops", "at 160 300", "wait 40", "check offer"}},
        {"mode_home", "{}", {"tap name_tap", "wait 20", "check card"}},
        {"mode_quest", "{}", {"tap area_1", "wait 40", "check stages"}},
        {"mode_quest_raid",
         R"({"no":1})",
         {"tap raidRanking", "wait 60", "check ranking", "tap overlayBack", "tap raidGifts",
          "wait 60", "check score-gifts", "tap overlayBack", "tap raidRankGifts", "wait 60",
          "check rank-gifts", "tap overlayBack"}},
        {"mode_battle_front", "{}", {}},
        {"mode_org_front", "{}", {}},
        {"mode_org", "{}", {}},
        {"mode_str",
         R"({"index":1})",
         {"tap unit_6", "tap unit_7", "check chosen", "tap ok", "wait 20", "check popup",
          "tap popupOk", "wait 200", "check fed"}},
        {"mode_over_limits", "{}", {"tap unit_1", "check target"}},
        {"mode_evolution", "{}", {}},
        {"mode_evolution_play", R"({"beforeNo":1,"afterNo":2})", {"wait 200", "check later"}},
        {"mode_sale", "{}", {"tap unit_4", "check chosen"}},
        {"mode_summary", "{}", {"tap unit_1", "wait 20", "check card"}},
        {"mode_gacha_front", "{}", {}},
        {"mode_gacha_play",
         R"({"case":1,"qty":1,"getData":[{"index":8,"no":3,"lv":10,"exp":0,"limit":0}]})",
         {"wait 300", "check later"}},
        {"mode_friend_front", "{}", {}},
        {"mode_friend", "{}", {}},
        {"mode_friend_app", "{}", {}},
        {"mode_friend_out", "{}", {}},
        {"mode_friend_search", "{}", {}},
        {"mode_etc", "{}", {}},
        {"mode_etc_help", "{}", {}},
        {"mode_etc_option", "{}", {}},
        {"mode_etc_name", "{}", {}},
        {"mode_etc_code", "{}", {}},
        {"mode_etc_inheriting", "{}", {}},
        {"mode_etc_piece", "{}", {}},
        {"mode_start", "{}", {"wait 100", "check later"}},
        {"mode_logo", "{}", {}},
        {"mode_title_message", "{}", {}},
        {"mode_title", "{}", {"wait 100", "check ready"}},
    };
    return visits;
}

TEST_F(LayoutE2E, EveryScreenAndWhatOpensOnItIsDrawnInPlace) {
    std::set<std::string> toured;
    for (const Visit& v : tour()) {
        toured.insert(v.view);
        // One line to the driver: the post as compact JSON.
        ASSERT_TRUE(game->send(std::string("view ") + v.view + " " + Json::parse(v.post).dump()));
        game->settle([&] { return view() == v.view; });
        if (view() != v.view) {
            found[v.view].push_back("not entered: " + game->state()["asked"].dump());
            continue;
        }
        frames(60);
        check(v.view);
        for (const std::string& step : v.steps) run(v.view, step);
    }
    // The battle's own check enters mode_game; its skill engine is no screen of its own.
    for (const std::string_view name : game::views::kAll)
        if (name != game::views::mode_game && name != game::views::mode_game_skill) {
            EXPECT_TRUE(toured.count(std::string(name))) << name << " is left out of the tour";
        }
    EXPECT_TRUE(found.empty()) << report();
    EXPECT_EQ(layout::imagesNotLoaded(game->log()), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
