// The road into the game on the device build, against the running reference
// server: from an empty documents folder through the logo, the notice, the
// title, the typed name, the start checks with their downloads, to the
// request for the next screen; then a second launch of a player with units.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "../support/short_tag.h"
#include "core/remote_table.h"
#include "core/text_utils.h"
#include "game_process.h"

namespace e2e {
namespace {

class TitleRoad : public ::testing::Test {
  protected:
    TitleRoad() : servers(Servers::fromEnvironment()) {}
    void SetUp() override {
        if (!reachable(servers.main))
            GTEST_SKIP() << "the reference server is not reachable at " << servers.main;
    }

    std::unique_ptr<GameProcess> launch() {
        return std::make_unique<GameProcess>(std::vector<std::string>{
            "--documents", docs.path().string(), "--platform", "android", "--server-main",
            servers.main, "--server-sub", servers.sub, "--server-subex", servers.subex});
    }

    static Json state(GameProcess& g) {
        auto a = g.send("state");
        return a && (*a)["ok"].get<bool>() ? (*a)["state"] : Json();
    }
    static Json scene(GameProcess& g) {
        auto a = g.send("scene");
        return a ? (*a)["scene"] : Json();
    }
    static const Json* named(const Json& node, const std::string& name) {
        if (node.contains("name") && node["name"] == name) return &node;
        if (node.contains("children"))
            for (const auto& c : node["children"])
                if (const Json* r = named(c, name)) return r;
        return nullptr;
    }
    // Steps (the server answers in real time) until the state passes.
    static Json until(GameProcess& g, const std::function<bool(const Json&)>& pass,
                      const char* what) {
        Json s;
        for (int i = 0; i < 4000; ++i) {
            s = state(g);
            if (s.is_object() && pass(s)) return s;
            g.send("step 2");
        }
        ADD_FAILURE() << "never reached: " << what << "\n" << s.dump().substr(0, 2000);
        return Json();
    }
    static bool hasChild(const Json& scene, const std::string& name) {
        const Json* n = named(scene, name);
        return n && n->contains("children") && !(*n)["children"].empty();
    }

    // The title is ready: the news page opened; close it and tap the screen.
    void startFromReadyTitle(GameProcess& g) {
        until(
            g, [](const Json& s) { return s["view"] == "mode_title" && s["PLAYERS"].is_object(); },
            "the loaded title");
        for (int i = 0; i < 4000 && !hasChild(scene(g), "native.webViews"); ++i) g.send("step 2");
        ASSERT_TRUE(hasChild(scene(g), "native.webViews")) << "the news page did not open";
        g.send("tap 300 20");
        g.send("step 30");
        EXPECT_FALSE(hasChild(scene(g), "native.webViews"));
        g.send("tap 160 240");
        // The music is offered last; this player declines it.
        Json s = until(
            g, [](const Json& st) { return !st["alerts"].empty(); }, "the music question");
        ASSERT_FALSE(s.is_null());
        ASSERT_EQ(s["alerts"][0]["buttons"].size(), 2u);
        g.send("alert 1");
    }

    // A brand-new device from the logo: the notice, the typed name, then a
    // tap on the ready title.
    void registerAndStart(GameProcess& g, const std::string& name) {
        g.send("step 200");
        g.send("tap 160 240");  // the notice page
        until(
            g, [](const Json& s) { return s["view"] == "mode_title"; }, "the title");
        for (int i = 0; i < 4000 && !named(scene(g), "native.textField"); ++i) g.send("step 2");
        ASSERT_TRUE(named(scene(g), "native.textField")) << "no name form";
        EXPECT_TRUE(onDisk("uuid"));
        g.send("tap 160 200");
        g.send("step 2");
        ASSERT_TRUE(g.send("type " + name).value()["ok"].get<bool>());
        g.send("submit");
        g.send("step 2");
        g.send("tap 160 250");
        Json s = until(
            g, [](const Json& st) { return !st["alerts"].empty(); }, "registered");
        ASSERT_FALSE(s.is_null());
        EXPECT_EQ(s["alerts"][0]["buttons"][0], "ＯＫ");
        g.send("alert 1");
        startFromReadyTitle(g);
    }

    bool onDisk(const std::string& relative) const {
        return std::filesystem::exists(docs.path() / relative);
    }

    httplib::Client mainServer() const {
        const auto colon = servers.main.rfind(':');
        return httplib::Client(servers.main.substr(7, colon - 7),
                               std::stoi(servers.main.substr(colon + 1)));
    }
    // The player's row of a table, as the game loads it.
    Json loadRow(const std::string& table, std::int64_t aid) {
        auto main = mainServer();
        const std::string load =
            game::buildLoadRequest(table, "first", game::LoadParams{{{"id", aid}}});
        auto r =
            main.Post("/gameapi/dbio.php", game::escape(load), "application/x-www-form-urlencoded");
        return r ? Json::parse(r->body, nullptr, false) : Json();
    }

    // Rows of a player who finished the opening: a unit, and its next serial, written as from
    // the player's device.
    void giveUnits(std::int64_t aid) {
        auto main = mainServer();
        std::ifstream uuid(docs.path() / "uuid");
        std::string identity;
        std::getline(uuid, identity);
        const httplib::Headers device = {{"X-Device-Key", identity}};
        const std::string sql =
            "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL," +
            std::to_string(aid) + ",1,1,5,0)";
        auto r = main.Post("/gameapi/dbiosql.php", device, "sql=" + sql,
                           "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, "null");
        const std::string save =
            game::buildSaveRequest("players", {{"id", aid}}, {{"unitindex", 2}}, false);
        r = main.Post("/gameapi/dbio.php", device, game::escape(save),
                      "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, "UPDATE");
    }

    Servers servers;
    TempDir docs;
};

TEST_F(TitleRoad, ANewDeviceRegistersDownloadsAndAsksForTheOpeningThenTheHome) {
    std::int64_t aid = 0;
    {
        auto g = launch();
        const std::string name = "勇者" + std::to_string(std::time(nullptr) % 100000);
        registerAndStart(*g, name);
        Json s = until(
            *g, [](const Json& st) { return st["asked"]["view"] != "mode_title"; }, "next screen");
        EXPECT_EQ(s["asked"]["view"], "mode_start");
        EXPECT_EQ(s["MASTERS"]["name"], name);
        aid = s["AID"].get<std::int64_t>();
        // Tag 1 is on disk (images under their Android names); tag 0 and the
        // declined music are not.
        for (const char* f : {"image/document/chara_b/15.png.txt",
                              "image/document/map/1/tile_1.png.txt", "sound/click.wav"})
            EXPECT_TRUE(onDisk(f)) << f;
        EXPECT_FALSE(onDisk("image/document/chara_b/251.png.txt"));
        EXPECT_FALSE(onDisk("sound/bgm_title.wav"));
        g->send("quit");
    }
    ASSERT_GT(aid, 0);
    giveUnits(aid);
    {
        auto g = launch();
        g->send("step 200");
        g->send("tap 160 240");
        startFromReadyTitle(*g);
        Json s = until(
            *g, [](const Json& st) { return st["asked"]["view"] != "mode_title"; }, "next screen");
        EXPECT_EQ(s["asked"]["view"], "mode_home");
        EXPECT_EQ(s["AID"], aid);
        EXPECT_EQ(s["UNITS"].size(), 1u);
        g->send("quit");
    }
}

TEST_F(TitleRoad, ANewDevicePlaysTheOpeningUpToItsFirstBattleWithItsStartersSaved) {
    auto g = launch();
    registerAndStart(*g, "新人" + std::to_string(std::time(nullptr) % 100000));
    until(
        *g, [](const Json& st) { return st["view"] == "mode_start"; }, "the opening");
    // The first scene goes on by taps until the choice stands.
    for (int i = 0; i < 400 && !named(scene(*g), "start_ok"); ++i) {
        g->send("tap 160 300");
        g->send("step 10");
    }
    ASSERT_TRUE(named(scene(*g), "start_ok")) << "no starter choice";
    g->send("tap 298 220");  // the right arrow brings starter 4 to the front
    g->send("step 60");
    g->send("tap 160 430");
    g->send("step 40");
    g->send("tap 220 320");
    Json s = until(
        *g, [](const Json& st) { return st["UNITS"].size() == 3; }, "the starters");
    for (int i = 0; i < 600 && s["asked"]["view"] != "mode_game"; ++i) {
        g->send("tap 160 300");
        g->send("step 10");
        s = state(*g);
    }
    ASSERT_EQ(s["asked"]["view"], "mode_game") << s["asked"].dump();
    EXPECT_EQ(s["asked"]["post"], (Json{{"questtype", "normal"}, {"area", 1}, {"stage", 1}}));
    EXPECT_TRUE(s["asked"]["refused"].is_null());
    const std::int64_t aid = s["AID"].get<std::int64_t>();
    g->send("quit");

    auto main = mainServer();
    auto units =
        main.Post("/gameapi/dbiosql.php",
                  "sql=SELECT * FROM `units` WHERE `mid`=" + std::to_string(aid) + " LIMIT 0,999",
                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(units);
    const Json rows = Json::parse(units->body, nullptr, false);
    ASSERT_TRUE(rows.is_array()) << units->body;
    std::map<std::string, std::pair<std::string, std::string>> byIndex;
    for (const auto& r : rows) byIndex[r["index"]] = {r["no"], r["lv"]};
    const std::map<std::string, std::pair<std::string, std::string>> starters = {
        {"1", {"4", "5"}}, {"2", {"15", "10"}}, {"3", {"13", "10"}}};
    EXPECT_EQ(byIndex, starters);
    EXPECT_EQ(loadRow("parties", aid)["data1"], "0,2,1,3,0");
    EXPECT_EQ(loadRow("players", aid)["unitindex"], "4");
    const Json master = loadRow("masters", aid);
    EXPECT_EQ(master["leaderno"], "4");
    EXPECT_EQ(master["leaderlv"], "5");
}

// A password set on one device's account moves the account to a fresh device
// that types the number and the password at its title.
TEST_F(TitleRoad, ATransferPasswordSetOnOneDeviceTakesTheAccountToAnother) {
    auto a = launch();
    // Names are unique: one of its own on every run.
    registerAndStart(*a, "引継" + testing_support::shortTag(std::random_device{}() % 60000000));
    Json s = until(
        *a, [](const Json& st) { return st["view"] == "mode_start"; }, "the opening");
    const std::int64_t aid = s["AID"].get<std::int64_t>();
    // Asked again until no switch is under way.
    until(
        *a,
        [&a](const Json& st) {
            // In view, and its account read (the overlay takes every touch until then).
            if (st["view"] == "mode_etc_inheriting")
                return !st["busy"].get<bool>() && !st["loading"]["shown"].get<bool>();
            a->send("view mode_etc_inheriting");
            return false;
        },
        "the transfer screen");
    a->send("step 30");
    ASSERT_TRUE(a->tapNamed("set"));
    std::string pass;
    // The server answers in real time; a tap that met no button is tried again.
    for (int i = 0; i < 3000 && pass.empty(); ++i) {
        if (i % 500 == 499 && state(*a)["alerts"].empty() && !named(scene(*a), "messageVeil"))
            a->tapNamed("set");
        a->send("step 2");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string all = scene(*a).dump();
        const auto at = all.find("\\n\\n新しいパスワードを");
        if (at != std::string::npos && at >= 5) pass = all.substr(at - 5, 5);
    }
    ASSERT_EQ(pass.size(), 5u) << "no password shown: " << state(*a).dump().substr(0, 1500)
                               << a->log();
    a->send("quit");

    // A fresh device: its own documents folder, the takeover at its title.
    TempDir other;
    auto c = std::make_unique<GameProcess>(std::vector<std::string>{
        "--documents", other.path().string(), "--platform", "android", "--server-main",
        servers.main, "--server-sub", servers.sub, "--server-subex", servers.subex});
    c->send("step 200");
    c->send("tap 160 240");
    for (int i = 0; i < 4000 && !named(scene(*c), "title_takeover_button"); ++i) c->send("step 2");
    ASSERT_TRUE(named(scene(*c), "title_takeover_button"));
    c->send("step 30");
    ASSERT_TRUE(c->tapNamed("title_takeover_button"));
    c->send("step 30");
    c->send("tap 220 320");  // yes
    c->send("step 30");
    c->send("tap 160 180");
    c->send("step 2");
    c->send("type " + std::to_string(aid));
    c->send("submit");
    c->send("step 10");
    c->send("tap 160 250");
    c->send("step 2");
    c->send("type " + pass);
    c->send("submit");
    c->send("step 10");
    c->send("tap 160 330");
    Json done = until(
        *c, [](const Json& st) { return !st["alerts"].empty(); }, "the takeover's answer");
    ASSERT_FALSE(done.is_null());
    c->send("alert 1");
    // The title loads the account it now holds.
    until(
        *c, [aid](const Json& st) { return st["AID"] == aid && st["PLAYERS"].is_object(); },
        "the account on the new device");
}

}  // namespace
}  // namespace e2e
