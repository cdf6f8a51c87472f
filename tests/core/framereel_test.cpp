/*
 * Checks frame animations: how newAnim turns a list of image paths into a group with one visible
 * child, and how transSimpleAnimationFunc then moves that visibility along. The ticker's first
 * step runs inside the starting call and later ones come with each platform frame. The animation's
 * own timer, frame, fps and loop fields steer it, so they are set before it starts. An animation
 * that has played out is removed and reports its end; one removed by its owner does not.
 */
#include "core/framereel.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"

namespace game {
namespace {

class FramereelTest : public ::testing::Test {
  protected:
    testing::KitPlatform kit;
    platform::Platform& p = kit.platform();

    std::shared_ptr<FrameAnim> make(int frames, int fps, int loop) {
        std::vector<std::string> paths;
        for (int i = 1; i <= frames; ++i) {
            const std::string path = "image/effect/f" + std::to_string(i) + ".png";
            kit.image(path, 10 + i, 10);
            paths.push_back(path);
        }
        auto anim = framereel::newAnim(kit.env(), paths);
        p.stage().root()->insert(anim);
        anim->animTimer = 0;
        // Starts one before the first picture, so the ticker's first advance lands on frame 1,
        // which newAnim already shows.
        anim->frame = 0;
        // Despite the name, this is the number of ticker steps per picture: with 4, the picture
        // advances at steps 4, 8 and 12.
        anim->fps = fps;
        anim->maxFrame = frames;
        anim->loop = loop;
        return anim;
    }

    // Returns 0 when no frame is visible, which is also the result once the animation has lost its
    // children.
    static int visibleFrame(const FrameAnim& a) {
        int shown = 0;
        for (int i = 1; i <= a.numChildren(); ++i) {
            if (a.child(i)->isVisible) {
                EXPECT_EQ(shown, 0) << "two frames visible";
                shown = i;
            }
        }
        return shown;
    }
};

TEST_F(FramereelTest, NewAnimShowsFrameOneAndKeepsMissingFramesWhite) {
    kit.image("image/effect/a.png", 30, 20);
    // A file that is missing keeps its place as a white image, but an empty path ends the list, so
    // the fifth entry is dropped although its file exists.
    auto anim = framereel::newAnim(kit.env(), {"image/effect/a.png", "image/effect/none.png",
                                               "image/effect/a.png", "", "image/effect/a.png"});
    ASSERT_EQ(anim->frameCount(), 3);  // up to the first gap
    EXPECT_EQ(visibleFrame(*anim), 1);
    EXPECT_EQ(std::static_pointer_cast<platform::Image>(anim->child(2))->path(),
              "image/ui/white.png");
    anim->stopAtFrame(3);
    EXPECT_EQ(visibleFrame(*anim), 3);
    anim->stopAtFrame(9);  // outside the frames: nothing changes
    EXPECT_EQ(visibleFrame(*anim), 3);
}

TEST_F(FramereelTest, DownloadedFramesOnAndroidCarryTxt) {
    kit.documentImage("image/document/eff/1.png.txt", 6, 6);
    // Only the first picture exists, and only under its ".txt" name, so the lookup must add the
    // suffix to find it. The second falls back to white.
    auto anim = framereel::newAnim(kit.env(DeviceKind::Android),
                                   {"image/document/eff/1.png", "image/document/eff/2.png"});
    auto one = std::static_pointer_cast<platform::Image>(anim->child(1));
    EXPECT_EQ(one->path(), "image/document/eff/1.png.txt");
    EXPECT_EQ(one->base(), platform::BaseDir::Documents);
    EXPECT_EQ(std::static_pointer_cast<platform::Image>(anim->child(2))->path(),
              "image/ui/white.png");
}

// Step k of the ticker runs k - 1 frames after it was started.
struct StepCase {
    const char* name;
    int frames, fps, loop;
    std::vector<std::pair<int, int>> shownAtStep;  // step -> visible frame (0: removed)
    int removedAtStep;                             // 0: never
};

TEST_F(FramereelTest, TickerStepTables) {
    // Removal comes at (frames * loop + 1) * fps: (10 * 1 + 1) * 3 = 33 and (2 * 3 + 1) * 1 = 7.
    // The last picture thus gets its full time before the animation goes. With loop 0 it wraps
    // without end: step 400 is the 100th advance, an even one, so frame 2 shows.
    const StepCase cases[] = {
        {"fps 4 for ever",
         2,
         4,
         0,
         {{1, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 1}, {16, 2}, {400, 2}},
         0},
        {"fps 3 once", 10, 3, 1, {{29, 9}, {30, 10}, {32, 10}}, 33},
        {"three plays", 2, 1, 3, {{2, 2}, {3, 1}, {6, 2}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto anim = make(c.frames, c.fps, c.loop);
        int ended = 0;
        int endedAt = 0;
        // The callback reads this by reference, and the loop raises it before stepping the frame,
        // so endedAt holds the step in which the end was reported.
        int step = 1;
        transSimpleAnimationFunc(p.tweens(), anim, [&] {
            ++ended;
            endedAt = step;
        });
        // Running five steps past the removal would expose a second call of the end callback.
        const int last = std::max(c.removedAtStep + 5, c.shownAtStep.back().first);
        for (; step <= last; ++step) {
            if (step > 1) p.stepFrame();
            for (const auto& [at, frame] : c.shownAtStep) {
                if (at == step) {
                    EXPECT_EQ(visibleFrame(*anim), frame) << "step " << step;
                }
            }
            if (c.removedAtStep && step == c.removedAtStep - 1) {
                EXPECT_TRUE(anim->exists());
            }
        }
        if (c.removedAtStep) {
            EXPECT_FALSE(anim->exists());
            EXPECT_EQ(ended, 1);
            EXPECT_EQ(endedAt, c.removedAtStep);
        } else {
            EXPECT_TRUE(anim->exists());
            EXPECT_EQ(ended, 0);
        }
        anim->removeSelf();
        p.stepFrame();
    }
}

TEST_F(FramereelTest, RemovedByItsOwnerStopsWithoutOnEnd) {
    // Left alone, this would end at step (4 * 1 + 1) * 2 = 10. The 30 frames after removal go well
    // beyond that, so a ticker still alive would have reported an end.
    auto anim = make(4, 2, 1);
    int ended = 0;
    transSimpleAnimationFunc(p.tweens(), anim, [&] { ++ended; });
    p.stepFrames(3);
    anim->removeSelf();  // between two ticks
    p.stepFrames(30);
    EXPECT_EQ(ended, 0);
    // The ticker is itself counted among the tweens, so zero shows that it has gone.
    EXPECT_EQ(p.tweens().count(), 0u);
}

// An effect that pauses or cancels its animation's movement (a fade, a
// flight) must not stop its frames.
TEST_F(FramereelTest, TheAnimationsOwnTweensDoNotHoldTheTicker) {
    struct Case {
        const char* name;
        void (platform::Tweens::*act)(const platform::Tweenable*);
    };
    for (const Case& c : {Case{"paused", &platform::Tweens::pauseAll},
                          Case{"cancelled", &platform::Tweens::cancelAll}}) {
        SCOPED_TRACE(c.name);
        auto anim = make(2, 1, 0);
        platform::TweenParams drift;
        drift.props = {{"x", 100}};
        drift.time = 1000;
        // The drift belongs to the animation itself, so pauseAll and cancelAll on the animation
        // act on it. With fps 1 the picture must still change on every frame.
        p.tweens().to(anim, drift);
        transSimpleAnimationFunc(p.tweens(), anim);
        EXPECT_EQ(visibleFrame(*anim), 1);
        (p.tweens().*c.act)(anim.get());
        p.stepFrame();
        EXPECT_EQ(visibleFrame(*anim), 2);
        p.stepFrame();
        EXPECT_EQ(visibleFrame(*anim), 1);
        anim->removeSelf();
        p.stepFrames(2);
        // Removing the animation must clear the paused drift as well as the ticker.
        EXPECT_EQ(p.tweens().count(), 0u);
    }
}

}  // namespace
}  // namespace game
