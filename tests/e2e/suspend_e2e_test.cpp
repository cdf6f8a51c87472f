// A battle suspended from the pause menu through the driver against the reference server, then
// taken up by a new game process from the record the title reads, once entered by name and once
// through the title's own offer: the same field comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/random.h"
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
    // An arena match entered, then suspended from the pause menu; the field as it stood.
    Json suspendFromPause();
};

constexpr const char* kArena =
    R"({"questtype":"battle","area":1,"stage":0,"enemyUnits":{"11":{"mid":77,"no":5,"lv":10,"key":1},"12":{"mid":77,"no":8,"lv":10,"key":2}}})";

Json SuspendE2E::suspendFromPause() {
    EXPECT_TRUE(game->send(std::string("view mode_game ") + kArena));
    settle([&] { return battle(*game)["phase"] == "stay"; });
    Json before = battle(*game);
    EXPECT_EQ(before["phase"], "stay") << before.dump() << game->log();
    EXPECT_GE(before["cells"].size(), 3u) << "the party and the opponents stand";
    // The march's end saved the field at turn 0.
    settle([&] { return !cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });

    game->send("tap 300 15");  // pause
    game->send("step 10");
    EXPECT_EQ(battle(*game)["phase"], "pause");
    game->send("tap 160 260");  // suspend
    game->send("step 10");
    game->send("tap 210 290");  // yes
    settle([&] {
        const auto s = game->send("state");
        return s && (*s)["state"]["asked"]["view"] == "mode_title";
    });
    const auto asked = game->send("state");
    EXPECT_TRUE(asked && (*asked)["state"]["asked"]["view"] == "mode_title")
        << asked.value_or(Json()).dump();
    return before;
}

TEST_F(SuspendE2E, ASuspendFromThePauseMenuIsResumedByANewProcess) {
    const Json before = suspendFromPause();
    ASSERT_FALSE(HasFailure());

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
    ASSERT_TRUE(
        again.send("player " + std::to_string(aid) + " " + tableserver::testing::deviceOf(aid)));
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

// The next start of the same device: through the logo and the title, whose resume offer is
// taken by a tap.
TEST_F(SuspendE2E, TheTitleOffersTheSuspendedBattleAndATapResumesIt) {
    const std::string uuid = platform::secure_random::uuidV4();
    live->db(kMain, "UPDATE `ids` SET `oudid`=? WHERE `id`=?",
             {Param::ofText(uuid), Param::ofInteger(aid)});
    const Json before = suspendFromPause();
    ASSERT_FALSE(HasFailure());
    game.reset();

    TempDir device;
    std::ofstream(device.path() / "uuid") << uuid;
    GameProcess again(liveGameArgs(*live, device.path()));
    const auto state = [&] {
        const auto a = again.send("state");
        return a && (*a)["ok"].get<bool>() ? (*a)["state"] : Json();
    };
    const auto scene = [&] {
        const auto a = again.send("scene");
        return a ? (*a)["scene"] : Json();
    };
    // Steps while the server answers in real time; a download's music question is declined.
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            if (!state()["alerts"].empty()) again.send("alert 1");
            again.send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    again.send("step 200");
    again.send("tap 160 240");  // the notice page
    ASSERT_TRUE(until([&] {
        const Json s = state();
        return s["view"] == "mode_title" && s["PLAYERS"].is_object();
    })) << again.log();
    ASSERT_TRUE(until([&] { return find(scene(), "title_tap").has_value(); })) << again.log();
    again.send("step 60");
    if (const auto pages = find(scene(), "native.webViews"); pages && pages->children > 0) {
        again.send("tap 300 20");
        again.send("step 30");
    }
    again.send("tap 160 240");
    ASSERT_TRUE(until([&] {
        return scene().dump().find("中断データがあります") != std::string::npos;
    })) << state().dump().substr(0, 2000)
        << again.log();
    again.send("step 30");
    again.send("tap 220 320");  // yes
    ASSERT_TRUE(until([&] { return battle(again)["phase"] == "stay"; }))
        << state()["asked"].dump() << again.log();
    const Json after = battle(again);
    EXPECT_EQ(field(after), field(before));
    EXPECT_EQ(after["counters"]["enemyQty"], before["counters"]["enemyQty"]);
    EXPECT_EQ(after["questtype"], "battle");
}

TEST_F(SuspendE2E, AnArenaDefeatIsContinuedForFiftyDiamondsThenGivenUp) {
    ASSERT_TRUE(game->send(std::string("view mode_game ") + kArena));
    settle([&] { return battle(*game)["phase"] == "stay"; });
    const auto state = [&] { return battle(*game); };
    ASSERT_NO_FATAL_FAILURE(downParty());

    game->send("step 40");
    game->send("tap 105 330");  // continue
    settle([&] { return cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?") == "250"; });
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "250");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT `case` FROM `logs` WHERE `mid`=?"), "6");
    for (int i = 0; i < 20 && state()["phase"] != "stay"; ++i) game->send("step 30");
    ASSERT_EQ(state()["phase"], "stay");

    ASSERT_NO_FATAL_FAILURE(downParty());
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
