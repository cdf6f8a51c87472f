/*
 * Checks the easing curves as pure functions from progress 0..1 to a value. Names are turned into
 * curves by easingFromName and evaluated by ease, first at their ends and then at chosen points
 * against values worked out by hand. The last test samples one curve over its whole range, because
 * its peak lies between the ends.
 */
#include "platform/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {
namespace {

// These curves finish at 1. The name continuousLoop is left out because it returns to 0, and it is
// checked separately.
const char* const kNames[] = {
    "linear",     "inQuad",     "outQuad",   "inOutQuad", "outInQuad",  "inCubic",    "outCubic",
    "inOutCubic", "outInCubic", "inQuart",   "outQuart",  "inOutQuart", "outInQuart", "inSine",
    "outSine",    "inOutSine",  "outInSine", "inExpo",    "outExpo",    "inOutExpo",  "outInExpo",
    "inCirc",     "outCirc",    "inOutCirc", "outInCirc", "outBack",    "outBounce",
};

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    for (const char* name : kNames) {
        auto e = easingFromName(name);
        ASSERT_TRUE(e) << name;
        // The ends are compared exactly, so an animation lands on its target value and not a
        // rounding error beside it.
        EXPECT_EQ(ease(*e, 0), 0) << name;
        EXPECT_EQ(ease(*e, 1), 1) << name;
        // Symmetric in-out and out-in forms pass the middle at one half.
        const std::string n = name;
        if (n.starts_with("inOut") || n.starts_with("outIn")) {
            EXPECT_NEAR(ease(*e, 0.5), 0.5, 1e-12) << name;
        }
    }
    auto loop = easingFromName("continuousLoop");
    ASSERT_TRUE(loop);
    EXPECT_EQ(ease(*loop, 0), 0);
    EXPECT_EQ(ease(*loop, 0.5), 1);
    EXPECT_EQ(ease(*loop, 1), 0);
    // Names are matched by case, and an unknown one gives no value instead of a default curve.
    EXPECT_FALSE(easingFromName("inoutquad"));
}

TEST(EasingTest, Midpoints) {
    struct Row {
        Easing e;
        double t, v;
    };
    // The two-part curves run a half-size copy in each half. InOutQuad at 0.25 is halfway through
    // its first half: 0.5 * 0.5² = 0.125. OutInQuad at the same point gives 0.5 * (1 - 0.5²) =
    // 0.375.
    const Row rows[] = {
        {Easing::Linear, 0.25, 0.25},
        {Easing::InQuad, 0.5, 0.25},
        {Easing::OutQuad, 0.5, 0.75},
        {Easing::InOutQuad, 0.25, 0.125},
        {Easing::OutInQuad, 0.25, 0.375},
        {Easing::InCubic, 0.5, 0.125},
        {Easing::OutCubic, 0.5, 0.875},
        {Easing::InQuart, 0.5, 0.0625},
        {Easing::OutQuart, 0.5, 0.9375},
        {Easing::InSine, 0.5, 1 - std::sqrt(0.5)},
        {Easing::OutSine, 0.5, std::sqrt(0.5)},
        {Easing::InExpo, 0.5, 1.0 / 32},
        {Easing::OutExpo, 0.5, 1 - 1.0 / 32},
        {Easing::InCirc, 0.5, 1 - std::sqrt(0.75)},
        {Easing::OutCirc, 0.5, std::sqrt(0.75)},
        {Easing::OutBounce, 0.5, 0.765625},
        {Easing::ContinuousLoop, 0.25, 0.5},
    };
    for (const auto& r : rows) EXPECT_NEAR(ease(r.e, r.t), r.v, 1e-12) << r.t;
}

TEST(EasingTest, OutBackOvershoots) {
    double peak = 0;
    // Samples in steps of 0.01 and keeps the highest value, which must be about a tenth beyond the
    // target.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, ease(Easing::OutBack, i / 100.0));
    EXPECT_GT(peak, 1.09);
    EXPECT_LT(peak, 1.11);
}

}  // namespace
}  // namespace platform
