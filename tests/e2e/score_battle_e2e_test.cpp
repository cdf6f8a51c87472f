// The score battle end to end: from the home's button to the event of the seed rows, an enemy
// refresh read back from the database, the ranking's pages and the start of a battle with the
// stamina saved, on the event's field with its boss.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "player_e2e.h"

namespace e2e {
namespace {

class ScoreBattleE2E : public PlayerE2E {
  protected:
    // Logged in today already: the home opens no bonus.
    Columns seed() const override {
        return {{"gold", number(1000)}, {"diamond", number(300)},
                {"unit", number(50)},   {"unitindex", number(2)},
                {"power", number(30)},  {"login", number(std::time(nullptr))}};
    }
    void SetUp() override {
        PlayerE2E::SetUp();
        if (!live) return;
        // Two wins already: the refresh is offered. The rules were read before.
        live->db(kMain,
                 "INSERT INTO `raidScore1` (`id`,`win`,`score`,`gift`,`next`,`nextLv`) "
                 "VALUES (?,2,50,0,1,1)",
                 {Param::ofInteger(aid)});
        std::ofstream(docs.path() / "bossev_rule") << "true";
        std::ofstream(docs.path() / "msg_home_1") << "true";
    }
    void TearDown() override {
        if (live) live->db(kMain, "DELETE FROM `raidScore1` WHERE `id`=?", {Param::ofInteger(aid)});
        PlayerE2E::TearDown();
    }
    Json asked() {
        const auto s = game->send("state");
        return s ? (*s)["state"]["asked"] : Json();
    }
    void waitFor(const std::string& name) {
        settle([&] { return shows(name); });
        ASSERT_TRUE(shows(name)) << name << " " << game->log();
        game->send("step 30");
    }
    void touchMessage() {
        game->send("tap 300 470");
        game->send("step 40");
    }
};

TEST_F(ScoreBattleE2E, FromHomeARefreshTheRankingAndTheStart) {
    ASSERT_NO_FATAL_FAILURE(enter("mode_home", "{}", "homeScore"));
    // The windows the home opens over itself for a new player, each closed by a touch.
    for (int i = 0; i < 30 && shows("messageVeil"); ++i) {
        touchMessage();
        game->send("step 30");
    }
    tapNamed("homeScore");
    settle([&] { return view() == "mode_quest_raid" && shows("raidBattle"); });
    ASSERT_TRUE(shows("raidBattle")) << sceneText() << game->log();
    EXPECT_EQ(asked()["post"], (Json{{"no", 1}}));
    EXPECT_NE(sceneText().find("オーガ襲来"), std::string::npos);

    // The refresh: ten diamonds, their log, then the new pair; the rest of the row stays.
    ASSERT_TRUE(shows("raidRefresh"));
    tapNamed("raidRefresh");
    game->send("step 40");
    game->send("tap 220 320");
    settle([&] { return sceneText().find("遭遇中の敵を更新しました") != std::string::npos; });
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "290");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT_WS(' ',`qty`,`case`,`after`) FROM `logs` WHERE `mid`=?"),
              "-10 14 290");
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT_WS(' ',`win`,`score`,`gift`) FROM `raidScore1` WHERE "
                   "`id`=?"),
              "2 50 0");
    EXPECT_NE(cell(kMain, "SELECT CONCAT_WS(' ',`next`,`nextLv`) FROM `raidScore1` WHERE `id`=?"),
              "1 1");
    touchMessage();
    ASSERT_NO_FATAL_FAILURE(waitFor("raidBattle"));

    // The ranking: the first page, then the page around the player, which lists the player.
    tapNamed("raidRanking");
    const std::string own = "rank_" + std::to_string(aid);
    ASSERT_NO_FATAL_FAILURE(waitFor(own));
    EXPECT_NE(sceneText().find("1位～20位"), std::string::npos);
    tapNamed("rankingAround");
    settle(
        [&] { return sceneText().find("あなたの周囲の順位") != std::string::npos && shows(own); });
    EXPECT_NE(sceneText().find("あなたの周囲の順位"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(waitFor(own));
    tapNamed("overlayBack");
    game->send("step 30");

    // The start: the stamina paid and saved, then the "raid" battle asked for.
    tapNamed("raidBattle");
    settle([&] { return asked()["view"] == "mode_game"; });
    const Json a = asked();
    ASSERT_EQ(a["view"], "mode_game") << a.dump() << game->log();
    EXPECT_EQ(a["post"]["questtype"], "raid");
    EXPECT_EQ(a["post"]["raidData"]["tablename"], "raidScore1");
    // The boss met after the refresh, at the level read back.
    const std::string nextLv = cell(kMain, "SELECT `nextLv` FROM `raidScore1` WHERE `id`=?");
    EXPECT_EQ(a["post"]["boss"]["lv"], std::stoi(nextLv));
    EXPECT_EQ(cell(kMain, "SELECT `power` FROM `players` WHERE `id`=?"), "20");

    // The seeded event's field: its boss enters and the fight opens, no clear without it.
    settle([&] { return view() == "mode_game" && battle().is_object(); });
    for (int i = 0; i < 100 && battle()["phase"] != "stay"; ++i) game->send("step 10");
    const Json field = battle();
    ASSERT_EQ(field["phase"], "stay") << field.dump() << game->log();
    int bossCells = 0;
    for (const auto& c : field["cells"]) bossCells += c["type"] == "boss";
    EXPECT_EQ(bossCells, 4);
    EXPECT_EQ(field["counters"]["enemyQty"], 1);
    EXPECT_EQ(field["bottomLine"], 9);
}

}  // namespace
}  // namespace e2e
