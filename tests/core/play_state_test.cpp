/*
 * Fills a PlayState, runs its resets and checks what goes back to empty and what stays. The first
 * test checks members directly. The second compares whole JSON dumps, so a stray change to a
 * dumped member shows without being named. The last test pins the form of that dump, on which the
 * comparison rests.
 */
#include "core/play_state.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(PlayState, TitleEntryClearsRowsAndCachesButKeepsTheAccount) {
    PlayState s;
    s.AID = 12;
    s.TimeMaster = 1418694312;
    s.MASTERS = MasterRecord{.id = "12", .name = "ゆう"};
    s.APPMASTERS = AppMasterRecord{};
    s.PLAYERS = PlayerRecord{};
    s.BATTLES = ArenaRecord{};
    s.PARTY = PartyList({PartySlots{}});
    s.STAGE_MASTERS = StageMasters{};
    s.UNITS["1"] = UnitRecord{};
    s.BOOKS["10"] = 1;
    s.QUESTS["1"] = QuestRecord{};
    s.FRIEND = std::vector<std::int64_t>{3};
    // An empty array or map is enough here, since the checks after the reset ask whether the
    // member holds a value at all, not what is in it.
    s.HELPER = platform::Json::array();
    s.NEWS_OPEN = std::map<std::string, MailOpenRecord>{};
    s.FRIEND_APP_QTY = 2;
    s.MAILS.user.push_back(MailRecord{});
    s.MESSAGE_NAME["3"] = "a";
    s.ALERTS_LOAD = s.MESSAGE_LOAD = s.TITLE_LOGIN = 99;
    s.inappMenuFlag = true;
    s.LOCK = std::map<std::string, bool>{{"1", true}};
    s.HELPERLOG = std::map<std::string, bool>{};

    s.resetAtTitleEntry();
    EXPECT_FALSE(s.APPMASTERS || s.PLAYERS || s.BATTLES || s.PARTY || s.STAGE_MASTERS);
    EXPECT_FALSE(s.FRIEND || s.HELPER || s.NEWS_OPEN || s.FRIEND_APP_QTY);
    EXPECT_TRUE(s.UNITS.empty() && s.BOOKS.empty() && s.QUESTS.empty());
    EXPECT_TRUE(s.MAILS.user.empty() && s.MAILS.admin.empty() && s.MESSAGE_NAME.empty());
    EXPECT_EQ(s.ALERTS_LOAD + s.MESSAGE_LOAD + s.TITLE_LOGIN, 0);
    // Not the title's to clear.
    EXPECT_EQ(s.AID, 12);
    EXPECT_EQ(s.TimeMaster, 1418694312);
    ASSERT_TRUE(s.MASTERS);
    EXPECT_EQ(s.MASTERS->name, "ゆう");
    EXPECT_TRUE(s.inappMenuFlag);
    EXPECT_TRUE(s.LOCK && s.HELPERLOG);
    // Nothing above sets this, so 3 is the default and the reset must leave it alone.
    EXPECT_EQ(s.PARTY_MAX, 3);

    // The entry reset has already emptied FRIEND, so without a new value the last check would pass
    // whatever the second reset did.
    s.FRIEND = std::vector<std::int64_t>{};
    s.resetCachesAtTitleReady();
    EXPECT_FALSE(s.inappMenuFlag);
    EXPECT_FALSE(s.FRIEND);
}

// Each part of the state holds exactly what its reset covers: a member put
// in the wrong part would survive a reset it must not, or be lost by one.
TEST(PlayState, EachResetLeavesTheOtherPartsAsTheyWere) {
    PlayState s;
    s.AID = 5;
    s.inappMenuFlag = true;
    s.PLAYERS = PlayerRecord{.id = "5", .gold = 10};
    s.TITLE_LOGIN = 3;
    s.MESSAGE_NAME["1"] = "b";
    const platform::Json before = playStateToJson(s);

    // Each reset runs on its own copy of s, so neither sees the effects of the other.
    PlayState ready = s;
    ready.resetCachesAtTitleReady();
    platform::Json expected = before;
    expected["inappMenuFlag"] = false;
    expected["MESSAGE_NAME"] = platform::Json::object();
    EXPECT_EQ(playStateToJson(ready), expected);

    PlayState entry = s;
    entry.resetAtTitleEntry();
    // Here the default state is the starting point: of the five members set above, just these two
    // may still differ from it.
    expected = playStateToJson(PlayState{});
    expected["AID"] = 5;
    expected["inappMenuFlag"] = true;
    EXPECT_EQ(playStateToJson(entry), expected);
}

TEST(PlayState, DumpShowsRowsThroughTheirColumns) {
    PlayState s;
    EXPECT_EQ(playStateToJson(s)["MASTERS"], nullptr);
    EXPECT_EQ(playStateToJson(s)["PARTY"], nullptr);

    s.MASTERS = MasterRecord{.id = "12", .name = "ゆう", .lv = 4};
    s.UNITS["2"] = UnitRecord{.index = 2, .lv = 12};
    // Two parties are asked for but only data1 is filled, so the second one comes out as five
    // zeros.
    s.PARTY = partiesFromRecord(PartyRecord{.data1 = "0,2,1,3,0"}, 2);
    StageMasters areas;
    areas[1][999] = AreaRecord{};
    areas[2][1000] = AreaRecord{};
    s.STAGE_MASTERS = areas;
    s.MAILS.admin.push_back(MailRecord{.id = 40, .title = "t"});
    const platform::Json j = playStateToJson(s);
    EXPECT_EQ(j["MASTERS"]["name"], "ゆう");
    EXPECT_EQ(j["MASTERS"]["lv"], 4);
    EXPECT_EQ(j["MASTERS"]["class"], 1);
    EXPECT_EQ(j["UNITS"]["2"]["lv"], 12);
    EXPECT_EQ(j["PARTY"], platform::Json({"0,2,1,3,0", "0,0,0,0,0"}));
    // The outer keys become text and each inner map shrinks to the list of its keys; the area
    // records are not dumped.
    EXPECT_EQ(j["STAGE_MASTERS"], platform::Json({{"1", {999}}, {"2", {1000}}}));
    EXPECT_EQ(j["MAILS"]["admin"][0]["title"], "t");
    EXPECT_EQ(j["MAILS"]["user"], platform::Json::array());
}

}  // namespace
}  // namespace game
