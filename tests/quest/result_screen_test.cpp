// The quest result screen on the virtual clock with a scripted server: the reveal's times, the
// experience count through level-ups, the drops and the ways out.
#include <gtest/gtest.h>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "screens/quest/mode_result.h"
#include "screens/quest/quest_screens.h"

namespace game {
namespace {

using platform::Json;
using testing::HudWorld;

// Frames of 1/60 s.
int framesFor(double ms) {
    // The cast drops a fraction of a frame. The times used here all come out whole: 2750 ms is 165
    // frames, 100 ms is 6.
    return static_cast<int>(ms * 60 / 1000);
}

// Every test gets a new fixture, and with it a new world. Within a test each visit fetches the
// view under the same name, so one visit's values are read before the next is opened.
class ResultScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        registerQuestScreens(w.game());
        w.localPlayer(3, 10, 0);
        w.state().AID = 77;
        // The quest screen's guides would stand over the next visit.
        for (const char* key : {"msg_quest_type_2", "msg_quest_type_3"})
            w.game().files.dataSaveSys(key, "true");
    }
    // Opens the screen and steps to the frame where its reveal starts.
    ModeResult& open(Json post) {
        // A change of view still under way from an earlier visit has to settle first, for up to
        // 120 frames or two seconds.
        for (int i = 0; i < 120 && (w.gm().busy() || w.gm().nextView()); ++i) w.p().stepFrame();
        auto& r = *static_cast<ModeResult*>(w.game().view(views::mode_result));
        // The view can still hold the mode of its last visit, such as WaitTap, which would end the
        // waiting loop at once. This mark keeps the loop going until init writes a real mode.
        const auto unset = static_cast<ModeResult::Mode>(-1);
        if (r.now) r.now->mode = unset;  // until this visit's init
        EXPECT_TRUE(w.gm().setView(views::mode_result, post));
        // Reveal itself counts as waiting, so the loop ends on the first frame whose mode has
        // moved on from it. The tests' times count from that frame.
        for (int i = 0;
             i < 120 && (!r.now || r.now->mode == unset || r.now->mode == ModeResult::Mode::Reveal);
             ++i)
            w.p().stepFrame();
        return r;
    }
    void untilCounting(ModeResult& r) {
        for (int i = 0; i < 400 && r.now->mode != ModeResult::Mode::CountExp; ++i)
            w.p().stepFrame();
        // ASSERT_EQ returns from the function it stands in, which is why the helper is void; the
        // calling test goes on after a failure here.
        ASSERT_EQ(r.now->mode, ModeResult::Mode::CountExp);
    }
    static Json post(Json extra = Json::object()) {
        Json p = {
            {"area", 2},        {"stage", 1},     {"enemyBuster", 4},      {"turn", 9},
            {"deadCount", 0},   {"bonus", 1},     {"goldPlus", 120},       {"lvBefore", 3},
            {"expBefore", 0},   {"exp", 0},       {"unit", Json::array()}, {"new", Json::array()},
            {"starA", true},    {"starB", false}, {"starC", true},         {"getDia", 0},
            {"stageImage", "1"}};
        // A key given in extra replaces the whole default value, lists included, and a key without
        // a default, such as helper, is added.
        for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
        return p;
    }
    platform::ObjectPtr named(const std::string& n) {
        return testing::findNamed(w.gm().camera(), n);
    }
    bool messageOpen() { return w.gm().front_message()->numChildren() > 0; }
    void closeMessage() {
        w.tap(160, 240);
        w.frames(30);
    }
    HudWorld w;
};

TEST_F(ResultScreen, GoldFollowsTheRowsOrTheDiamondWindow) {
    ModeResult& r = open(post());
    w.frames(framesFor(2750));
    // The gold comes between 2750 ms, when value_2 already stands, and 2850 ms.
    EXPECT_TRUE(named("value_2"));
    EXPECT_FALSE(r.now->goldShown);
    w.frames(framesFor(100));
    EXPECT_TRUE(r.now->goldShown);

    ModeResult& d = open(post({{"getDia", 25}}));
    w.frames(framesFor(2550));
    EXPECT_TRUE(messageOpen());
    // Two more seconds, 4550 ms in all, is well past the 2850 ms of the first visit: the gold
    // waits for the window to close, not for a time.
    w.frames(120);
    EXPECT_FALSE(d.now->goldShown);
    // What the diamond window draws stands inside its frame.
    ASSERT_EQ(testing::imagesWithPath(w.gm().front_message(), "image/result/star.png").size(), 3u);
    const auto frame =
        testing::imagesWithPath(w.gm().front_message(), "image/ui/window_s.png").at(0);
    const platform::Bounds inside = frame->stageBounds();
    for (const char* part :
         {"image/result/bonus_b.png", "image/ui/icon_diamond.png", "image/result/star.png"})
        for (const auto& img : testing::imagesWithPath(w.gm().front_message(), part)) {
            const platform::Bounds b = img->stageBounds();
            EXPECT_TRUE(inside.contains(b.xMin, b.yMin) && inside.contains(b.xMax, b.yMax))
                << part << " at y " << b.yMin << "-" << b.yMax;
        }
    closeMessage();
    w.frames(framesFor(300));
    EXPECT_TRUE(d.now->goldShown);
}

TEST_F(ResultScreen, BonusBadgeShowsTheFactor) {
    for (int bonus : {0, 1, 2, 3}) {
        open(post({{"bonus", bonus}}));
        w.frames(framesFor(3000));
        // Factors 0 and 1 show no badge. From 2 on the picture's number is one less than the
        // factor: 2 shows bonus_1, 3 shows bonus_2.
        EXPECT_EQ(static_cast<bool>(named("bonusBadge")), bonus > 1) << bonus;
        for (int f : {1, 2})
            EXPECT_EQ(static_cast<bool>(named("bonus_" + std::to_string(f))), bonus - 1 == f)
                << bonus;
    }
}

TEST_F(ResultScreen, ExperienceCountsThroughLevelUps) {
    ModeResult& r = open(post({{"lvBefore", 1}, {"expBefore", 0}, {"exp", 25}}));
    untilCounting(r);
    // One step of 1 a frame: the level rises with the last of the 25.
    for (int i = 0; i < 40 && r.now->levelUps == 0; ++i) w.p().stepFrame();
    // Reaching the need exactly is enough: 25 of 25 raises the level and carries nothing, and the
    // count then stands at 0 of the 35 that level 2 asks for.
    EXPECT_EQ(r.now->levelUps, 1);
    EXPECT_EQ(r.now->exp, 0);
    EXPECT_EQ(r.now->expBefore, 0);
    EXPECT_EQ(testing::textsIn(*named("exp")), "0/35");
    w.frames(30);
    // The level-up picture stands in the window's top, not on the area's name plate.
    const platform::Bounds window =
        testing::imagesWithPath(w.gm().front_message(), "image/ui/window_m.png")
            .at(0)
            ->stageBounds();
    const platform::Bounds lvup =
        testing::imagesWithPath(w.gm().front_message(), "image/ui/lvup.png").at(0)->stageBounds();
    EXPECT_TRUE(window.contains(lvup.xMin, lvup.yMin) && window.contains(lvup.xMax, lvup.yMax))
        << lvup.yMin << "-" << lvup.yMax;
    EXPECT_EQ(r.now->mode, ModeResult::Mode::CountExp);  // the drops wait for the window
    closeMessage();
    EXPECT_NE(r.now->mode, ModeResult::Mode::CountExp);

    ModeResult& b = open(post({{"lvBefore", 2}, {"expBefore", 30}, {"exp", 25}}));
    untilCounting(b);
    // Steps of 2: the third reaches 36 of 35 and carries 1.
    for (int i = 0; i < 40 && b.now->levelUps == 0; ++i) w.p().stepFrame();
    EXPECT_EQ(b.now->levelUps, 1);
    // 30 goes to 32, 34 and 36; 6 of the 25 are used and 19 are left to count into level 3.
    EXPECT_EQ(b.now->exp, 19);
    EXPECT_EQ(b.now->lvBefore, 3);
    EXPECT_EQ(b.now->expBefore, 1);
    w.frames(30);
    // The count runs on beneath the open window to its exact end, 1 + 19 = 20, but the mode does
    // not move on while the window stands.
    EXPECT_EQ(b.now->exp, 0);
    EXPECT_EQ(b.now->expBefore, 20);
    EXPECT_EQ(b.now->mode, ModeResult::Mode::CountExp);
}

TEST_F(ResultScreen, DropsSayNewOnceAndNoneLeadsToThePrompt) {
    // The same unit drops twice and is listed as new twice; the mark goes to the first alone.
    ModeResult& r = open(post({{"unit", {13, 13}}, {"new", {13, 13}}}));
    w.frames(framesFor(3500));
    w.frames(30);
    EXPECT_TRUE(named("new_1"));
    EXPECT_TRUE(w.gm().camera());
    closeMessage();  // the card of the new unit
    w.frames(30);
    ASSERT_TRUE(named("unit2"));
    // Full tokens of half size, so ten fit across the stage side by side.
    EXPECT_NEAR(named("unit2")->contentWidth(), 25.5, 0.1);
    EXPECT_FALSE(named("new_2"));
    EXPECT_EQ(r.now->mode, ModeResult::Mode::WaitTap);

    ModeResult& none = open(post());
    w.frames(framesFor(3350));
    EXPECT_TRUE(named("noUnits"));
    w.frames(framesFor(150));
    EXPECT_EQ(none.now->mode, ModeResult::Mode::WaitTap);
    EXPECT_TRUE(named("resultOk"));
}

TEST_F(ResultScreen, WaysOutAndTheFriendOffer) {
    struct Case {
        int area, stage;
        const char* helperId;  // "" for none
        bool friendOf;
        const char* leadsTo;
        // 0 where the row has no stageType to check.
        int stageType;
    };
    // Rows three and four send the same area and stage: helper 55 is in the friend list set below
    // and leads on, 56 is not and brings the offer.
    const Case cases[] = {
        {1, 1, "", false, views::mode_home, 0},
        {1500, 3, "", false, views::mode_quest, 2},
        {2, 1, "55", true, views::mode_quest, 1},
        {2, 1, "56", false, "", 0},  // the offer stands
    };
    for (const auto& c : cases) {
        w.state().FRIEND = std::vector<std::int64_t>{55};
        Json extra = {{"area", c.area}, {"stage", c.stage}};
        // The helper's id is a text while FRIEND holds numbers, so 55 has to match across the two
        // types.
        if (*c.helperId)
            extra["helper"] = {{"id", c.helperId}, {"name", "x"}, {"leaderno", "13"},
                               {"leaderlv", "5"},  {"lv", "4"},   {"class", "1"}};
        ModeResult& r = open(post(extra));
        w.frames(framesFor(4000));
        ASSERT_EQ(r.now->mode, ModeResult::Mode::WaitTap) << c.area;
        w.tap(160, 200);
        if (!*c.leadsTo) {
            EXPECT_TRUE(named("offerText")) << c.helperId;
            continue;
        }
        ASSERT_TRUE(w.gm().lastAsked());
        EXPECT_EQ(w.gm().lastAsked()->view, c.leadsTo) << c.area;
        if (c.stageType) {
            EXPECT_EQ(w.gm().lastAsked()->post["stageType"], c.stageType);
        }
    }
}

}  // namespace
}  // namespace game
