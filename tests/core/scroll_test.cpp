// Dragging and flinging a list, through injected fingers on the headless stage.
#include "core/scroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

constexpr double kTop = 100;     // Ty
constexpr double kBottom = 430;  // Ey

class ScrollTest : public ::testing::Test {
  protected:
    // A list `height` tall whose top starts at its Ty; the touch layer lies below it.
    void build(double height, double startY) {
        auto layer = f.gm().front_ui();
        under = layer->newGroup();
        content = layer->newGroup();
        content->newRect(160, height / 2, 300, height);
        content->y = startY;
        setScrollLimits(*content, kTop, kBottom);
        setScrollFunc(f.game(), under, content);
        bar = f.game().ui.scrollBar.lock();
    }
    // Drags through the points, one frame each, then lifts the finger at the last one.
    void drag(const std::vector<double>& ys) {
        f.p().injectFingerDown(1, 160, ys.front());
        f.frames(1);
        for (std::size_t i = 1; i < ys.size(); ++i) {
            f.p().injectFingerMove(1, 160, ys[i]);
            f.frames(1);
        }
        f.p().injectFingerUp(1, 160, ys.back());
        f.frames(1);
    }
    // Frames until the list stops; how many of them moved it.
    int glide() {
        int steps = 0;
        for (int i = 0; i < 400; ++i) {
            const double before = content->y;
            f.frames(1);
            if (content->y != before) ++steps;
        }
        return steps;
    }

    GameFixture f;
    std::shared_ptr<platform::Group> under, content;
    std::shared_ptr<platform::DisplayObject> bar;
};

TEST_F(ScrollTest, InertiaSteps) {
    build(3000, -1500);
    drag({300, 330, 360});
    EXPECT_DOUBLE_EQ(content->y, -1440);
    EXPECT_EQ(glide(), 55);
    double travel = 0, speed = 30;
    for (int i = 0; i < 55; ++i) {
        travel += speed;
        speed *= 0.9;
    }
    EXPECT_NEAR(content->y, -1440 + travel, 1e-6);
    EXPECT_EQ(bar->alpha, 0);  // faded out again
}

TEST_F(ScrollTest, BoundsStopDragAndInertia) {
    struct Case {
        const char* what;
        double height, startY;
        std::vector<double> drag;
        double endY;
    };
    const std::vector<Case> cases{
        {"short list stays at its top", 200, kTop, {300, 200, 100}, kTop},
        {"short list not pulled down", 200, kTop, {100, 200, 300}, kTop},
        {"fling into the top", 1000, -100, {300, 330, 360}, kTop},
        {"fling into the bottom edge", 1000, -400, {360, 330, 300}, kBottom - 1000},
        {"drag past the bottom", 1000, -500, {400, 200}, kBottom - 1000},
        // Turning back leaves no speed from the first direction.
        {"direction change", 3000, -1500, {300, 330, 320}, -1480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.gm().front_ui()->removeAll();
        build(c.height, c.startY);
        drag(c.drag);
        glide();
        EXPECT_DOUBLE_EQ(content->y, c.endY);
        EXPECT_EQ(bar->alpha, 0);
    }
}

TEST_F(ScrollTest, BarFollowsTheListAndFadesIn) {
    build(600, kTop);
    EXPECT_DOUBLE_EQ(bar->y, kTop - 300 + 50);
    f.p().injectFingerDown(1, 160, 400);
    f.frames(1);
    f.p().injectFingerMove(1, 160, 0);
    f.frames(1);
    // At the end of the list the bar's bottom edge reaches y 430.
    EXPECT_DOUBLE_EQ(content->y, kBottom - 600);
    EXPECT_DOUBLE_EQ(bar->y, 380);
    f.frames(12);  // 200 ms
    EXPECT_EQ(bar->alpha, 1);
}

TEST_F(ScrollTest, NewTouchEndsTheInertia) {
    build(3000, -1500);
    drag({300, 330, 360});
    f.frames(5);
    EXPECT_TRUE(f.game().ui.autoScroll);
    f.p().injectFingerDown(1, 160, 200);
    f.frames(1);
    EXPECT_FALSE(f.game().ui.autoScroll);
    const double held = content->y;
    f.frames(20);
    EXPECT_EQ(content->y, held);
}

}  // namespace
}  // namespace game
