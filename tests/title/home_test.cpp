// The home hub over a scripted server: the party on the carousel in its slot order, the buttons and
// badges, the first visit's guide and the review offer's due rule.
#include <gtest/gtest.h>

#include <string>

#include "../core/form_decode.h"
#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/message_window.h"
#include "core/remote_table.h"
#include "core/text_data.h"
#include "screens/title/mode_home.h"
#include "screens/title/title_screens.h"

namespace game {
namespace {

using testing::findNamed;
using testing::GameFixture;
using testing::textsIn;

constexpr std::int64_t kNow = 1800000000;

class HomeTest : public ::testing::Test {
  protected:
    HomeTest() : elsewhere(f.addView("mode_test")) {
        registerTitleScreens(f.game());
        f.attach();
        PlayState& s = f.game().state;
        s.AID = 5;
        s.TimeMaster = kNow;
        s.ALERTS_LOAD = kNow;  // no look at the alerts row unless a test asks
        AppMasterRecord app;
        app.server = defaultServerMap();
        app.raidId = "3";
        s.APPMASTERS = app;
        PlayerRecord p;
        p.id = "5";
        p.power = 999;
        p.timebase = kNow;
        p.unit = 50;
        p.login = kNow;  // paid today
        p.logincount = 4;
        s.PLAYERS = p;
        MasterRecord m;
        m.id = "5";
        m.lv = 10;
        m.partyno = 1;
        s.MASTERS = m;
        for (int i = 1; i <= 5; ++i) {
            UnitRecord u;
            u.index = i;
            u.no = 10 + i;
            u.lv = i;
            s.UNITS[std::to_string(i)] = u;
        }
        s.PARTY = PartyList({PartySlots::fromText("1,2,3,4,5"), PartySlots{}, PartySlots{}});
        f.game().files.dataSaveSys("msg_home_1", "true");
    }
    ModeHome& home() { return *static_cast<ModeHome*>(f.game().view(ModeHome::kName)); }
    void enter() {
        f.switchTo(ModeHome::kName);
        ASSERT_EQ(f.gm().nowView(), &home());
    }
    platform::ObjectPtr named(const std::string& name) {
        return findNamed(f.p().stage().root(), name);
    }
    std::vector<std::string> sqlSent(const std::string& containing = "") {
        std::vector<std::string> out;
        for (const auto& s : f.http().sent())
            if (s.body.rfind("sql=", 0) == 0 && s.body.find(containing) != std::string::npos)
                out.push_back(s.body.substr(4));
        return out;
    }
    // A touch on the message window's veil turns its page.
    void touchVeil() {
        f.p().injectFingerDown(1, 160, 60);
        f.p().injectFingerUp(1, 160, 60);
        f.frames(5);
    }
    void leave() { f.switchTo("mode_test"); }

    GameFixture f;
    testing::RecordingView& elsewhere;
};

TEST_F(HomeTest, AFullPartyStandsLeaderFirstInTheSlotOrder) {
    enter();
    const CharaCarousel* c = home().carousel();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->chara.size(), 5u);
    const int slots[] = {3, 2, 1, 5, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c->chara[i].partyIndex, slots[i]);
        EXPECT_EQ(c->chara[i].no, 10 + slots[i]);
    }
    EXPECT_EQ(c->frontNo, 13);
    EXPECT_TRUE(named("arrow_left"));
    EXPECT_TRUE(named("swipe_area"));
    // Slots 2 and 1 stand on the left, 5 and 4 on the right.
    f.frames(60);
    EXPECT_LT(c->chara[1].group->x, 160);
    EXPECT_LT(c->chara[2].group->x, 160);
    EXPECT_GT(c->chara[3].group->x, 160);
    EXPECT_GT(c->chara[4].group->x, 160);
    // The nearest figure is drawn on top.
    EXPECT_EQ(c->chara[0].group->indexInParent(), c->chara[0].group->parent()->numChildren());
}

TEST_F(HomeTest, ATapOnThePlateOpensTheFrontUnitsCardAlsoAfterTurning) {
    enter();
    f.frames(60);
    f.p().injectTap(25, 300);  // the left arrow: slot 2 comes to the front
    f.frames(60);
    const CharaCarousel* c = home().carousel();
    EXPECT_EQ(c->frontNoIndex, 2);
    EXPECT_EQ(c->frontNo, 12);
    EXPECT_NEAR(c->degBase, -72, 1e-9);
    f.p().injectTap(160, 300);
    f.frames(30);
    EXPECT_GT(f.gm().status_view()->numChildren(), 0);
    EXPECT_NE(textsIn(*f.gm().status_view()).find(std::to_string(2)), std::string::npos);
}

TEST_F(HomeTest, AMissingUnitIsLeftOutAndAnEmptyPartyShowsNoCarousel) {
    PlayState& s = f.game().state;
    s.UNITS.erase("2");
    const auto figures = ModeHome::carouselFigures(s, *s.PARTY->party(1));
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[1], (std::pair<int, int>{11, 1}));
    s.PARTY = PartyList({PartySlots{}, PartySlots{}, PartySlots{}});
    enter();
    EXPECT_FALSE(home().carousel());
    EXPECT_FALSE(named("name_plate"));
}

TEST_F(HomeTest, OneFigureHasNoArrowsAndNoSwipe) {
    f.game().state.PARTY =
        PartyList({PartySlots::fromText("0,0,4,0,0"), PartySlots{}, PartySlots{}});
    enter();
    ASSERT_TRUE(home().carousel());
    EXPECT_EQ(home().carousel()->chara.size(), 1u);
    EXPECT_FALSE(named("arrow_left"));
    EXPECT_FALSE(named("swipe_area"));
    EXPECT_TRUE(named("name_plate"));
}

TEST_F(HomeTest, TheFriendBadgeShowsForWaitingRequestsOnlyWhileTheHomeStands) {
    f.http().queue({.urlContains = "dbiosql", .body = R"J([{"count(*)":"2"}])J"});
    enter();
    f.frames(5);
    ASSERT_TRUE(home().now->friend_alert);
    EXPECT_TRUE(home().now->friend_alert->isVisible);
    EXPECT_FALSE(home().now->message_aleart->isVisible);

    // Left before the count came: nothing is drawn.
    f.game().state.FRIEND_APP_QTY.reset();
    leave();
    enter();
    auto badge = home().now->friend_alert;
    leave();
    f.http().queue({.urlContains = "dbiosql", .body = R"J([{"count(*)":"2"}])J"});
    f.frames(5);
    EXPECT_EQ(f.game().state.FRIEND_APP_QTY, 2);
    EXPECT_FALSE(badge->isVisible);
}

// A read of what the home only shows (the friend count, the mails and their marks) that keeps
// failing leaves its part out with one alert, and the home stays: back at the title the same
// read would fail again.
TEST_F(HomeTest, AFailingReadOfWhatTheHomeShowsLeavesItOutWithOneAlert) {
    const struct {
        const char* what;
        bool count, marks, mails;
    } cases[] = {
        {"the friend count", true, false, false},
        {"the read marks", false, true, false},
        {"the mails", false, false, true},
        {"the friend count and the marks", true, true, false},
    };
    // Sent once and again as often as the protocol resends.
    auto failing = [&](const char* url) {
        for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i)
            f.http().queue({.urlContains = url, .status = 0, .body = "", .fail = true});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.game().state.FRIEND_APP_QTY.reset();
        f.game().state.MESSAGE_LOAD = 0;
        MailRecord kept{.id = 3, .mid = -1};
        f.game().state.MAILS.admin = {kept};
        // The friends live on "sub", the mails and their marks on "subex".
        const char* count = ":8101/gameapi/dbiosql";
        const char* marks = ":8102/gameapi/dbio.php";
        const char* mails = ":8102/gameapi/dbiosql";
        if (c.count)
            failing(count);
        else
            f.http().queue({.urlContains = count, .body = R"J([{"count(*)":"2"}])J"});
        if (c.marks)
            failing(marks);
        else
            f.http().queue({.urlContains = marks, .body = "NoData"});
        if (c.mails)
            failing(mails);
        else if (!c.marks)
            f.http().queue({.urlContains = mails, .body = "null"});
        enter();
        f.frames(30);
        EXPECT_EQ(f.gm().nowView(), &home());
        const auto open = f.p().alerts().open();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_NE(open[0].message, getTextData(3));
        f.p().alerts().answer(1);
        f.frames(60);
        ASSERT_EQ(f.gm().nowView(), &home()) << "no way back to the title";
        EXPECT_TRUE(f.p().alerts().open().empty());
        EXPECT_EQ(home().now->friend_alert->isVisible, !c.count);
        EXPECT_FALSE(home().now->message_aleart->isVisible);
        // Without its marks no mail is shown; a failed list keeps what it held.
        EXPECT_EQ(f.game().state.MAILS.admin.size(), c.marks ? 0u : 1u);
        EXPECT_EQ(f.game().state.MESSAGE_LOAD, c.marks || c.mails ? 0 : kNow);
        EXPECT_EQ(f.http().queuedReplies(), 0u);
        leave();
    }
}

TEST_F(HomeTest, TheScoreButtonSendsTheEventNumberOnlyWhenThereIsOne) {
    for (const char* raid : {"3", ""}) {
        f.game().state.APPMASTERS->raidId = raid;
        enter();
        const auto b = named("homeScore");
        ASSERT_TRUE(b);
        f.p().injectTap(b->x, b->y);
        f.frames(20);
        ASSERT_TRUE(f.gm().lastAsked());
        EXPECT_EQ(f.gm().lastAsked()->view, "mode_quest_raid");
        EXPECT_EQ(f.gm().lastAsked()->post,
                  *raid ? platform::Json({{"no", 3}}) : platform::Json::object());
    }
}

// The news page lies over the HUD: its close button takes the tap, and the HUD's buttons, under
// the page's backdrop, take none.
TEST_F(HomeTest, TheNewsPageClosesByItsButtonAboveTheHud) {
    f.game().state.APPMASTERS->infourl = "http://127.0.0.1:8100/news/";
    enter();
    const auto b = named("homeNews");
    ASSERT_TRUE(b);
    f.p().injectTap(b->x, b->y);
    f.frames(30);
    ASSERT_EQ(f.p().webViews().open().size(), 1u);
    const auto close = named("news_close");
    ASSERT_TRUE(close);
    f.p().injectTap(close->x, close->y);
    f.frames(30);
    EXPECT_TRUE(f.p().webViews().open().empty());
    EXPECT_FALSE(named("news_close"));
    EXPECT_EQ(f.gm().nowView(), &home());
    // Opened again and left: the page goes with the home.
    f.p().injectTap(b->x, b->y);
    f.frames(30);
    ASSERT_EQ(f.p().webViews().open().size(), 1u);
    leave();
    f.frames(60);
    EXPECT_TRUE(f.p().webViews().open().empty());
    EXPECT_FALSE(named("news_close"));
}

TEST_F(HomeTest, TheGuideOfALowLevelRunsTheFullDownloadAfterItsFourPages) {
    f.game().state.MASTERS->lv = 2;
    f.game().state.QUESTS["1"].data = "2";  // the first battle won
    f.game().files.dataSaveSys("msg_home_1", "");
    f.game().files.dataSaveSys("loadfilesTime", "1700000000");
    enter();
    EXPECT_TRUE(home().firstVisit());
    f.frames(20);
    EXPECT_NE(textsIn(*f.gm().front_message()).find("初めての戦い"), std::string::npos);
    touchVeil();
    touchVeil();
    // Page 3 points at the quest button with a sliding arrow.
    const auto arrows = testing::imagesWithPath(f.gm().front_message(), "image/effect/arrow.png");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->rotation, 90);
    touchVeil();
    EXPECT_TRUE(sqlSent("loadfiles").empty()) << "the download waits for the last page";
    touchVeil();
    f.frames(30);
    EXPECT_EQ(f.game().files.dataLoadSys("msg_home_1"), "true");
    EXPECT_EQ(f.game().files.dataLoadSys("loadfilesTime"), "0");
    const auto sql = sqlSent("loadfiles");
    ASSERT_FALSE(sql.empty());
    EXPECT_NE(sql.back().find("tag IN(0,1) AND modified > 0"), std::string::npos) << sql.back();

    // The next visit shows no guide.
    leave();
    enter();
    EXPECT_FALSE(home().firstVisit());
    f.frames(20);
    EXPECT_EQ(textsIn(*f.gm().front_message()).find("初めての戦い"), std::string::npos);
}

// After the first battle was lost (given up, or the party fell) the guide leaves out its praise;
// the rest of it, and the download after it, come all the same.
TEST_F(HomeTest, TheGuideAfterALostFirstBattleHasNoPraise) {
    f.game().state.MASTERS->lv = 1;
    f.game().state.QUESTS["1"].data = "";
    f.game().files.dataSaveSys("msg_home_1", "");
    enter();
    f.frames(20);
    EXPECT_EQ(textsIn(*f.gm().front_message()).find("初めての戦い"), std::string::npos);
    EXPECT_NE(textsIn(*f.gm().front_message()).find("この調子で"), std::string::npos);
    touchVeil();
    // The next page points at the quest button.
    EXPECT_EQ(testing::imagesWithPath(f.gm().front_message(), "image/effect/arrow.png").size(), 1u);
    touchVeil();
    touchVeil();
    f.frames(30);
    EXPECT_EQ(f.game().files.dataLoadSys("msg_home_1"), "true");
    EXPECT_FALSE(sqlSent("loadfiles").empty());
}

TEST(HomeReview, IsDueOnlyUnansweredWithAStoreAddressAndProgressInArea2) {
    PlayState s;
    s.PLAYERS = PlayerRecord{};
    AppMasterRecord app;
    app.columns["urliOS"] = "https://store.example/app";
    s.APPMASTERS = app;
    s.QUESTS["2"] = QuestRecord{};
    EXPECT_TRUE(ModeHome::storeReviewCheck(s, "iOS"));
    EXPECT_FALSE(ModeHome::storeReviewCheck(s, "Google"));  // no address for this build
    s.PLAYERS->review = 2;
    EXPECT_FALSE(ModeHome::storeReviewCheck(s, "iOS"));
    s.PLAYERS->review = 0;
    s.QUESTS.erase("2");
    s.QUESTS["1"] = QuestRecord{};
    EXPECT_FALSE(ModeHome::storeReviewCheck(s, "iOS"));
    s.QUESTS["2"] = QuestRecord{};
    s.APPMASTERS->columns["urliOS"] = "";
    EXPECT_FALSE(ModeHome::storeReviewCheck(s, "iOS"));
}

}  // namespace
}  // namespace game
