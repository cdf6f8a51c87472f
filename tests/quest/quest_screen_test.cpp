// The quest screen on a headless game with a scripted server: the stage list and the payment
// that starts the battle.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "screens/quest/mode_quest.h"
#include "screens/quest/quest_screens.h"

namespace game {
namespace {

using platform::Json;
using testing::HudWorld;

class QuestScreen : public ::testing::Test {
  protected:
    static constexpr std::int64_t kNow = 1800000000, kBase = kNow - 100;
    // 2027-01-15 00:00 in Tokyo, and the same date's midnight in UTC.
    static constexpr std::int64_t kTokyoMidnight = 1799938800, kUtcMidnight = 1799971200;
    void SetUp() override {
        registerQuestScreens(w.game());
        w.addScreen(views::mode_game);
        w.localPlayer(10, 29, 5);  // full stamina at level 10
        PlayState& s = w.state();
        s.AID = 77;
        s.TimeMaster = kNow;
        s.PARTY = PartyList({PartySlots::fromText("0,0,1,0,0"), PartySlots::fromText("0,0,0,0,0"),
                             PartySlots::fromText("0,0,0,0,0")});
        UnitRecord u;
        u.index = 1;
        u.no = 13;
        s.UNITS["1"] = u;
        s.FRIEND = std::vector<std::int64_t>{};
        s.HELPER = Json::array();
        AreaRecord area;
        area.id = "1";
        area.view = "草原";
        for (int point : {2, 3, 4, 40, 5}) area.stage.push_back({{"name", "s"}, {"point", point}});
        StageMasters masters;
        masters[1][1] = area;
        s.STAGE_MASTERS = masters;
        s.QUESTS["1"].data = "3,2";
    }
    platform::ObjectPtr named(const std::string& n) {
        return testing::findNamed(w.gm().camera(), n);
    }
    void tapNamed(const std::string& n) {
        auto o = named(n);
        ASSERT_TRUE(o) << n;
        const platform::Point p = o->localToStage({0, 0});
        w.tap(p.x, p.y);
        w.frames(40);
    }
    platform::ObjectPtr onStage(const std::string& n) {
        return testing::findNamed(w.p().stage().root(), n);
    }
    // Requests sent since `from` whose body holds `part`.
    std::size_t sentWith(const std::string& part, std::size_t from = 0) {
        std::size_t n = 0;
        const auto& sent = w.fake().sent();
        for (std::size_t i = from; i < sent.size(); ++i)
            n += sent[i].body.find(part) != std::string::npos;
        return n;
    }
    void toStageList() {
        w.enter(views::mode_quest);
        w.frames(40);
        tapNamed("area_1");
        w.frames(40);
    }
    HudWorld w;
};

TEST_F(QuestScreen, StageListShowsClearedStagesAndTheNextTopFirst) {
    toStageList();
    const auto s3 = named("stage_3"), s2 = named("stage_2"), s1 = named("stage_1");
    ASSERT_TRUE(s3 && s2 && s1);
    EXPECT_FALSE(named("stage_4"));
    EXPECT_LT(s3->y, s2->y);
    EXPECT_LT(s2->y, s1->y);
    ASSERT_TRUE(testing::findNamed(s3, "stageNew"));
    EXPECT_FALSE(testing::findNamed(s2, "stageNew"));
    // The NEW badge stands above the stamina cost, not over it.
    std::optional<platform::Bounds> cost;
    const std::function<void(const platform::DisplayObject&)> walk = [&](const auto& o) {
        if (o.kind() == platform::DisplayKind::Text &&
            static_cast<const platform::Text&>(o).text() == "体力")
            cost = o.stageBounds();
        if (o.kind() == platform::DisplayKind::Group)
            for (const auto& c : static_cast<const platform::Group&>(o).children()) walk(*c);
    };
    walk(*s3);
    ASSERT_TRUE(cost);
    EXPECT_LE(testing::findNamed(s3, "stageNew")->stageBounds().yMax, cost->yMin);
    EXPECT_EQ(testing::imagesWithPath(s1, "image/quest/star.png").size(), 3u);
    EXPECT_EQ(testing::imagesWithPath(s2, "image/quest/star.png").size(), 2u);
}

TEST_F(QuestScreen, PaymentSavesStaminaThenAsksForTheBattle) {
    struct Case {
        std::int64_t power;
        const char* reply;
        bool timebaseMoves, battle;
    };
    const Case cases[] = {
        {29, "UPDATE", true, true}, {20, "UPDATE", false, true}, {29, "MISS", true, false}};
    for (const auto& c : cases) {
        w.state().PLAYERS->power = c.power;
        // A recent time base: no regeneration is due while the screen stands.
        w.state().PLAYERS->timebase = kBase;
        w.state().HELPER = Json::array();  // a battle start empties it
        w.gm().setView(views::mode_home);
        w.frames(60);
        toStageList();
        tapNamed("stageRow_2");
        w.frames(10);
        tapNamed("noHelperOk");
        w.fake().queueReply(c.reply);
        tapNamed("questGo");
        w.frames(30);
        EXPECT_EQ(w.state().PLAYERS->power, c.power - 3) << c.power;
        EXPECT_EQ(w.state().PLAYERS->timebase, c.timebaseMoves ? kNow : kBase) << c.power;
        const auto& asked = w.gm().lastAsked();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->view == views::mode_game, c.battle) << c.reply;
        if (c.battle) {
            EXPECT_EQ(asked->post["area"], 1);
            EXPECT_EQ(asked->post["stage"], 2);
            EXPECT_FALSE(asked->post.contains("helper"));
        }
        w.state().ALERTS_LOAD = 0;
        w.game().files.dataSaveSys("paidchains", "");
    }
}

// The game day is the date in the game's zone (Tokyo) while the device's is UTC: only a new game
// day since the title's login sends the player back to the title, and then no candidate is
// asked for.
TEST_F(QuestScreen, ANewGameDaySinceTheLoginSendsThePlayerBackToTheTitle) {
    struct Case {
        const char* name;
        std::int64_t login, now;
        bool newDay;
    };
    const Case cases[] = {
        {"past midnight in Tokyo, the same date on the device", kTokyoMidnight - 600,
         kTokyoMidnight + 600, true},
        {"past midnight on the device only", kUtcMidnight - 600, kUtcMidnight + 600, false},
        {"the same game day, the next date on the device", kTokyoMidnight + 60,
         kTokyoMidnight + 80000, false},
        {"no login yet", 0, kNow, false},
    };
    w.addScreen(views::mode_title);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayState& s = w.state();
        s.TITLE_LOGIN = c.login;
        s.TimeMaster = c.now;
        s.HELPER.reset();
        const std::size_t before = w.fake().sent().size();
        w.enter(views::mode_quest);
        w.frames(10);
        EXPECT_EQ(sentWith("sql=", before), c.newDay ? 0u : 1u);
        const auto alerts = w.p().alerts().open();
        ASSERT_EQ(alerts.size(), c.newDay ? 1u : 0u);
        if (c.newDay) {
            EXPECT_EQ(alerts[0].title, "確認");
            EXPECT_EQ(alerts[0].message, "日付が変わりました\n一度タイトルに戻ります");
            EXPECT_TRUE(w.gm().nowLoadingGroup().shown());
            ASSERT_TRUE(w.p().alerts().answer(1));
            w.frames(5);
            ASSERT_TRUE(w.gm().lastAsked());
            EXPECT_EQ(w.gm().lastAsked()->view, views::mode_title);
        }
        w.enter(views::mode_home);
    }
}

// The day is checked at the screen's entry: a midnight passing while the screen stands leaves
// the lists be, and the next visit sends the player back.
TEST_F(QuestScreen, AMidnightPassingOnTheScreenIsSeenAtTheNextVisit) {
    w.addScreen(views::mode_title);
    w.state().TITLE_LOGIN = kTokyoMidnight - 600;
    w.state().TimeMaster = kTokyoMidnight - 5;
    toStageList();
    w.state().TimeMaster = kTokyoMidnight + 5;
    w.frames(120);
    EXPECT_TRUE(w.p().alerts().open().empty());
    EXPECT_TRUE(named("stage_1"));
    w.enter(views::mode_home);
    w.enter(views::mode_quest);
    w.frames(10);
    ASSERT_EQ(w.p().alerts().open().size(), 1u);
    EXPECT_EQ(w.p().alerts().open()[0].message, "日付が変わりました\n一度タイトルに戻ります");
}

// An area's story is fetched when first needed and plays at its first stage list; later lists
// show the story button, which plays what the area kept, on this visit and the next.
TEST_F(QuestScreen, TheAreaStoryIsFetchedOnceAndKeptInTheArea) {
    AreaRecord& record = (*w.state().STAGE_MASTERS)[1][1];
    record.advflag = 1;
    // One step typed a character a frame, going on by itself.
    std::string line;
    for (int i = 0; i < 100; ++i) line += "あ";
    const std::string adv = R"([{"text":")" + line + R"(","auto":true}])";
    w.fake().queueReply(platform::dumpJson(Json{{"id", "1"}, {"adv", adv}}));
    toStageList();
    EXPECT_EQ(sentWith("stageMasters"), 1u);
    EXPECT_TRUE(onStage("advScene"));
    EXPECT_EQ(w.game().files.dataLoadSys("msg_quest_1_1"), std::optional<std::string>("true"));
    EXPECT_EQ(record.adv, adv);
    w.frames(600);
    ASSERT_FALSE(onStage("advScene")) << "the one auto step ends the scene";

    auto storyFromButton = [&] {
        ASSERT_TRUE(named("storyButton"));
        EXPECT_FALSE(onStage("advScene"));
        tapNamed("storyButton");
        EXPECT_TRUE(onStage("advScene"));
        w.frames(600);
    };
    tapNamed("questBack");
    tapNamed("area_1");
    w.frames(40);
    storyFromButton();
    w.enter(views::mode_home);
    toStageList();
    storyFromButton();
    EXPECT_EQ(sentWith("stageMasters"), 1u);
}

// A story the server does not hold ends in the network alert.
TEST_F(QuestScreen, AStoryTheServerLacksEndsInTheNetworkAlert) {
    (*w.state().STAGE_MASTERS)[1][1].advflag = 1;
    w.fake().queueReply("NoData");
    toStageList();
    EXPECT_FALSE(onStage("advScene"));
    EXPECT_EQ(w.p().alerts().open().size(), 1u);
    EXPECT_FALSE((*w.state().STAGE_MASTERS)[1][1].adv);
}

}  // namespace
}  // namespace game
