// The ends of a battle through the driver against the reference server: a quest stage won by
// touches with its rows read back and its victory screen drawn, an arena streak's tenth win, a
// score battle won and one out of turns, a quest given up, and each phase and overlay of a
// battle read for what is drawn wrongly.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "battle_cells.h"
#include "core/text_data.h"
#include "layout_check.h"
#include "platform/png_fixtures.h"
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
            live->db(kMain, "DELETE FROM `raidScore1` WHERE `id`=?", me);
        }
        PlayerE2E::TearDown();
    }
    // A main area of this test's own, apart from the 90x areas the battle server tests use.
    std::int64_t area() const { return 800 + aid % 90; }

    Json asked() {
        const auto s = game->send("state");
        return s ? (*s)["state"]["asked"] : Json();
    }
    // The player's rows read again, after the test changed them on the server.
    void reload() {
        ASSERT_TRUE(game->send("player " + std::to_string(aid) + " " +
                               tableserver::testing::deviceOf(aid)));
        game->send("step 2");
        settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
    }
    // The stage of this test's own area: one enemy on an otherwise empty field.
    void insertStage() {
        live->db(kSub,
                 "INSERT INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
                 "VALUES (?,1,'000000\n000000\n001000\n000000\n000000\n000000\n000000\n"
                 "000000','{\"1\":{\"lv\":1,\"no\":19,\"par\":0}}','','','')",
                 {Param::ofInteger(area())});
    }
    void enterBattle(const Json& post) {
        ASSERT_TRUE(game->send("view mode_game " + post.dump()));
        settle([&] { return battle()["phase"] == "stay"; });
        ASSERT_EQ(battle()["phase"], "stay") << battle().dump() << game->log();
    }
    // Touches close the message windows one by one while the writes go out in real time.
    void closeMessagesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i) {
            if (i % 25 == 0) game->send("tap 160 240");
            game->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Json firstParty() {
        const Json b = battle();
        for (const auto& c : b["cells"])
            if (c["type"] == "player") return c;
        return Json();
    }
    void strike(const Json& from, const Json& to) {
        const std::string cmd = "battle-strike " + from["col"].dump() + " " + from["row"].dump() +
                                " " + to["col"].dump() + " " + to["row"].dump() + " 999999";
        ASSERT_TRUE(game->send(cmd)) << cmd;
    }
    // One turn: the party stays where it stands, or steps forward.
    void passTurn(const char* button = "200 455") {
        game->send("step 70");
        game->send(std::string("touch began ") + button);
        game->send(std::string("touch ended ") + button);
        game->send("step 20");  // the move begins
        for (int i = 0; i < 60 && battle()["phase"] != "stay"; ++i) game->send("step 20");
    }
    // Strikes every unit of the kind down with the first party unit, again while one dodges
    // or, a block, takes a point a strike.
    void strikeAll(const std::string& type) {
        const Json from = firstParty();
        ASSERT_FALSE(from.is_null()) << battle().dump();
        for (int round = 0; round < 40; ++round) {
            const Json b = battle();
            bool standing = false;
            for (const auto& c : b["cells"]) {
                if (c["type"] != type || c["hp"].get<double>() <= 0) continue;
                standing = true;
                strike(from, c);
            }
            if (!standing) return;
            game->send("step 10");
        }
        ADD_FAILURE() << "a " << type << " still stands: " << battle().dump();
    }
    // Every enemy struck down, then the party moved once so the next input phase finds the
    // field empty; waits for the victory screen's OK.
    void defeatAll() {
        ASSERT_NO_FATAL_FAILURE(strikeAll("enemy"));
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
    }
    void touchVictory() {
        game->send("touch began 160 240");
        game->send("touch ended 160 240");
    }
};

TEST_F(BattleEndE2E, AQuestWonWritesItsRowsAndAsksForTheResult) {
    insertStage();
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
    ASSERT_NO_FATAL_FAILURE(defeatAll());
    // The victory screen as drawn: the whole stage, its veil, banners and OK picture.
    const auto picture = docs.path() / "victory.png";
    ASSERT_TRUE(game->send("png " + picture.string()).value_or(Json())["ok"] == true);
    {
        platform::testing::PngPixels px(picture);
        ASSERT_TRUE(px.ok());
        EXPECT_EQ(px.width(), 320);
        EXPECT_EQ(px.height(), 480);
        std::set<std::tuple<int, int, int>> colours;
        for (int y = 0; y < px.height(); y += 4)
            for (int x = 0; x < px.width(); x += 4) {
                const SDL_Color c = px.at(x, y);
                colours.insert({c.r, c.g, c.b});
            }
        EXPECT_GT(colours.size(), 20u) << "a blank or flat picture";
    }
    touchVictory();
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

constexpr const char* kArena =
    R"({"questtype":"battle","area":1,"stage":0,"enemyUnits":{"11":{"mid":77,"no":5,"lv":10,"key":1},"12":{"mid":77,"no":8,"lv":10,"key":2}}})";

TEST_F(BattleEndE2E, AnArenaTenthWinPaysTheStreakRaisesTheClassAndPostsTheNews) {
    const std::vector<Param> me = {Param::ofInteger(aid)};
    live->db(kSub,
             "UPDATE `battles` SET `win`=9,`winpt`=100,`total`=500,`battleid`='77' WHERE `id`=?",
             me);
    live->db(kMain, "UPDATE `masters` SET `class`=3 WHERE `id`=?", me);
    // Lines dated ahead of the clock would outrank every real one on the ten-line board.
    live->db(kSub, "DELETE FROM `battleBulletin` WHERE `modified` > UNIX_TIMESTAMP() + 86400");
    ASSERT_NO_FATAL_FAILURE(reload());
    ASSERT_NO_FATAL_FAILURE(enterBattle(Json::parse(kArena)));
    // The opponents stand in the row above the first window.
    ASSERT_NO_FATAL_FAILURE(passTurn("120 455"));
    ASSERT_NO_FATAL_FAILURE(defeatAll());
    const std::int64_t now = std::time(nullptr);
    touchVictory();
    // The points, then the new class, each in its window.
    closeMessagesUntil([&] { return asked()["view"] == "mode_battle_front"; });
    ASSERT_EQ(asked()["view"], "mode_battle_front") << asked().dump() << game->log();

    // Class 3 pays 3 x 1023 for ten wins; the streak starts again.
    EXPECT_EQ(cell(kSub,
                   "SELECT CONCAT_WS(' ',`win`,`winpt`,`total`,`battleid`) FROM `battles` "
                   "WHERE `id`=?"),
              "0 3169 3569 ");
    const std::string interval = cell(kSub, "SELECT `interval` FROM `battles` WHERE `id`=?");
    EXPECT_NEAR(std::stoll(interval), now, 600) << interval;
    EXPECT_EQ(cell(kMain, "SELECT `class` FROM `masters` WHERE `id`=?"), "4");
    const std::string line =
        game::getText("battle.arena.classNews", {"e2e" + std::to_string(aid), "4"});
    const auto posted = [&] {
        return live
            ->value(kSub, "SELECT COUNT(*) FROM `battleBulletin` WHERE `data`=?",
                    {Param::ofText(line)})
            .value_or("0");
    };
    settle([&] { return posted() == "1"; });
    EXPECT_EQ(posted(), "1") << game->log();
    EXPECT_EQ(cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"), "");
}

// A score battle of its own: the boss between rows of blocks, the party below; event 1.
Json raidPost(int turnLimit) {
    const Json boss = {{"no", 251}, {"lv", 1}, {"hp", 500}, {"range", 1}, {"score", 100}};
    const Json tiers = Json::parse(R"([{"i":1,"score":100,"gift":{"type":"diamond","qty":5}},
        {"i":2,"score":200,"gift":{"type":"gold","qty":7}},
        {"i":3,"score":1000,"gift":{"type":"pt","qty":1}}])");
    return {{"questtype", "raid"},
            {"stage", 0},
            {"raidData",
             {{"id", 1},
              {"turn", std::to_string(turnLimit)},
              {"starttime", "0"},
              {"endtime", "4000000000"},
              {"tablename", "raidScore1"},
              {"map",
               "bbbbbb\nbbbbbb\n000000\n00B000\nbbbbbb\nbbbbbb\nbbbbbb\n000000\n000000\n"
               "000000"},
              {"img", "1"},
              {"block", "1"},
              {"boss", Json::array({boss, boss}).dump()},
              {"scoregift", tiers.dump()}}},
            {"boss", boss}};
}

TEST_F(BattleEndE2E, AScoreBattleWonWritesItsScoreGiftsAndPieces) {
    live->db(kMain, "UPDATE `players` SET `piece`=4,`piecetotal`=9 WHERE `id`=?",
             {Param::ofInteger(aid)});
    ASSERT_NO_FATAL_FAILURE(reload());
    ASSERT_NO_FATAL_FAILURE(enterBattle(raidPost(10)));
    // The blocks broken for the pieces they may hold.
    ASSERT_NO_FATAL_FAILURE(strikeAll("block"));
    ASSERT_NO_FATAL_FAILURE(passTurn());
    ASSERT_EQ(battle()["turn"], 1) << battle().dump();
    ASSERT_NO_FATAL_FAILURE(strikeAll("boss"));
    settle([&] { return battle()["phase"] == "clear"; });
    ASSERT_EQ(battle()["phase"], "clear") << battle().dump() << game->log();
    game->send("step 120");
    const int pieces = battle()["counters"]["getPiece"].get<int>();
    touchVictory();
    // The score, the gifts, the win: a window each.
    closeMessagesUntil([&] { return asked()["view"] == "mode_quest_raid"; });
    ASSERT_EQ(asked()["view"], "mode_quest_raid") << asked().dump() << game->log();
    EXPECT_EQ(asked()["post"], (Json{{"no", 1}}));

    // Turn 1 of 10 doubles the boss's 100: the first win (no row loaded by the event's screen)
    // reaches the tiers at 100 and 200.
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT_WS(' ',`win`,`score`,`gift`) FROM `raidScore1` "
                   "WHERE `id`=?"),
              "1 200 2");
    const std::string next = cell(kMain, "SELECT `next` FROM `raidScore1` WHERE `id`=?");
    const std::string nextLv = cell(kMain, "SELECT `nextLv` FROM `raidScore1` WHERE `id`=?");
    EXPECT_TRUE(next == "1" || next == "2") << next;
    EXPECT_GE(std::stoi(nextLv), 1);
    EXPECT_LE(std::stoi(nextLv), 2);
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT_WS(' ',`gold`,`diamond`,`pt`) FROM `players` "
                   "WHERE `id`=?"),
              "1007 305 0");
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT_WS(' ',`piece`,`piecetotal`) FROM `players` "
                   "WHERE `id`=?"),
              std::to_string(4 + pieces) + " " + std::to_string(9 + pieces))
        << pieces << " pieces picked up";
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT_WS(' ',`qty`,`case`) FROM `logs` WHERE `mid`=?"), "5 13");
    // A score battle keeps no suspend record: the victory touch empties it for every kind.
    EXPECT_EQ(cell(kSubex,
                   "SELECT COUNT(*) FROM `breaks` WHERE `id`=? AND "
                   "CONCAT(`data`,`battleenemy`,`map`)<>''"),
              "0");
}

TEST_F(BattleEndE2E, AScoreBattleOutOfTurnsWritesNothingAndReturnsToTheEvent) {
    ASSERT_NO_FATAL_FAILURE(enterBattle(raidPost(1)));
    ASSERT_NO_FATAL_FAILURE(passTurn());
    closeMessagesUntil([&] { return asked()["view"] == "mode_quest_raid"; });
    ASSERT_EQ(asked()["view"], "mode_quest_raid") << asked().dump() << game->log();
    EXPECT_EQ(asked()["post"], (Json{{"no", 1}}));
    EXPECT_EQ(cell(kMain, "SELECT COUNT(*) FROM `raidScore1` WHERE `id`=?"), "0");
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?"), "1000");
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `breaks` WHERE `id`=?"), "0");
}

// A quest given up: the suspend record emptied and the home reached. At level 15 or less a hint
// comes first; above, the home at once.
TEST_F(BattleEndE2E, AQuestGivenUpFromThePauseMenuEmptiesTheRecordAndGoesHome) {
    insertStage();
    ASSERT_NO_FATAL_FAILURE(enterBattle({{"questtype", "normal"}, {"area", area()}, {"stage", 1}}));
    // The march's end saved the field.
    settle([&] { return !cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });
    ASSERT_NE(cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"), "");
    game->send("tap 300 15");  // pause
    game->send("step 10");
    ASSERT_EQ(battle()["phase"], "pause");
    game->send("tap 160 350");  // give up
    game->send("step 10");
    game->send("tap 210 320");  // yes
    settle([&] { return sceneText().find("敵が強く感じたら") != std::string::npos; });
    ASSERT_NE(sceneText().find("敵が強く感じたら"), std::string::npos) << game->log();
    closeMessagesUntil([&] { return view() == "mode_home"; });
    EXPECT_EQ(view(), "mode_home") << asked().dump() << game->log();
    EXPECT_EQ(asked()["view"], "mode_home");
    settle([&] { return cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`data`,`battleenemy`,`map`) FROM `breaks` WHERE `id`=?"),
              "");
}

TEST_F(BattleEndE2E, AQuestGivenUpOnTheDefeatScreenAtLevelSixteenGoesStraightHome) {
    live->db(kMain, "UPDATE `masters` SET `lv`=16 WHERE `id`=?", {Param::ofInteger(aid)});
    ASSERT_NO_FATAL_FAILURE(reload());
    insertStage();
    ASSERT_NO_FATAL_FAILURE(enterBattle({{"questtype", "normal"}, {"area", area()}, {"stage", 1}}));
    settle([&] { return !cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });
    ASSERT_NO_FATAL_FAILURE(downParty());
    game->send("step 40");
    game->send("tap 215 330");  // give up
    game->send("step 10");
    game->send("tap 210 320");  // yes
    // No window to close on the way.
    settle([&] { return view() == "mode_home"; });
    EXPECT_EQ(view(), "mode_home") << asked().dump() << game->log();
    settle([&] { return cell(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?").empty(); });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`data`,`battleenemy`,`map`) FROM `breaks` WHERE `id`=?"),
              "");
}

// boss entry: a score battle opens with the warning show and lines the party up on row 7.
TEST_F(BattleEndE2E, AScoreBattleOpensWithTheBossEntry) {
    ASSERT_TRUE(game->send("view mode_game " + raidPost(10).dump()));
    const auto entered = [&] {
        const Json b = battle();
        if (!b.is_object() || !b.contains("calls")) return false;
        for (const auto& c : b["calls"])
            if (c == "bossInitFnc") return true;
        return false;
    };
    settle(entered);
    ASSERT_TRUE(entered()) << battle().dump() << game->log();
    EXPECT_EQ(battle()["phase"], "event");
    game->send("step 40");
    const auto picture = docs.path() / "boss_warning.png";
    ASSERT_TRUE(game->send("png " + picture.string()).value_or(Json())["ok"] == true);
    {
        platform::testing::PngPixels px(picture);
        ASSERT_TRUE(px.ok());
        EXPECT_EQ(px.width(), 320);
        EXPECT_EQ(px.height(), 480);
    }
    settle([&] { return battle()["phase"] == "stay"; });
    const Json b = battle();
    ASSERT_EQ(b["phase"], "stay") << b.dump() << game->log();
    EXPECT_EQ(b["bottomLine"], 9);
    EXPECT_DOUBLE_EQ(b["mapY"].get<double>(), 21);
    int party = 0;
    for (const auto& c : b["cells"]) {
        if (c["type"] != "player") continue;
        ++party;
        EXPECT_EQ(c["row"], 7) << c.dump();
        EXPECT_EQ(c["col"], c["index"]) << c.dump();
    }
    EXPECT_GT(party, 0) << b.dump();
}

// The phases and overlays of a quest battle as a player meets them: the input phase, the pause
// menu and its give-up question, the defeat screen and its question, the continue and the
// victory screen; and the tutorial's first guide.
TEST_F(BattleEndE2E, ItsPhasesAndOverlaysAreDrawnInPlace) {
    std::map<std::string, std::vector<std::string>> found;
    const auto read = [&](const std::string& where) {
        for (const std::string& f : layout::faults(game->scene())) found[where].push_back(f);
    };
    const auto at = [&](const char* point) {
        game->send(std::string("tap ") + point);
        game->send("step 20");
    };
    // The downloaded art, as the title's download leaves it.
    std::filesystem::copy(std::filesystem::path(TEST_BINARY_DIR) / "assets" / "image",
                          docs.path() / "image", std::filesystem::copy_options::recursive);
    insertStage();
    const Json fixture = {
        {"post", {{"questtype", "normal"}, {"area", area()}, {"stage", 1}}},
        {"player",
         {{"aid", aid},
          {"lv", 3},
          {"gold", 500},
          {"diamond", 300},
          {"units", Json::array({{{"no", 13}, {"lv", 40}}, {{"no", 1}, {"lv", 20}}})},
          {"area", {{"img", "1"}, {"block", "1"}, {"stage", Json::array({{{"name", "e2e"}}})}}}}}};
    ASSERT_TRUE(game->send("battle " + fixture.dump()));
    settle([&] { return battle()["phase"] == "stay"; });
    ASSERT_EQ(battle()["phase"], "stay") << game->log();
    game->send("step 60");
    read("input phase");
    // A party unit touched twice: its status card.
    const Json unit = firstParty();
    const std::string onUnit = cellPoint(battle(), unit["col"], unit["row"]);
    for (int i = 0; i < 2; ++i) {
        game->send("touch began " + onUnit);
        game->send("touch ended " + onUnit);
        game->send("step 20");
    }
    read("a unit's status card");
    at("160 200");  // the card closed
    at("300 15");
    read("pause menu");
    at("160 350");
    read("pause menu's give-up question");
    at("110 320");  // no
    at("280 110");  // the menu closed
    ASSERT_NO_FATAL_FAILURE(downParty());
    game->send("step 60");
    read("defeat");
    ASSERT_TRUE(game->tapNamed("giveUp"));
    read("defeat's give-up question");
    at("110 320");  // no
    ASSERT_TRUE(game->tapNamed("continue"));
    settle([&] { return battle()["phase"] == "stay"; });
    game->send("step 60");
    read("after the continue");
    ASSERT_NO_FATAL_FAILURE(defeatAll());
    read("victory");

    // The tutorial stage of the reference rows: its first guide at the end of the march.
    ASSERT_NO_FATAL_FAILURE(reload());
    ASSERT_NO_FATAL_FAILURE(enterBattle({{"questtype", "normal"}, {"area", 1}, {"stage", 1}}));
    settle([&] { return sceneText().find("前進ボタン") != std::string::npos; });
    game->send("step 30");
    read("tutorial's first guide");
    EXPECT_EQ(layout::imagesNotLoaded(game->log()), std::vector<std::string>{});
    EXPECT_TRUE(found.empty()) << [&] {
        std::string o;
        for (const auto& [where, list] : found) {
            o += "\n" + where + ":";
            for (const std::string& f : list) o += "\n  " + f;
        }
        return o;
    }();
}

}  // namespace
}  // namespace e2e
