// What a screen starts through its visit scope ends before its final; what
// is kept goes on into the next screen.
#include "core/visit_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::RecordingView;

class VisitScopeTest : public ::testing::Test {
  protected:
    VisitScopeTest() : a(f.addView("a")), b(f.addView("b")) { f.attach(); }

    GameFixture f;
    RecordingView& a;
    RecordingView& b;
};

TEST_F(VisitScopeTest, WhatAVisitStartedStopsBeforeItsFinalAndKeptWorkGoesOn) {
    std::vector<std::string> fired;
    std::function<void(int)> answer;
    a.onInit = [&](const Post&) {
        VisitScope& v = a.visit();
        v.performWithDelay(
            100, [&](const platform::TimerEvent&) { fired.push_back("timer"); }, 0);
        v.delay(2000, [&] { fired.push_back("delay"); });
        auto box = f.gm().camera()->newRect(10, 10, 4, 4);
        platform::TweenParams tp;
        tp.props = {{"x", 300}};
        tp.time = 5000;
        tp.onComplete = [&] { fired.push_back("tween"); };
        v.to(box, tp);
        v.onFrame([&](const platform::FrameEvent&) { fired.push_back("frame"); });
        answer = v.guard([&](int) { fired.push_back("answer"); });
        // Kept: straight on the platform, it outlives the visit.
        f.p().tweens().delay(2000, [&] { fired.push_back("kept"); });
    };
    f.switchTo("a");
    f.frames(10);
    EXPECT_GT(a.visit().pending(), 0u);
    answer(1);
    ASSERT_FALSE(fired.empty());

    std::size_t pendingAtFinal = 99;
    b.onInit = [&](const Post&) { pendingAtFinal = a.visit().pending(); };
    f.switchTo("b");
    EXPECT_EQ(pendingAtFinal, 0u);
    EXPECT_FALSE(a.visit().active());
    EXPECT_TRUE(b.visit().active());

    fired.clear();
    f.frames(400);
    answer(1);  // an answer that comes after the screen was left
    EXPECT_EQ(fired, std::vector<std::string>{"kept"});
}

TEST_F(VisitScopeTest, ListenersMayEndThemselvesAndAScopeEndsTwiceSafely) {
    VisitScope scope(f.p());
    scope.begin();
    int calls = 0;
    int id = 0;
    id = scope.onFrame([&](const platform::FrameEvent&) {
        if (++calls == 2) scope.stopFrame(id);
    });
    f.frames(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scope.pending(), 0u);
    // What a scoped callback starts through the scope ends with it too.
    scope.delay(10, [&] { scope.delay(10, [&] { ++calls; }); });
    f.frames(1);
    scope.end();
    scope.end();
    f.frames(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.p().tweens().count(), 0u);
}

// The scope sweeps its lists of finished work only now and then: what still runs among many
// finished ones must be cancelled all the same, timers and tweens alike.
TEST_F(VisitScopeTest, WorkStillRunningAmongManyFinishedEndsWithTheScope) {
    VisitScope scope(f.p());
    scope.begin();
    int fired = 0, late = 0;
    scope.delay(5000, [&] { ++late; });
    scope.performWithDelay(5000, [&](const platform::TimerEvent&) { ++late; });
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 30; ++i) {
            scope.delay(10, [&] { ++fired; });
            scope.performWithDelay(10, [&](const platform::TimerEvent&) { ++fired; });
        }
        f.frames(2);
    }
    EXPECT_EQ(fired, 300);
    EXPECT_EQ(scope.pending(), 2u);
    scope.end();
    f.frames(400);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(f.p().tweens().count(), 0u);
}

// Work started on an object acts on it while it stands and is skipped once it is removed, with
// no hold on it meanwhile; the same work on a standing object runs and receives it.
TEST_F(VisitScopeTest, ObjectBoundWorkSkipsARemovedObject) {
    VisitScope scope(f.p());
    scope.begin();
    struct Run {
        std::vector<std::string> seen;
        std::function<void(int)> answer;
    };
    const auto start = [&](Run& run, const std::shared_ptr<platform::Rect>& box) {
        const auto mark = [&run](const char* what) {
            return [&run, what](const std::shared_ptr<platform::Rect>& obj) {
                run.seen.push_back(std::string(what) + ":" + obj->name);
            };
        };
        scope.delay(box, 100, mark("delay"));
        scope.performWithDelay(
            box, 50,
            [&run](const std::shared_ptr<platform::Rect>& obj, const platform::TimerEvent& e) {
                if (e.count <= 2) run.seen.push_back("timer:" + obj->name);
            },
            0);
        platform::TweenParams tp;
        tp.props = {{"x", 50}};
        tp.time = 100;
        scope.to(box, tp, mark("to"));
        scope.from(box, tp, mark("from"));
        run.answer = scope.guard(box, [&run](const std::shared_ptr<platform::Rect>& obj, int n) {
            run.seen.push_back("answer" + std::to_string(n) + ":" + obj->name);
        });
    };
    Run kept, gone;
    auto standing = f.gm().camera()->newRect(10, 10, 4, 4);
    standing->name = "a";
    auto removed = f.gm().camera()->newRect(10, 10, 4, 4);
    removed->name = "b";
    start(kept, standing);
    start(gone, removed);
    const std::weak_ptr<platform::Rect> weak = removed;
    removed->removeSelf();
    removed.reset();
    EXPECT_TRUE(weak.expired());  // nothing started on it holds it
    f.frames(20);
    kept.answer(1);
    gone.answer(1);
    std::sort(kept.seen.begin(), kept.seen.end());
    EXPECT_EQ(kept.seen, (std::vector<std::string>{"answer1:a", "delay:a", "from:a", "timer:a",
                                                   "timer:a", "to:a"}));
    EXPECT_TRUE(gone.seen.empty());
    // The repeating timer of the removed object ended; the standing one's runs on.
    EXPECT_EQ(scope.pending(), 1u);
    scope.end();
    kept.answer(2);  // after the visit
    EXPECT_EQ(kept.seen.size(), 6u);
}

}  // namespace
}  // namespace game
