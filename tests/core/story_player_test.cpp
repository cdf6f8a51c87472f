/*
 * Plays short scripted scenes through makeADV and checks them frame by frame. A scene is a JSON
 * list of steps; it fades in, draws a step, types its line, waits for the motions and a touch, and
 * fades out after the last step. The tests drive this with injected taps and counted frames, so
 * most numbers here are frames at 60 per second. The scene is reached through the group it puts on
 * the story layer, and two counters record its shown and ended callbacks.
 */
#include "core/story_player.h"

#include <gtest/gtest.h>

#include "core/loading_overlay.h"
#include "game_fixture.h"
#include "kit_test_support.h"

namespace game {
namespace {

using platform::Json;

// At 60 frames a second, 500 ms is 500 * 60 / 1000 = 30 frames.
constexpr int kFadeFrames = 30;  // 500 ms

// The constructor installs the sounds, attaches the game and switches to the test screen before a
// scene can start. It also sets a player name, which the scenes put into their lines.
class StoryTest : public ::testing::Test {
  protected:
    StoryTest() : view(f.addView("mode_test")) {
        testing::installSounds(f.p());
        f.attach();
        f.switchTo("mode_test");
        f.game().state.MASTERS = MasterRecord{};
        f.game().state.MASTERS->name = "勇者";
    }

    // Starts the scene and runs the fade-in: step 1 is drawn in the last frame.
    void start(Json steps) {
        makeADV(
            view, std::move(steps), [this] { ++shownCalls; }, [this] { ++endedCalls; });
        f.frames(kFadeFrames + 1);
    }
    // The group holds only a weak pointer to its scene, so looking it up does not keep the scene
    // alive. The result is null when the group is gone or the scene has been freed.
    std::shared_ptr<AdvScene> scene() {
        auto g = testing::findNamed(f.gm().front_adv(), "advScene");
        if (!g) return nullptr;
        auto* w = g->attachedAs<std::weak_ptr<AdvScene>>("scene");
        return w ? w->lock() : nullptr;
    }
    // Reads the text as it is drawn, not the full line the scene holds, so a half-typed line comes
    // back as typed so far. No text object gives an empty string.
    std::string typed() {
        auto t = testing::findNamed(f.gm().front_adv(), "advText");
        return t ? testing::textsIn(*t) : std::string();
    }
    // A touch released in the next frame.
    void release(double x = 160, double y = 240) {
        f.p().injectTap(x, y);
        f.frames(1);
    }
    int cancels() { return testing::soundPlays(f.p(), "sound/cancel.wav"); }

    static Json step(const std::string& text) { return Json{{"text", text}}; }
    // The params key is left out when none are given. That matters for a replaced picture, which
    // takes over more from the old one when the key is missing.
    static Json pic(const std::string& name, const std::string& file, Json params = nullptr) {
        Json j = {{"name", name}, {"file", file}};
        if (!params.is_null()) j["params"] = std::move(params);
        return j;
    }

    testing::GameFixture f;
    testing::RecordingView& view;
    int shownCalls = 0, endedCalls = 0;
};

TEST_F(StoryTest, FadesInShowsAndTypesOneCharacterPerFrame) {
    // The loading overlay is put up first, so that the later check can show the scene takes it
    // down.
    f.gm().nowLoadingGroup().playFunc();
    makeADV(
        view, Json::array({step("あいう"), step("次")}), [this] { ++shownCalls; },
        [this] { ++endedCalls; });
    f.frames(1);
    auto s = scene();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, 1);
    EXPECT_DOUBLE_EQ(s->pointa["messageWindow"]->alpha, 0);
    EXPECT_DOUBLE_EQ(s->pointa["skip"]->alpha, 0);
    // One frame has run already, so this brings the count to 30, and the scene has not been
    // reported as shown. The next frame does that.
    f.frames(kFadeFrames - 1);
    EXPECT_EQ(shownCalls, 0);
    f.frames(1);  // the fade ends; step 1 is drawn in the same frame
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(s->mode, 2);
    EXPECT_FALSE(f.gm().nowLoadingGroup().shown());
    EXPECT_DOUBLE_EQ(s->pointa["skip"]->alpha, 1);
    EXPECT_DOUBLE_EQ(s->pointa["messageWindow"]->alpha, 1);
    EXPECT_DOUBLE_EQ(s->pointa["messageWindowB"]->alpha, 1);
    const char* expected[] = {"あ", "あい", "あいう", "あいう"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(typed(), expected[i]) << "frame " << i + 1;
        // For a line of n = 3 characters, frame 3 shows the whole text but the flag is set only in
        // frame 4, when there is nothing left to type.
        EXPECT_EQ(s->textFlag, i == 3) << "frame " << i + 1;  // complete on frame n + 1
        f.frames(1);
    }
    auto text = testing::findNamed(f.gm().front_adv(), "advText");
    EXPECT_DOUBLE_EQ(text->x, 160);
    EXPECT_DOUBLE_EQ(text->y, 430);
}

TEST_F(StoryTest, TouchesGoOnOnlyOnceTheLineIsTyped) {
    // Frames after the step was drawn at which a release comes; the line of
    // three characters is complete in frame 3 (after that frame's input).
    const struct {
        int at;
        bool goesOn;
    } cases[] = {{1, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        start(Json::array({step("あいう"), step("二")}));
        auto s = scene();
        const int before = cancels();
        // The release runs one frame itself, so it falls in frame c.at after the step was drawn.
        f.frames(c.at - 1);
        release();
        EXPECT_EQ(s->index, c.goesOn ? 2 : 1);
        // The cancel sound plays only for a touch that goes on, so a refused touch makes no noise.
        EXPECT_EQ(cancels(), before + (c.goesOn ? 1 : 0));
        // A line is never completed early.
        if (!c.goesOn) {
            EXPECT_EQ(s->index, 1);
        }
        // Ends the scene and runs its fade-out to the end, so that the next case starts with an
        // empty story layer.
        s->endScene();
        f.frames(kFadeFrames + 3);
    }
}

TEST_F(StoryTest, ReleaseOnTheLastStepEndsTheScene) {
    start(Json::array({{{"newimg", Json::array({pic("a", "navi/1")})},
                        {"pos", Json::array({{{"x", 40}}})},
                        {"text", "終"}}}));
    auto s = scene();
    f.frames(2);
    release();  // ends (mode 3), and the same frame starts the fade-out
    // The touch sets mode 3, and the same frame moves on to mode 4. By then the tails, the text,
    // the picture and the skip button no longer show, and only the veil and the window are left to
    // fade.
    EXPECT_EQ(s->mode, 4);
    EXPECT_TRUE(s->tailList.empty());
    EXPECT_DOUBLE_EQ(s->picture("a")->alpha, 0);
    EXPECT_EQ(typed(), "");
    EXPECT_FALSE(s->pointa["skip"]->isVisible);
    f.frames(1);
    EXPECT_GT(s->group()->alpha, 0);  // the veil and the empty window fade with the scene
    f.frames(kFadeFrames + 1);
    EXPECT_EQ(endedCalls, 1);
    EXPECT_FALSE(s->group()->exists());
    f.frames(10);
    // Ten more frames show that the ended callback does not come a second time.
    EXPECT_EQ(endedCalls, 1);
    EXPECT_EQ(shownCalls, 1);
}

TEST_F(StoryTest, NameAndLineBreaksAreSubstituted) {
    start(Json::array({step("ようこそ、mastersnameさん。￥ｎよろしく！"), {{"auto", true}}}));
    f.frames(20);
    EXPECT_EQ(typed(), "ようこそ、勇者さん。\nよろしく！");
    // The replaced text is stored back into the script, so the scene changes its own copy of the
    // steps.
    EXPECT_EQ(scene()->steps()[0]["text"], "ようこそ、勇者さん。\nよろしく！");  // written in place
    // A step without text types one blank.
    release();
    f.frames(2);
    EXPECT_EQ(scene()->line(), " ");
}

TEST_F(StoryTest, NamesAreNotSearchedAgain) {
    // The name itself contains both marks. They have to come out as they are, which shows that the
    // inserted name is not searched for marks again.
    f.game().state.MASTERS->name = "mastersname￥ｎ";
    start(Json::array({step("[mastersname]")}));
    f.frames(20);
    EXPECT_EQ(typed(), "[mastersname￥ｎ]");
}

// A touch is refused until the longest motion of the step is over. With times of 300 and 1000 ms
// that is 1000 ms, or 60 frames; without a time it is also 1000 ms, and 200 ms gives 12 frames. A
// motion for a picture that does not exist adds no wait.
TEST_F(StoryTest, MotionTimeIsTheLongestOfTheStep) {
    const struct {
        const char* name;
        Json transition;
        int waitFrames;  // frames after drawing until the motions are over
    } cases[] = {
        {"300, 1000 and jump",
         Json::array({{{"name", "a"}, {"params", {{"x", 100}, {"time", 300}}}},
                      {{"name", "b"}, {"params", {{"y", 50}, {"time", 1000}}}},
                      {{"name", "a"}, {"macro", "jump"}}}),
         60},
        {"default time", Json::array({{{"name", "a"}, {"p", {{"x", 10}}}}}), 60},
        {"params win over macro",
         Json::array({{{"name", "a"}, {"params", {{"x", 50}, {"time", 200}}}, {"macro", "turn"}}}),
         12},
        {"rev has no wait", Json::array({{{"name", "a"}, {"m", "rev"}}}), 0},
        {"no picture of that name", Json::array({{{"name", "z"}, {"params", {{"x", 1}}}}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json first = {{"newimg", Json::array({pic("a", "navi/1", {{"x", 160}, {"y", 280}}),
                                              pic("b", "navi/2", {{"x", 60}, {"y", 280}})})},
                      {"transition", c.transition},
                      {"text", "a"}};
        start(Json::array({first, step("b")}));
        auto s = scene();
        // The line is typed by frame 2; the motions end in the tween step of
        // frame waitFrames, after its input.
        const int lastRefused = std::max(1, c.waitFrames);
        f.frames(lastRefused - 1);
        release();
        EXPECT_EQ(s->index, 1);
        release();
        EXPECT_EQ(s->index, 2);
        s->endScene();
        f.frames(kFadeFrames + 3);
    }
}

TEST_F(StoryTest, TransitionsRewriteTheirStepsAndMove) {
    start(Json::array({{{"newimg", Json::array({pic("a", "navi/1", {{"x", 160}, {"y", 280}})})},
                        {"transition", Json::array({{{"name", "a"}, {"p", {{"x", 100}}}}})},
                        {"text", "a"}},
                       {{"transition", Json::array({{{"name", "a"},
                                                     {"params", {{"x", 50}, {"time", 200}}},
                                                     {"macro", "shake"}}})},
                        {"text", "b"}}}));
    auto s = scene();
    const Json& t = s->steps()[0]["transition"][0];
    // The short key p was rewritten to params, and the missing time was filled in as 1000.
    EXPECT_EQ(t["params"]["time"], 1000);
    EXPECT_EQ(t["params"]["x"], 100);
    auto a = s->picture("a");
    f.frames(30);
    // Halfway through the 60 frames, x has gone half the way from 160 to 100.
    EXPECT_NEAR(a->x, 130, 1e-9);  // linear
    f.frames(30);
    EXPECT_DOUBLE_EQ(a->x, 100);
    release();
    // This step names both params and a macro, and the params win. The picture slides from 100 to
    // 50 in 200 ms, which is these 12 frames.
    for (int i = 0; i < 12; ++i) {
        EXPECT_GE(a->x, 50 - 1e-9);  // no shake: only the tween runs
        f.frames(1);
    }
    EXPECT_DOUBLE_EQ(a->x, 50);
}

TEST_F(StoryTest, MacrosMoveAsTheirTablesSay) {
    const Json newimg = Json::array({pic("a", "navi/1", {{"x", 160}, {"y", 280}})});
    struct Check {
        int frame;
        double x, y, xScale;
    };
    // Frames count from the one that drew the step, and 0.75 is the default scale. A jump rises 20
    // by frame 6 and lands by 12. A turn mirrors the picture at frame 18 and back at 36. A shake
    // goes 10 to the left twice. The rev macro mirrors at once and stays so, and dance changes
    // nothing.
    const struct {
        const char* macro;
        std::vector<Check> checks;
    } cases[] = {
        {"jump", {{3, 160, 270, 0.75}, {6, 160, 260, 0.75}, {12, 160, 280, 0.75}}},
        {"turn", {{17, 160, 280, 0.75}, {18, 160, 280, -0.75}, {36, 160, 280, 0.75}}},
        {"shake",
         {{3, 150, 280, 0.75},
          {6, 160, 280, 0.75},
          {21, 150, 280, 0.75},
          {24, 160, 280, 0.75},
          {40, 160, 280, 0.75}}},
        {"rev", {{0, 160, 280, -0.75}, {30, 160, 280, -0.75}}},
        {"dance", {{0, 160, 280, 0.75}, {30, 160, 280, 0.75}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        start(Json::array({{{"newimg", newimg},
                            {"transition", Json::array({{{"name", "a"}, {"macro", c.macro}}})},
                            {"text", "x"}}}));
        auto a = scene()->picture("a");
        int at = 0;
        for (const auto& k : c.checks) {
            // The listed frames count from the start of the step, so only the difference is run:
            // from 3 to 6 takes 3 more frames.
            f.frames(k.frame - at);
            at = k.frame;
            EXPECT_NEAR(a->x, k.x, 1e-9) << "frame " << k.frame;
            EXPECT_NEAR(a->y, k.y, 1e-9) << "frame " << k.frame;
            EXPECT_DOUBLE_EQ(a->xScale, k.xScale) << "frame " << k.frame;
        }
        scene()->endScene();
        f.frames(kFadeFrames + 3);
    }
}

// Each step replaces or deletes pictures by name. What a new picture takes over depends on whether
// its entry has params, so the steps cover both cases.
TEST_F(StoryTest, ReplacedPicturesTakeOverFromTheOldOnes) {
    start(Json::array(
        {{{"newimg", Json::array({pic("a", "navi/1",
                                      {{"x", 100}, {"y", 200}, {"alpha", 0.5}, {"xScale", -0.6}}),
                                  pic("b", "navi/2")})},
          {"color", Json::array({{{"name", "b"}, {"params", {10, 20, 30, 255}}},
                                 {{"name", "z"}, {"params", {1, 1, 1, 1}}}})},
          {"text", "1"}},
         {{"newimg", Json::array({pic("a", "navi/3")})}, {"text", "2"}},
         {{"newimg", Json::array({pic("a", "navi/4", {{"yScale", 1}}), pic("b", "navi/5")})},
          {"text", "3"}},
         {{"newimg", Json::array({pic("a", "navi/6", {{"xScale", 1}})})}, {"text", "4"}},
         {{"del", Json::array({{{"name", "a"}}, {{"name", "none"}}})}, {"text", "5"}}}));
    auto s = scene();
    auto a1 = s->picture("a");
    EXPECT_EQ(a1->path(), "image/navi/1.png");
    EXPECT_DOUBLE_EQ(a1->yScale, 0.75);
    // The colour entry for z names no picture and is passed over, while the one for b is still
    // applied.
    EXPECT_EQ(s->picture("b")->fill, (platform::Color{10, 20, 30, 255}));
    f.frames(3);
    release();
    auto a2 = s->picture("a");
    EXPECT_FALSE(a1->exists());
    EXPECT_EQ(a2->path(), "image/navi/3.png");
    // Without params: place, scales and opacity of the old one.
    EXPECT_DOUBLE_EQ(a2->x, 100);
    EXPECT_DOUBLE_EQ(a2->y, 200);
    EXPECT_DOUBLE_EQ(a2->xScale, -0.6);
    EXPECT_DOUBLE_EQ(a2->alpha, 0.5);
    // Children count from 1, so the child at numChildren is the last one, drawn above the rest.
    EXPECT_EQ(s->imgGroup()->child(s->imgGroup()->numChildren()), a2);  // on top
    f.frames(3);
    release();
    auto a3 = s->picture("a");
    EXPECT_DOUBLE_EQ(a3->x, 100);  // only x and y are taken over with params
    // The params give only yScale, so the xScale of -0.6 and the opacity of 0.5 are not kept: they
    // return to the defaults 0.75 and 1.
    EXPECT_DOUBLE_EQ(a3->xScale, 0.75);
    EXPECT_DOUBLE_EQ(a3->yScale, 1);
    EXPECT_DOUBLE_EQ(a3->alpha, 1);
    f.frames(3);
    release();
    auto a4 = s->picture("a");
    EXPECT_DOUBLE_EQ(a4->y, 200);
    EXPECT_DOUBLE_EQ(a4->xScale, 1);
    // The same rule again: yScale was 1 in the step before, but this entry names only xScale, so
    // yScale is back at 0.75.
    EXPECT_DOUBLE_EQ(a4->yScale, 0.75);
    EXPECT_EQ(s->imgGroup()->child(s->imgGroup()->numChildren()), a4);  // above "b"
    f.frames(3);
    release();
    // The name none matches no picture, and that does not stop a from being deleted. A deleted
    // picture is gone from the lookup as well as from the stage.
    EXPECT_EQ(s->picture("a"), nullptr);
    EXPECT_FALSE(a4->exists());
    EXPECT_TRUE(s->picture("b"));
}

TEST_F(StoryTest, TailsStandAtAnXOrFollowAPicture) {
    start(Json::array(
        {{{"newimg", Json::array({pic("a", "navi/1", {{"x", 200}, {"y", 280}})})},
          {"transition", Json::array({{{"name", "a"}, {"params", {{"x", 80}, {"time", 500}}}}})},
          {"pos", Json::array({{{"x", 40}}, {{"name", "a"}}, {{"name", "ghost"}}, {{"y", 3}}})},
          {"text", "a"}},
         {{"pos", Json::array()}, {"text", "b"}}}));
    auto s = scene();
    // Of the four entries, one has an x and one names an existing picture. The ghost name and the
    // entry with only a y give no tail.
    ASSERT_EQ(s->tailList.size(), 2u);
    auto fixed = s->tailList[0].shape;
    auto follower = s->tailList[1].shape;
    EXPECT_DOUBLE_EQ(fixed->x, 40);
    EXPECT_DOUBLE_EQ(fixed->y, 445);
    ASSERT_EQ(fixed->numChildren(), 2);
    // The border is the first child, so it lies under the spike. Its points are the same but 8
    // higher, which leaves a rim showing.
    auto border = std::static_pointer_cast<platform::Line>(fixed->child(1));
    auto spike = std::static_pointer_cast<platform::Line>(fixed->child(2));
    EXPECT_EQ(spike->points, (std::vector<platform::Point>{{0, 0}, {15, -50}, {30, 0}}));
    EXPECT_EQ(border->points, (std::vector<platform::Point>{{0, -8}, {15, -58}, {30, -8}}));
    EXPECT_DOUBLE_EQ(spike->strokeWidth, 20);
    EXPECT_EQ(spike->fill, s->pointa["messageWindow"]->fill);
    EXPECT_EQ(border->fill, s->pointa["messageWindowB"]->fill);
    // The picture moves for 500 ms, or 30 frames. The tail has to stand at the picture's x in each
    // of them, not one frame behind.
    for (int i = 0; i < 31; ++i) {
        EXPECT_DOUBLE_EQ(follower->x, s->picture("a")->x);
        f.frames(1);
    }
    EXPECT_DOUBLE_EQ(follower->x, 80);
    // The next step has an empty pos list, which clears the old tails.
    release();
    EXPECT_TRUE(s->tailList.empty());
    EXPECT_FALSE(fixed->exists());
}

TEST_F(StoryTest, AutoStepsGoOnByThemselves) {
    start(Json::array(
        {{{"newimg", Json::array({pic("a", "navi/1", {{"x", 100}, {"y", 280}})})},
          {"transition", Json::array({{{"name", "a"}, {"params", {{"x", 300}, {"time", 200}}}}})},
          {"text", " "},
          {"auto", true}},
         {{"text", " "}, {"auto", true}},
         step("終わり")}));
    auto s = scene();
    // The blank is complete after two frames, but the motion takes 200 ms, or 12 frames. An
    // automatic step waits for the later of the two, so at frame 11 it is still the first step.
    f.frames(11);
    EXPECT_EQ(s->index, 1);
    f.frames(1);  // 200 ms after it was drawn
    EXPECT_EQ(s->index, 2);
    EXPECT_FALSE(s->drawFlag);  // and the next step is drawn in that frame
    f.frames(1);                // its blank is complete: it goes on
    EXPECT_EQ(s->index, 3);
    // A set drawFlag means that the current step is still to be drawn.
    EXPECT_TRUE(s->drawFlag);
    f.frames(1);  // drawn in the frame after
    EXPECT_EQ(typed(), "終");
    f.frames(60);
    EXPECT_EQ(s->index, 3);  // a step without auto waits for a touch
}

TEST_F(StoryTest, EmptyLinesAndSkippedEntries) {
    start(Json::array({{{"text", ""}, {"auto", true}, {"del", Json::array({{{"name", "nobody"}}})}},
                       step("残り")}));
    auto s = scene();
    f.frames(1);
    // An empty line has no characters, so it is complete in frame 1 and the automatic step goes
    // on. Deleting an unknown picture does not hold it up.
    EXPECT_EQ(s->index, 2);  // complete at once
}

TEST_F(StoryTest, SkipAsksAndEndsTheScene) {
    start(Json::array({step("一"), step("二"), step("三")}));
    auto s = scene();
    f.frames(2);
    const int before = cancels();
    // The tap lies on the button, and the scene must not count it as a touch as well: no step
    // forward and no cancel sound, only the question.
    release(290, 20);  // the skip button: never a touch of the stage
    EXPECT_EQ(s->index, 1);
    EXPECT_EQ(cancels(), before);
    EXPECT_TRUE(f.game().ui.Message);
    f.frames(12);
    EXPECT_EQ(testing::textsIn(*f.gm().front_message()), "スキップしますか？");
    // "No" only closes the question; the scene goes on.
    f.p().injectTap(100, 320);
    f.frames(30);  // the button's 90 ms, then the question's 300 ms fade
    EXPECT_FALSE(f.game().ui.Message);
    EXPECT_EQ(s->mode, 2);
    release();
    EXPECT_EQ(s->index, 2);
    f.frames(3);
    release(290, 20);
    f.frames(12);
    f.p().injectTap(220, 320);  // yes
    f.frames(10);
    EXPECT_EQ(s->mode, 4);
    // The skip came at step 2, and the index now stands at the last step, 3. From there the scene
    // fades out as after a normal end.
    EXPECT_EQ(s->index, 3);
    EXPECT_EQ(typed(), "");
    f.frames(kFadeFrames + 2);
    EXPECT_EQ(endedCalls, 1);
    EXPECT_EQ(shownCalls, 1);
}

TEST_F(StoryTest, SceneSwallowsTouchesAndBringsTheFrameToTheFront) {
    f.game().gameFrontFrame = f.p().stage().root()->newGroup();
    // A newer group now covers the frame, so starting a scene has to raise the frame again.
    // Otherwise the check that it is the last child of the root would fail.
    f.p().stage().root()->newGroup();  // something put on top since
    // Both callbacks are left out here, so a scene has to run without them.
    makeADV(view, Json::array({step("a")}));
    auto root = f.p().stage().root();
    EXPECT_EQ(root->child(root->numChildren()), f.game().gameFrontFrame);
    // The count is taken after the scene has started, so touches from before it do not matter.
    const auto touches = view.touches.size();
    release();         // at once: the veil is touchable from the first frame
    release(290, 20);  // the skip button takes nothing before the scene plays
    f.frames(kFadeFrames + 5);
    release();
    EXPECT_EQ(view.touches.size(), touches);
    EXPECT_EQ(scene()->index, 1);  // the releases during the fade did nothing
}

TEST_F(StoryTest, EmptyListsAndNonLists) {
    // An empty list is still a scene: it fades in, reports that it is shown, then ends by itself
    // and leaves the story layer empty.
    start(Json::array());
    EXPECT_EQ(shownCalls, 1);
    f.frames(kFadeFrames + 3);
    EXPECT_EQ(endedCalls, 1);
    EXPECT_EQ(f.gm().front_adv()->numChildren(), 0);

    // Null, a string and an object are not lists. For these nothing is built and neither callback
    // runs, so the counters keep their values from the empty list.
    for (const Json& notAList : {Json(), Json("steps"), Json::object()}) {
        makeADV(
            view, notAList, [this] { ++shownCalls; }, [this] { ++endedCalls; });
        EXPECT_EQ(f.gm().front_adv()->numChildren(), 0);
    }
    f.frames(kFadeFrames * 3);
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(endedCalls, 1);
}

TEST_F(StoryTest, ASceneRemovedByItsScreenStopsWithoutEnding) {
    start(Json::array({step("a")}));
    auto s = scene();
    // The layer is emptied from outside, as a screen may do when it is left. That is not an end of
    // the scene, so the ended callback must not run.
    f.gm().front_adv()->removeAll();
    f.frames(kFadeFrames * 2);
    EXPECT_EQ(endedCalls, 0);
    // The pointer s in this test is the only owner left, so the scene is freed with it.
    EXPECT_EQ(s.use_count(), 1);  // the per-frame driver let go of it
}

}  // namespace
}  // namespace game
