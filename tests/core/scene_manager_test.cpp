// Screen switches, the white fade and the camera slide frame by frame,
// refusals while busy, touches with their sparkles and system events.
#include "core/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fade.h"
#include "core/network_error.h"
#include "core/text_data.h"
#include "game_fixture.h"
#include "platform/easing.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::LogCapture;
using testing::RecordingView;

// Three recording views share one fixture. Each keeps the posts its init received, its play count
// and the touches and system events it was given, while f.log holds the order of init and final
// calls across them.
class SceneManagerTest : public ::testing::Test {
  protected:
    SceneManagerTest() : a(f.addView("a")), b(f.addView("b")), c(f.addView("c")) { f.attach(); }

    std::string current() { return f.gm().nowView() ? f.gm().nowView()->viewName() : "-"; }
    double white() { return f.gm().fade().alpha(); }
    FadeCase cased() { return f.gm().fade().cased(); }

    // Must be declared before the references below, which are bound to views it creates.
    GameFixture f;
    RecordingView& a;
    RecordingView& b;
    RecordingView& c;
};

TEST_F(SceneManagerTest, LayersStackInDrawingOrder) {
    std::vector<std::string> names;
    for (const auto& child : f.p().stage().root()->children()) names.push_back(child->name);
    const std::vector<std::string> expected = {
        "back_ui",   "camera",        "fade",         "front_ui",        "status_view", "button_ui",
        "front_adv", "front_message", "touch_effect", "nowLoadingGroup", "slideBlocker"};
    // Without this stop, a shorter list would make the range on the next line run past its end.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 11), expected);
    // The blocker lies above the other listed layers but has alpha 0 while no slide is running.
    EXPECT_DOUBLE_EQ(f.gm().slideBlocker()->alpha, 0);
}

TEST_F(SceneManagerTest, WhiteFadeTimeline) {
    f.switchTo("a");
    ASSERT_EQ(current(), "a");
    f.log.clear();
    const int aPlays = a.plays;
    ASSERT_TRUE(f.gm().setView("b"));

    struct Row {
        int frame;
        double white;
        FadeCase cased;
        const char* view;
    };
    // The white rises by 0.2 a frame from frame 3 to full in frame 7. The views change under it in
    // frame 8, it stays full in frame 9, and falls by 0.2 a frame to 0 in frame 14. The fade still
    // counts as running there and stops one frame later.
    const Row rows[] = {
        {1, 0, FadeCase::Fade, "a"},    {2, 0, FadeCase::Fade, "a"},
        {3, 0.2, FadeCase::Fade, "a"},  {4, 0.4, FadeCase::Fade, "a"},
        {5, 0.6, FadeCase::Fade, "a"},  {6, 0.8, FadeCase::Fade, "a"},
        {7, 1, FadeCase::Fade, "a"},    {8, 1, FadeCase::Fade, "b"},
        {9, 1, FadeCase::Fade, "b"},    {10, 0.8, FadeCase::Fade, "b"},
        {11, 0.6, FadeCase::Fade, "b"}, {12, 0.4, FadeCase::Fade, "b"},
        {13, 0.2, FadeCase::Fade, "b"}, {14, 0, FadeCase::Fade, "b"},
        {15, 0, FadeCase::Stop, "b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        f.frames(1);
        EXPECT_NEAR(white(), r.white, 1e-9);
        EXPECT_EQ(cased(), r.cased);
        EXPECT_EQ(current(), r.view);
        if (r.frame == 8) {
            // The old view plays once more, then final, then the new init.
            EXPECT_EQ(a.plays, aPlays + 8);
            EXPECT_EQ(f.log, (std::vector<std::string>{"final:a", "init:b"}));
        }
        // Refused and lost from the first frame to the last step.
        if (r.frame < 15) {
            // Frame 15 is left out because the manager is free again by then and would accept the
            // request.
            EXPECT_FALSE(f.gm().setView("c"));
            EXPECT_TRUE(f.gm().busy());
        }
    }
    // The new view is first played in the frame after its init, so frames 9 to 15 make seven
    // plays.
    EXPECT_EQ(b.plays, 7);
    EXPECT_FALSE(f.gm().busy());
    // Time enough for two more fades: a refused request is dropped, not carried out later.
    f.frames(30);
    EXPECT_EQ(current(), "b");
    EXPECT_TRUE(c.posts.empty());
}

TEST_F(SceneManagerTest, TouchesAndSystemEventsAreDroppedDuringAFade) {
    f.switchTo("a");
    // Without this the view would get no system event in any case, and the empty list below would
    // prove nothing.
    a.takesSystem = true;
    f.gm().setView("b");
    f.frames(3);
    f.p().injectTap(160, 240);
    f.p().injectSystem(platform::SystemEventType::Suspend);
    f.frames(1);
    EXPECT_TRUE(a.touches.empty());
    EXPECT_TRUE(a.systems.empty());
    EXPECT_EQ(f.gm().touch_effect()->numChildren(), 0);
}

TEST_F(SceneManagerTest, RequestInTheFrameTheFadeInEndsSwitchesAtOnce) {
    f.switchTo("a");
    f.gm().setView("b");
    bool accepted = false;
    b.onPlay = [&](const platform::FrameEvent&) {
        // The seventh play of b falls in frame 15, the one in which the fade stops.
        if (b.plays == 7) accepted = f.gm().setView("c");
    };
    f.frames(15);
    EXPECT_TRUE(accepted);
    // No fade-out: the white jumps to full and fades in over the new view.
    EXPECT_EQ(current(), "c");
    EXPECT_DOUBLE_EQ(white(), 1);
    EXPECT_EQ(cased(), FadeCase::Fade);
    // The same seven frames as from frame 9 to 15 of a full fade: one at full white, five steps
    // down and the stop.
    f.frames(7);
    EXPECT_EQ(cased(), FadeCase::Stop);
    EXPECT_NEAR(white(), 0, 1e-9);
}

TEST_F(SceneManagerTest, TheLaterOfTwoRequestsWinsAndKeepsWhatOnlyTheEarlierGave) {
    f.switchTo("a");
    ASSERT_TRUE(f.gm().setView("b", Post{{"stage", 3}}));
    // No frame has run since the first request, so the switch has not started and this one
    // replaces it; once the fade is under way it would be refused.
    ASSERT_TRUE(f.gm().setView("c"));
    f.frames(15);
    EXPECT_EQ(current(), "c");
    EXPECT_TRUE(b.posts.empty());
    ASSERT_EQ(c.posts.size(), 1u);
    EXPECT_EQ(c.posts[0], (Post{{"stage", 3}}));
    // The stored post is emptied once it has been handed over, so the next switch does not inherit
    // it.
    EXPECT_EQ(f.gm().post(), Post::object());

    // A slide kind given only by the earlier request stays in force too.
    ASSERT_TRUE(f.gm().setView("a", std::nullopt, std::string("downup")));
    ASSERT_TRUE(f.gm().setView("b"));
    f.frames(1);
    EXPECT_TRUE(f.gm().sliding());
    // With the frame before, this makes the 37 frames that a slide takes from start to end.
    f.frames(36);
    EXPECT_EQ(current(), "b");
    EXPECT_FALSE(f.gm().busy());
}

TEST_F(SceneManagerTest, PostIsAlwaysAnObject) {
    f.switchTo("a");
    f.gm().setView("b", Post(nullptr));
    f.frames(15);
    f.gm().setView("a");
    f.frames(15);
    ASSERT_EQ(a.posts.size(), 2u);
    ASSERT_EQ(b.posts.size(), 1u);
    // These cover a post left out, both through switchTo and directly, and one given as null;
    // views may read fields without checking the type first.
    for (const Post& p : {a.posts[0], a.posts[1], b.posts[0]}) {
        EXPECT_TRUE(p.is_object());
        EXPECT_TRUE(p.empty());
    }
}

TEST_F(SceneManagerTest, AnUnknownViewIsRefusedWithALogLine) {
    f.switchTo("a");
    LogCapture logs;
    EXPECT_FALSE(f.gm().setView("mode_nowhere"));
    EXPECT_EQ(f.gm().nextView(), nullptr);
    EXPECT_TRUE(logs.contains("mode_nowhere"));
    // The queued form checks the name as well, at the time of asking.
    f.gm().requestView("mode_elsewhere");
    EXPECT_TRUE(logs.contains("mode_elsewhere"));
    // A fade takes 15 frames, so a switch started by mistake would have finished by now.
    f.frames(20);
    EXPECT_EQ(current(), "a");
    EXPECT_FALSE(f.gm().busy());
}

// The last request is kept with its post and, when refused, why: a check can
// see that a screen asked for one that is not registered.
TEST_F(SceneManagerTest, TheLastRequestIsKeptAlsoWhenRefused) {
    f.switchTo("a");
    struct Case {
        const char* what;
        std::function<bool()> ask;
        const char* view;
        Post post;
        bool refused;
    };
    // The cases run in order and build on each other: the switch accepted in the first makes the
    // manager busy for the next ones, and the request queued in the third is carried out at the
    // end.
    const Case cases[] = {
        {"accepted",
         [&] {
             return f.gm().setView("b", Post{{"stage", 3}});
         },
         "b", Post{{"stage", 3}}, false},
        {"busy",
         [&] {
             return f.gm().setView("c", Post{{"n", 1}});
         },
         "c", Post{{"n", 1}}, true},
        {"queued while busy",
         [&] {
             return f.gm().requestView("c", Post{{"q", 2}});
         },
         "c", Post{{"q", 2}}, false},
        {"unknown, queued form", [&] { return f.gm().requestView("mode_home"); }, "mode_home",
         Post::object(), true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        const bool accepted = cs.ask();
        EXPECT_EQ(accepted, !cs.refused);
        const auto& asked = f.gm().lastAsked();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->view, cs.view);
        EXPECT_EQ(asked->post, cs.post);
        // The reason is a text, empty when the request was accepted or queued.
        EXPECT_EQ(asked->refused.empty(), !cs.refused);
        // Until a frame has run the switch is only pending, and the next case's request would
        // replace it instead of being refused as busy.
        if (std::string(cs.what) == "accepted") f.frames(1);  // the white fade starts
    }
    f.frames(60);
    EXPECT_EQ(current(), "c");  // the queued request, carried out after the fade
    // The refused request for the unknown view came after this one was queued and did not displace
    // it.
    EXPECT_EQ(c.posts.back(), (Post{{"q", 2}}));
    EXPECT_FALSE(f.gm().setView("mode_nowhere", Post{{"x", 2}}));
    EXPECT_EQ(f.gm().lastAsked()->refused, "not a registered view");
    EXPECT_EQ(f.gm().lastAsked()->post, (Post{{"x", 2}}));
}

TEST_F(SceneManagerTest, ARequestRepeatedDuringItsOwnSwitchLeavesItAsAsked) {
    f.switchTo("a");
    ASSERT_TRUE(f.gm().setView("b", Post{{"n", 1}}));
    f.frames(2);
    // Refused because the fade is running, but it names the view already being switched to, so the
    // record keeps the first request with its post and no reason for refusal.
    EXPECT_FALSE(f.gm().setView("b"));  // as the logo asks every frame
    ASSERT_TRUE(f.gm().lastAsked().has_value());
    EXPECT_EQ(f.gm().lastAsked()->post, (Post{{"n", 1}}));
    EXPECT_TRUE(f.gm().lastAsked()->refused.empty());
}

TEST_F(SceneManagerTest, DownupSlideTimeline) {
    f.switchTo("a");
    f.log.clear();
    ASSERT_TRUE(f.gm().setView("b", std::nullopt, std::string("downup")));
    auto ease = [](double t) { return platform::ease(platform::Easing::OutExpo, t); };
    const auto& camera = f.gm().camera();
    // Frame 1 only starts the slide. The first tween then runs to frame 19 and the second to frame
    // 37, 18 frames each; frame 38 shows that everything stays at rest.
    for (int k = 1; k <= 38; ++k) {
        SCOPED_TRACE(k);
        f.frames(1);
        double y = 0, alpha = 1;
        std::string view = "a";
        if (k == 1) {
            y = 0;
            alpha = 1;
        } else if (k <= 18) {
            y = 100 * ease((k - 1) / 18.0);
            alpha = 1 - ease((k - 1) / 18.0);
        } else if (k == 19) {
            // The first tween ends: the camera waits below, the views switch.
            y = 100;
            alpha = 0;
            view = "b";
        } else {
            // The limit matters in frame 38 alone, where 19/18 would go past the end of the tween.
            const double e = ease(std::min(1.0, (k - 19) / 18.0));
            y = 100 * (1 - e);
            alpha = e;
            view = "b";
        }
        EXPECT_NEAR(camera->x, 0, 1e-9);
        EXPECT_NEAR(camera->y, y, 1e-6);
        EXPECT_NEAR(camera->alpha, alpha, 1e-6);
        EXPECT_EQ(current(), view);
        const bool busy = k < 37;
        EXPECT_EQ(f.gm().busy(), busy);
        EXPECT_EQ(cased(), busy ? FadeCase::Fade : FadeCase::Stop);
        // The blocker is shown for exactly as long as the slide keeps the manager busy.
        EXPECT_DOUBLE_EQ(f.gm().slideBlocker()->alpha, busy ? 1 : 0);
        // The white is not stepped during a slide.
        EXPECT_DOUBLE_EQ(white(), 0);
        if (busy) {
            EXPECT_FALSE(f.gm().setView("c"));
        }
        if (k == 19) {
            EXPECT_EQ(f.log, (std::vector<std::string>{"final:a", "init:b"}));
        }
    }
    EXPECT_TRUE(c.posts.empty());
}

TEST_F(SceneManagerTest, SlideKindsMoveTheCameraOutAndBackIn) {
    struct Case {
        const char* kind;
        // Where the camera goes with the old view, and where it is placed before it returns with
        // the new one.
        platform::Point out, in;
    };
    // The camera comes back from the side opposite to where it left, except for downup, which
    // returns from the same side. An unknown kind moves nothing, but the alpha still fades and the
    // views still switch.
    const Case cases[] = {
        {"left", {100, 0}, {-100, 0}}, {"right", {-100, 0}, {100, 0}}, {"up", {0, 100}, {0, -100}},
        {"down", {0, -100}, {0, 100}}, {"downup", {0, 100}, {0, 100}}, {"sideways", {0, 0}, {0, 0}},
    };
    f.switchTo("a");
    const char* next = "b";
    const auto& camera = f.gm().camera();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.kind);
        EXPECT_EQ(SceneManager::slideOffset(cs.kind), cs.out);
        ASSERT_TRUE(f.gm().setView(next, std::nullopt, std::string(cs.kind)));
        // After 18 frames the first tween is at 17/18, one frame short of its end, so the old view
        // is still the current one.
        f.frames(18);
        const double e = platform::ease(platform::Easing::OutExpo, 17.0 / 18);
        EXPECT_NEAR(camera->x, cs.out.x * e, 1e-6);
        EXPECT_NEAR(camera->y, cs.out.y * e, 1e-6);
        EXPECT_NEAR(camera->alpha, 1 - e, 1e-6);
        f.frames(1);
        EXPECT_EQ(current(), next);
        EXPECT_EQ(camera->x, cs.in.x);
        EXPECT_EQ(camera->y, cs.in.y);
        f.frames(18);
        EXPECT_FALSE(f.gm().busy());
        EXPECT_DOUBLE_EQ(camera->x, 0);
        EXPECT_DOUBLE_EQ(camera->y, 0);
        EXPECT_DOUBLE_EQ(camera->alpha, 1);
        // The two views take turns, so that each kind makes a real switch. The names are compared
        // as text because next is a plain pointer.
        next = std::string(next) == "b" ? "a" : "b";
    }
}

TEST_F(SceneManagerTest, ASlideAskedInTheLastFrameOfAWhiteFadeStartsOnceItStops) {
    f.switchTo("a");
    f.gm().setView("b");
    bool accepted = false;
    b.onPlay = [&](const platform::FrameEvent&) {
        if (b.plays == 7) accepted = f.gm().setView("c", std::nullopt, std::string("downup"));
    };
    f.frames(15);
    ASSERT_TRUE(accepted);
    // Unlike a white fade asked in this frame, a slide does not switch at once: b is still shown
    // and has to move out first.
    EXPECT_TRUE(f.gm().sliding());
    EXPECT_NEAR(white(), 0, 1e-9);
    // Frame 15 already counted as the first frame of the slide, so 36 more complete its 37.
    f.frames(36);
    EXPECT_EQ(current(), "c");
    EXPECT_FALSE(f.gm().busy());
    EXPECT_DOUBLE_EQ(f.gm().camera()->alpha, 1);
}

TEST_F(SceneManagerTest, ASlideAskedWhenTheFadeOutCompletesGoesOnAsAWhiteFade) {
    f.switchTo("a");
    f.gm().setView("b");
    const int base = a.plays;
    bool accepted = false;
    a.onPlay = [&](const platform::FrameEvent&) {
        // Play base + 8 is the old view's last one, in the frame where the switch to b is due; the
        // request puts c in its place before that happens.
        if (a.plays == base + 8) accepted = f.gm().setView("c", std::nullopt, std::string("up"));
    };
    f.frames(8);
    ASSERT_TRUE(accepted);
    // The white is already full: the switch happens under it.
    EXPECT_EQ(current(), "c");
    EXPECT_FALSE(f.gm().sliding());
    EXPECT_DOUBLE_EQ(white(), 1);
    f.frames(7);
    EXPECT_FALSE(f.gm().busy());
    // The slide kind is used up although no slide took place, so it cannot turn the next switch
    // into one.
    EXPECT_FALSE(f.gm().fadeCase().has_value());
    EXPECT_TRUE(b.posts.empty());
}

TEST_F(SceneManagerTest, ARequestMadeByTheNewViewsInitIsKept) {
    f.switchTo("a");
    struct Case {
        const char* kind;  // "" for the white fade
    };
    for (const Case cs : {Case{""}, Case{"downup"}}) {
        SCOPED_TRACE(cs.kind);
        b.onInit = [&](const Post&) {
            // Accepted although the fade or slide that brought b in is still running: inside init
            // the old request is already done with, whereas a setView in the following frames
            // would be refused.
            EXPECT_TRUE(f.gm().setView("c", std::nullopt, std::string(cs.kind)));
        };
        ASSERT_TRUE(f.gm().setView("b"));
        // The longer case needs 15 frames for the fade to b and 37 for the slide to c, 52 in all.
        f.frames(80);
        EXPECT_EQ(current(), "c");
        EXPECT_FALSE(f.gm().busy());
        EXPECT_FALSE(f.gm().nextView());
        // The hook refers to cs, which ends with this pass, so it must not stay set.
        b.onInit = nullptr;
        f.switchTo("a");
    }
}

// Where setView refuses during a switch, requestView keeps the request and starts it when the
// manager is free.
TEST_F(SceneManagerTest, RequestedSwitchesWaitForTheFadeOrSlideToEnd) {
    f.switchTo("a");
    struct Case {
        const char* during;  // "" for the white fade
        int framesBefore;
    };
    // Frame 3 lies in the fade-out, with the old view still shown; frame 25 lies in the second
    // half of the slide, when b is already the current view.
    for (const Case cs : {Case{"", 3}, Case{"downup", 25}}) {
        SCOPED_TRACE(cs.during);
        ASSERT_TRUE(f.gm().setView("b", Post{{"x", 1}}, std::string(cs.during)));
        f.frames(cs.framesBefore);
        f.gm().requestView("c");
        EXPECT_EQ(f.gm().queuedView(), "c");
        f.frames(60);
        EXPECT_EQ(current(), "c");
        EXPECT_FALSE(f.gm().busy());
        EXPECT_FALSE(f.gm().queuedView().has_value());
        ASSERT_FALSE(c.posts.empty());
        // The queued request gave no post and gets an empty one: what b was sent does not pass on
        // to it.
        EXPECT_EQ(c.posts.back(), Post::object());
        f.switchTo("a");
    }
    // When idle it is an ordinary switch.
    f.gm().requestView("b");
    EXPECT_EQ(f.gm().nextView(), &b);
    EXPECT_FALSE(f.gm().queuedView().has_value());
}

TEST_F(SceneManagerTest, StatusViewIsEmptiedEveryFrameWhileASwitchIsPending) {
    f.switchTo("a");
    f.gm().status_view()->newRect(10, 10, 5, 5);
    f.frames(1);
    EXPECT_EQ(f.gm().status_view()->numChildren(), 1);
    f.gm().setView("b");
    f.frames(1);
    EXPECT_EQ(f.gm().status_view()->numChildren(), 0);
    // Put back during the switch to show that the layer is emptied again and not just once at the
    // start.
    f.gm().status_view()->newRect(10, 10, 5, 5);
    f.frames(1);
    EXPECT_EQ(f.gm().status_view()->numChildren(), 0);
    // This makes 17 frames since the request, past the 15 of the fade, so drawing on the layer
    // lasts again.
    f.frames(15);
    f.gm().status_view()->newRect(10, 10, 5, 5);
    f.frames(1);
    EXPECT_EQ(f.gm().status_view()->numChildren(), 1);
}

TEST_F(SceneManagerTest, ATouchGoesToTheViewAndStartsTwentySparkles) {
    f.switchTo("a");
    const auto& sparkles = f.gm().touch_effect();
    f.p().injectFingerDown(1, 100, 200);
    f.frames(1);
    ASSERT_EQ(a.touches, std::vector<platform::TouchPhase>{platform::TouchPhase::Began});
    ASSERT_EQ(sparkles->numChildren(), 20);
    for (const auto& s : sparkles->children()) {
        ASSERT_EQ(s->kind(), platform::DisplayKind::Image);
        EXPECT_EQ(std::static_pointer_cast<platform::Image>(s)->path(),
                  "image/effect/fever_screenB.png");
        EXPECT_DOUBLE_EQ(s->x, 100);
        EXPECT_DOUBLE_EQ(s->y, 200);
        // Scales come in steps of a tenth, from 0.1 to 0.5, so ten times the scale must be a whole
        // number.
        const double tenths = s->xScale * 10;
        EXPECT_NEAR(tenths, std::round(tenths), 1e-9);
        EXPECT_GE(s->xScale, 0.1 - 1e-9);
        EXPECT_LE(s->xScale, 0.5 + 1e-9);
    }
    f.frames(15);
    // Halfway they have moved out from the touch point.
    for (const auto& s : sparkles->children()) {
        const double d = std::hypot(s->x - 100, s->y - 200);
        EXPECT_GE(d, 17.5 - 1e-6);
        EXPECT_LE(d, 22.5 + 1e-6);
    }
    // Half a second after the touch the sparkles have removed themselves.
    f.frames(15);
    EXPECT_EQ(sparkles->numChildren(), 0);

    // A new touch removes the sparkles of the previous one.
    f.p().injectFingerUp(1, 100, 200);
    f.p().injectFingerDown(2, 50, 60);
    f.frames(1);
    f.p().injectFingerUp(2, 50, 60);
    f.p().injectFingerDown(3, 250, 400);
    f.frames(1);
    // Twenty and not forty: the set that finger 2 started one frame earlier is gone, and the
    // positions below show that those left belong to finger 3.
    ASSERT_EQ(sparkles->numChildren(), 20);
    for (const auto& s : sparkles->children()) EXPECT_DOUBLE_EQ(s->x, 250);
}

TEST_F(SceneManagerTest, NoSparklesWithTheEffectOffOrForATouchAnObjectTakes) {
    f.switchTo("a");
    f.game().ui.TOUCH_EFF = false;
    f.p().injectFingerDown(1, 100, 200);
    f.frames(1);
    // The setting affects the sparkles only; the view still gets the touch.
    EXPECT_EQ(a.touches.size(), 1u);
    EXPECT_EQ(f.gm().touch_effect()->numChildren(), 0);
    f.p().injectFingerUp(1, 100, 200);
    f.frames(1);

    f.game().ui.TOUCH_EFF = true;
    // The release above was recorded too, and would hide whether the next touch reached the view.
    a.touches.clear();
    auto button = f.gm().camera()->newRect(50, 50, 40, 40);
    // Returning true takes the touch, so it goes no further than the button.
    button->addTouchListener([](const platform::TouchEvent&) { return true; });
    f.p().injectFingerDown(2, 50, 50);
    f.frames(1);
    EXPECT_TRUE(a.touches.empty());
    EXPECT_EQ(f.gm().touch_effect()->numChildren(), 0);
}

TEST_F(SceneManagerTest, TheEndOfATouchCancelsAPendingLongTouch) {
    f.switchTo("a");
    bool fired = false;
    f.game().ui.longTouch =
        f.p().timers().performWithDelay(200, [&](const platform::TimerEvent&) { fired = true; });
    f.p().injectFingerDown(1, 100, 100);
    f.frames(1);
    // The beginning of a touch leaves the timer alone, as a long touch has to get past it; the end
    // is what cancels it.
    EXPECT_TRUE(f.game().ui.longTouch);
    f.p().injectFingerUp(1, 100, 100);
    f.frames(1);
    EXPECT_FALSE(f.game().ui.longTouch);
    // Another 500 ms, well past the 200 ms at which the timer was due.
    f.frames(30);
    EXPECT_FALSE(fired);
}

TEST_F(SceneManagerTest, SystemEventsReachAViewThatTakesThem) {
    f.switchTo("a");
    f.p().injectSystem(platform::SystemEventType::Suspend);
    f.frames(1);
    EXPECT_TRUE(a.systems.empty());
    a.takesSystem = true;
    f.p().injectSystem(platform::SystemEventType::Resume);
    f.frames(1);
    // Only the second event is listed: the one sent while the view took none was dropped, not kept
    // for later.
    EXPECT_EQ(a.systems, std::vector<platform::SystemEventType>{platform::SystemEventType::Resume});
}

TEST_F(SceneManagerTest, AViewsNetworkAlertHoldsALERTAndReturnsToTheTitleAfterAFade) {
    RecordingView& title = f.addView("mode_title");
    f.switchTo("a");
    ASSERT_TRUE(f.gm().setView("b"));
    // Two frames put the manager in the middle of a fade, so the answer below meets it busy and
    // its switch has to be queued.
    f.frames(2);
    NetworkErrorMessage(a);
    EXPECT_TRUE(f.game().ui.ALERT.any());
    ASSERT_EQ(f.p().alerts().open().size(), 1u);
    EXPECT_EQ(f.p().alerts().open().front().title, getTextData(2));
    ASSERT_TRUE(f.p().alerts().answer(1));
    f.frames(1);
    EXPECT_FALSE(f.game().ui.ALERT.any());
    // Answered during the fade: the switch waits for it to end.
    EXPECT_EQ(f.gm().queuedView(), "mode_title");
    // The running fade has 12 frames left and the one to the title takes 15, so 27 would be
    // enough.
    f.frames(40);
    EXPECT_EQ(f.gm().nowView(), &title);
    EXPECT_EQ(f.log.back(), "init:mode_title");
}

}  // namespace
}  // namespace game
