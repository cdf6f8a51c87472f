/*
 * Drives addUnit, addBooks and removeUnit through a RulesWorld and checks both the state in memory
 * and the exact SQL that goes out. The state changes within the call itself, while the queries and
 * callbacks depend on replies. The tests therefore alternate between reading sent(), giving a
 * reply and settling. Skipping a reply would leave the next query of the chain unsent.
 */
#include "rules/unit_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_world.h"

namespace game {
namespace {

using testing::kAid;
using testing::RulesWorld;

// Leaves index at its default, because addUnit is what hands out the serials.
UnitRecord entry(std::int64_t no, std::int64_t lv = 1, std::int64_t exp = 0,
                 std::int64_t limit = 0) {
    UnitRecord u;
    u.no = no;
    u.lv = lv;
    u.exp = exp;
    u.limit = limit;
    return u;
}

TEST(AddUnit, SerialsBooksThenTheUnitsBeforeTheSerial) {
    RulesWorld w;
    // Character 4 already has a book entry, so of the three units added only character 10 may
    // produce a book row, and just one although it comes twice.
    w.state().BOOKS["4"] = 1;
    std::vector<UnitRecord> list = {entry(10, 5), entry(0), entry(4, 10, 7, 2), entry(10, 1)};
    int called = 0;
    addUnit(w.view, list, [&] { ++called; });
    // In list order, the entry without a character skipped.
    EXPECT_EQ(list[0].index, 41);
    EXPECT_EQ(list[1].index, 0);
    EXPECT_EQ(list[2].index, 42);
    EXPECT_EQ(list[3].index, 43);
    // The player holds the next free serial: it starts at 41, and three units take 41, 42 and 43.
    EXPECT_EQ(w.player().unitindex, 44);
    ASSERT_EQ(w.state().UNITS.count("42"), 1u);
    EXPECT_EQ(w.state().UNITS["42"].limit, 2);
    EXPECT_EQ(w.state().UNITS.size(), 3u);
    EXPECT_EQ(w.state().BOOKS.count("10"), 1u);
    EXPECT_TRUE(w.overlayShown());

    const std::string insert =
        "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES "
        "(NULL,5,41,10,5,0,0),(NULL,5,42,4,10,7,2),(NULL,5,43,10,1,0,0)";
    EXPECT_EQ(w.sent(), std::vector<std::string>{insert});
    w.reply("null");
    w.settle();
    // Each read of sent() gives what went out since the previous read, so the insert checked above
    // is no longer listed.
    EXPECT_EQ(w.sent(),
              std::vector<std::string>{RulesWorld::saveText("players", {{"unitindex", 44}})});
    // The insert's reply is not enough: the callback waits until the new serial is saved too.
    EXPECT_EQ(called, 0);
    w.reply("UPDATE");
    w.settle();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(w.overlayShown());
    // One book row for the one new character, sent after the callback's turn.
    EXPECT_EQ(w.sent(),
              std::vector<std::string>{"INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL,5,10)"});
    w.reply("null");
    w.settle();
    EXPECT_FALSE(w.networkAlert());
}

TEST(AddUnit, ARefusedInsertSavesNoSerialAndEndsInTheNetworkAlert) {
    RulesWorld w;
    std::vector<UnitRecord> list = {entry(10)};
    int called = 0;
    addUnit(w.view, list, [&] { ++called; });
    w.reply("MISS: duplicate");
    w.settle();
    // Gives a late save or book row more time to show up before the count is checked.
    w.settle(30);
    EXPECT_EQ(w.sent().size(), 1u);  // the insert only: no serial saved, no book row
    EXPECT_TRUE(w.networkAlert());
    EXPECT_EQ(called, 0);
}

TEST(AddUnit, ListsWithNothingToAdd) {
    RulesWorld w;
    int called = 0;
    std::vector<UnitRecord> none;
    addUnit(w.view, none, [&] { ++called; });
    EXPECT_EQ(called, 0);  // an empty list never calls back
    // Zero and negative character numbers both count as entries without a character.
    std::vector<UnitRecord> skipped = {entry(0), entry(-3)};
    addUnit(w.view, skipped, [&] { ++called; });
    EXPECT_EQ(called, 1);  // nothing to write: done at once
    w.settle();
    EXPECT_TRUE(w.sent().empty());
    EXPECT_EQ(w.player().unitindex, 41);
}

TEST(AddBooks, AFailedInsertAlertsTheCurrentView) {
    // A reply other than "null" is still a success; the one starting with MISS raises the alert.
    const struct {
        const char* name;
        const char* reply;
        bool alert;
    } cases[] = {{"done", "null", false}, {"other", "ok", false}, {"refused", "MISS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        // The empty list must send nothing, or the check below would find a second insert.
        addBooks(w.f.game(), {});
        addBooks(w.f.game(), {7, 9});
        EXPECT_EQ(w.sent(), std::vector<std::string>{"INSERT INTO `books` (`id`,`mid`,`no`) VALUES "
                                                     "(NULL,5,7),(NULL,5,9)"});
        w.reply(c.reply);
        w.settle();
        EXPECT_EQ(w.networkAlert(), c.alert);
        EXPECT_FALSE(w.overlayShown());
    }
}

TEST(RemoveUnit, TheUnitsGoAtOnceAndTheirRowsAfter) {
    RulesWorld w;
    for (int i : {5, 7, 9}) w.state().UNITS[std::to_string(i)] = entry(10);
    int called = 0;
    removeUnit(w.view, {}, [&] { ++called; });
    // The callbacks of this call and of the empty one above share a counter, which must end at one
    // in total.
    removeUnit(w.view, {5, 9}, [&] { ++called; });
    EXPECT_EQ(w.state().UNITS.size(), 1u);
    EXPECT_EQ(w.state().UNITS.count("7"), 1u);
    EXPECT_TRUE(w.overlayShown());
    EXPECT_EQ(w.sent(), std::vector<std::string>{"DELETE FROM `units` WHERE "
                                                 "(`mid`=5 AND `index`=5) OR "
                                                 "(`mid`=5 AND `index`=9)"});
    w.reply("null");
    w.settle();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(w.overlayShown());
}

}  // namespace
}  // namespace game
