// The suspend record through the real battle screen: the field written, rebuilt on a fresh
// screen and written again gives the same record; what the save sends and when it saves.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/battle_fixture.h"
#include "battle/mode_game_fixture.h"
#include "screens/battle/field_items.h"
#include "screens/battle/suspend_resume.h"

namespace game::testing {
namespace {

using platform::Json;

// One boss as stage data in JSON text; prepare hands the same text to the saved screen and to the
// resumed one.
constexpr const char* kBoss = R"([{"no":251,"hp":900,"lv":30,"attack":70,"speed":2,"range":1}])";

// Answers the saves in flight (the opening march's) so that the next reply is the test's.
std::size_t settle(ModeGameFixture& f) {
    // The loop runs until nothing is pending, so a request sent while an earlier one is being
    // answered gets its "UPDATE" too. A request left open could take the reply a test queues next.
    while (f.fixture.http().pending() > 0) {
        f.fixture.http().queueReply("UPDATE");
        f.frames(2);
    }
    // The count of requests sent so far serves as a base: a test that expects no save compares the
    // later count with it.
    return f.fixture.http().sent().size();
}

// Runs on the saved screen and again on the fresh one, so that a difference between their records
// comes from the save or the restore and not from unequal parameters.
void prepare(ModeGameFixture& f) {
    f.view->state().playerChara[1] = BattleFixture::params(15, 120);
    f.view->state().playerChara[2] = BattleFixture::params(15, 90);
    f.view->state().enemyChara[1] = BattleFixture::params(19, 40);
    f.view->state().stageParams.block = "1";
    f.view->state().stageParams.boss = kBoss;
}

// The record of a fresh screen resumed from `data` once its input phase is open.
Json resumed(const Json& data, const std::string& map, ModeGameFixture& g) {
    prepare(g);
    // Empties the fresh field of the units and blocks it opened with; a leftover would enter the
    // second record and hide or fake a difference.
    g.view->layers().charaGroup->removeAll();
    g.view->state().playerData.clear();
    g.view->state().enemyData.clear();
    g.view->state().blockData.clear();
    // With the stage's own map blank, breaksMap is the one map given to the restore.
    g.view->state().stageParams.map = "";
    g.parts.calls.clear();
    g.view->state().breaksData = data;
    // The map goes through its record form here, so the restore has to decode it as it would a
    // stored one.
    g.view->state().breaksMap = mapToRecord(map);
    restoreSuspended(*g.view);
    // Gives the restored battle time to reach its input phase, which the caller checks as
    // BattlePhase::stay.
    g.ms(600);
    return suspendData(*g.view);
}

struct Case {
    const char* what;
    const char* map;  // empty: a random map
    int turn;
    // Called after the common turn, gold, getUnit and deadCount are set and just before the record
    // is taken, so a case can add to that state or override it.
    std::function<void(ModeGameFixture&)> lay;
};

TEST(SuspendRecord, RestoreGivesBackWhatWasSaved) {
    const auto party = [](ModeGameFixture& f) {
        f.view->units().playerCharaSet(1, 1, 12);
        f.view->units().playerCharaSet(2, 2, 12);
    };
    const Case cases[] = {
        {"turn 0 after the march", "", 0, party},
        {"turn 5 with an enemy and a block", "", 5,
         [&](ModeGameFixture& f) {
             party(f);
             // The hp is set by hand so that a restore which rebuilt the enemy at its starting hp
             // would give a different record.
             f.view->units().enemyCharaSet(1, 3, 6, 4)->hp = 17;
             f.view->units().blockCharaSet(5, 8, 2);
         }},
        {"turn 10, a downed party unit and a dead enemy in the kill list", "", 10,
         [&](ModeGameFixture& f) {
             party(f);
             f.view->state().playerData[2]->hp = 0;
             f.view->units().enemyCharaSet(1, 4, 7, 3)->hp = 0;
             // Entry 1 names the cell (4, 7) where the dead enemy was just laid, and the index
             // stands at 2, one past that entry.
             f.view->state().enemyKillList[1] = {4, 7, 1};
             f.view->state().enemyKillListIndex = 2;
         }},
        {"poison for 2 turns at 0.2 and a full gauge", "", 3,
         [&](ModeGameFixture& f) {
             party(f);
             const UnitPtr e = f.view->units().enemyCharaSet(1, 3, 6, 4);
             // The assertion sits in a lambda, so a failure leaves only the lambda; the case still
             // goes on to its comparison.
             ASSERT_TRUE(f.view->states().setPoison(e, 2, 0.2));
             f.view->state().playerData[1]->sp = f.view->state().playerData[1]->spMax;
         }},
        {"a trap of 3, a portion for ever, piles of 30 and 0", "", 4,
         [&](ModeGameFixture& f) {
             party(f);
             // setItem is given the x and y of a cell object, while makeDropGold below is given
             // column and row numbers.
             const MapCell* a = f.view->cell(4, 9);
             const MapCell* b = f.view->cell(5, 10);
             f.view->items().setItem("Thorn", UnitType::enemy, a->x, a->y, 3, 0.1);
             f.view->items().setItem("portion", UnitType::player, b->x, b->y, -1, 0.3);
             f.view->items().makeDropGold(6, 9, 30);
             f.view->items().makeDropGold(6, 8, 30);
             // Empties the last pile by hand. It stays in goldData, so the save has a pile of 0 to
             // deal with.
             f.view->state().goldData.rbegin()->second->qty = 0;
         }},
        {"a boss written once", "", 7,
         [&](ModeGameFixture& f) {
             party(f);
             f.view->units().bossCharaSet(1, 3, 6, 5);
         }},
        {"a random map", nullptr, 2, party},
    };
    for (const Case& c : cases) {
        ModeGameFixture f;
        prepare(f);
        // The null pointer picks the random field; an empty string takes the open map of 14 rows.
        if (c.map) {
            f.openMap(14);
            // The boss's home mark.
            if (std::string(c.what).find("boss") != std::string::npos) {
                std::string text;
                // Puts the B in column 3 of row 6, the same cell that the case passes to
                // bossCharaSet.
                for (int r = 1; r <= 14; ++r) text += r == 6 ? "00B000\n" : "000000\n";
                f.loadMap(text);
            }
        } else {
            f.view->state().stageParams.map = "";
            f.view->state().stageParams.enemy = R"({"1":{"no":19,"lv":3,"app":10}})";
            // Loading an empty text makes the screen draw its own map, which is then read back
            // from mapMasterData.
            f.loadMap("");
        }
        f.view->state().turn = c.turn;
        f.view->state().gold = 120;
        f.view->state().getUnit = {19, 22};
        f.view->state().deadCount = 1;
        c.lay(f);
        f.ms(50);
        const Json saved = suspendData(*f.view);
        Json expected = saved;
        Json piles = Json::array();
        for (const Json& p : saved["goldData"])
            if (p["qty"] != 0) piles.push_back(p);
        // The comparison allows one change: piles of 0 are not rebuilt. With piles of 30 and 0,
        // the expected record keeps just the 30.
        expected["goldData"] = piles;

        ModeGameFixture g;
        // The unfiltered record is passed in, so it is the restore that has to drop the empty
        // pile.
        const Json again = resumed(saved, f.view->state().mapMasterData, g);
        EXPECT_EQ(again, expected) << c.what << "\n" << again.dump() << "\n" << expected.dump();
        // Matters most for the random field, where a restore that drew a new map would lay the
        // units on other ground.
        EXPECT_EQ(g.view->state().mapMasterData, f.view->state().mapMasterData) << c.what;
        EXPECT_EQ(g.view->state().phase, BattlePhase::stay) << c.what;
        // A resume at a multiple of 5 does not save at once; turn 0 never saves.
        EXPECT_EQ(g.calls().count("breaksFunc"), 0) << c.what;
        if (c.turn == 10) {
            const UnitPtr down = g.view->state().playerData.at(2);
            EXPECT_TRUE(down->deadImage) << "the downed unit keeps its revive offer";
        }
    }
}

// A number past what an int holds (a record edited or broken on the way) reads as the start
// value, as a text past an int does, never as a wrapped count.
TEST(SuspendRecord, ANumberPastAnIntReadsAsTheStartValue) {
    // Mixes numbers too large for an int with ones that fit (index 2, an item turn of 2), so the
    // test also shows that one bad field does not spoil its neighbours.
    const Json data = Json::parse(R"({"turn": 4e21, "gold": "99999999999",
        "enemyDataIndex": -3e12, "bottomLine": 1e300,
        "mapData": {"1": {"12": {"type": "player", "dataNo": 1e19, "index": 2, "hp": 90}}},
        "goldData": [{"qty": 5e20, "x": 1, "y": 2}],
        "itemData": [{"type": "Thorn", "setType": 1e30, "x": 4, "y": 1e30, "turn": 2}]})");
    const SuspendedBattle r = readSuspendRecord(data);
    EXPECT_EQ(r.turn, 0);
    EXPECT_EQ(r.gold, 0);
    // The start value of this index is 1, not 0.
    EXPECT_EQ(r.enemyDataIndex, 1);
    EXPECT_EQ(r.bottomLine, 0);
    ASSERT_EQ(r.units.size(), 1u);
    EXPECT_EQ(r.units[0].dataNo, 0);
    EXPECT_EQ(r.units[0].index, 2);
    // The pile's quantity reads as 0, and a pile of 0 is left out of the list.
    EXPECT_TRUE(r.goldData.empty());
    ASSERT_EQ(r.itemData.size(), 1u);
    EXPECT_EQ(r.itemData[0].setType, "");
    EXPECT_EQ(r.itemData[0].at.row, 0);
    EXPECT_EQ(r.itemData[0].turn, 2);
}

// "MISS" is the reply that fails: the alert opens and the callback is not run, so the battle does
// not go on as if it had been saved.
TEST(SuspendRecord, TheSavedRowAndItsReplies) {
    struct Reply {
        const char* body;
        bool done;
        bool alert;
    };
    const Reply replies[] = {
        {"INSERT", true, false}, {"UPDATE", true, false}, {"MISS", false, true}};
    for (const Reply& r : replies) {
        ModeGameFixture f;
        prepare(f);
        f.openMap(5);
        f.view->units().playerCharaSet(1, 1, 4);
        f.view->state().helper = Json{{"leaderno", 15}, {"party", {1, 2}}};
        f.fixture.game().state.AID = 77;
        // Must come before the queued reply, or an earlier save could use it up.
        settle(f);
        f.fixture.http().queueReply(r.body);
        bool done = false;
        f.view->suspendRecord().breaksFunc([&done] { done = true; });
        f.frames(5);
        ASSERT_FALSE(f.fixture.http().sent().empty());
        const std::string body = f.fixture.http().sent().back().body;
        EXPECT_NE(body.find("breaks"), std::string::npos);
        EXPECT_EQ(done, r.done) << r.body;
        EXPECT_EQ(f.fixture.game().ui.ALERT.any(), r.alert) << r.body;
        // The save removes the party from the helper held in the state itself, not just from the
        // row it sends.
        EXPECT_FALSE(f.view->state().helper->contains("party"));
        // The line ends are replaced in the sent text alone; the running battle still needs them
        // in its map.
        EXPECT_NE(f.view->state().mapMasterData.find('\n'), std::string::npos)
            << "the field keeps its map";
    }
}

// A score battle, and a battle without an account, save nothing and go on at once.
TEST(SuspendRecord, AScoreBattleOrOneWithoutAnAccountIsNeverSaved) {
    // Each pass leaves one reason not to save: the raid has an account, and the other battle has
    // no account but keeps its quest type.
    for (const bool raid : {true, false}) {
        SCOPED_TRACE(raid);
        ModeGameFixture f;
        f.openMap(6);
        if (raid) {
            f.view->state().questtype = QuestType::raid;
            f.fixture.game().state.AID = 77;
        } else {
            f.fixture.game().state.AID = 0;
        }
        const std::size_t base = settle(f);
        bool done = false;
        f.view->suspendRecord().breaksFunc([&done] { done = true; });
        f.frames(3);
        // No reply was queued, so the callback ran without waiting for the server.
        EXPECT_TRUE(done);
        EXPECT_EQ(f.fixture.http().sent().size(), base);
    }
}

TEST(SuspendRecord, MapLineEndsTravelAsN) {
    // Three rows of two cells become one line. The way back works because none of these cell marks
    // is itself an n.
    EXPECT_EQ(mapToRecord("01\n0b\nB0"), "01n0bnB0");
    EXPECT_EQ(mapFromRecord("01n0bnB0"), "01\n0b\nB0");
}

}  // namespace
}  // namespace game::testing
