// A quest stage played headless through the driver against the reference server: its stage row
// is read from the database, the party marches in, moves as a group and by drag, the enemies
// move, the pause menu opens and closes, and a picture shows the field. Strikes by hand on a
// stage of their own: an enemy falls, a party unit is downed and its revive window opens.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/battle_cells.h"
#include "../e2e/game_process.h"
#include "live_server.h"

namespace {

using e2e::cellAt;
using e2e::cellPoint;
using e2e::GameProcess;
using e2e::Json;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// 14 rows, the far end first: an enemy of kind 1 on row 3 comes into view with the first
// scroll, two more stand in the window, two blocks.
constexpr const char* kMap =
    "000000\n000000\n000010\n010000\n000000\n000100\n0b0000\n001000\n"
    "000000\n000000\n00000b\n000000\n000010\n000000";

// An area of its own: the export's test loads every authored stage into the same test
// database, and would replace a row of an authored area while this case runs.
constexpr int kFixtureArea = 901;

Json fixtureFile() {
    std::ifstream in(std::string(TEST_SOURCE_DIR "/tests/fixtures/battle/first_stage.json"));
    std::stringstream text;
    text << in.rdbuf();
    Json fixture = Json::parse(text.str());
    fixture["post"]["area"] = kFixtureArea;
    return fixture;
}

class BattleServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        putStage(kFixtureArea, kMap, R"({"1":{"no":19,"lv":5,"par":10}})");
        // The downloaded pictures (floor tiles, characters) as a finished download leaves them.
        std::filesystem::copy(std::string(TEST_BINARY_DIR "/assets"), docs.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        auto host = [this](tableserver::testing::Server s) {
            return "http://127.0.0.1:" + std::to_string(live->port(s));
        };
        game = std::make_unique<GameProcess>(
            std::vector<std::string>{"--documents", docs.path().string(), "--server-main",
                                     host(kMain), "--server-sub", host(kSub), "--server-subex",
                                     host(kSubex), "--time-zone", "Asia/Tokyo", "--seed", "7"});
    }

    // The stage row of an area (stage as the fixture's), as the game will read it.
    void putStage(int area, const char* map, const char* enemy) {
        live->db(kSub,
                 "INSERT INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
                 "VALUES (?,?,?,?,'','','') ON DUPLICATE KEY UPDATE `map`=VALUES(`map`),"
                 "`enemy`=VALUES(`enemy`),`boss`='',`adv`='',`advend`=''",
                 {tableserver::Param::ofInteger(area),
                  tableserver::Param::ofInteger(fixtureFile()["post"]["stage"].get<int>()),
                  tableserver::Param::ofText(map), tableserver::Param::ofText(enemy)});
    }
    // Enters the fixture's battle; the stage row arrives in real time, the march then takes
    // its virtual time. The state once the input phase is open (empty when the row never came).
    Json enter(const Json& fixture) {
        step(5);
        send("battle " + fixture.dump());
        bool loaded = false;
        for (int i = 0; i < 300 && !loaded; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step(1);
            const auto answer = game->send("battle-state");
            loaded = answer && (*answer)["ok"].get<bool>() && (*answer)["battle"]["rows"] != 0;
        }
        if (!loaded) return Json::object();
        step(240);
        return state();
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
    // A button of the move bar touched, then frames until the next input phase: the attack
    // scripts take their time.
    void touchTurn(const std::string& at) {
        const int before = state()["turn"].get<int>();
        send("touch began " + at);
        send("touch ended " + at);
        for (int i = 0; i < 200; ++i) {
            step(5);
            const Json s = state();
            if (s["phase"] == "stay" && s["turn"].get<int>() > before) break;
        }
        step(60);  // the move bar settles and takes touches again
    }
    void drag(const Json& s, int fromCol, int fromRow, int toCol, int toRow) {
        send("touch began " + cellPoint(s, fromCol, fromRow));
        step(10);
        send("touch moved " + cellPoint(s, toCol, toRow));
        send("touch ended " + cellPoint(s, toCol, toRow));
        step(60);
        // A move that ends the turn waits for its attack phase.
        if (state()["phase"] == "stay") return;
        for (int i = 0; i < 200 && state()["phase"] != "stay"; ++i) step(5);
        step(60);
    }

    LiveServer* live = nullptr;
    e2e::TempDir docs;
    std::unique_ptr<GameProcess> game;
};

TEST_F(BattleServer, AStageFromTheDatabaseIsPlayedThroughTheDriver) {
    Json s = enter(fixtureFile());
    ASSERT_FALSE(s.empty()) << game->log();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    EXPECT_EQ(s["rows"], 14);
    EXPECT_EQ(s["bottomLine"], 14);
    // Three units and the helper marched onto row bottomLine - 2, in their slot columns.
    for (int slot : {1, 2, 3, 6}) {
        const Json c = cellAt(s, slot, 12);
        ASSERT_FALSE(c.is_null()) << "slot " << slot << ": " << s.dump();
        EXPECT_EQ(c["type"], "player");
        EXPECT_EQ(c["index"], slot);
    }
    EXPECT_TRUE(cellAt(s, 5, 3).is_null());  // not yet in view
    const int enemiesBefore = static_cast<int>(s["counters"]["enemyMax"]);
    std::vector<Json> enemies;
    for (const auto& c : s["cells"])
        if (c["type"] == "enemy") enemies.push_back(c);

    // The front button: the field scrolls and row 3 spawns.
    touchTurn("120 455");
    s = state();
    EXPECT_EQ(s["bottomLine"], 13);
    EXPECT_EQ(s["turn"], 1);
    EXPECT_EQ(s["phase"], "stay");
    EXPECT_FALSE(cellAt(s, 1, 11).is_null());
    EXPECT_EQ(s["counters"]["enemyMax"], enemiesBefore);
    bool spawned = false;
    for (const auto& c : s["cells"]) spawned = spawned || (c["type"] == "enemy" && c["row"] <= 4);
    EXPECT_TRUE(spawned) << s.dump();

    // A drag onto a free cell, then a swap of two units.
    drag(s, 1, 11, 1, 12);
    s = state();
    EXPECT_EQ(s["turn"], 2);
    ASSERT_FALSE(cellAt(s, 1, 12).is_null()) << s.dump();
    EXPECT_EQ(cellAt(s, 1, 12)["index"], 1);
    drag(s, 2, 11, 3, 11);
    s = state();
    EXPECT_EQ(s["turn"], 3);
    EXPECT_EQ(cellAt(s, 3, 11)["index"], 2);
    EXPECT_EQ(cellAt(s, 2, 11)["index"], 3);

    // Some enemy stepped in the three enemy moves.
    bool moved = false;
    for (const auto& e : enemies) {
        const Json now = cellAt(s, e["col"], e["row"]);
        moved = moved || now.is_null() || now["index"] != e["index"] || now["type"] != "enemy";
    }
    EXPECT_TRUE(moved) << s.dump();

    // The pause menu, opened and closed.
    send("tap 300 15");
    step(10);
    EXPECT_EQ(state()["phase"], "pause");
    EXPECT_TRUE(state()["popOpen"]);
    send("tap 280 110");
    step(10);
    s = state();
    EXPECT_EQ(s["phase"], "stay");
    EXPECT_FALSE(s["popOpen"]);

    // The picture: units on their cells over the grid lines, the move bar at the bottom.
    const auto file = docs.path() / "battle.png";
    send("png " + file.string());
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    auto pixel = [shot](double x, double y) {
        const auto* p = static_cast<const Uint8*>(shot->pixels) +
                        static_cast<int>(y) * shot->pitch + static_cast<int>(x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const double mapY = s["mapY"].get<double>();
    // A grid line between rows 7 and 8 in a free column differs from the tile beside it.
    const double lineY = 7 * 51 + mapY;
    EXPECT_NE(pixel(7 + 4 * 51 + 20, lineY), pixel(7 + 4 * 51 + 20, lineY + 12));
    // A party unit's frame differs from the floor of a free cell in the same row.
    const double unitY = 10 * 51 + 25.5 + mapY;
    EXPECT_NE(pixel(7 + 2 * 51 + 3, unitY), pixel(7 + 4 * 51 + 3, unitY));
    // The move bar's base is drawn across the bottom.
    EXPECT_NE(pixel(160, 470), pixel(160, 300));
    SDL_FreeSurface(shot);
}

TEST_F(BattleServer, GoldPortionsAndTrapsOnTheFieldArePlayedThroughTheDriver) {
    step(5);
    Json fixture = fixtureFile();
    fixture["player"]["field"] = {{"gold",
                                   {{{"col", 1}, {"row", 11}, {"qty", 120}},
                                    {{"col", 4}, {"row", 13}, {"qty", 40}},
                                    {{"col", 5}, {"row", 9}, {"qty", 30}}}},
                                  {"items",
                                   {{{"type", "SpiderSilk"},
                                     {"setType", "enemy"},
                                     {"col", 2},
                                     {"row", 11},
                                     {"turn", 10},
                                     {"power", 2}},
                                    {{"type", "portion"},
                                     {"setType", "player"},
                                     {"col", 4},
                                     {"row", 10},
                                     {"turn", -1},
                                     {"power", 2000}}}}};
    send("battle " + fixture.dump());
    Json s = Json::object();
    for (int i = 0; i < 300 && s.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step(1);
        const auto answer = game->send("battle-state");
        if (answer && (*answer)["ok"].get<bool>() && (*answer)["battle"]["rows"] != 0)
            s = (*answer)["battle"];
    }
    ASSERT_FALSE(s.empty()) << game->log();
    step(240);
    s = state();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    EXPECT_EQ(s["gold"].size(), 3u);
    EXPECT_EQ(s["items"].size(), 2u);

    // The front move: slot 1 walks onto 120 gold, the field scrolls onto the pile of 40, and
    // slot 2 steps into the enemy's silk: two turns confined, one counted by the attack phase.
    touchTurn("120 455");
    s = state();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    EXPECT_EQ(s["bottomLine"], 13);
    EXPECT_EQ(s["counters"]["gold"], 160);
    const Json confined = cellAt(s, 2, 11);
    ASSERT_FALSE(confined.is_null()) << s.dump();
    EXPECT_EQ(confined["states"]["Confine"], Json::array({1, 0}));
    EXPECT_EQ(s["items"].size(), 1u);

    // A tap takes the pile far ahead; the portion is dragged onto slot 3, which needs nothing.
    send("touch began " + cellPoint(s, 5, 9));
    send("touch ended " + cellPoint(s, 5, 9));
    step(30);
    EXPECT_EQ(state()["counters"]["gold"], 190);
    drag(s, 4, 10, 3, 11);
    s = state();
    EXPECT_EQ(s["turn"], 1);
    EXPECT_EQ(s["phase"], "stay");
    EXPECT_TRUE(s["heldItem"].is_null());

    // The next turn ends the confinement; nothing laid on the field is left.
    touchTurn("200 455");
    s = state();
    EXPECT_EQ(s["turn"], 2);
    EXPECT_EQ(cellAt(s, 2, 11)["states"]["Confine"], Json::array({0, 0}));
    EXPECT_TRUE(s["items"].empty()) << s.dump();
    // A pile still there fell from an enemy the party struck down this turn, on its cell.
    for (const auto& g : s["gold"]) {
        bool fromKill = false;
        for (const auto& k : s["kills"])
            fromKill = fromKill || (g["x"] == 7 + (k["x"].get<int>() - 1) * 51 + 25.5 &&
                                    g["y"] == (k["y"].get<int>() - 1) * 51 + 25.5);
        EXPECT_TRUE(fromKill) << s.dump();
    }
    EXPECT_EQ(s["counters"]["gold"], 190);
}

// A turn by touches through the attack phase: slot 2 steps into a paralysis trap on the front
// move; the phase rolls its paralysis (any confinement lasts only to the phase's end) and
// counts the state down before the input phase opens again.
TEST_F(BattleServer, AWholeTurnByTouchesCountsTheStatesDownInTheAttackPhase) {
    Json fixture = fixtureFile();
    fixture["player"]["field"] = {{"items",
                                   {{{"type", "ParalysisTrap"},
                                     {"setType", "enemy"},
                                     {"col", 2},
                                     {"row", 11},
                                     {"turn", 10},
                                     {"power", 3}}}}};
    Json s = enter(fixture);
    ASSERT_FALSE(s.empty()) << game->log();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    for (int turn = 1; turn <= 2; ++turn) {
        touchTurn(turn == 1 ? "120 455" : "200 455");
        s = state();
        ASSERT_EQ(s["phase"], "stay") << s.dump();
        EXPECT_EQ(s["turn"], turn);
        const Json unit = cellAt(s, 2, 11);
        ASSERT_FALSE(unit.is_null()) << s.dump();
        EXPECT_EQ(unit["states"]["Paralysis"], Json::array({3 - turn, 0})) << s.dump();
        EXPECT_EQ(unit["states"]["Confine"], Json::array({0, 0})) << s.dump();
    }
}

// Two enemies of kind 1 just in front of the party's row 12, in columns 1 and 2; an area of
// its own.
constexpr const char* kStrikeMap =
    "000000\n000000\n000000\n000000\n000000\n000000\n000000\n000000\n"
    "000000\n000000\n110000\n000000\n000000\n000000";
constexpr int kStrikeArea = 902;

TEST_F(BattleServer, AKillAndADownedUnitWithItsReviveWindow) {
    putStage(kStrikeArea, kStrikeMap, R"({"1":{"no":19,"lv":5,"par":0}})");
    Json fixture = fixtureFile();
    fixture["post"]["area"] = kStrikeArea;
    Json s = enter(fixture);
    ASSERT_FALSE(s.empty()) << game->log();
    ASSERT_EQ(s["phase"], "stay") << s.dump();
    ASSERT_EQ(cellAt(s, 1, 11)["type"], "enemy") << s.dump();
    const int enemies = s["counters"]["enemyQty"];

    // The unit of slot 1 fells the enemy in front of it; the kill settles at once or after its
    // last words.
    send("battle-strike 1 12 1 11 99999");
    step(70);
    s = state();
    EXPECT_TRUE(cellAt(s, 1, 11).is_null()) << s.dump();
    EXPECT_EQ(s["counters"]["enemyQty"], enemies - 1);
    EXPECT_EQ(s["counters"]["enemyBuster"], 1);
    EXPECT_EQ(s["kills"]["1"], (Json{{"x", 1}, {"y", 11}, {"dataNo", 1}})) << s.dump();
    // Its drop lies on its cell: a pile of 50 gold or a portion.
    const bool pile = s["gold"].size() == 1 && s["gold"][0]["gold"] == 50;
    EXPECT_TRUE(pile || s["items"].size() == 1) << s.dump();

    // The other enemy fells the unit of slot 2: it stays on its cell, downed.
    send("battle-strike 2 11 2 12 99999");
    step(70);
    s = state();
    const Json downed = cellAt(s, 2, 12);
    ASSERT_FALSE(downed.is_null()) << s.dump();
    EXPECT_EQ(downed["hp"], 0);
    EXPECT_EQ(s["counters"]["deadCount"], 1);

    // A tap on its marker opens the revive window; with no battle gold the fee cannot be paid
    // and only the close button shuts it.
    send("tap " + cellPoint(s, 2, 12));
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
