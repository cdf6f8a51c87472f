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
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;

// One seeded unit. SetUp copies it into a UnitSeed; `index` is also the number in the scene name a
// test taps, so index 3 is "unit_3" on screen and `index`=3 in `units`.
struct UnitRow {
    int index, no, lv;
};

class UnitScreensE2E : public ::testing::Test {
  protected:
    // The player's units and gold; a fixture of other screens gives its own.
    std::vector<UnitRow> units{{1, 13, 7}, {2, 13, 1}, {3, 13, 1}, {4, 13, 1}};
    // SetUp reads both fields, so a derived fixture has to set them in its constructor; a change
    // in the test body would come after the rows are written.
    int gold = 1000;

    // The rows go in before the game starts, because the game loads them from the server. Without
    // a live server the test is skipped, and a failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        aid = freshAccount();
        const Param me = Param::ofInteger(aid);
        std::vector<UnitSeed> seeded;
        for (const UnitRow& u : units) seeded.push_back({u.index, u.no, u.lv});
        // The leader columns start at 99 and 0, which match no seeded unit, so a test that later
        // finds real values there knows the game wrote them. `unitindex` is one past the highest
        // index: four units give 5.
        seedPlayer(*live, aid,
                   {.master = {{"name", Param::ofText("編成" + std::to_string(aid))},
                               {"lv", number(1)},
                               {"partyno", number(1)},
                               {"leaderno", number(99)},
                               {"leaderlv", number(0)}},
                    .player = {{"gold", number(gold)},
                               {"unit", number(50)},
                               {"unitindex", number(static_cast<int>(units.size()) + 1)}},
                    .units = seeded});
        // The game talks to the test database's tableserver, where the rows were put.
        game = std::make_unique<GameProcess>(liveGameArgs(*live, docs.path()));
        ASSERT_TRUE(game->send("player " + std::to_string(aid) + " " +
                               tableserver::testing::deviceOf(aid)));
        // Each round sleeps as well as steps, since the server's replies arrive in real time and
        // not in game steps. 300 rounds of 10 ms give the load at least three seconds.
        for (int i = 0; i < 300 && !loaded(); ++i) {
            game->send("step 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(loaded()) << game->send("player").value_or(Json()).dump() << game->log();
        std::ofstream(docs.path() / "msg_org_front_1") << "true";
    }
    // GoogleTest calls this after a skipped or failed SetUp too; with no server there are no rows
    // to remove.
    void TearDown() override {
        if (!live) return;
        removePlayer(*live, aid);
    }
    // Comparing the unit count with the seeded one keeps a half-loaded player from passing. No
    // answer from the game counts as not loaded yet.
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        return p["loading"] == 0 && p["masters"].get<bool>() && p["players"].get<bool>() &&
               p["units"].size() == units.size() && !p["parties"].empty();
    }
    // No answer, or a view that is not a string, reads as "", which equals no screen name, so
    // waiting loops go on.
    std::string view() {
        const auto a = game->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    // Jumps straight to a screen, allowing up to 100 x 5 steps for the switch, then runs 30 more
    // before the first tap. A failed ASSERT leaves only this helper, not the calling test.
    void enter(const std::string& name) {
        ASSERT_TRUE(game->send("view " + name));
        for (int i = 0; i < 100 && view() != name; ++i) game->send("step 5");
        ASSERT_EQ(view(), name);
        game->send("step 30");
    }
    void tap(const std::string& name) { ASSERT_TRUE(game->tapNamed(name)) << name; }
    // Returns no result, so tests repeat the awaited condition as an EXPECT afterwards.
    void settle(const std::function<bool()>& done) { game->settle(done); }
    // The query needs exactly one `?`, which is bound to the account id. Values are compared as
    // text, and "(none)" stands for no value.
    std::string cell(const std::string& sql) {
        return live->value(kMain, sql, {Param::ofInteger(aid)}).value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    // Declared before `game`, so it is destroyed after it and the folder outlives the game object
    // that was given its path.
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

// Unit 2 takes the first place while unit 1 stays in the third. Both are no 13, so only level 7
// shows that unit 1 is the leader.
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

// Two level 1 units bring 100 gold each: 1000 + 200 = 1200.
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

// The lock is checked in the documents folder, not the database. A missing file leaves `text`
// empty and fails the comparison.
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

// Feeding, a limit break and an evolution, entered from the unit menu.
class GrowthE2E : public UnitScreensE2E {
  protected:
    // Runs before SetUp, which then seeds these nine units and this gold in place of the base
    // fixture's.
    GrowthE2E() {
        // 1 leads the party and is fed 2-4; 5 (rarity 3) is broken with 6; 7 (19 at its
        // lvmax 10) evolves with 8 and 9.
        units = {{1, 13, 2}, {2, 13, 1},  {3, 13, 1},  {4, 13, 1}, {5, 21, 1},
                 {6, 21, 1}, {7, 19, 10}, {8, 242, 1}, {9, 242, 1}};
        gold = 10000;
    }
    // Unlike enter() alone, this reaches the screen through its menu button, whose name must be
    // "entry_" plus the view's name.
    void fromMenu(const std::string& screen) {
        enter("mode_org_front");
        tap("entry_" + screen);
        settle([&] { return view() == screen; });
        ASSERT_EQ(view(), screen);
        game->send("step 30");
    }
    bool shown(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], name).has_value();
    }
};

TEST_F(GrowthE2E, ATargetFedThreeUnitsHoldsItsNewLevelOnTheServer) {
    fromMenu("mode_str");
    tap("unit_1");
    for (const char* m : {"unit_2", "unit_3", "unit_4"}) tap(m);
    tap("ok");
    tap("popupOk");
    // Nine units less the three fed leave six. The level has its own wait, so the test does not
    // rely on both changes landing together.
    settle([&] { return cell("SELECT count(*) FROM `units` WHERE `mid`=?") == "6"; });
    // Three of 13 at level 1 give 3 x 30 EXP: 35 to level 3, 49 to level 4, 6 kept.
    settle([&] { return cell("SELECT `lv` FROM `units` WHERE `mid`=? AND `index`=1") == "4"; });
    EXPECT_EQ(cell("SELECT `lv` FROM `units` WHERE `mid`=? AND `index`=1"), "4");
    EXPECT_EQ(cell("SELECT `exp` FROM `units` WHERE `mid`=? AND `index`=1"), "6");
    // Feeding costs 200 gold a unit: 10000 - 600 = 9400.
    EXPECT_EQ(cell("SELECT `gold` FROM `players` WHERE `id`=?"), "9400");
    EXPECT_EQ(cell("SELECT count(*) FROM `units` WHERE `mid`=? AND `index` IN (2,3,4)"), "0");
    // `masters` keeps its own copy of the leader's level, seeded as 0; it must follow unit 1 to 4.
    settle([&] { return cell("SELECT `leaderlv` FROM `masters` WHERE `id`=?") == "4"; });
    EXPECT_EQ(cell("SELECT `leaderlv` FROM `masters` WHERE `id`=?"), "4");
    // The gauge runs to its end: the popup's OK is shown again.
    settle([&] { return shown("afterHp"); });
    EXPECT_TRUE(shown("afterHp"));
}

TEST_F(GrowthE2E, ALimitBreakRaisesTheLimitAndUsesTheMaterial) {
    fromMenu("mode_over_limits");
    tap("unit_5");
    tap("unit_6");
    tap("ok");
    tap("popupOk");
    settle([&] { return cell("SELECT `limit` FROM `units` WHERE `mid`=? AND `index`=5") == "1"; });
    EXPECT_EQ(cell("SELECT `limit` FROM `units` WHERE `mid`=? AND `index`=5"), "1");
    EXPECT_EQ(cell("SELECT count(*) FROM `units` WHERE `mid`=? AND `index`=6"), "0");
    EXPECT_EQ(cell("SELECT `gold` FROM `players` WHERE `id`=?"), std::to_string(10000 - 1050));
}

// Only the target is tapped, yet materials 8 and 9 must be gone afterwards. No 19 becomes 20, back
// at level 1, for 2000 gold.
TEST_F(GrowthE2E, AnEvolutionPlaysItsSceneAndWritesTheNextForm) {
    fromMenu("mode_evolution");
    tap("unit_7");
    tap("popupOk");
    settle([&] { return view() == "mode_evolution_play"; });
    ASSERT_EQ(view(), "mode_evolution_play");
    settle([&] { return shown("messageVeil"); });
    EXPECT_TRUE(shown("messageVeil"));
    EXPECT_EQ(cell("SELECT `no` FROM `units` WHERE `mid`=? AND `index`=7"), "20");
    EXPECT_EQ(cell("SELECT `lv` FROM `units` WHERE `mid`=? AND `index`=7"), "1");
    EXPECT_EQ(cell("SELECT `limit` FROM `units` WHERE `mid`=? AND `index`=7"), "0");
    EXPECT_EQ(cell("SELECT count(*) FROM `units` WHERE `mid`=? AND `index` IN (8,9)"), "0");
    EXPECT_EQ(cell("SELECT `gold` FROM `players` WHERE `id`=?"), "8000");
    auto books = [&] {
        return live
            ->value(tableserver::testing::kSub,
                    "SELECT count(*) FROM `books` WHERE `mid`=? AND `no`=20",
                    {Param::ofInteger(aid)})
            .value_or("(none)");
    };
    // The book row is read through kSub, not kMain as in cell(), and gets a wait of its own.
    settle([&] { return books() == "1"; });
    EXPECT_EQ(books(), "1") << game->log();
}

}  // namespace
}  // namespace e2e
