// The white fade object on its own: its steps, its states and its refusals.
#include "core/fade.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace game {
namespace {

class FadeTest : public ::testing::Test {
  protected:
    // The platform is declared before the fade because members are built in order and the fade
    // takes the root of this platform's stage.
    platform::Platform p;
    Fade fade{*p.stage().root()};
};

TEST_F(FadeTest, StartsStoppedWithAFullWhiteOverTheStage) {
    EXPECT_EQ(fade.cased(), FadeCase::Stop);
    EXPECT_DOUBLE_EQ(fade.alpha(), 1);
    const auto b = fade.rect()->stageBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.yMin, 0);
    EXPECT_DOUBLE_EQ(b.xMax, 320);
    EXPECT_DOUBLE_EQ(b.yMax, 480);
    EXPECT_EQ(fade.rect()->fill, (platform::Color{255, 255, 255, 255}));
}

TEST_F(FadeTest, StepsSixValuesEachWayThenCompletes) {
    struct Case {
        double start, end;
        std::vector<double> shown;
    };
    const Case cases[] = {
        {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        {1, 0, {1, 0.8, 0.6, 0.4, 0.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // With 5 steps, setFade puts the start value up at once and the first fadePlay shows it
        // again, so 0 to 1 gives six plays: 0, 0.2, 0.4, 0.6, 0.8, 1.
        fade.setFade(c.start, c.end, 5);
        EXPECT_EQ(fade.cased(), FadeCase::Fade);
        EXPECT_DOUBLE_EQ(fade.alpha(), c.start);
        for (double a : c.shown) {
            fade.fadePlay();
            EXPECT_NEAR(fade.alpha(), a, 1e-9);
            EXPECT_EQ(fade.cased(), FadeCase::Fade);
        }
        // Reaching the end value is not yet completion: it takes a seventh play, which leaves the
        // alpha where it was.
        fade.fadePlay();
        EXPECT_EQ(fade.cased(), FadeCase::Complete);
        EXPECT_NEAR(fade.alpha(), c.end, 1e-9);
        fade.fadeStop();
        EXPECT_EQ(fade.cased(), FadeCase::Stop);
        EXPECT_DOUBLE_EQ(fade.alpha(), c.end);
    }
}

TEST_F(FadeTest, SetFadeIsIgnoredWhileFadingButNotOnceComplete) {
    fade.setFade(0, 1, 5);
    fade.fadePlay();
    fade.fadePlay();
    fade.setFade(1, 0, 5);
    EXPECT_NEAR(fade.alpha(), 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(fade.endAlpha(), 1);
    // Two plays ran before the refused setFade, so these five make the seven that a 5-step fade
    // needs to complete. Had the refused call restarted the count, the state would still be Fade
    // here.
    for (int i = 0; i < 5; ++i) fade.fadePlay();
    ASSERT_EQ(fade.cased(), FadeCase::Complete);
    fade.setFade(1, 0, 5);
    EXPECT_EQ(fade.cased(), FadeCase::Fade);
    EXPECT_DOUBLE_EQ(fade.endAlpha(), 0);
}

TEST_F(FadeTest, PlayAndStopDoNothingWhenStopped) {
    // Written straight to the rectangle so that a play or stop touching the alpha would show: 0.5
    // is neither end of a fade.
    fade.rect()->alpha = 0.5;
    fade.fadePlay();
    fade.fadeStop();
    EXPECT_EQ(fade.cased(), FadeCase::Stop);
    EXPECT_DOUBLE_EQ(fade.alpha(), 0.5);
}

TEST_F(FadeTest, StopMidwayJumpsToTheEnd) {
    fade.setFade(0, 1, 5);
    fade.fadePlay();
    fade.fadePlay();
    fade.fadeStop();
    EXPECT_EQ(fade.cased(), FadeCase::Stop);
    EXPECT_DOUBLE_EQ(fade.alpha(), 1);
    EXPECT_EQ(fade.alphaCount(), 0);
}

}  // namespace
}  // namespace game
