// A diamond summon end to end: the game under its driver against a tableserver on the test
// database pays, draws and writes the unit, plays the cut-scene to its cards and returns to
// the same summon; the rows are read back from the database.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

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

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

struct Found {
    double x = 0, y = 0;
};

// The stage position of the first object of that name (groups here are not scaled).
std::optional<Found> find(const Json& node, const std::string& name, double ox = 0, double oy = 0) {
    const double x = ox + node.value("x", 0.0);
    const double y = oy + node.value("y", 0.0);
    if (node.value("name", std::string()) == name) return Found{x, y};
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto f = find(c, name, x, y)) return f;
    return std::nullopt;
}

bool hasNamed(const Json& node, const std::string& name) {
    if (node.value("name", std::string()) == name) return true;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (hasNamed(c, name)) return true;
    return false;
}

class SummonE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        aid = freshAccount();
        const Param me = Param::ofInteger(aid);
        live->db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`partyno`,`leaderno`,`leaderlv`) "
                 "VALUES (?,?,1,1,13,1)",
                 {me, Param::ofText("召喚" + std::to_string(aid))});
        live->db(kMain,
                 "INSERT INTO `players` (`id`,`gold`,`diamond`,`unit`,`unitindex`,`power`) "
                 "VALUES (?,1000,300,50,2,10)",
                 {me});
        live->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,1,13,1)", {me});
        live->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,0,1,0,0')", {me});
        auto url = [&](tableserver::testing::Server sv) {
            return "http://127.0.0.1:" + std::to_string(live->port(sv));
        };
        game = std::make_unique<GameProcess>(std::vector<std::string>{
            "--documents", docs.path().string(), "--server-main", url(kMain), "--server-sub",
            url(kSub), "--server-subex", url(kSubex), "--time-zone", "Asia/Tokyo"});
        ASSERT_TRUE(game->send("player " + std::to_string(aid)));
        settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
        std::ofstream(docs.path() / "msg_gacha_front_1") << "true";
    }
    void TearDown() override {
        if (!live) return;
        const std::vector<Param> me = {Param::ofInteger(aid)};
        for (const char* t : {"masters", "players", "parties"})
            live->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live->db(kSub, "DELETE FROM `gachaLogs` WHERE `mid`=?", me);
        live->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
        live->db(kMain, "DELETE FROM `products` WHERE `mid`=?", me);
    }
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        return p["appMasters"].get<bool>() && p["masters"].get<bool>() &&
               p["players"].get<bool>() && p["units"].size() == 1;
    }
    std::string view() {
        const auto a = game->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    bool shows(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && hasNamed((*scene)["scene"], name);
    }
    // Steps frames while the server answers in real time.
    void settle(const std::function<bool()>& done, int rounds = 300) {
        for (int i = 0; i < rounds && !done(); ++i) {
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string cell(tableserver::testing::Server server, const std::string& sql) {
        return live->value(server, sql, {Param::ofInteger(aid)}).value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

TEST_F(SummonE2E, ADiamondPullIsPaidWrittenRevealedAndReturnsToTheSameSummon) {
    ASSERT_TRUE(game->send("view mode_gacha_front {\"case\": 1}"));
    settle([&] { return view() == "mode_gacha_front" && shows("pull1"); });
    ASSERT_TRUE(shows("pull1")) << game->send("state").value_or(Json()).dump() << game->log();
    game->send("step 30");

    game->send("tap 90 340");  // one pull
    game->send("step 30");
    game->send("tap 220 320");  // yes
    settle([&] { return view() == "mode_gacha_play"; }, 600);
    ASSERT_EQ(view(), "mode_gacha_play") << game->log();

    // The server holds the payment and the unit before the cut-scene plays.
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "0");
    EXPECT_EQ(cell(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?"), "2");
    const std::string drawn = cell(kMain, "SELECT `no` FROM `units` WHERE `mid`=? AND `index`=2");
    EXPECT_EQ(cell(kMain, "SELECT `lv` FROM `units` WHERE `mid`=? AND `index`=2"), "10");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`case`,' ',`qty`,' ',`after`) FROM `logs` WHERE `mid`=?"),
              "9 -300 0");
    settle([&] { return cell(kSub, "SELECT COUNT(*) FROM `gachaLogs` WHERE `mid`=?") == "1"; });
    EXPECT_NE(cell(kSub, "SELECT `data` FROM `gachaLogs` WHERE `mid`=?").find(drawn),
              std::string::npos);

    // The reveal, about 1.9 s after the screen's first frame.
    settle([&] { return shows("best"); }, 200);
    ASSERT_TRUE(shows("best"));
    game->send("step 20");
    const auto png = docs.path() / "reveal.png";
    ASSERT_TRUE(game->send("png " + png.string()));
    SDL_Surface* shot = IMG_Load(png.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    SDL_FreeSurface(shot);

    // A tap opens the card; its close button goes back to the summon pulled.
    game->send("tap 160 460");
    game->send("step 20");
    ASSERT_TRUE(shows("cardControls"));
    game->send("tap 295 25");
    settle([&] { return view() == "mode_gacha_front"; });
    EXPECT_EQ(view(), "mode_gacha_front");
    const auto state = game->send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["state"]["asked"]["post"]["case"], 1) << state->dump();
}

TEST_F(SummonE2E, BuyingOfferThreeInTheSandboxStoreRecordsAndCreditsIt) {
    std::ofstream(docs.path() / "paymentCheck1") << "OK";
    ASSERT_TRUE(game->send("view mode_gacha_front {\"case\": 1}"));
    settle([&] { return view() == "mode_gacha_front" && shows("pull1"); });
    game->send("step 30");
    game->send("tap 280 70");  // the diamond shop
    settle([&] { return shows("buy3"); });
    const auto scene = game->send("scene");
    ASSERT_TRUE(scene);
    const auto buy = find((*scene)["scene"], "buy3");
    ASSERT_TRUE(buy) << game->send("state").value_or(Json()).dump() << game->log();
    game->send("tap " + std::to_string(buy->x) + " " + std::to_string(buy->y));
    settle([&] {
        const auto a = game->send("alerts");
        return a && !(*a)["alerts"].empty();
    });
    const auto alerts = game->send("alerts");
    ASSERT_TRUE(alerts);
    ASSERT_FALSE((*alerts)["alerts"].empty()) << game->log();
    ASSERT_EQ((*alerts)["alerts"][0]["buttons"][1], "Buy") << alerts->dump();
    game->send("alert 2");
    settle([&] { return cell(kMain, "SELECT COUNT(*) FROM `products` WHERE `mid`=?") == "1"; });
    const std::string qty =
        live->value(kMain, "SELECT `addQty` FROM `iap` WHERE `id`=3").value_or("");
    settle([&] {
        return cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?") ==
               std::to_string(300 + std::stoll(qty.empty() ? "0" : qty));
    });
    EXPECT_EQ(cell(kMain, "SELECT CONCAT(`inappid`,' ',`case`) FROM `products` WHERE `mid`=?"),
              "3 1");
    EXPECT_EQ(cell(kMain, "SELECT LEFT(`pid`, 8) FROM `products` WHERE `mid`=?"), "sandbox.");
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"),
              std::to_string(300 + std::stoll(qty)));
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`case`,' ',`qty`) FROM `logs` WHERE `mid`=?"),
              "1 " + qty);
    // The credit's ending alert, and nothing left in the purchase journal.
    settle([&] {
        const auto a = game->send("alerts");
        return a && !(*a)["alerts"].empty();
    });
    const auto credited = game->send("alerts");
    ASSERT_TRUE(credited);
    ASSERT_FALSE((*credited)["alerts"].empty());
    const auto state = game->send("state");
    ASSERT_TRUE(state);
    std::ifstream journal(docs.path() / "idata");
    std::string text;
    std::getline(journal, text);
    EXPECT_TRUE(text.empty() || text == "[]" || text == "{}") << text;
}

}  // namespace
}  // namespace e2e
