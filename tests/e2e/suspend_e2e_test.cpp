// A battle suspended from the pause menu through the driver against the reference server, then
// taken up by a new game process from the record the title reads: the same field comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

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

    TempDir other;
    GameProcess again(liveGameArgs(*live, other.path()));
    ASSERT_TRUE(again.send("player " + std::to_string(aid)));
    again.settle([&] {
        const auto a = again.send("player");
        return a && (*a)["player"]["loading"] == 0 && (*a)["player"]["units"].size() == 1;
    });
    ASSERT_TRUE(again.send("view mode_game " + post.dump()));
    again.settle([&] { return battle(again)["phase"] == "stay"; });
    const Json after = battle(again);
    ASSERT_EQ(after["phase"], "stay") << after.dump() << again.log();
    EXPECT_EQ(field(after), field(before));
    EXPECT_EQ(after["counters"]["enemyQty"], before["counters"]["enemyQty"]);
}

// The lone party unit downed by hand, then one turn passed: the defeat screen.
void downParty(GameProcess& g, const std::function<Json()>& state) {
    Json s = state();
    for (const auto& c : s["cells"]) {
        if (c["type"] != "player") continue;
        const std::string at =
            std::to_string(c["col"].get<int>()) + " " + std::to_string(c["row"].get<int>());
        g.send("battle-strike " + at + " " + at + " 999999");
    }
    g.send("step 70");
    g.send("touch began 200 455");  // stay where they are
    g.send("touch ended 200 455");
    for (int i = 0; i < 40 && state()["phase"] != "gameover"; ++i) g.send("step 30");
}

TEST_F(SuspendE2E, AnArenaDefeatIsContinuedForFiftyDiamondsThenGivenUp) {
    ASSERT_TRUE(game->send(std::string("view mode_game ") + kArena));
    settle([&] { return battle(*game)["phase"] == "stay"; });
    const auto state = [&] { return battle(*game); };
    downParty(*game, state);
    ASSERT_EQ(state()["phase"], "gameover") << state().dump() << game->log();

    game->send("step 40");
    game->send("tap 105 330");  // continue
    settle([&] { return cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?") == "250"; });
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "250");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT `case` FROM `logs` WHERE `mid`=?"), "6");
    for (int i = 0; i < 20 && state()["phase"] != "stay"; ++i) game->send("step 30");
    ASSERT_EQ(state()["phase"], "stay");

    downParty(*game, state);
    ASSERT_EQ(state()["phase"], "gameover");
    game->send("step 40");
    game->send("tap 215 330");  // give up
    game->send("step 10");
    game->send("tap 210 320");  // yes
    // The arena loss tells what became of the streak; touches close its windows while its
    // writes go out in real time.
    for (int i = 0; i < 1500 && !cell(kSubex, "SELECT `map` FROM `breaks` WHERE `id`=?").empty();
         ++i) {
        if (i % 25 == 0) game->send("tap 160 240");
        game->send("step 2");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"), "");
    // An arena give-up is the arena loss, whose completion empties the record.
    EXPECT_EQ(cell(kSubex, "SELECT `battleenemy` FROM `breaks` WHERE `id`=?"), "");
}

}  // namespace
}  // namespace e2e
