#include "platform/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A bare clock and tween engine, stepped one frame at a time.
class TweenTest : public ::testing::Test {
  protected:
    void frame() {
        clock.advanceFrame();
        tweens.step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    TweenParams params(std::map<std::string, double> props, double time,
                       std::function<void()> done = {}) {
        TweenParams p;
        p.props = std::move(props);
        p.time = time;
        p.onComplete = std::move(done);
        return p;
    }

    Clock clock;
    Tweens tweens{clock};
};

// Frame k runs at k * 1000/60 ms. Each row: a tween made between frames at
// frame 0, and the first frame at which it has completed.
TEST_F(TweenTest, CompletionFrameTimeline) {
    struct Row {
        double time, delay;
        int doneAt;
    };
    const Row rows[] = {
        {0, 0, 1},                    // never inside the call that made it
        {10, 0, 1},                   // a 10 ms tween ends on the next frame
        {16.67, 0, 2},                // just over one frame
        {100, 0, 6},                  // 100 ms = 6 frames exactly
        {101, 0, 7},   {10, 100, 7},  // delay 100 then 10 ms
        {1000, 0, 60},
    };
    for (const auto& r : rows) {
        Clock c;
        Tweens t{c};
        int doneFrame = 0;
        TweenParams p;
        p.time = r.time;
        p.delay = r.delay;
        p.onComplete = [&] { doneFrame = static_cast<int>(c.frame()); };
        t.to(std::make_shared<PlainTable>(), p);
        for (int f = 1; f <= 100 && doneFrame == 0; ++f) {
            c.advanceFrame();
            t.step();
        }
        EXPECT_EQ(doneFrame, r.doneAt) << "time " << r.time << " delay " << r.delay;
        EXPECT_EQ(t.count(), 0u);
    }
}

TEST_F(TweenTest, ValuesAdvanceByWholeFrames) {
    auto table = std::make_shared<PlainTable>();
    table->values["v"] = 0;
    // 50 ms = 3 frames: 1/3, 2/3, then exactly the end.
    tweens.to(table, params({{"v", 90}}, 50));
    EXPECT_DOUBLE_EQ(table->values["v"], 0);  // nothing before the first frame
    frame();
    EXPECT_NEAR(table->values["v"], 30, 1e-9);
    frame();
    EXPECT_NEAR(table->values["v"], 60, 1e-9);
    frame();
    EXPECT_EQ(table->values["v"], 90);
}

TEST_F(TweenTest, MadeInsideAFrameStartsInTheNext) {
    // A completion that chains the next step: one step per frame, never two.
    auto table = std::make_shared<PlainTable>();
    std::vector<std::uint64_t> doneFrames;
    std::function<void()> chain = [&] {
        doneFrames.push_back(clock.frame());
        if (doneFrames.size() < 4) tweens.to(table, params({}, 10, chain));
    };
    tweens.to(table, params({}, 10, chain));
    frames(10);
    EXPECT_EQ(doneFrames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

TEST_F(TweenTest, DelayReadsStartValuesWhenItBegins) {
    auto table = std::make_shared<PlainTable>();
    table->values["x"] = 0;
    TweenParams p = params({{"x", 100}}, 50);
    p.delay = 50;
    tweens.to(table, p);
    frame();
    table->values["x"] = 40;  // moved while the tween still waits
    frames(2);
    EXPECT_EQ(table->values["x"], 40);  // frame 3 = 50 ms: progress 0
    frame();
    EXPECT_NEAR(table->values["x"], 60, 1e-9);
    frames(2);
    EXPECT_EQ(table->values["x"], 100);
}

TEST_F(TweenTest, CancelStopsWithoutCompleting) {
    auto table = std::make_shared<PlainTable>();
    bool done = false;
    auto h = tweens.to(table, params({{"v", 10}}, 100, [&] { done = true; }));
    EXPECT_TRUE(tweens.isRunning(h));
    frames(2);
    tweens.cancel(h);
    const double at = table->values["v"];
    frames(10);
    EXPECT_FALSE(done);
    EXPECT_FALSE(tweens.isRunning(h));
    EXPECT_EQ(table->values["v"], at);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, PauseAndResumeContinueWhereItStopped) {
    auto table = std::make_shared<PlainTable>();
    table->values["v"] = 0;
    int doneFrame = 0;
    // 100 ms = 6 frames, linear 0..60: 10 per frame.
    auto h = tweens.to(table, params({{"v", 60}}, 100, [&] { doneFrame = int(clock.frame()); }));
    frames(2);
    EXPECT_NEAR(table->values["v"], 20, 1e-9);
    tweens.pause(h);
    frames(5);
    EXPECT_NEAR(table->values["v"], 20, 1e-9);
    EXPECT_TRUE(tweens.isRunning(h));
    tweens.resume(h);
    frame();
    EXPECT_NEAR(table->values["v"], 30, 1e-9);
    frames(10);
    EXPECT_EQ(doneFrame, 6 + 5);  // late by exactly the paused frames
}

TEST_F(TweenTest, CancelAndPauseByObject) {
    auto a = std::make_shared<PlainTable>();
    auto b = std::make_shared<PlainTable>();
    int doneA = 0, doneB = 0;
    tweens.to(a, params({{"x", 1}}, 100, [&] { ++doneA; }));
    tweens.to(a, params({{"y", 1}}, 100, [&] { ++doneA; }));
    tweens.to(b, params({{"x", 1}}, 100, [&] { ++doneB; }));
    tweens.pauseAll(a.get());
    frames(10);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    tweens.resumeAll(a.get());
    frames(10);
    EXPECT_EQ(doneA, 2);

    tweens.to(a, params({{"x", 5}}, 100, [&] { ++doneA; }));
    tweens.cancelAll(a.get());
    frames(10);
    EXPECT_EQ(doneA, 2);
}

TEST_F(TweenTest, FromSetsStartNowAndReturnsToCurrent) {
    auto table = std::make_shared<PlainTable>();
    table->values["y"] = 10;
    tweens.from(table, params({{"y", 160}}, 50));
    EXPECT_EQ(table->values["y"], 160);
    frame();
    EXPECT_NEAR(table->values["y"], 110, 1e-9);
    frames(2);
    EXPECT_EQ(table->values["y"], 10);
}

TEST_F(TweenTest, ContinuousLoopEndsWhereItStarted) {
    auto table = std::make_shared<PlainTable>();
    table->values["s"] = 1;
    TweenParams p = params({{"s", 2}}, 100);
    p.easing = Easing::ContinuousLoop;
    tweens.to(table, p);
    frames(3);  // half time: at the target
    EXPECT_NEAR(table->values["s"], 2, 1e-9);
    frames(3);
    EXPECT_EQ(table->values["s"], 1);
}

TEST_F(TweenTest, CompletionMayCancelOthersInTheSameFrame) {
    auto table = std::make_shared<PlainTable>();
    bool second = false;
    TweenHandle other;
    tweens.to(table, params({}, 10, [&] { tweens.cancel(other); }));
    other = tweens.to(table, params({}, 10, [&] { second = true; }));
    frame();
    EXPECT_FALSE(second);
}

// The scene graph's side: a removed object's tweens stop without completing,
// a delay on a plain table completes anyway.
class TweenDisplayTest : public ::testing::Test {
  protected:
    Platform p;
};

TEST_F(TweenDisplayTest, RemovedObjectStopsButDelayCompletes) {
    auto group = p.stage().root()->newGroup();
    auto rect = group->newRect(0, 0, 10, 10);
    bool rectDone = false, delayDone = false;
    TweenParams tp;
    tp.props = {{"x", 100}};
    tp.time = 100;
    tp.onComplete = [&] { rectDone = true; };
    p.tweens().to(rect, tp);
    p.tweens().delay(100, [&] { delayDone = true; });
    p.stepFrames(2);
    const double x = rect->x;
    group->removeSelf();  // the parent goes: the rect is removed with it
    p.stepFrames(10);
    EXPECT_FALSE(rectDone);
    EXPECT_TRUE(delayDone);
    EXPECT_EQ(rect->x, x);
    EXPECT_EQ(p.tweens().count(), 0u);
}

TEST_F(TweenDisplayTest, FreedObjectStopsWithoutCompleting) {
    // Held by nothing but the tween's weak handle once the test lets go: never part of the stage.
    auto rect = std::make_shared<Rect>(&p.stage(), 10, 10);
    bool done = false;
    TweenParams tp;
    tp.props = {{"x", 100}};
    tp.time = 100;
    tp.onComplete = [&] { done = true; };
    p.tweens().to(rect, tp);
    p.stepFrames(2);
    EXPECT_GT(rect->x, 0);
    rect.reset();
    p.stepFrames(10);
    EXPECT_FALSE(done);
    EXPECT_EQ(p.tweens().count(), 0u);
}

TEST_F(TweenDisplayTest, ObjectPropertiesByName) {
    auto img = p.stage().root()->newImage("no/such.png");
    auto rect = p.stage().root()->newRect(0, 0, 10, 20);
    TweenParams tp;
    tp.time = 10;
    tp.props = {{"filter.exposure", 0.5}, {"path.y1", -114}, {"alpha", 1.5}, {"rotation", 90}};
    p.tweens().to(img, tp);
    tp.props = {{"width", 30}, {"height", 5}};
    p.tweens().to(rect, tp);
    p.stepFrame();
    EXPECT_EQ(img->filter.exposure, 0.5);
    EXPECT_EQ(img->distortion.y1, -114);
    EXPECT_TRUE(img->distortion.enabled);
    EXPECT_EQ(img->alpha, 1.0);  // clamped
    EXPECT_EQ(img->rotation, 90);
    EXPECT_EQ(rect->width(), 30);
    EXPECT_EQ(rect->height(), 5);
}

}  // namespace
}  // namespace platform
