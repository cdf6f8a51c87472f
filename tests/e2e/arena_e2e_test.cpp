// The arena end to end: the game under its driver against a tableserver on the test database
// ends its interval for diamonds, trades win points for gold from the sample prize list, and
// finds an opponent of its class, writes it into the streak and asks for the battle with the
// opponent's units. The rows are read back from the database.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "player_e2e.h"

namespace e2e {
namespace {

// A class no other test's players have: the search meets only this test's opponent.
constexpr int kClass = 97;

class ArenaE2E : public PlayerE2E {
  protected:
    void SetUp() override {
        PlayerE2E::SetUp();
        if (!live || HasFatalFailure()) return;
        std::ofstream(docs.path() / "battle_rule") << "true";
        loadPrizeList();
        foe = freshAccount();
        const Param me = Param::ofInteger(aid), them = Param::ofInteger(foe);
        live->db(kMain, "UPDATE `masters` SET `lv`=20,`class`=? WHERE `id`=?",
                 {Param::ofInteger(kClass), me});
        insertRow(*live, kMain, "masters",
                  {{"id", them},
                   {"name", Param::ofText("foe" + std::to_string(foe))},
                   {"lv", number(30)},
                   {"partyno", number(2)},
                   {"class", number(kClass)}});
        insertRow(*live, kMain, "parties",
                  {{"id", them},
                   {"data1", Param::ofText("0,0,0,0,0")},
                   {"data2", Param::ofText("0,5,8,0,0")}});
        for (int index : {5, 8})
            insertRow(*live, kMain, "units",
                      {{"mid", them},
                       {"index", number(index)},
                       {"no", number(13)},
                       {"lv", number(index)}});
        // Ended a little while ago: the interval panel with its skip.
        live->db(kSub, "UPDATE `battles` SET `winpt`=1000,`interval`=?,`battleid`='' WHERE `id`=?",
                 {Param::ofInteger(static_cast<long long>(std::time(nullptr)) - 100), me});
        ASSERT_TRUE(game->send("player " + std::to_string(aid) + " " +
                               tableserver::testing::deviceOf(aid)));
        game->send("step 2");
        settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
    }
    void TearDown() override {
        if (live && foe) removePlayer(*live, foe);
        PlayerE2E::TearDown();
    }
    // The arena row with the game's own sample prize list, as the seed loads it.
    void loadPrizeList() {
        TempDir out;
        GameProcess exporter({"--export", out.path().string()}, false);
        exporter.closeInput();
        ASSERT_EQ(exporter.wait(60000), 0) << exporter.log();
        std::ifstream in(out.path() / "data_trade");
        std::ostringstream trade;
        trade << in.rdbuf();
        live->db(kSub,
                 "INSERT INTO `battleMasters` (`id`,`battleopen`,`tradeopen`,`trade`) "
                 "VALUES (1,1,1,?) ON DUPLICATE KEY UPDATE `battleopen`=1,`tradeopen`=1,"
                 "`trade`=VALUES(`trade`)",
                 {Param::ofText(trade.str())});
    }
    void yes() {
        game->send("step 30");
        game->send("tap 220 320");
    }
    Json asked() {
        const auto s = game->send("state");
        return s ? (*s)["state"]["asked"] : Json();
    }
    std::int64_t foe = 0;
};

TEST_F(ArenaE2E, SkipTradeAndAMatchReachTheServer) {
    enter("mode_battle_front", "{}", "skipButton");
    if (HasFatalFailure()) return;

    // The interval ended for 50 diamonds: the balance, the record and the log.
    tapNamed("skipButton");
    yes();
    settle([&] { return cell(kSub, "SELECT `interval` FROM `battles` WHERE `id`=?") == "0"; });
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "250");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`case`,' ',`qty`,' ',`after`) FROM `logs` WHERE `mid`=?"),
              "7 -50 250");
    settle([&] { return shows("battleButton") && shows("tradeCorner"); });
    ASSERT_TRUE(shows("battleButton")) << sceneText();

    // 1000 Gold for exactly the 1000 points held.
    game->send("step 30");
    tapNamed("tradeCorner");
    settle([&] { return shows("trade_1"); });
    tapNamed("trade_1");
    yes();
    settle([&] { return cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?") == "2000"; });
    EXPECT_EQ(cell(kSub, "SELECT `winpt` FROM `battles` WHERE `id`=?"), "0");
    game->send("step 40");
    tapNamed("prizeBack");
    settle([&] { return shows("battleButton") && !shows("prizeVeil"); });

    // The match: the opponent of the class, its party in use and its units.
    game->send("step 30");
    tapNamed("battleButton");
    settle([&] { return sceneText().find("バトルを開始します!") != std::string::npos; });
    ASSERT_NE(sceneText().find("foe" + std::to_string(foe)), std::string::npos) << sceneText();
    game->send("step 30");
    game->send("tap 160 320");
    settle([&] { return asked()["view"] == "mode_game"; });
    EXPECT_EQ(cell(kSub, "SELECT `battleid` FROM `battles` WHERE `id`=?"), std::to_string(foe));
    const Json post = asked()["post"];
    ASSERT_EQ(post["questtype"], "battle") << asked().dump();
    EXPECT_EQ(post["enemyUnits"]["5"]["key"], 2);
    EXPECT_EQ(post["enemyUnits"]["8"]["key"], 3);
    EXPECT_EQ(post["enemyUnits"]["8"]["lv"], "8");
    EXPECT_EQ(post["enemyUnits"]["8"]["mid"], std::to_string(foe));
}

}  // namespace
}  // namespace e2e
