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
    EXPECT_EQ(s.PARTY_MAX, 3);

    s.FRIEND = std::vector<std::int64_t>{};
    s.resetCachesAtTitleReady();
    EXPECT_FALSE(s.inappMenuFlag);
    EXPECT_FALSE(s.FRIEND);
}

}  // namespace
}  // namespace game
