// The quest road in one run of the game under its driver against the reference server: a
// returning player's device from the logo through the title and the home, the HUD's quest
// button, the three kinds of areas, a stage, the helper list (asked for once, then kept) and
// the start, with the stamina paid on the server.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

class QuestRoadE2E : public QuestPlayersE2E {
  protected:
    void prepare() override {
        start = static_cast<long long>(std::time(nullptr));
        const Param me = Param::ofInteger(aid);
        const std::string uuid = newDevice();
        // Full stamina, last seen today: no bonus window on the home. The recent player is
        // ahead of the other tests' players; the friend is offered only as a friend.
        seedQuestPlayers("道", start, {{"login", number(start)}, {"logincount", number(3)}});
        // Areas of the three kinds: a normal one the player has opened, an event area without
        // a condition and a sub area open to a party holding character 13.
        const std::string stages =
            R"("stage":[{"name":"道の一","point":2},{"name":"道の二","point":3}])";
        area(normal(), 1, R"({"view":"道の草原","img":"1","block":1,)" + stages + "}", "");
        area(event(), 2, R"({"view":"道の祭り","img":"1","block":1,)" + stages + "}", "");
        area(sub(), 3, R"({"view":"道の試し","img":"1","block":1,)" + stages + "}",
             R"({"chara":[[13]]})");
        live->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,?,'')",
                 {me, Param::ofInteger(normal())});
        live->db(kSub,
                 "REPLACE INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
                 "VALUES (?,1,'000000\n000000\n001000\n000000\n000000\n000000\n000000\n000000',"
                 "'{\"1\":{\"lv\":1,\"no\":19,\"par\":0}}','','','')",
                 {Param::ofInteger(normal())});
        writeDocuments({{"uuid", uuid},
                        {"msg_home_1", "true"},
                        {"msg_quest_type_2", "true"},
                        {"msg_quest_type_3", "true"}});
        game = std::make_unique<GameProcess>(liveGameArgs(*live, docs.path()));
    }
    void TearDown() override {
        if (!live) return;
        LiveE2E::TearDown();
        for (long long id : {normal(), event(), sub()})
            live->db(kSub, "DELETE FROM `stageMasters` WHERE `id`=?", {Param::ofInteger(id)});
        live->db(kSub, "DELETE FROM `stageDatas` WHERE `area`=?", {Param::ofInteger(normal())});
    }

    // Areas of this test's own, one of each kind.
    long long normal() const { return 500 + aid % 90; }
    long long event() const { return 1500 + aid % 90; }
    long long sub() const { return 2500 + aid % 90; }
    void area(long long id, int kind, const std::string& data, const std::string& condition) {
        live->db(kSub,
                 "REPLACE INTO `stageMasters` (`id`,`type`,`data`,`condition`,`adv`,`advflag`) "
                 "VALUES (?,?,?,?,'',0)",
                 {Param::ofInteger(id), Param::ofInteger(kind), Param::ofText(data),
                  Param::ofText(condition)});
    }

    Json state() { return game->state(); }
    Json scene() { return game->scene(); }
    std::string view() { return game->view(); }
    // The named object is on screen: it and every group above it visible.
    static bool shownIn(const Json& node, const std::string& name) {
        const auto visible = node.find("visible");
        if (visible != node.end()) {
            const bool* on = visible->get_ptr<const bool*>();
            if (on && !*on) return false;
        }
        const auto named = node.find("name");
        if (named != node.end() && *named == name) return true;
        const auto children = node.find("children");
        if (children != node.end())
            for (const auto& c : *children)
                if (shownIn(c, name)) return true;
        return false;
    }
    bool shown(const std::string& name) { return shownIn(scene(), name); }
    // The web pages open over the game.
    std::size_t openPages() {
        const Json s = scene();
        std::function<std::size_t(const Json&)> count = [&](const Json& node) -> std::size_t {
            const auto named = node.find("name");
            const auto children = node.find("children");
            if (children == node.end()) return 0;
            if (named != node.end() && *named == "native.webViews") return children->size();
            for (const auto& c : *children)
                if (const std::size_t n = count(c)) return n;
            return 0;
        };
        return count(s);
    }
    // Steps (the server answers in real time) until `done` holds, answering an offered music
    // download with "no".
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 1500; ++i) {
            if (done()) return true;
            const Json s = state();
            if (s.is_object() && !s["alerts"].empty()) game->send("alert 1");
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Taps the named object once it stands.
    void tapWhenShown(const std::string& name) {
        ASSERT_TRUE(until([&] { return shown(name); })) << name << "\n" << game->log();
        game->send("step 10");
        ASSERT_TRUE(game->tapNamed(name)) << name;
        game->send("step 20");
    }
    // The candidate queries sent so far: SQL statements on `masters`.
    int masterQueries() {
        Json s = state();
        const Json& n = s["sent"]["sql"]["masters"];
        return n.is_number() ? n.get<int>() : 0;
    }

    // From the logo through the title's start checks to the home.
    void toHome() {
        game->send("step 200");
        game->send("tap 160 240");  // the notice page
        ASSERT_TRUE(until([&] { return state()["PLAYERS"].is_object(); })) << game->log();
        ASSERT_TRUE(until([&] { return shown("title_tap"); })) << game->log();
        game->send("step 60");
        if (openPages() > 0) {
            game->send("tap 300 20");
            game->send("step 30");
        }
        game->send("tap 160 240");
        ASSERT_TRUE(until([&] { return view() == "mode_home"; })) << state().dump().substr(0, 2000);
    }
    // The HUD's quest button, to the normal areas.
    void toQuests() {
        tapWhenShown("hud_quest");
        ASSERT_TRUE(until([&] { return view() == "mode_quest"; }));
        ASSERT_TRUE(until([&] { return shown("area_" + std::to_string(normal())); }));
    }
    // The normal area's first stage, to its helper list.
    void toHelpers() {
        tapWhenShown("area_" + std::to_string(normal()));
        tapWhenShown("stageRow_1");
        ASSERT_TRUE(until([&] { return shown("helper_" + std::to_string(recent)); }))
            << game->log();
        ASSERT_TRUE(shown("helper_" + std::to_string(buddy)));
    }

    long long start = 0;
};

TEST_F(QuestRoadE2E, FromTheTitleThroughTheQuestButtonToTheBattleWithAHelper) {
    ASSERT_NO_FATAL_FAILURE(toHome());

    // First visit: the kinds, the toggle going normal, event, sub and back, each listing this
    // test's area; then the helpers, asked for once, at the screen's entry.
    const int before = masterQueries();
    ASSERT_NO_FATAL_FAILURE(toQuests());
    const std::pair<const char*, long long> kinds[] = {
        {"toggle_1", event()}, {"toggle_2", sub()}, {"toggle_3", normal()}};
    for (const auto& [toggle, next] : kinds) {
        tapWhenShown(toggle);
        EXPECT_TRUE(until([&, next = next] { return shown("area_" + std::to_string(next)); }))
            << toggle;
    }
    ASSERT_NO_FATAL_FAILURE(toHelpers());
    EXPECT_TRUE(shown("markFriend"));
    EXPECT_TRUE(shown("points_10"));
    EXPECT_EQ(masterQueries(), before + 1);

    // A second visit lists the kept candidates without asking.
    tapWhenShown("hud_home");
    ASSERT_TRUE(until([&] { return view() == "mode_home"; }));
    ASSERT_NO_FATAL_FAILURE(toQuests());
    ASSERT_NO_FATAL_FAILURE(toHelpers());
    EXPECT_EQ(masterQueries(), before + 1);

    tapWhenShown("helper_" + std::to_string(recent));
    tapWhenShown("questGo");
    ASSERT_TRUE(until([&] { return state()["asked"]["view"] == "mode_game"; }))
        << state()["asked"].dump() << game->log();
    const Json s = state();
    const Json& post = s["asked"]["post"];
    EXPECT_EQ(post["questtype"], "normal");
    EXPECT_EQ(post["area"], normal());
    EXPECT_EQ(post["stage"], 1);
    EXPECT_EQ(post["helper"]["id"], std::to_string(recent));
    // Paid once at full stamina: the regeneration counts from the server time of the start
    // (the game's clock, which runs with the frames stepped).
    EXPECT_EQ(cell(kMain, "SELECT `power` FROM `players` WHERE `id`=?"), std::to_string(kFull - 2));
    const long long timebase =
        std::stoll(cell(kMain, "SELECT `timebase` FROM `players` WHERE `id`=?"));
    EXPECT_GE(timebase, start - 5);
    EXPECT_LE(timebase, s["TimeMaster"].get<long long>());
}

}  // namespace
}  // namespace e2e
