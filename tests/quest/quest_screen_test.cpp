// The quest screen on a headless game with a scripted server: the stage list and the payment
// that starts the battle.
#include <gtest/gtest.h>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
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
    EXPECT_TRUE(testing::findNamed(s3, "stageNew"));
    EXPECT_FALSE(testing::findNamed(s2, "stageNew"));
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

}  // namespace
}  // namespace game
