/*
 * Drives the repeating motions on a small rectangle and checks its position, scale, alpha and
 * exposure at chosen frames. Each test gets its own platform and rectangle from the fixture,
 * starts a motion on the platform's tweens, then advances time by stepping frames. The frame
 * counts assume 60 frames a second, so 100 ms is 6 frames and 500 ms is 30.
 */
#include "core/motions.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"

namespace game {
namespace {

class MotionsTest : public ::testing::Test {
  protected:
    testing::KitPlatform kit;
    platform::Platform& p = kit.platform();
    std::shared_ptr<platform::Rect> obj = p.stage().root()->newRect(10, 20, 4, 4);
};

TEST_F(MotionsTest, RecordsRestAndTargetStates) {
    obj->xScale = 0.5;
    obj->yScale = 0.5;
    // The scales are set before the call because the call itself records the state: 0.5 becomes
    // the rest scale under the D keys and 0.6 the target under the A keys.
    repeatMotionB(p.tweens(), obj, 500, {{"xScale", 0.6}, {"yScale", 0.6}});
    EXPECT_EQ(obj->vars["Dx"], 10);
    EXPECT_EQ(obj->vars["Dy"], 20);
    EXPECT_EQ(obj->vars["DxScale"], 0.5);
    EXPECT_EQ(obj->vars["Dalpha"], 1);
    EXPECT_EQ(obj->vars["Drotation"], 0);
    EXPECT_EQ(obj->vars["tTime"], 500);
    EXPECT_EQ(obj->vars["AxScale"], 0.6);
    EXPECT_EQ(obj->vars["Ax"], 10);  // not moved: the value at the call
    auto rest = restScalesOf(*obj);
    ASSERT_TRUE(rest);
    EXPECT_DOUBLE_EQ(rest->x, 0.5);
}

TEST_F(MotionsTest, PingPongGoesThereAndBackUntilRemoved) {
    repeatMotionB(p.tweens(), obj, 500, {{"alpha", 0}});
    // 1 ms wait (one frame), then 500 ms legs of 30 frames each.
    p.stepFrames(1);
    EXPECT_DOUBLE_EQ(obj->alpha, 1);
    p.stepFrames(15);
    EXPECT_NEAR(obj->alpha, 0.5, 1e-9);
    p.stepFrames(15);
    EXPECT_DOUBLE_EQ(obj->alpha, 0);
    p.stepFrames(30);
    EXPECT_DOUBLE_EQ(obj->alpha, 1);
    p.stepFrames(10);
    // Removed 10 frames into a 30-frame leg; the 60 frames that follow would cover the rest of it
    // and a further leg.
    obj->removeSelf();
    p.stepFrames(60);
    EXPECT_EQ(p.tweens().count(), 0u);  // no further leg
}

TEST_F(MotionsTest, RepeatJumpsBackToRestAfterEachLeg) {
    obj->x = 0;
    repeatMotion(p.tweens(), obj, 100, {{"x", 10}});
    p.stepFrames(1);
    p.stepFrames(3);
    EXPECT_NEAR(obj->x, 5, 1e-9);
    p.stepFrames(3);  // the leg ends at 10 and starts again from the rest state
    // The end of a leg and the jump back share one frame, so x reads 0 here and the target 10 is
    // not seen.
    EXPECT_DOUBLE_EQ(obj->x, 0);
    p.stepFrames(3);
    EXPECT_NEAR(obj->x, 5, 1e-9);
}

TEST_F(MotionsTest, RoopCyclesThroughRestAndSteps) {
    roopMotion(p.tweens(), obj, 100, {{{"x", 30}}, {{"x", 40}, {"alpha", 0.5}}});
    EXPECT_EQ(obj->vars["indexMax"], 2);
    obj->x = 99;  // moved before the first step: the rest state wins
    p.stepFrames(1);
    const double expected[] = {10, 30, 40, 10, 30, 40, 10};
    for (double x : expected) {
        EXPECT_DOUBLE_EQ(obj->x, x);
        if (x == 40) {
            EXPECT_DOUBLE_EQ(obj->alpha, 0.5);
        }
        if (x == 10) {
            EXPECT_DOUBLE_EQ(obj->alpha, 1);  // the rest state resets alpha too
        }
        p.stepFrames(6);  // 100 ms
    }
}

TEST_F(MotionsTest, CancellingTheObjectsTweensEndsAMotion) {
    for (int kind = 0; kind < 4; ++kind) {
        auto o = p.stage().root()->newRect(0, 0, 4, 4);
        if (kind == 0) repeatMotion(p.tweens(), o, 100, {{"x", 5}});
        if (kind == 1) repeatMotionB(p.tweens(), o, 100, {{"x", 5}});
        if (kind == 2) roopMotion(p.tweens(), o, 100, {{{"x", 5}}});
        if (kind == 3) flashing(p.tweens(), o);
        p.stepFrames(kind == 0 ? 0 : 3);  // during the first wait, or mid-leg
        p.tweens().cancelAll(o.get());
        const double x = o->x;
        // Forty frames outlast both the 6-frame legs and the 18-frame flashing legs, so a motion
        // that rescheduled itself would show in the count. For flashing, which leaves x alone,
        // only the count tells.
        p.stepFrames(40);
        EXPECT_EQ(p.tweens().count(), 0u) << kind;
        EXPECT_DOUBLE_EQ(o->x, x) << kind;
    }
}

TEST_F(MotionsTest, FlashingTweensTheExposureBothWays) {
    flashing(p.tweens(), obj);
    EXPECT_EQ(obj->filter.kind, platform::FilterKind::Exposure);
    EXPECT_DOUBLE_EQ(obj->filter.exposure, 0);
    // A leg from 0 to 0.5 takes 18 frames, so 9 frames give 0.25; there is no waiting frame first.
    p.stepFrames(9);
    EXPECT_NEAR(obj->filter.exposure, 0.25, 1e-9);
    p.stepFrames(9);
    EXPECT_DOUBLE_EQ(obj->filter.exposure, 0.5);
    p.stepFrames(18);
    EXPECT_DOUBLE_EQ(obj->filter.exposure, 0);
    p.stepFrames(9);
    EXPECT_NEAR(obj->filter.exposure, 0.25, 1e-9);
}

}  // namespace
}  // namespace game
