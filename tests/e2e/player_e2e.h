#pragma once

// A player of its own on the test database, and the game under its driver
// talking to that database's tableserver, for screens entered by name.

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

namespace e2e {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// The player's columns beside the account's number.
struct PlayerSeed {
    std::string players = "`gold`,`diamond`,`unit`,`unitindex`,`power`";
    std::string values = "1000,300,50,2,10";
};

class PlayerE2E : public ::testing::Test {
  protected:
    virtual PlayerSeed seed() const { return {}; }
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        aid = freshAccount();
        const Param me = Param::ofInteger(aid);
        live->db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`partyno`,`leaderno`,`leaderlv`) "
                 "VALUES (?,?,1,1,13,1)",
                 {me, Param::ofText("e2e" + std::to_string(aid))});
        const PlayerSeed p = seed();
        live->db(kMain,
                 "INSERT INTO `players` (`id`," + p.players + ") VALUES (?," + p.values + ")",
                 {me});
        live->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,1,13,1)", {me});
        live->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,0,1,0,0')", {me});
        live->db(kSub, "INSERT INTO `battles` (`id`) VALUES (?)", {me});
        game = std::make_unique<GameProcess>(liveGameArgs(*live, docs.path()));
        ASSERT_TRUE(game->send("player " + std::to_string(aid) + " " +
                               tableserver::testing::deviceOf(aid)));
        settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
    }
    void TearDown() override {
        if (!live) return;
        const std::vector<Param> me = {Param::ofInteger(aid)};
        for (const char* t : {"masters", "players", "parties"})
            live->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live->db(kMain, "DELETE FROM `products` WHERE `mid`=?", me);
        live->db(kSub, "DELETE FROM `gachaLogs` WHERE `mid`=?", me);
        live->db(kSub, "DELETE FROM `battles` WHERE `id`=?", me);
        live->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
    }
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        // Every load answered, so none lands later over what a test installs.
        return p["loading"] == 0 && p["appMasters"].get<bool>() && p["masters"].get<bool>() &&
               p["players"].get<bool>() && p["units"].size() == 1;
    }
    std::string view() {
        const auto a = game->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    bool shows(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], name).has_value();
    }
    // Enters the screen by name and waits for the named object.
    void enter(const std::string& name, const std::string& post, const std::string& ready) {
        ASSERT_TRUE(game->send("view " + name + " " + post));
        settle([&] { return view() == name && shows(ready); });
        ASSERT_TRUE(shows(ready)) << game->send("state").value_or(Json()).dump() << game->log();
        game->send("step 30");
    }
    // What the driver tells of the battle on screen, or null.
    Json battle() {
        const auto s = game->send("battle-state");
        return s && (*s)["ok"].get<bool>() ? (*s)["battle"] : Json();
    }
    // Every party unit downed by hand, then one turn passed: the defeat screen.
    void downParty() {
        const Json field = battle();
        for (const auto& c : field["cells"]) {
            if (c["type"] != "player") continue;
            const std::string at =
                std::to_string(c["col"].get<int>()) + " " + std::to_string(c["row"].get<int>());
            game->send("battle-strike " + at + " " + at + " 999999");
        }
        game->send("step 70");
        game->send("touch began 200 455");  // stay where they are
        game->send("touch ended 200 455");
        for (int i = 0; i < 40 && battle()["phase"] != "gameover"; ++i) game->send("step 30");
        ASSERT_EQ(battle()["phase"], "gameover") << battle().dump() << game->log();
    }
    // Every text on screen, as the scene dump holds it.
    std::string sceneText() {
        const auto scene = game->send("scene");
        return scene ? (*scene)["scene"].dump() : "";
    }
    // Taps the named object where it stands now.
    void tapNamed(const std::string& name) { ASSERT_TRUE(game->tapNamed(name)) << name; }
    // Steps frames while the server answers in real time.
    void settle(const std::function<bool()>& done) { game->settle(done); }
    std::string cell(tableserver::testing::Server server, const std::string& sql) {
        return live->value(server, sql, {Param::ofInteger(aid)}).value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

}  // namespace e2e
