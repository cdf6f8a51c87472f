// The pending long touch on a token: its second, its slop and the shield after it.
#include "core/long_touch.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

// The move is made on both axes. 5 points each way is about 7.1 in a straight line and still
// fires, so the limit holds for each axis by itself; 6 is too far.
TEST(LongTouch, FiresAfterASecondWithinFivePoints) {
    struct Case {
        double move;
        int holdFrames;  // 60 frames are 1000 ms
        bool fires;
    };
    const Case cases[] = {
        {0, 60, true},
        {5, 60, true},
        {6, 60, false},
        {0, 59, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.move << " " << c.holdFrames);
        // A new game for each case, since the 60-frame cases leave their finger down.
        GameFixture f;
        auto token = f.gm().front_ui()->newRect(100, 100, 51, 51);
        int fired = 0;
        watchLongTouch(f.game(), token, [&] { ++fired; });
        f.p().injectFingerDown(1, 100, 100);
        f.frames(1);
        f.p().injectFingerMove(1, 100 + c.move, 100 - c.move);
        f.frames(c.holdFrames - 1);
        // After 59 frames the finger is lifted ahead of the 60th, so the touch ends just short of
        // the second.
        if (c.holdFrames < 60) f.p().injectFingerUp(1, 100 + c.move, 100 - c.move);
        f.frames(1);
        f.frames(30);
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        EXPECT_FALSE(f.game().ui.longTouch);
    }
}

TEST(LongTouch, CancelEndsThePendingOne) {
    GameFixture f;
    auto token = f.gm().front_ui()->newRect(100, 100, 51, 51);
    int fired = 0;
    watchLongTouch(f.game(), token, [&] { ++fired; });
    f.p().injectFingerDown(1, 100, 100);
    f.frames(30);
    EXPECT_TRUE(f.game().ui.longTouch);
    cancelLongTouch(f.game());
    // With the 30 before, 90 frames pass and the finger is still down, so only the cancel can have
    // stopped it.
    f.frames(60);
    EXPECT_EQ(fired, 0);
}

TEST(LongTouch, ShieldTakesTheFirstTapOnNonIosBuilds) {
    struct Case {
        const char* device;
        const char* deviceCase;
        bool shield;
    };
    // The simulator and ios rows share the deviceCase iOS and still differ, so the device platform
    // decides between them.
    const Case cases[] = {
        {"android", "Google", true},
        {"simulator", "iOS", true},
        {"ios", "iOS", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto config = testing::headlessConfig();
        config.devicePlatform = c.device;
        GameFixture f(config);
        f.game().setting.deviceCase = c.deviceCase;
        auto layer = f.gm().status_view();
        int taps = 0;
        auto card = layer->newRect(160, 240, 320, 480);
        card->addTapListener([&](const platform::TapEvent&) { return ++taps, true; });
        EXPECT_EQ(addLongTouchShield(f.game(), *layer) != nullptr, c.shield);
        f.p().injectTap(160, 240);
        // The shield lies over the card and is used up by one tap, so the card counts 0 then 1
        // with it, and 1 then 2 without.
        f.frames(1);
        EXPECT_EQ(taps, c.shield ? 0 : 1);
        f.p().injectTap(160, 240);
        f.frames(1);
        EXPECT_EQ(taps, c.shield ? 1 : 2);
    }
}

}  // namespace
}  // namespace game
