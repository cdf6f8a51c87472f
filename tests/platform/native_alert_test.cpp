/*
 * Drives native alerts from opening to answer without a person. An answer, given by call or by a
 * tap on a button, takes the alert off the open list, and its completion runs in a later
 * stepFrame. The tests therefore compare the list before and the recorded answers after a frame.
 * They also watch the overlay on the stage that draws the alerts and keeps input from the game
 * beneath.
 */
#include <gtest/gtest.h>

#include <vector>

#include "native_ui_test_support.h"
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {
namespace {

using testing::findNamed;

class NativeAlertTest : public ::testing::Test {
  protected:
    // Opens an alert with two buttons whose completion records "title:index", so one list shows
    // both which alert was answered and in what order.
    AlertHandle showTwo(const std::string& title) {
        return alerts.show(
            title, "音楽ファイルをダウンロードしますか？", {"いいえ", "はい"},
            [this, title](int i) { answers.push_back(title + ":" + std::to_string(i)); });
    }
    // The overlay is built on the platform and the alerts on both, so this order of members must
    // stay.
    Platform p;
    NativeOverlay overlay{p};
    Alerts alerts{p, overlay};
    std::vector<std::string> answers;
};

TEST_F(NativeAlertTest, AnsweredAlertClosesAndCompletesInTheNextFrame) {
    const AlertHandle h = showTwo("確認");
    ASSERT_EQ(alerts.open().size(), 1u);
    // A copy, because the answer below takes the alert off the list.
    const OpenAlert a = alerts.open()[0];
    EXPECT_EQ(a.handle, h);
    EXPECT_EQ(a.title, "確認");
    EXPECT_EQ(a.buttons, (std::vector<std::string>{"いいえ", "はい"}));

    // Button numbers start at 1, so 2 is the second button, "はい".
    EXPECT_TRUE(alerts.answer(h, 2));
    EXPECT_FALSE(alerts.isOpen(h));
    EXPECT_TRUE(answers.empty());
    p.stepFrame();
    EXPECT_EQ(answers, std::vector<std::string>{"確認:2"});
}

TEST_F(NativeAlertTest, AnswersOutsideTheButtonsAreRefused) {
    const AlertHandle h = showTwo("a");
    // Two buttons allow 1 and 2; the cases lie just outside and below zero.
    for (int index : {0, 3, -1}) EXPECT_FALSE(alerts.answer(h, index));
    EXPECT_FALSE(alerts.answer(AlertHandle{999}, 1));
    EXPECT_TRUE(alerts.isOpen(h));
    // A frame passes so that a completion queued by mistake would show up.
    p.stepFrame();
    EXPECT_TRUE(answers.empty());
}

TEST_F(NativeAlertTest, CancelClosesWithoutCompletion) {
    const AlertHandle h = showTwo("a");
    alerts.cancel(h);
    EXPECT_TRUE(alerts.open().empty());
    p.stepFrames(2);
    EXPECT_TRUE(answers.empty());
    // A cancelled handle is unknown from then on, so a late answer is refused.
    EXPECT_FALSE(alerts.answer(h, 1));
}

TEST_F(NativeAlertTest, NoButtonsMeansOneOk) {
    alerts.show("t", "m", {}, nullptr);
    EXPECT_EQ(alerts.open()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(alerts.answer(1));
    // The completion is null; the frame that would deliver it must get by without one.
    p.stepFrame();
}

TEST_F(NativeAlertTest, TwoOpenAlertsAreAnsweredOldestFirst) {
    const AlertHandle failure = showTwo("failure");
    const AlertHandle notice = showTwo("notice");
    ASSERT_EQ(alerts.open().size(), 2u);
    EXPECT_EQ(alerts.open()[0].handle, failure);
    // Without a handle the answer goes to the oldest open alert, here the failure.
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_EQ(alerts.open()[0].handle, notice);
    EXPECT_TRUE(alerts.answer(notice, 2));
    p.stepFrame();
    // Both completions run in the same frame, in the order of the answers.
    EXPECT_EQ(answers, (std::vector<std::string>{"failure:1", "notice:2"}));
}

TEST_F(NativeAlertTest, TappingAButtonAnswers) {
    showTwo("first");
    showTwo("second");
    // The oldest alert is in front: the last child of the alert layer.
    auto layer = std::static_pointer_cast<Group>(findNamed(p.stage().root(), "native.alerts"));
    ASSERT_TRUE(layer);
    // Children are counted from 1, so the index numChildren() is the last child.
    auto front = std::static_pointer_cast<Group>(layer->child(layer->numChildren()));
    // Searched below the front alert, since both alerts have buttons of this name.
    auto button = findNamed(front, "native.alert.button2");
    ASSERT_TRUE(button);
    testing::tapOn(p, button);
    p.stepFrame();
    EXPECT_EQ(answers, std::vector<std::string>{"first:2"});
    EXPECT_EQ(alerts.open().size(), 1u);
}

TEST_F(NativeAlertTest, TheVeilSwallowsTouchesAndTaps) {
    int gameTaps = 0, gameTouches = 0;
    auto under = p.stage().root()->newRect(160, 240, 320, 480);
    // The comma counts the call and then returns true. This rectangle covers 320 x 480 and would
    // take the tap if the alert let it through.
    under->addTapListener([&](const TapEvent&) { return ++gameTaps, true; });
    under->addTouchListener([&](const TouchEvent&) { return ++gameTouches, true; });
    showTwo("a");
    p.injectTap(10, 10);
    p.stepFrame();
    EXPECT_EQ(gameTaps, 0);
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(alerts.open().size(), 1u);
}

TEST_F(NativeAlertTest, TheOverlayStaysOnTopAndGoesWhenEmpty) {
    showTwo("a");
    p.stage().root()->newRect(0, 0, 10, 10);  // drawn by the game after the alert opened
    p.stepFrame();
    const auto& root = p.stage().root();
    // After a frame the overlay is the last child again, although the rectangle was added behind
    // it.
    EXPECT_EQ(root->child(root->numChildren())->name, "native");
    alerts.answer(1);
    p.stepFrame();
    // With no alert left, the overlay group itself leaves the stage.
    EXPECT_FALSE(findNamed(root, "native"));
}

}  // namespace
}  // namespace platform
