/*
 * Loads stages through ModeGame::init and reads back the battle state, the network alert and the
 * loading overlay. StageFixture fills STAGE_MASTERS with one area of three stages; a test queues
 * its HTTP reply first and then calls enter, which starts the load and runs the frames that finish
 * it. The raid and arena battles carry their data in the init argument, so those parts queue no
 * reply.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/game_fixture.h"
#include "core/loading_overlay.h"
#include "core/view_names.h"
#include "screens/battle/mode_game.h"

namespace game::testing {
namespace {

using platform::Json;

struct StageFixture {
    StageFixture() {
        // The view has to be registered before it is looked up. The static_cast is unchecked and
        // holds because this very line registers a ModeGame under that name.
        fixture.game().registerView<ModeGame>(views::mode_game);
        view = static_cast<ModeGame*>(fixture.game().view(views::mode_game));
        AreaRecord area;
        area.id = "3";
        area.img = "2";
        area.block = "1";
        area.view = "湖";
        // Stage 1 has no map of its own, stage 2 replaces both img and block, and stage 3 replaces
        // img alone, so each kind of fallback to the area's "2" and "1" can be reached.
        area.stage = Json::array({Json{{"name", "一"}},
                                  Json{{"name", "二"}, {"map", {{"img", "5"}, {"block", "2"}}}},
                                  Json{{"name", "三"}, {"map", {{"img", "6"}}}}});
        StageMasters masters;
        masters[1][3] = area;
        fixture.game().state.STAGE_MASTERS = masters;
    }
    void enter(int stage) {
        view->init(Json{{"questtype", "normal"}, {"area", 3}, {"stage", stage}});
        fixture.frames(3);
    }
    // The row says area 3, stage 1 whichever stage was entered. dump() escapes the line breaks of
    // the map and the quotes of the enemy list, which travels as JSON text inside a string.
    static std::string row(const std::string& map, const std::string& enemy) {
        return Json{{"id", "9"},      {"area", "3"}, {"stage", "1"}, {"map", map},
                    {"enemy", enemy}, {"boss", ""},  {"adv", ""},    {"advend", ""}}
            .dump();
    }
    GameFixture fixture;
    ModeGame* view = nullptr;
};

TEST(LoadStage, AStageRowIsAskedForByAreaAndStageAndTakesTheAreaArt) {
    struct Case {
        int stage;
        const char* img;
        const char* block;
    };
    // Stages count from 1. Stage 3 takes img "6" from its own entry and block "1" from the area.
    const Case cases[] = {{1, "2", "1"}, {2, "5", "2"}, {3, "6", "1"}};
    for (const Case& c : cases) {
        StageFixture f;
        // Four lines of digits give rows() 4. The single digit 1 picks the enemy list's key "1",
        // and that entry's par of 5 ends up in dropPar under 1.
        f.fixture.http().queueReply(StageFixture::row("000000\n010000\n000000\n000000",
                                                      R"({"1":{"no":19,"lv":3,"par":5}})"));
        f.enter(c.stage);
        ASSERT_FALSE(f.fixture.http().sent().empty());
        const std::string body = f.fixture.http().sent().back().body;
        EXPECT_NE(body.find("stageDatas"), std::string::npos) << body;
        EXPECT_EQ(f.view->state().stageParams.img, c.img) << c.stage;
        EXPECT_EQ(f.view->state().stageParams.block, c.block) << c.stage;
        EXPECT_EQ(f.view->rows(), 4);
        ASSERT_EQ(f.view->state().enemyChara.count(1), 1u);
        EXPECT_EQ(f.view->state().dropPar.at(1), 5);
        EXPECT_FALSE(f.fixture.gm().nowLoadingGroup().shown());
    }
}

TEST(LoadStage, NoDataEndsInTheNetworkAlertAndAFailureLeavesTheOverlayUp) {
    {
        StageFixture f;
        f.fixture.http().queueReply("NoData");
        f.enter(1);
        EXPECT_TRUE(f.fixture.game().ui.ALERT.any());
        EXPECT_EQ(f.view->rows(), 0);
    }
    {
        StageFixture f;
        // Up to five requests in a row fail before the queue runs out. Unlike an answered
        // "NoData", this raises no alert and keeps the overlay shown.
        for (int i = 0; i < 5; ++i) f.fixture.http().queueFailure();
        f.enter(1);
        f.fixture.frames(10);
        EXPECT_FALSE(f.fixture.game().ui.ALERT.any());
        EXPECT_TRUE(f.fixture.gm().nowLoadingGroup().shown());
        EXPECT_EQ(f.view->rows(), 0);
    }
}

// A row that cannot be read ends like a stage that does not exist: the network alert, no party
// on the field and no clear.
TEST(LoadStage, AStageThatCannotBeReadEndsInTheNetworkAlert) {
    // In the third case the map holds a 1 but the list has no such key. In the last, the empty map
    // asks for a random one with no kinds to fill it.
    const struct {
        const char* name;
        std::string map, enemy, boss;
    } cases[] = {
        {"enemy list not JSON", "000000\n010000\n000000\n000000", "{broken", ""},
        {"enemy list a number", "000000\n010000\n000000\n000000", "7", ""},
        {"no kind for the digits", "000000\n010000\n000000\n000000", "{}", ""},
        {"boss list not JSON", "000000\n0B0000\n010000\n000000\n000000",
         R"({"1":{"no":19,"lv":3}})", "[{"},
        {"an empty map with no kinds", "", "{}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StageFixture f;
        Json row = Json::parse(StageFixture::row(c.map, c.enemy));
        row["boss"] = c.boss;
        f.fixture.http().queueReply(row.dump());
        f.enter(1);
        // The long run gives the battle time to move on, so a field without enemies would show up
        // here if it counted as a clear.
        f.fixture.frames(600);
        EXPECT_TRUE(f.fixture.game().ui.ALERT.any());
        EXPECT_TRUE(f.view->state().playerData.empty());
        EXPECT_NE(f.view->state().phase, BattlePhase::clear);
    }
    // A score battle whose row has no map: no boss to fight.
    StageFixture f;
    const Json boss = {{"no", 92},    {"lv", 1},       {"hp", 1000},   {"attack", 50},
                       {"speed", 34}, {"range", 1012}, {"special", 8}, {"score", 100}};
    // An empty map in raidData is not replaced by a random one, as it is for a stage row; it ends
    // in the alert with no enemy placed.
    f.view->init(
        Json{{"questtype", "raid"},
             {"raidData", {{"id", "1"}, {"map", ""}, {"img", ""}, {"block", "0"}, {"turn", "10"}}},
             {"areaName", "スコアバトル"},
             {"stageName", "boss Lv1"},
             {"boss", boss}});
    f.fixture.frames(600);
    EXPECT_TRUE(f.fixture.game().ui.ALERT.any());
    EXPECT_NE(f.view->state().phase, BattlePhase::clear);
    EXPECT_TRUE(f.view->state().enemyData.empty());
}

TEST(LoadStage, AnEmptyMapTextDrawsARandomMap) {
    StageFixture f;
    f.fixture.http().queueReply(StageFixture::row("", R"({"1":{"no":19,"lv":3,"app":10}})"));
    f.enter(1);
    // The map is drawn at random, so the test checks bounds, both ends included. With app at 10,
    // at least ten enemies are due.
    EXPECT_GE(f.view->rows(), 20);
    EXPECT_LE(f.view->rows(), 30);
    EXPECT_GE(f.view->state().enemyMax, 10);
}

TEST(LoadStage, TheArenaMapGivesEachOpponentItsSlotAndDropsTheEmptySlots) {
    GameFixture fixture;
    fixture.game().registerView<ModeGame>(views::mode_game);
    auto* view = static_cast<ModeGame*>(fixture.game().view(views::mode_game));
    // Numbers 11 and 13 share no 19 yet must stay separate entries, so the count is three
    // opponents and not two kinds.
    const Json units = {{"11", {{"no", 19}, {"lv", 5}, {"key", 1}}},
                        {"12", {{"no", 20}, {"lv", 5}, {"key", 2}}},
                        {"13", {{"no", 19}, {"lv", 6}, {"key", 3}}}};
    view->init(Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}, {"enemyUnits", units}});
    // No frames are run: the arena state is complete when init returns. No stage masters are set
    // here either, so the art does not come from an area.
    EXPECT_EQ(view->state().stageParams.img, "battle");
    EXPECT_EQ(view->state().stageParams.block, "2");
    EXPECT_EQ(view->state().enemyChara.size(), 3u);
    EXPECT_TRUE(view->state().dropPar.empty());
    EXPECT_EQ(view->state().enemyMax, 3);
    EXPECT_EQ(view->state().enemyQty, 3);
}

}  // namespace
}  // namespace game::testing
