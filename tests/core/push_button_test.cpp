/*
 * Wires buttons with Push, injects taps and finger presses, and checks scale, sound, handler calls
 * and the tap lock frame by frame. The lock is read from the game rather than from a button, so a
 * tap on one button can shut out another. Time moves only through f.frames(), at 60 frames a
 * second, so a delay in milliseconds ends on the first frame at or after it: 90 ms ends on frame
 * 6, at 100 ms.
 */
#include "core/push_button.h"

#include <gtest/gtest.h>

#include "core/motions.h"
#include "game_fixture.h"
#include "kit_test_support.h"

namespace game {
namespace {

class PushTest : public ::testing::Test {
  protected:
    PushTest() { testing::installSounds(f.p()); }

    // The handler keeps a reference to calls, so the counter must outlive the button. It compares
    // with a raw pointer because a stored handler that held b itself would keep the button alive.
    std::shared_ptr<platform::Rect> button(double x, int& calls) {
        auto b = f.gm().front_ui()->newRect(x, 100, 40, 40);
        Push(f.game(), b, [&calls, this, raw = b.get()](const platform::TapEvent& e) {
            ++calls;
            EXPECT_EQ(e.target.get(), raw);  // the event names the button
            handlerFrames.push_back(f.p().clock().frame());
        });
        return b;
    }
    int clicks() { return testing::soundPlays(f.p(), "sound/click.wav"); }

    testing::GameFixture f;
    std::vector<std::uint64_t> handlerFrames;
};

TEST_F(PushTest, TapBouncesThenCallsTheHandlerOnTheFirstFrameAfter90ms) {
    int calls = 0;
    auto b = button(100, calls);
    f.p().injectTap(100, 100);
    f.frames(1);
    const std::uint64_t tapFrame = f.p().clock().frame();
    EXPECT_EQ(clicks(), 1);
    // Frames after the tap: scale, handler calls, lock held.
    const struct {
        int frame;
        double scale;
        int calls;
        bool locked;
    } timeline[] = {
        {0, 1.2, 0, true},   {2, 1.2, 0, true},  // 33 ms: still waiting 40 ms
        {3, 1.15, 0, true},                      // 50 ms: a quarter of the way back
        {5, 1.0, 0, true},                       // 83 ms: back at the base
        {6, 1.0, 1, false},                      // 100 ms: the lock is free and the handler ran
        {20, 1.0, 1, false},
    };
    int at = 0;
    for (const auto& t : timeline) {
        // Rows count frames from the tap while f.frames() takes a step, hence the difference; rows
        // must stay in ascending order.
        f.frames(t.frame - at);
        at = t.frame;
        // The scale holds at 1.2 for 40 ms and then returns over another 40 ms: at 50 ms that is
        // 1.2 - 0.2 * 10/40 = 1.15.
        EXPECT_NEAR(b->xScale, t.scale, 1e-9) << "frame +" << t.frame;
        EXPECT_NEAR(b->yScale, t.scale, 1e-9) << "frame +" << t.frame;
        EXPECT_EQ(calls, t.calls) << "frame +" << t.frame;
        EXPECT_EQ(tapLockHeld(f.game()), t.locked) << "frame +" << t.frame;
        EXPECT_EQ(tapLockHeld(f.game()), t.locked) << "frame +" << t.frame;
    }
    ASSERT_EQ(handlerFrames.size(), 1u);
    EXPECT_EQ(handlerFrames[0] - tapFrame, 6u);
}

TEST_F(PushTest, OneTapAtATime) {
    // Frames between the two taps (60 a second): 3 is 50 ms, 5 is 83 ms,
    // 6 is 100 ms: from 90 ms after the first tap the lock is free.
    const struct {
        int apart;
        int secondCalls;
    } cases[] = {{3, 0}, {5, 0}, {6, 1}, {7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        int first = 0, second = 0;
        auto a = button(60, first);
        auto b = button(200, second);
        const int clicksBefore = clicks();
        f.p().injectTap(60, 100);
        f.frames(c.apart);
        f.p().injectTap(200, 100);
        // One frame after the second tap an accepted bounce would still be in its 40 ms hold at
        // 1.2, so a scale of 1.0 proves the tap was refused.
        f.frames(1);
        if (c.secondCalls == 0) {
            EXPECT_EQ(b->xScale, 1.0);              // no bounce
            EXPECT_EQ(clicks(), clicksBefore + 1);  // no sound
        }
        f.frames(20);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, c.secondCalls);
        // The next pass puts buttons in the same places, and these handlers refer to counters that
        // end with this pass.
        a->removeSelf();
        b->removeSelf();
        f.frames(1);
    }
}

TEST_F(PushTest, ButtonRemovedDuringItsBounceFreesTheLock) {
    int first = 0, other = 0;
    auto a = button(60, first);
    auto b = button(200, other);
    f.p().injectTap(60, 100);
    f.frames(2);
    a->removeSelf();  // its screen went away
    // The lock is free at once, with no frame in between and well before its 90 ms are over.
    EXPECT_FALSE(tapLockHeld(f.game()));
    f.p().injectTap(200, 100);
    f.frames(20);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(other, 1);
}

TEST_F(PushTest, PressScalesUnderFocusAndLetsTheTouchThrough) {
    int calls = 0;
    auto b = button(100, calls);
    // A base scale other than 1 shows that the press multiplies it: 2 * 1.1 = 2.2, and the release
    // returns to 2, not to 1.
    b->xScale = b->yScale = 2;
    int below = 0;
    f.p().stage().addRuntimeTouchListener([&below](const platform::TouchEvent&) {
        ++below;
        return true;
    });
    platform::TweenParams spin;
    spin.props = {{"rotation", 90}};
    spin.time = 1000;
    f.p().tweens().to(b, spin);
    f.frames(6);
    f.p().injectFingerDown(1, 100, 100);
    f.frames(1);
    EXPECT_DOUBLE_EQ(b->xScale, 2.2);
    EXPECT_EQ(f.p().stage().focus(1), b);
    EXPECT_EQ(below, 1);  // not consumed
    const double r = b->rotation;
    f.frames(10);
    EXPECT_DOUBLE_EQ(b->rotation, r);     // its tweens wait while pressed
    f.p().injectFingerMove(1, 300, 300);  // moved away: still pressed
    f.frames(1);
    EXPECT_DOUBLE_EQ(b->xScale, 2.2);
    f.p().injectFingerUp(1, 300, 300);
    f.frames(1);
    EXPECT_DOUBLE_EQ(b->xScale, 2.0);
    EXPECT_EQ(f.p().stage().focus(1), nullptr);
    f.frames(1);
    EXPECT_GT(b->rotation, r);  // resumed
    EXPECT_EQ(calls, 0);        // not a tap
}

TEST_F(PushTest, WithoutPressFeedbackAPressChangesNothing) {
    int calls = 0;
    auto b = f.gm().front_ui()->newRect(100, 100, 40, 40);
    // The final false turns off the press feedback only; the tap still reaches the handler.
    Push(
        f.game(), b, [&calls](const platform::TapEvent&) { ++calls; }, false);
    f.p().injectFingerDown(1, 100, 100);
    f.frames(1);
    EXPECT_DOUBLE_EQ(b->xScale, 1.0);
    f.p().injectFingerUp(1, 100, 100);
    f.frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(PushTest, AMovingButtonIsPressedAndBouncedFromItsRestScale) {
    int calls = 0;
    auto b = button(100, calls);
    b->xScale = b->yScale = 0.5;
    repeatMotionB(f.p().tweens(), b, 500, {{"xScale", 0.6}, {"yScale", 0.6}});
    f.frames(20);
    ASSERT_GT(b->xScale, 0.5);
    f.p().injectFingerDown(1, 100, 100);
    f.frames(1);
    // The press works from the rest scale, 0.5 * 1.1 = 0.55, and not from the larger scale the
    // motion had reached.
    EXPECT_NEAR(b->xScale, 0.55, 1e-9);
    f.p().injectFingerUp(1, 100, 100);  // a tap: ends the motion
    f.frames(1);
    EXPECT_NEAR(b->xScale, 0.6, 1e-9);  // 1.2 times the rest scale
    f.frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(b->xScale, 0.5, 1e-9);
    EXPECT_NEAR(b->yScale, 0.5, 1e-9);
    // No tween is left, so the repeating motion was ended by the tap and not merely paused.
    EXPECT_EQ(f.p().tweens().count(), 0u);
}

TEST_F(PushTest, HoldingAButtonCancelsAPendingLongTouch) {
    int calls = 0;
    auto b = button(100, calls);
    bool cardOpened = false;
    f.game().ui.longTouch = f.p().timers().performWithDelay(
        1000, [&cardOpened](const platform::TimerEvent&) { cardOpened = true; });
    f.p().injectFingerDown(1, 100, 100);
    f.frames(5);
    EXPECT_TRUE(f.game().ui.longTouch);  // 83 ms: still pending
    f.frames(2);
    EXPECT_FALSE(f.game().ui.longTouch);
    // With these frames 77 have passed, about 1283 ms, so the 1000 ms timer would have fired had
    // it still been running.
    f.frames(70);
    EXPECT_FALSE(cardOpened);
    f.p().injectFingerUp(1, 100, 100);
    f.frames(1);
}

}  // namespace
}  // namespace game
