// Strikes on a stage read from the reference server, through the driver: an enemy falls and is
// counted, remembered and drops its gold; a party unit falls, lies downed on its cell, and its
// marker opens the revive window, which the close button shuts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/game_process.h"
#include "live_server.h"

namespace {

using e2e::GameProcess;
using e2e::Json;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// Two enemies of kind 1 just in front of the party's row 12, in columns 1 and 2.
constexpr const char* kMap =
    "000000\n000000\n000000\n000000\n000000\n000000\n000000\n000000\n"
    "000000\n000000\n110000\n000000\n000000\n000000";

// An area of its own, apart from the authored stages and the other battle test's.
constexpr int kStrikeArea = 902;

class BattleStrikeServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tests/fixtures/battle/first_stage.json");
        std::stringstream text;
        text << in.rdbuf();
        fixture = Json::parse(text.str());
        fixture["post"]["area"] = kStrikeArea;
        live->db(kSub,
                 "INSERT INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
                 "VALUES (?,?,?,?,'','','') ON DUPLICATE KEY UPDATE `map`=VALUES(`map`),"
                 "`enemy`=VALUES(`enemy`),`boss`='',`adv`='',`advend`=''",
                 {tableserver::Param::ofInteger(kStrikeArea),
                  tableserver::Param::ofInteger(fixture["post"]["stage"].get<int>()),
                  tableserver::Param::ofText(kMap),
                  tableserver::Param::ofText(R"({"1":{"no":19,"lv":5,"par":0}})")});
        std::filesystem::copy(std::string(TEST_BINARY_DIR) + "/assets", docs.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        auto host = [this](tableserver::testing::Server s) {
            return "http://127.0.0.1:" + std::to_string(live->port(s));
        };
        game = std::make_unique<GameProcess>(
            std::vector<std::string>{"--documents", docs.path().string(), "--server-main",
                                     host(kMain), "--server-sub", host(kSub), "--server-subex",
                                     host(kSubex), "--time-zone", "Asia/Tokyo", "--seed", "5"});
    }

    Json send(const std::string& command) {
        auto answer = game->send(command);
        EXPECT_TRUE(answer) << command << "\n" << game->log();
        if (!answer) return Json::object();
        EXPECT_TRUE((*answer)["ok"].get<bool>()) << command << ": " << answer->dump();
        return *answer;
    }
    void step(int frames) { send("step " + std::to_string(frames)); }
    Json state() { return send("battle-state")["battle"]; }
    static Json cellAt(const Json& s, int col, int row) {
        for (const auto& c : s["cells"])
            if (c["col"] == col && c["row"] == row) return c;
        return nullptr;
    }
    static bool calledWith(const Json& s, const std::string& prefix) {
        for (const auto& c : s["calls"])
            if (c.get<std::string>().rfind(prefix, 0) == 0) return true;
        return false;
    }

    LiveServer* live = nullptr;
    Json fixture;
    e2e::TempDir docs;
    std::unique_ptr<GameProcess> game;
};

TEST_F(BattleStrikeServer, AKillAndADownedUnitWithItsReviveWindow) {
    step(5);
    send("battle " + fixture.dump());
    Json s = Json::object();
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step(1);
        const auto answer = game->send("battle-state");
        if (answer && (*answer)["ok"].get<bool>() && (*answer)["battle"]["rows"] != 0) {
            s = (*answer)["battle"];
            break;
        }
    }
    ASSERT_FALSE(s.empty()) << game->log();
    step(240);
    s = state();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    ASSERT_EQ(cellAt(s, 1, 11)["type"], "enemy") << s.dump();
    const int enemies = s["counters"]["enemyQty"];

    // The party unit of slot 1 fells the enemy in front of it; the kill settles at once or
    // after its last words.
    send("battle-strike 1 12 1 11 99999");
    step(70);
    s = state();
    EXPECT_TRUE(cellAt(s, 1, 11).is_null()) << s.dump();
    EXPECT_EQ(s["counters"]["enemyQty"], enemies - 1);
    EXPECT_EQ(s["counters"]["enemyBuster"], 1);
    EXPECT_EQ(s["kills"]["1"], (Json{{"x", 1}, {"y", 11}, {"dataNo", 1}})) << s.dump();
    EXPECT_TRUE(calledWith(s, "makeDropGold 1 11 50") || calledWith(s, "setItem portion"))
        << s.dump();
    EXPECT_GE(cellAt(s, 1, 12)["sp"].get<double>(), 0);

    // The other enemy fells the unit of slot 2: it stays on its cell, downed.
    send("battle-strike 2 11 2 12 99999");
    step(70);
    s = state();
    const Json downed = cellAt(s, 2, 12);
    ASSERT_FALSE(downed.is_null()) << s.dump();
    EXPECT_EQ(downed["hp"], 0);
    EXPECT_EQ(s["counters"]["deadCount"], 1);

    // A tap on its marker opens the revive window; with no battle gold the fee cannot be paid
    // and the close button shuts it.
    const double y = (12 - 1) * 51 + 25.5 + s["mapY"].get<double>();
    send("tap 83.5 " + std::to_string(y));
    step(5);
    s = state();
    EXPECT_TRUE(s["popOpen"].get<bool>()) << s.dump();
    EXPECT_EQ(s["phase"], "pause");
    send("tap 160 300");
    step(20);
    s = state();
    EXPECT_EQ(s["phase"], "pause");
    EXPECT_EQ(cellAt(s, 2, 12)["hp"], 0);
    send("tap 295 160");
    step(20);
    s = state();
    EXPECT_FALSE(s["popOpen"].get<bool>()) << s.dump();
    EXPECT_EQ(s["phase"], "stay");
}

}  // namespace
