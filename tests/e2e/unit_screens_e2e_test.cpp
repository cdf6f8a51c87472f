// The unit screens end to end: the game under its driver against a tableserver on the test
// database, the player's rows put into the database and read back from it.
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
#include "live_server.h"
#include "scene_query.h"

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;

class UnitScreensE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        aid = freshAccount();
        const Param me = Param::ofInteger(aid);
        live->db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`partyno`,`leaderno`,`leaderlv`) "
                 "VALUES (?,?,1,1,99,0)",
                 {me, Param::ofText("編成" + std::to_string(aid))});
        live->db(kMain,
                 "INSERT INTO `players` (`id`,`gold`,`unit`,`unitindex`) VALUES (?,1000,50,5)",
                 {me});
        for (int index = 1; index <= 4; ++index)
            live->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,?,13,?)",
                     {me, Param::ofInteger(index), Param::ofInteger(index == 1 ? 7 : 1)});
        live->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,0,1,0,0')", {me});
        // The game talks to the test database's tableserver, where the rows were put.
        auto url = [&](tableserver::testing::Server sv) {
            return "http://127.0.0.1:" + std::to_string(live->port(sv));
        };
        game = std::make_unique<GameProcess>(std::vector<std::string>{
            "--documents", docs.path().string(), "--server-main", url(kMain), "--server-sub",
            url(tableserver::testing::kSub), "--server-subex", url(tableserver::testing::kSubex),
            "--time-zone", "Asia/Tokyo"});
        ASSERT_TRUE(game->send("player " + std::to_string(aid)));
        for (int i = 0; i < 300 && !loaded(); ++i) {
            game->send("step 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(loaded()) << game->send("player").value_or(Json()).dump() << game->log();
        std::ofstream(docs.path() / "msg_org_front_1") << "true";
    }
    void TearDown() override {
        if (!live) return;
        const std::vector<Param> me = {Param::ofInteger(aid)};
        for (const char* t : {"masters", "players", "parties"})
            live->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
    }
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        return p["masters"].get<bool>() && p["players"].get<bool>() && p["units"].size() == 4 &&
               !p["parties"].empty();
    }
    std::string view() {
        const auto a = game->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    void enter(const std::string& name) {
        ASSERT_TRUE(game->send("view " + name));
        for (int i = 0; i < 100 && view() != name; ++i) game->send("step 5");
        ASSERT_EQ(view(), name);
        game->send("step 30");
    }
    // Taps the named object; waits for real server answers between frames.
    void tap(const std::string& name) {
        const auto scene = game->send("scene");
        ASSERT_TRUE(scene);
        const auto f = find((*scene)["scene"], name);
        ASSERT_TRUE(f) << name;
        game->send("tap " + std::to_string(f->x) + " " + std::to_string(f->y));
        game->send("step 20");
    }
    void settle(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string cell(const std::string& sql) {
        return live->value(kMain, sql, {Param::ofInteger(aid)}).value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

TEST_F(UnitScreensE2E, APartyPlacedAndSavedIsOnTheServerWithItsLeader) {
    enter("mode_org");
    tap("unit_2");
    tap("ok");
    settle([&] { return view() == "mode_org_front"; });
    EXPECT_EQ(view(), "mode_org_front");
    settle([&] { return cell("SELECT `leaderlv` FROM `masters` WHERE `id`=?") == "7"; });
    EXPECT_EQ(cell("SELECT `data1` FROM `parties` WHERE `id`=?"), "2,0,1,0,0");
    EXPECT_EQ(cell("SELECT `leaderno` FROM `masters` WHERE `id`=?"), "13");
    EXPECT_EQ(cell("SELECT `leaderlv` FROM `masters` WHERE `id`=?"), "7");
}

TEST_F(UnitScreensE2E, TwoUnitsSoldLeaveTheServerAndPayTheirGold) {
    enter("mode_sale");
    tap("unit_3");
    tap("unit_4");
    tap("ok");
    tap("popupOk");
    settle([&] { return cell("SELECT `gold` FROM `players` WHERE `id`=?") == "1200"; });
    EXPECT_EQ(cell("SELECT `gold` FROM `players` WHERE `id`=?"), "1200");
    EXPECT_EQ(cell("SELECT count(*) FROM `units` WHERE `mid`=?"), "2");
    EXPECT_EQ(cell("SELECT count(*) FROM `units` WHERE `mid`=? AND `index` IN (3,4)"), "0");
}

TEST_F(UnitScreensE2E, ALockOnTheUnitListIsWrittenToTheLockFile) {
    enter("mode_summary");
    tap("unit_2");
    tap("lockKey0");
    tap("statusPanel");
    std::ifstream in(docs.path() / "lock");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, R"({"2":true})");
}

}  // namespace
}  // namespace e2e
