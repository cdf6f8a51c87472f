// The loading overlay: its steps of 50 ms, the count toward the time-out
// question (held back by ALERT) and the two answers to it.
#include "core/loading_overlay.h"

#include <gtest/gtest.h>

#include "core/text_data.h"
#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::RecordingView;

class LoadingOverlayTest : public ::testing::Test {
  protected:
    LoadingOverlayTest() : a(f.addView("a")), b(f.addView("b")) { f.attach(); }

    LoadingOverlay& overlay() { return f.gm().nowLoadingGroup(); }
    std::size_t openAlerts() { return f.p().alerts().open().size(); }
    // Frames until the overlay has counted `n` steps (one every 3 frames).
    void stepsUntil(int n) {
        // The cap of 6000 frames is worth 2000 steps, so a count that stalls ends the loop and
        // fails the caller's checks instead of hanging the run.
        for (int i = 0; i < 3 * 2000 && overlay().count() < n; ++i) f.frames(1);
    }

    // Must stay ahead of a and b: members are initialised in declaration order, and both refer to
    // views that this fixture's game owns.
    GameFixture f;
    RecordingView& a;
    RecordingView& b;
};

TEST_F(LoadingOverlayTest, IsBuiltStoppedAndHidden) {
    EXPECT_FALSE(overlay().shown());
    EXPECT_EQ(overlay().count(), 0);
    const auto& spinner = overlay().loading();
    EXPECT_DOUBLE_EQ(spinner->x, 160);
    EXPECT_DOUBLE_EQ(spinner->y, 240);
    EXPECT_EQ(overlay().imgA()->path(), "image/loading/1.png");
    EXPECT_EQ(overlay().imgB()->path(), "image/loading/2.png");
    EXPECT_DOUBLE_EQ(overlay().imgA()->xScale, 0.5);
    EXPECT_DOUBLE_EQ(overlay().imgB()->yScale, 0.5);
    ASSERT_EQ(spinner->numChildren(), 3);
    const auto text = std::static_pointer_cast<platform::Group>(spinner->child(3));
    EXPECT_DOUBLE_EQ(text->y, 60);
    // The white outline's eight copies and the black text on top.
    ASSERT_EQ(text->numChildren(), 9);
    const auto last = std::static_pointer_cast<platform::Text>(text->child(9));
    EXPECT_EQ(last->text(), "Now Loading...");
    EXPECT_EQ(last->fill, (platform::Color{0, 0, 0, 255}));
}

TEST_F(LoadingOverlayTest, CountsAStepEvery50msAndTurnsTheSpinner) {
    overlay().playFunc();
    EXPECT_TRUE(overlay().shown());
    EXPECT_EQ(overlay().count(), 1);
    f.frames(2);
    EXPECT_EQ(overlay().count(), 1);
    // The call itself counted step 1, so the next falls on frame 3; the 27 frames after that give
    // nine more, 2 + 9 = 11.
    f.frames(1);
    EXPECT_EQ(overlay().count(), 2);
    f.frames(27);
    EXPECT_EQ(overlay().count(), 11);
    // Ten turns started, nine of them done.
    EXPECT_NEAR(overlay().imgA()->rotation, 45, 1e-9);
    // A finished turn is 5 degrees, 9 x 5 = 45, and the second picture turns the other way.
    EXPECT_NEAR(overlay().imgB()->rotation, -45, 1e-9);

    // A screen's own call counts too and restarts the wait.
    f.frames(1);
    overlay().playFunc();
    EXPECT_EQ(overlay().count(), 12);
    // One frame of the old wait had passed before the call. Had that wait gone on, it would end
    // within these two frames and the count would read 13.
    f.frames(2);
    EXPECT_EQ(overlay().count(), 12);
    f.frames(1);
    EXPECT_EQ(overlay().count(), 13);
}

TEST_F(LoadingOverlayTest, StopHidesAndResets) {
    overlay().playFunc();
    f.frames(10);
    overlay().stopFunc();
    EXPECT_FALSE(overlay().shown());
    EXPECT_EQ(overlay().count(), 0);
    EXPECT_DOUBLE_EQ(overlay().imgA()->rotation, 0);
    EXPECT_DOUBLE_EQ(overlay().imgB()->rotation, 0);
    // Thirty frames would hold ten steps, so a timer still running after the stop would show here.
    f.frames(30);
    EXPECT_EQ(overlay().count(), 0);
    EXPECT_DOUBLE_EQ(overlay().imgA()->rotation, 0);
}

TEST_F(LoadingOverlayTest, SwallowsTouchesWhileShown) {
    f.switchTo("a");
    overlay().playFunc();
    f.p().injectTap(160, 240);
    f.frames(1);
    EXPECT_TRUE(a.touches.empty());
    // The same tap has to arrive once the overlay is down; otherwise a broken touch route would
    // pass the check above.
    overlay().stopFunc();
    f.p().injectTap(160, 240);
    f.frames(1);
    EXPECT_FALSE(a.touches.empty());
}

TEST_F(LoadingOverlayTest, AsksOncePer600CountedSteps) {
    overlay().playFunc();
    stepsUntil(599);
    EXPECT_EQ(openAlerts(), 0u);
    stepsUntil(600);
    ASSERT_EQ(openAlerts(), 1u);
    const auto alert = f.p().alerts().open().front();
    EXPECT_EQ(alert.title, getTextData(215));
    EXPECT_EQ(alert.message, getTextData(216));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{getTextData(217), getTextData(218)}));
    // Not held in ALERT: the count runs on while the question is up.
    EXPECT_FALSE(f.game().ui.ALERT.any());
    // 1300 lies past the second multiple of 600, so an unanswered question must not be joined by
    // another at 1200.
    stepsUntil(1300);
    EXPECT_EQ(openAlerts(), 1u);

    // Wait: the count starts again and the question comes after 600 more.
    ASSERT_TRUE(f.p().alerts().answer(1));
    f.frames(1);
    // A step may fall in the frame that handles the answer, so 0 and 1 are both right.
    EXPECT_LE(overlay().count(), 1);
    EXPECT_TRUE(overlay().shown());
    stepsUntil(599);
    EXPECT_EQ(openAlerts(), 0u);
    stepsUntil(600);
    EXPECT_EQ(openAlerts(), 1u);
}

TEST_F(LoadingOverlayTest, AnAlertHeldInALERTKeepsTheCountAtZero) {
    f.game().ui.ALERT.setWaiting();
    overlay().playFunc();
    // 2100 frames hold 700 steps, enough to bring up the question had they been counted.
    f.frames(3 * 700);
    EXPECT_EQ(overlay().count(), 0);
    EXPECT_EQ(openAlerts(), 0u);
    f.game().ui.ALERT.clear();
    f.frames(3);
    EXPECT_EQ(overlay().count(), 1);
}

TEST_F(LoadingOverlayTest, GoingBackToTheTitleWaitsForARunningFade) {
    RecordingView& title = f.addView("mode_title");
    f.switchTo("a");
    overlay().playFunc();
    stepsUntil(600);
    ASSERT_EQ(openAlerts(), 1u);
    struct Case {
        bool duringFade;
    };
    // The first round answers with no fade running. The second answers two frames into a fade to
    // b, so the title has to be queued and its own switch follows afterwards.
    for (const Case cs : {Case{false}, Case{true}}) {
        SCOPED_TRACE(cs.duringFade);
        if (cs.duringFade) {
            f.switchTo("a");
            // Stop and play set the count back, so the second question comes from a fresh run of
            // 600 steps.
            overlay().stopFunc();
            overlay().playFunc();
            stepsUntil(600);
            ASSERT_EQ(openAlerts(), 1u);
            ASSERT_TRUE(f.gm().setView("b"));
            f.frames(2);
        }
        ASSERT_TRUE(f.p().alerts().answer(2));
        f.frames(1);
        if (cs.duringFade) {
            EXPECT_EQ(f.gm().queuedView(), "mode_title");
        }
        f.frames(40);
        EXPECT_EQ(f.gm().nowView(), &title);
        EXPECT_FALSE(f.gm().busy());
    }
    EXPECT_EQ(title.posts.size(), 2u);
    // The title takes the overlay down itself.
    EXPECT_TRUE(overlay().shown());
}

}  // namespace
}  // namespace game
