// A battle suspended from the pause menu through the driver against the reference server, then
// taken up by a new game process from the record the title reads: the same field comes back.
#include <gtest/gtest.h>

#include <string>

#include "player_e2e.h"

namespace e2e {
namespace {

class SuspendE2E : public PlayerE2E {
  protected:
    void TearDown() override {
        if (live) live->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", {Param::ofInteger(aid)});
        PlayerE2E::TearDown();
    }
    Json battle(GameProcess& g) {
        const auto a = g.send("battle-state");
        return a && (*a)["ok"].get<bool>() ? (*a)["battle"] : Json();
    }
    // What a resume must give back of a field.
    static Json field(const Json& s) {
        return Json{{"cells", s["cells"]}, {"turn", s["turn"]}, {"bottomLine", s["bottomLine"]},
                    {"kills", s["kills"]}, {"gold", s["gold"]}, {"items", s["items"]},
                    {"rows", s["rows"]},   {"mapY", s["mapY"]}};
    }
};

constexpr const char* kArena =
    R"({"questtype":"battle","area":1,"stage":0,"enemyUnits":{"11":{"mid":77,"no":5,"lv":10,"key":1},"12":{"mid":77,"no":8,"lv":10,"key":2}}})";

TEST_F(SuspendE2E, ASuspendFromThePauseMenuIsResumedByANewProcess) {
    ASSERT_TRUE(game->send(std::string("view mode_game ") + kArena));
    settle([&] { return battle(*game)["phase"] == "stay"; });
    Json before = battle(*game);
    ASSERT_EQ(before["phase"], "stay") << before.dump() << game->log();
    ASSERT_GE(before["cells"].size(), 3u) << "the party and the opponents stand";
    // The march's end saved the field at turn 0.
    settle([&] { return !cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });

    game->send("tap 300 15");  // pause
    game->send("step 10");
    ASSERT_EQ(battle(*game)["phase"], "pause");
    game->send("tap 160 260");  // suspend
    game->send("step 10");
    game->send("tap 210 290");  // yes
    settle([&] {
        const auto s = game->send("state");
        return s && (*s)["state"]["asked"]["view"] == "mode_title";
    });
    const auto asked = game->send("state");
    ASSERT_TRUE(asked);
    EXPECT_EQ((*asked)["state"]["asked"]["view"], "mode_title") << asked->dump();

    // What the title builds its resume post from.
    const auto data = Json::parse(cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"));
    const std::string map = cell(kSubex, "SELECT `map` FROM `breaks` WHERE `id`=?");
    EXPECT_EQ(map.find('\n'), std::string::npos);
    Json post{{"questtype", data["questtype"]},
              {"area", data["area"]},
              {"stage", data["stage"]},
              {"breaksData", data},
              {"breaksMap", map},
              {"enemyUnits",
               Json::parse(cell(kSubex, "SELECT `battleenemy` FROM `breaks` WHERE `id`=?"))}};

    auto url = [&](tableserver::testing::Server sv) {
        return "http://127.0.0.1:" + std::to_string(live->port(sv));
    };
    TempDir other;
    GameProcess again({"--documents", other.path().string(), "--server-main", url(kMain),
                       "--server-sub", url(tableserver::testing::kSub), "--server-subex",
                       url(kSubex), "--time-zone", "Asia/Tokyo"});
    ASSERT_TRUE(again.send("player " + std::to_string(aid)));
    again.settle([&] {
        const auto a = again.send("player");
        return a && (*a)["player"]["units"].size() == 1;
    });
    ASSERT_TRUE(again.send("view mode_game " + post.dump()));
    again.settle([&] { return battle(again)["phase"] == "stay"; });
    const Json after = battle(again);
    ASSERT_EQ(after["phase"], "stay") << after.dump() << again.log();
    EXPECT_EQ(field(after), field(before));
    EXPECT_EQ(after["counters"]["enemyQty"], before["counters"]["enemyQty"]);
}

}  // namespace
}  // namespace e2e
