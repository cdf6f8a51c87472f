// Tagged handles, listener subscriptions and callback guards.
#include "platform/handle.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "platform/platform.h"

namespace platform {
namespace {

// The static assertions fail the build, not the run, if two handle kinds become interchangeable. A
// default handle is false and stands for no object.
TEST(Handles, KindsStayApart) {
    static_assert(!std::is_convertible_v<TimerHandle, TweenHandle>);
    static_assert(!std::is_same_v<AlertHandle, TextFieldHandle>);
    static_assert(!std::is_same_v<WebViewHandle, HttpRequestHandle>);
    EXPECT_FALSE(TimerHandle{});
    EXPECT_TRUE(TimerHandle{3});
    EXPECT_EQ(TweenHandle{4}, TweenHandle{4});
}

TEST(Subscriptions, RemoveTheirListenerWhenTheyGoOrAreReset) {
    Platform p;
    int frames = 0, system = 0;
    {
        Subscription frame = p.subscribeFrame([&](const FrameEvent&) { ++frames; });
        Subscription sys = p.subscribeSystem([&](SystemEventType) { ++system; });
        p.stepFrame();
        // Moved: the listener stays, removed once by its new owner.
        Subscription moved = std::move(frame);
        // The moved-from subscription is empty, so its destructor cannot remove the listener a
        // second time.
        EXPECT_FALSE(frame);
        p.injectSystem(SystemEventType::Suspend);
        p.stepFrame();
        sys.reset();
        p.injectSystem(SystemEventType::Resume);
        p.stepFrame();
    }
    p.stepFrames(3);
    // One frame ran before the move and two after it; the three steps outside the block no longer
    // count. The Resume event came after sys was reset, so system stays at 1.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(system, 1);
}

TEST(Subscriptions, AListenerMayDropItsOwnSubscription) {
    Platform p;
    int touches = 0;
    Subscription sub;
    // Declared first and assigned here, because the listener captures sub by reference. It drops
    // itself while it is being called, so even the release of the same tap is not counted.
    sub = p.stage().subscribeRuntimeTouch([&](const TouchEvent&) {
        ++touches;
        sub.reset();
        return true;
    });
    p.injectTap(10, 10);
    p.stepFrames(2);
    p.injectTap(10, 10);
    p.stepFrames(2);
    EXPECT_EQ(touches, 1);
}

TEST(CallbackGuards, CutWrappedCallbacksOnResetAndWhenTheyGo) {
    int calls = 0;
    std::function<void(int)> early, late;
    {
        CallbackGuard guard;
        early = guard.wrap([&](int n) { calls += n; });
        early(1);
        guard.reset();
        early(10);
        late = guard.wrap([&](int n) { calls += n; });
        late(100);
    }
    late(1000);
    // The calls with 1 and 100 came through. The ones with 10 and 1000 were made after the guard
    // was reset or destroyed, and did nothing. A reset guard can wrap new callbacks.
    EXPECT_EQ(calls, 101);
}

}  // namespace
}  // namespace platform
