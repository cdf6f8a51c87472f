#include "platform/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

class TimerTest : public ::testing::Test {
  protected:
    // Steps frames and returns the frames at which the timer fired.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceFrame();
            timers.step();
        }
    }
    std::function<void(const TimerEvent&)> record() {
        return [this](const TimerEvent& e) {
            fired.push_back(static_cast<int>(clock.frame()));
            counts.push_back(e.count);
        };
    }
    Clock clock;
    Timers timers{clock};
    std::vector<int> fired, counts;
};

TEST_F(TimerTest, FiresAtFrameBoundaries) {
    struct Row {
        double ms;
        int iterations;
        std::vector<int> frames;
    };
    const Row rows[] = {
        {0, 1, {1}},  // never in the call that made it
        {10, 1, {1}},
        {100, 1, {6}},             // 100 ms = 6 frames
        {1000, 2, {60, 120}},      // no drift over a second
        {990, 3, {60, 119, 179}},  // 990, 1980, 2970 ms
        {10, 3, {1, 2, 3}},        // late: one firing per frame
    };
    for (const auto& r : rows) {
        Clock c;
        Timers t{c};
        std::vector<int> got;
        t.performWithDelay(
            r.ms, [&](const TimerEvent&) { got.push_back(int(c.frame())); }, r.iterations);
        for (int f = 0; f < 200; ++f) {
            c.advanceFrame();
            t.step();
        }
        EXPECT_EQ(got, r.frames) << r.ms << " ms x " << r.iterations;
        EXPECT_EQ(t.count(), 0u);
    }
}

TEST_F(TimerTest, ForeverUntilCancelledFromItsCallback) {
    timers.performWithDelay(
        50,
        [&](const TimerEvent& e) {
            counts.push_back(e.count);
            if (e.count == 4) timers.cancel(e.source);
        },
        0);
    frames(100);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(timers.count(), 0u);
}

TEST_F(TimerTest, PauseKeepsTheRemainingTime) {
    auto h = timers.performWithDelay(100, record());  // due at frame 6
    frames(2);
    timers.pause(h);
    frames(10);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(timers.isActive(h));
    timers.resume(h);  // at frame 12, 66.7 ms left
    frames(10);
    EXPECT_EQ(fired, std::vector<int>{16});
    EXPECT_FALSE(timers.isActive(h));
}

TEST_F(TimerTest, CancelBeforeItFires) {
    auto h = timers.performWithDelay(100, record());
    frames(3);
    timers.cancel(h);
    frames(10);
    EXPECT_TRUE(fired.empty());
    timers.performWithDelay(10, record(), 0);
    timers.performWithDelay(10, record(), 0);
    timers.cancelEverything();
    frames(3);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, TimerMadeInACallbackWaitsForTheNextFrame) {
    timers.performWithDelay(0, [&](const TimerEvent&) {
        fired.push_back(int(clock.frame()));
        timers.performWithDelay(0, record());
    });
    frames(5);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace platform
