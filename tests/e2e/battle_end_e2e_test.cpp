// The ends of a battle through the driver against the reference server: a quest stage won by
// touches with its rows read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_e2e.h"

namespace e2e {
namespace {

class BattleEndE2E : public PlayerE2E {
  protected:
    void TearDown() override {
        if (live) {
            const std::vector<Param> me = {Param::ofInteger(aid)};
            live->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", me);
            live->db(kSub, "DELETE FROM `battles` WHERE `id`=?", me);
            live->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", me);
            live->db(kSub, "DELETE FROM `stageDatas` WHERE `area`=? AND `stage`=1",
                     {Param::ofInteger(area())});
        }
        PlayerE2E::TearDown();
    }
    // A main area of this test's own, apart from the 90x areas the battle server tests use.
    std::int64_t area() const { return 800 + aid % 90; }

    Json battle() {
        const auto s = game->send("battle-state");
        return s && (*s)["ok"].get<bool>() ? (*s)["battle"] : Json();
    }
    Json asked() {
        const auto s = game->send("state");
        return s ? (*s)["state"]["asked"] : Json();
    }
    // Strikes every enemy down with the first party unit, then moves the party once so the
    // next input phase finds the field empty.
    void defeatAll() {
        const Json b = battle();
        Json from;
        for (const auto& c : b["cells"])
            if (c["type"] == "player" && from.is_null()) from = c;
        ASSERT_FALSE(from.is_null()) << b.dump();
        for (const auto& c : b["cells"]) {
            if (c["type"] != "enemy") continue;
            const std::string cmd = "battle-strike " + from["col"].dump() + " " +
                                    from["row"].dump() + " " + c["col"].dump() + " " +
                                    c["row"].dump() + " 999999";
            ASSERT_TRUE(game->send(cmd)) << cmd;
        }
        game->send("step 120");
        game->send("touch began 120 455");
        game->send("touch ended 120 455");
        game->send("step 120");
        // The gold the enemies left is picked up by a touch.
        const Json after = battle();
        for (const auto& g : after["gold"]) {
            const std::string at =
                std::to_string(g["x"].get<double>()) + " " +
                std::to_string(g["y"].get<double>() + after["mapY"].get<double>());
            game->send("touch began " + at);
            game->send("touch ended " + at);
            game->send("step 30");
        }
        settle([&] { return battle()["phase"] == "clear"; });
        ASSERT_EQ(battle()["phase"], "clear") << battle().dump() << game->log();
        game->send("step 120");  // the victory screen takes touches
        game->send("touch began 160 240");
        game->send("touch ended 160 240");
    }
};

TEST_F(BattleEndE2E, AQuestWonWritesItsRowsAndAsksForTheResult) {
    live->db(kSub,
             "INSERT INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
             "VALUES (?,1,'000000\n000000\n001000\n000000\n000000\n000000\n000000\n000000',"
             "'{\"1\":{\"lv\":1,\"no\":19,\"par\":0}}','','','')",
             {Param::ofInteger(area())});
    const Json fixture = {
        {"post", {{"questtype", "normal"}, {"area", area()}, {"stage", 1}}},
        {"player",
         {{"aid", aid},
          {"lv", 3},
          {"gold", 500},
          {"units", Json::array({{{"no", 13}, {"lv", 40}}})},
          {"area",
           {{"img", "1"}, {"block", "1"}, {"stage", Json::array({{{"gift", {{"no", 25}}}}})}}}}}};
    ASSERT_TRUE(game->send("battle " + fixture.dump()));
    settle([&] { return battle()["phase"] == "stay"; });
    ASSERT_EQ(battle()["phase"], "stay") << game->log();
    defeatAll();
    settle([&] { return asked()["view"] == "mode_result"; });
    const Json a = asked();
    ASSERT_EQ(a["view"], "mode_result") << a.dump() << game->log();
    EXPECT_EQ(a["post"]["getDia"], 25);
    EXPECT_EQ(a["post"]["goldBefore"], 500);
    EXPECT_EQ(a["post"]["unit"], Json::array({25}));
    const std::string me = "WHERE `id`=?";
    const std::int64_t gold = 500 + a["post"]["goldPlus"].get<std::int64_t>() * 2;
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` " + me), std::to_string(gold));
    EXPECT_EQ(cell(kMain, "SELECT `exp` FROM `players` " + me), "25");
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` " + me), "25");
    EXPECT_EQ(cell(kMain, "SELECT count(*) FROM `units` WHERE `mid`=? AND `no`=25"), "1");
    EXPECT_EQ(cell(kSub, "SELECT `data` FROM `quests` WHERE `mid`=? AND `area`=" +
                             std::to_string(area())),
              "3");
    // The last stage of a main area opens the next one.
    EXPECT_EQ(cell(kSub, "SELECT `data` FROM `quests` WHERE `mid`=? AND `area`=" +
                             std::to_string(area() + 1)),
              "");
    EXPECT_EQ(cell(kSubex, "SELECT `data` FROM `breaks` " + me), "");
}

}  // namespace
}  // namespace e2e
