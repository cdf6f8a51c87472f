/*
 * Checks which objects a finger reaches and in what order. The tests inject finger events into a
 * Platform and step a frame, and the listeners write their tags to a log that is compared with the
 * expected path. An event goes to the object in front first, then through parents and objects
 * below until one consumes it, and to the runtime listeners last. Visibility, focus and transforms
 * each change that path, and taps travel it separately from touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

class HitTest : public ::testing::Test {
  protected:
    // A full-stage rectangle that records the touches it gets.
    std::shared_ptr<Rect> catcher(const std::shared_ptr<Group>& parent, std::string tag,
                                  bool consume) {
        auto r = parent->newRect(160, 240, 320, 480);
        // The tag is captured by value, since the parameter is gone when the listener runs. Just
        // the Began phase is logged, so one press and release gives one entry per listener
        // reached.
        r->addTouchListener([this, tag, consume](const TouchEvent& e) {
            if (e.phase == TouchPhase::Began) log.push_back(tag);
            return consume;
        });
        return r;
    }
    // Presses and releases within a single frame, so the finger is up again before the next call.
    // The log is cleared first, and the result covers this touch alone.
    std::vector<std::string> touchAt(double x, double y) {
        log.clear();
        p.injectFingerDown(1, x, y);
        p.injectFingerUp(1, x, y);
        p.stepFrame();
        return log;
    }
    // Adds a listener that runs after the objects. An entry from it means that nothing on the
    // stage consumed the touch.
    void runtimeLogs() {
        p.stage().addRuntimeTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::Began) log.push_back("runtime");
            return false;
        });
    }

    Platform p;
    std::shared_ptr<Group> root = p.stage().root();
    std::vector<std::string> log;
};

TEST_F(HitTest, VisibilityRulesForOneObject) {
    struct Row {
        const char* name;
        double alpha;
        bool visible, hitTestable, takes;
    };
    // An object takes touches if it is visible with an alpha above 0, or if it is marked
    // hit-testable, which overrides both. An alpha of 1/255 can hardly be seen but still counts.
    const Row rows[] = {
        {"shown", 1, true, false, true},
        {"alpha 0", 0, true, false, false},
        {"alpha 1/255", 1.0 / 255, true, false, true},
        {"hidden", 1, false, false, false},
        {"hidden but hit-testable", 1, false, true, true},
        {"alpha 0 but hit-testable", 0, true, true, true},
    };
    runtimeLogs();
    for (const auto& r : rows) {
        // Removes the rectangle of the previous row, which would otherwise lie underneath and
        // could take the touch.
        root->removeAll();
        auto rect = catcher(root, "rect", true);
        rect->alpha = r.alpha;
        rect->isVisible = r.visible;
        rect->isHitTestable = r.hitTestable;
        const auto expected =
            r.takes ? std::vector<std::string>{"rect"} : std::vector<std::string>{"runtime"};
        EXPECT_EQ(touchAt(100, 100), expected) << r.name;
    }
}

TEST_F(HitTest, ParentAtAlphaZeroShieldsItsChildren) {
    runtimeLogs();
    auto overlay = root->newGroup();
    catcher(overlay, "veil", true);
    // The child keeps its own alpha of 1; the parent alone hides it from touches.
    overlay->alpha = 0;
    EXPECT_EQ(touchAt(10, 10), std::vector<std::string>{"runtime"});
    overlay->alpha = 0.01;
    EXPECT_EQ(touchAt(10, 10), std::vector<std::string>{"veil"});
    overlay->isVisible = false;
    EXPECT_EQ(touchAt(10, 10), std::vector<std::string>{"runtime"});
    // The mark on the parent is enough to let touches through to its children, although the parent
    // is still invisible.
    overlay->isHitTestable = true;
    EXPECT_EQ(touchAt(10, 10), std::vector<std::string>{"veil"});
}

TEST_F(HitTest, PropagatesDownUntilConsumedThenRuntimeLast) {
    runtimeLogs();
    catcher(root, "bottom", false);
    auto g = root->newGroup();
    g->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) log.push_back("group");
        return false;
    });
    auto top = catcher(g, "top", false);
    // The group is asked after its child and before the objects behind it. It has no area of its
    // own and is hit through its children.
    EXPECT_EQ(touchAt(50, 50), (std::vector<std::string>{"top", "group", "bottom", "runtime"}));

    // Outside every child the group is not hit.
    top->setSize(20, 20);
    // The child now covers 150 to 170 by 230 to 250, so (5, 5) misses it, and with it the group.
    EXPECT_EQ(touchAt(5, 5), (std::vector<std::string>{"bottom", "runtime"}));

    auto swallow = catcher(root, "veil", true);
    EXPECT_EQ(touchAt(50, 50), std::vector<std::string>{"veil"});
    swallow->toBack();
    // Behind the others the veil is asked last of the objects, and since it consumes the touch the
    // runtime listener hears nothing. The point is the centre of the stage, where the small child
    // still lies.
    EXPECT_EQ(touchAt(160, 240), (std::vector<std::string>{"top", "group", "bottom", "veil"}));
}

TEST_F(HitTest, EventCarriesStartIdTimeAndTarget) {
    auto rect = root->newRect(160, 240, 320, 480);
    std::vector<TouchEvent> got;
    rect->addTouchListener([&](const TouchEvent& e) {
        got.push_back(e);
        return true;
    });
    p.stepFrames(3);
    // Three frames have passed, so this press is handled in the fourth and its event carries 4 *
    // kFrameMs.
    p.injectFingerDown(7, 10, 20);
    p.stepFrame();
    p.injectFingerMove(7, 40, 25);
    p.stepFrame();
    p.injectFingerUp(7, 60, 30);
    p.stepFrame();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].phase, TouchPhase::Began);
    EXPECT_EQ(got[1].phase, TouchPhase::Moved);
    EXPECT_EQ(got[2].phase, TouchPhase::Ended);
    EXPECT_EQ(got[2].x, 60);
    // The start point stays that of the press through later phases, so a listener can work out the
    // distance moved without keeping state.
    EXPECT_EQ(got[2].xStart, 10);
    EXPECT_EQ(got[2].yStart, 20);
    EXPECT_EQ(got[2].id, 7);
    EXPECT_DOUBLE_EQ(got[0].time, 4 * kFrameMs);
    EXPECT_EQ(got[1].target, rect);
}

TEST_F(HitTest, CancelledPhaseAndNoTap) {
    auto rect = root->newRect(160, 240, 320, 480);
    std::vector<TouchPhase> phases;
    int taps = 0;
    rect->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        return true;
    });
    rect->addTapListener([&](const TapEvent&) { return ++taps, true; });
    p.injectFingerDown(1, 10, 10);
    p.injectFingerCancel(1);
    p.stepFrame();
    // A cancelled finger ends in Cancelled instead of Ended. It must not produce a tap, although
    // it never moved.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled}));
    EXPECT_EQ(taps, 0);
}

TEST_F(HitTest, FocusSendsLaterPhasesToOneObjectUntilRelease) {
    auto left = root->newRect(80, 240, 160, 480);
    auto right = root->newRect(240, 240, 160, 480);
    std::vector<std::string> got;
    left->addTouchListener([&](const TouchEvent& e) {
        got.push_back("left");
        // Focus is set for this finger's id, so its later phases go straight to left without a hit
        // test.
        if (e.phase == TouchPhase::Began) p.stage().setFocus(left, e.id);
        return true;
    });
    right->addTouchListener([&](const TouchEvent&) {
        got.push_back("right");
        return true;
    });
    p.injectFingerDown(1, 50, 50);
    p.injectFingerMove(1, 250, 50);  // over the right half, but focused
    p.injectFingerUp(1, 250, 50);
    p.stepFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"left", "left", "left"}));

    // The focus ended with the finger.
    got.clear();
    p.injectFingerDown(2, 250, 50);
    p.injectFingerUp(2, 250, 50);
    p.stepFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"right", "right"}));

    // A removed focus object no longer takes the finger.
    got.clear();
    p.injectFingerDown(3, 50, 50);
    p.stepFrame();
    // Removed between two frames, while the finger is still down. The next move falls back to a
    // hit test at (250, 60) and finds the right half.
    left->removeSelf();
    p.injectFingerMove(3, 250, 60);
    p.stepFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"left", "right"}));
}

TEST_F(HitTest, FocusedObjectThatDoesNotConsumeLeavesItToTheRuntime) {
    runtimeLogs();
    catcher(root, "below", true);
    auto top = root->newRect(160, 240, 320, 480);
    top->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) {
            log.push_back("top");
            p.stage().setFocus(top);
        }
        return false;
    });
    // Focus set during Began does not affect the event already under way, so it still travels on
    // to the object below.
    EXPECT_EQ(touchAt(10, 10), (std::vector<std::string>{"top", "below"}));
    log.clear();
    p.injectFingerDown(2, 10, 10);  // focused from the start now
    // The press is still queued at this point, so the focus is in place when it is handled. The
    // object below is passed over, and the unconsumed event goes to the runtime.
    p.stage().setFocus(top);
    p.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"top", "runtime"}));
    p.stage().setFocus(nullptr);
    EXPECT_EQ(p.stage().focus(2), nullptr);
}

TEST_F(HitTest, TapsAreDispatchedApartFromTouches) {
    // The top row takes taps only; the drag area below gets the touch.
    std::vector<std::string> got;
    auto dragArea = root->newRect(160, 240, 320, 480);
    dragArea->addTouchListener([&](const TouchEvent& e) {
        got.push_back(e.phase == TouchPhase::Began ? "area began" : "area touch");
        return true;
    });
    auto row = root->newRect(160, 100, 320, 50);
    row->addTapListener([&](const TapEvent& e) {
        got.push_back("row tap " + std::to_string(e.numTaps));
        EXPECT_EQ(e.target, row);
        return true;
    });
    p.injectTap(100, 100);
    p.stepFrame();
    // The row has no touch listener, so the press and release go to the area behind it. Consuming
    // them there does not stop the tap, which looks for its own listener afterwards.
    EXPECT_EQ(got, (std::vector<std::string>{"area began", "area touch", "row tap 1"}));

    // A second tap soon after counts up; a drag is no tap.
    got.clear();
    // Lands 2 to the right and 1 down one frame later, which is near and soon enough to count as
    // the second tap of a series.
    p.injectTap(102, 101);
    p.stepFrame();
    EXPECT_EQ(got.back(), "row tap 2");
    got.clear();
    // Half a second passes, which sets the drag apart from the taps before it. The finger then
    // moves by 60, so its release gives a touch phase and no tap.
    p.stepFrames(30);
    p.injectFingerDown(1, 100, 100);
    p.injectFingerMove(1, 160, 100);
    p.injectFingerUp(1, 160, 100);
    p.stepFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"area began", "area touch", "area touch"}));
}

TEST_F(HitTest, TapNotConsumedReachesObjectsBelowAndRuntime) {
    std::vector<std::string> got;
    auto below = root->newRect(160, 240, 320, 480);
    below->addTapListener([&](const TapEvent&) { return got.push_back("below"), false; });
    auto above = root->newRect(160, 240, 320, 480);
    above->addTapListener([&](const TapEvent&) { return got.push_back("above"), false; });
    p.stage().addRuntimeTapListener([&](const TapEvent& e) {
        // The runtime is not an object on the stage, so its event carries no target.
        got.push_back(e.target ? "runtime with target" : "runtime");
        return true;
    });
    p.injectTap(10, 10);
    p.stepFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"above", "below", "runtime"}));
}

TEST_F(HitTest, TransformedObjectsAreHitWhereTheyAreDrawn) {
    auto g = root->newGroup();
    g->x = 100;
    g->y = 100;
    g->rotation = 90;  // clockwise: the child's +x points down the stage
    auto bar = g->newRect(0, 0, 40, 10);
    bar->anchorX = 0;  // from the group's origin to 40 along its x
    // Asks the stage directly, which needs no listener on the bar and no frame.
    const auto hits = [&](double x, double y) {
        for (const auto& o : p.stage().hitTest(x, y)) {
            if (o == bar) return true;
        }
        return false;
    };
    // The bar covers 0 to 40 on the group's x axis. Turned by 90 degrees that runs down from (100,
    // 100) to (100, 140), and the bar is 10 wide, from 95 to 105. The point (130, 100) would be
    // hit if rotation were ignored.
    EXPECT_TRUE(hits(100, 130));
    EXPECT_FALSE(hits(130, 100));
    bar->xScale = -1;  // mirrored: now it reaches up
    EXPECT_TRUE(hits(100, 70));
    EXPECT_FALSE(hits(100, 130));
}

TEST_F(HitTest, ListenerRemovingItselfAndObjectsBelow) {
    std::vector<std::string> got;
    auto below = catcher(root, "below", false);
    auto top = root->newRect(160, 240, 320, 480);
    // Removes the next object in line and then itself in the middle of the dispatch. The object
    // below must be skipped although it was under the finger when the event began, and the running
    // listener must survive the removal of its own object.
    top->addTouchListener([&](const TouchEvent&) {
        got.push_back("top");
        below->removeSelf();
        top->removeSelf();
        return false;
    });
    p.injectFingerDown(1, 10, 10);
    p.stepFrame();
    EXPECT_EQ(got, std::vector<std::string>{"top"});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->numChildren(), 0);
}

}  // namespace
}  // namespace platform
