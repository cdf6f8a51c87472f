/*
 * Drives makeMessage in a headless game and checks its windows from opening to close: page turns,
 * frame, pictures, buttons, seen keys and the queue. The tests step frames and inject touches on a
 * recording view made current by the fixture. A window shows its first page after the veil's
 * fade-in, so touches meant for a page must wait for that. Closing clears ui.Message at once,
 * while the close callback runs after the fade-out, and then the next queued window can open.
 */
#include "core/message_window.h"

#include <gtest/gtest.h>

#include "core/draw_kit.h"
#include "game_fixture.h"
#include "kit_test_support.h"

namespace game {
namespace {

// At 60 frames a second, 0.2 s is 12 frames and 0.3 s is 18.
constexpr int kFadeIn = 12;   // 200 ms
constexpr int kFadeOut = 18;  // 300 ms

class MessageTest : public ::testing::Test {
  protected:
    MessageTest() : view(f.addView("mode_test")) {
        testing::installSounds(f.p());
        // Attached before the switch, so that the manager hears the frames the fade is stepped
        // with.
        f.attach();
        f.switchTo("mode_test");
    }

    const std::shared_ptr<platform::Group>& layer() { return f.gm().front_message(); }
    // textsIn leaves out the copies drawn behind a text, so a page reads as its plain string, and
    // a closed window as an empty one.
    std::string shown() { return testing::textsIn(*layer()); }
    // The total runs from the platform's start, so tests compare it with an earlier reading.
    int clicks() { return testing::soundPlays(f.p(), "sound/click.wav"); }
    // Down and up each get a frame of their own, so one touch moves time on by two frames. Waits
    // that follow a touch have to allow for that.
    void touch(double x = 20, double y = 20) {
        f.p().injectFingerDown(1, x, y);
        f.frames(1);
        f.p().injectFingerUp(1, x, y);
        f.frames(1);
    }
    static MessageContent pages(std::vector<std::string> texts) {
        MessageContent c;
        c.souce = std::move(texts);
        return c;
    }
    static MessageImage button(const std::string& name, double x, std::function<void()> tap) {
        MessageImage b;
        b.name = name;
        b.props = {{"x", x}, {"y", 320}};
        b.tapFunc = std::move(tap);
        return b;
    }

    // Declared before view, which refers to an object this fixture's game owns.
    testing::GameFixture f;
    testing::RecordingView& view;
};

TEST_F(MessageTest, PagesTurnOnTouchesAndTheLastOneCloses) {
    int closed = 0;
    EXPECT_EQ(makeMessage(view, pages({"one", "two", "three"}), std::nullopt, [&] { ++closed; }),
              MessageResult::Opened);
    EXPECT_TRUE(f.game().ui.Message);
    touch();  // during the veil's fade-in: nothing
    EXPECT_EQ(shown(), "");
    f.frames(kFadeIn);
    EXPECT_EQ(shown(), "one");
    const int before = clicks();
    touch();
    EXPECT_EQ(shown(), "two");
    touch();
    EXPECT_EQ(shown(), "three");
    // One click for each of the two page turns; the closing touch below adds none.
    EXPECT_EQ(clicks(), before + 2);
    touch();  // past the last page
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(f.game().ui.Message);  // cleared at once
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_EQ(closed, 0);
    // The close began in the touch's first frame and its second already counts toward the fade.
    // With 16 more that makes 17 of 18, so the callback must still be waiting; the next two frames
    // take it past the end.
    f.frames(kFadeOut - 2);
    EXPECT_EQ(closed, 0);
    f.frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(layer()->numChildren(), 0);
    EXPECT_FALSE(testing::findNamed(f.p().stage().root(), "messageVeil"));
    // A touch after the close must not run the callback a second time.
    touch();
    f.frames(30);
    EXPECT_EQ(closed, 1);
}

TEST_F(MessageTest, TheVeilTakesEveryTouchAndTap) {
    // What the veil lets through reaches the screen.
    auto below = [this] { return static_cast<int>(view.touches.size()); };
    makeMessage(view, pages({"a"}));
    f.frames(kFadeIn);
    auto veil = testing::findNamed(layer(), "messageVeil");
    ASSERT_TRUE(veil);
    EXPECT_NEAR(veil->alpha, 130.0 / 255, 1e-9);
    // 420 by 580 is the 320 by 480 screen with 50 points more on each side, so it reaches from -50
    // to 370 across and from -50 to 530 down. The touch at -40, 520 is off the screen but still on
    // the veil.
    EXPECT_DOUBLE_EQ(veil->width(), 420);
    EXPECT_DOUBLE_EQ(veil->height(), 580);
    f.p().injectFingerDown(1, -40, 520);  // in the spare border
    f.frames(1);
    f.p().injectFingerUp(1, -40, 520);
    f.frames(1);
    EXPECT_EQ(below(), 0);
    // Still taken while it fades out.
    f.p().injectFingerDown(1, 150, 150);
    f.frames(1);
    EXPECT_EQ(below(), 0);
    f.p().injectFingerUp(1, 150, 150);
    f.frames(kFadeOut);
    // Read after the fade, so whatever the earlier finger left behind is not counted; a second
    // finger then gives exactly one new touch.
    const int before = below();
    f.p().injectFingerDown(2, 150, 150);
    f.frames(1);
    EXPECT_EQ(below(), before + 1);  // gone: touches reach the screen again
}

TEST_F(MessageTest, FrameSizeFollowsTheFirstPage) {
    // The four breaks count as characters too: 71 + 4 = 75 still gets the small frame, 72 + 4 = 76
    // the medium one. A fifth break is enough by itself, even in a text of six characters.
    const std::string four = "\n\n\n\n";
    const struct {
        std::string text;
        const char* frame;
    } cases[] = {
        {std::string(71, 'a') + four, "image/ui/window_s.png"},  // 75 characters, 4 breaks
        {std::string(72, 'a') + four, "image/ui/window_m.png"},  // 76 characters
        {"a\n\n\n\n\n", "image/ui/window_m.png"},                // a fifth break
        {"あいうえお", "image/ui/window_s.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        makeMessage(view, pages({c.text, "x"}));
        f.frames(kFadeIn);
        auto frames = testing::imagesWithPath(layer(), c.frame);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_DOUBLE_EQ(frames[0]->xScale, 0.5);
        EXPECT_DOUBLE_EQ(frames[0]->x, 160);
        EXPECT_DOUBLE_EQ(frames[0]->y, 240);
        // The first touch turns to the page x and the second closes. The window must be gone
        // before the next case, or that one would be queued instead of opened.
        touch();
        touch();
        f.frames(kFadeOut + 1);
    }
}

TEST_F(MessageTest, FramePopsInAndShrinksOut) {
    makeMessage(view, pages({"a"}));
    auto frame = testing::imagesWithPath(layer(), "image/ui/window_s.png").at(0);
    // The frame starts at a fifth of its final scale and fully transparent, and is complete after
    // 9 frames, ahead of the veil's 12.
    EXPECT_DOUBLE_EQ(frame->xScale, 0.1);
    EXPECT_DOUBLE_EQ(frame->alpha, 0);
    f.frames(9);  // 150 ms
    EXPECT_DOUBLE_EQ(frame->xScale, 0.5);
    EXPECT_DOUBLE_EQ(frame->alpha, 1);
    f.frames(kFadeIn);
    touch();
    EXPECT_FALSE(frame->parent() == layer().get());  // moved out of the layer for its fade
    // Together with the touch's two frames that makes 11, so the frame is gone while the veil
    // still has some of its 18 to go.
    f.frames(9);
    EXPECT_FALSE(frame->exists());
}

TEST_F(MessageTest, OnceKeyShowsAWindowOnlyUntilItHasClosed) {
    int closed = 0;
    makeMessage(view, pages({"guide"}), "home_1", [&] { ++closed; });
    f.frames(kFadeIn);
    // Opening alone must not mark the key. The file may be missing or empty at this point, as
    // reading a missing one creates it, so the test is for the text true and not for the file.
    EXPECT_NE(f.game().files.dataLoadSys("msg_home_1").value_or(""), "true");
    touch();
    f.frames(kFadeOut);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(f.game().files.dataLoadSys("msg_home_1"), "true");
    EXPECT_TRUE(messageSeen(view, "home_1"));

    // For a seen key nothing opens and the callback is not run either, so a caller that goes on
    // from the callback has to look at the result.
    EXPECT_EQ(makeMessage(view, pages({"guide"}), "home_1", [&] { ++closed; }),
              MessageResult::AlreadySeen);
    EXPECT_FALSE(f.game().ui.Message);
    EXPECT_EQ(layer()->numChildren(), 0);
    f.frames(40);
    EXPECT_EQ(closed, 1);
}

TEST_F(MessageTest, PicturesButtonsAndPlacesOfAPage) {
    int funcs = 0;
    MessageContent c = pages({"line one\nline two", "second"});
    // One entry for two pages: the first page gets its own place and the second falls back to the
    // default.
    c.position = {{{"x", 160}, {"y", 100}}};
    c.navi = {"3"};
    // The arrow has no props, so it is placed from the text: y is the page's 100 plus half the
    // text group's height plus ry 10. The other image has no ry and no y and stays at 100, while
    // its props set x and alpha.
    MessageImage arrow;
    arrow.name = "image/ui/ok.png";
    arrow.ry = 10;
    arrow.func = [&funcs](const std::shared_ptr<platform::Image>& img) {
        ++funcs;
        EXPECT_DOUBLE_EQ(img->xScale, 0.5);
    };
    MessageImage moved;
    moved.name = "image/ui/button_no.png";
    moved.props = {{"x", 40}, {"alpha", 0.5}};
    c.souceImage = {{arrow, moved}};
    // The last argument is the width the text is wrapped to, checked below through its options.
    makeMessage(view, c, std::nullopt, nullptr, 230);
    f.frames(kFadeIn);

    auto frame = testing::imagesWithPath(layer(), "image/ui/window_s.png").at(0);
    EXPECT_DOUBLE_EQ(frame->y, 100);  // page 1's place moves the frame too
    // Drawing order: veil, frame, guide picture, text group (its lines end over the picture,
    // never under it), images.
    ASSERT_EQ(layer()->numChildren(), 6);
    // child() counts from 1, so the fourth child is the text group, after veil, frame and guide
    // picture.
    auto textGroup = layer()->child(4);
    EXPECT_DOUBLE_EQ(textGroup->y, 100);
    auto text = std::static_pointer_cast<platform::Text>(
        std::static_pointer_cast<platform::Group>(
            std::static_pointer_cast<platform::Group>(textGroup)->child(1))
            ->child(1));
    EXPECT_DOUBLE_EQ(text->options().width, 230);
    EXPECT_EQ(text->fill, (platform::Color{80, 0, 0, 255}));
    auto navi = std::static_pointer_cast<platform::Image>(layer()->child(3));
    EXPECT_EQ(navi->path(), "image/navi/3.png");
    EXPECT_DOUBLE_EQ(navi->x, 275);
    EXPECT_DOUBLE_EQ(navi->y, 150);
    auto a = std::static_pointer_cast<platform::Image>(layer()->child(5));
    EXPECT_DOUBLE_EQ(a->x, 160);
    EXPECT_DOUBLE_EQ(a->y, 100 + textGroup->height() / 2 + 10);
    auto m = std::static_pointer_cast<platform::Image>(layer()->child(6));
    EXPECT_DOUBLE_EQ(m->x, 40);
    EXPECT_DOUBLE_EQ(m->y, 100);
    EXPECT_DOUBLE_EQ(m->alpha, 0.5);
    EXPECT_EQ(funcs, 1);

    touch();  // page 2 has no place, picture or image of its own
    // Veil, frame and text remain: the first page's pictures go when the page turns.
    ASSERT_EQ(layer()->numChildren(), 3);
    EXPECT_DOUBLE_EQ(layer()->child(3)->y, 240);
    EXPECT_DOUBLE_EQ(frame->y, 100);  // the frame stays as it was
}

TEST_F(MessageTest, QuestionButtonsCloseFirstThenAct) {
    const struct {
        double x;
        int yes, no;
    } cases[] = {{220, 1, 0}, {100, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        int yes = 0, no = 0, closed = 0;
        // Starts as true, so the check below passes only if the button's function ran and found
        // the flag already cleared.
        bool openAtTap = true;
        MessageContent q = pages({"よろしいですか？"});
        q.souceImage = {{button("image/ui/button_yes.png", 220,
                                [&] {
                                    ++yes;
                                    openAtTap = f.game().ui.Message;
                                }),
                         button("image/ui/button_no.png", 100, [&] { ++no; })}};
        makeMessage(view, q, std::nullopt, [&] { ++closed; });
        f.frames(kFadeIn);
        f.p().injectTap(c.x, 320);
        // Ten frames are fewer than the 18 of the fade-out, so the button acts while the window is
        // still fading and the close callback comes later.
        f.frames(10);
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(no, c.no);
        if (c.yes) {
            EXPECT_FALSE(openAtTap);  // closed before the button acts
        }
        EXPECT_FALSE(f.game().ui.Message);
        EXPECT_EQ(shown(), "");
        f.frames(kFadeOut);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(MessageTest, AWindowAskedForWhileOneIsOpenWaitsForItsClose) {
    std::vector<std::string> order;
    makeMessage(view, pages({"first"}), std::nullopt, [&] { order.push_back("first closed"); });
    EXPECT_EQ(makeMessage(view, pages({"second"}), std::nullopt,
                          [&] { order.push_back("second closed"); }),
              MessageResult::Queued);
    // The open window is not part of this number.
    EXPECT_EQ(queuedMessages(view), 1u);
    f.frames(kFadeIn);
    EXPECT_EQ(shown(), "first");
    touch();
    f.frames(kFadeOut);
    // The extra frame leaves room for the queue to open the next window once the first has closed.
    f.frames(kFadeIn + 1);
    EXPECT_EQ(shown(), "second");
    EXPECT_TRUE(f.game().ui.Message);
    touch();
    f.frames(kFadeOut + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"first closed", "second closed"}));
    EXPECT_EQ(queuedMessages(view), 0u);
}

TEST_F(MessageTest, WhatACloseOpensGoesBeforeTheQueue) {
    std::vector<std::string> order;
    // The text is captured by value because the returned function runs long after the argument is
    // gone; order outlives all the windows and is taken by reference.
    auto record = [&](const std::string& s) { return [&order, s] { order.push_back(s); }; };
    makeMessage(view, pages({"A"}), std::nullopt, [&] {
        order.push_back("A closed");
        // C is asked for from inside A's close callback, when B is already waiting, and still has
        // to come first. A chain of windows opened from callbacks is thus not broken up by the
        // queue.
        makeMessage(view, pages({"C"}), std::nullopt, record("C closed"));
    });
    makeMessage(view, pages({"B"}), std::nullopt, record("B closed"));
    f.frames(kFadeIn);
    touch();
    f.frames(kFadeOut + kFadeIn + 1);
    EXPECT_EQ(shown(), "C");
    touch();
    f.frames(kFadeOut + kFadeIn + 1);
    EXPECT_EQ(shown(), "B");
    touch();
    f.frames(kFadeOut + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"A closed", "C closed", "B closed"}));
}

TEST_F(MessageTest, AQueuedWindowIsDroppedWhenItsKeyWasSeenOrItsScreenLeft) {
    makeMessage(view, pages({"open"}));
    makeMessage(view, pages({"keyed"}), "tips");
    // Both windows of the key are accepted because it is unseen when they are asked for. The key
    // is looked up again when a window's turn comes, and by then the first one has set it.
    makeMessage(view, pages({"keyed again"}), "tips");
    f.frames(kFadeIn);
    touch();
    f.frames(kFadeOut + kFadeIn + 1);
    EXPECT_EQ(shown(), "keyed");
    touch();
    f.frames(kFadeOut + kFadeIn + 1);
    EXPECT_EQ(shown(), "");  // the second one of the key is not shown
    EXPECT_EQ(queuedMessages(view), 0u);

    auto& other = f.addView("mode_other");
    makeMessage(view, pages({"stays over the switch"}));
    int closed = 0;
    makeMessage(view, pages({"from the left screen"}), std::nullopt, [&] { ++closed; });
    // The open window lives on through the switch, but the one queued from the old view is dropped
    // when its turn comes, and its callback does not run.
    f.switchTo("mode_other");
    ASSERT_EQ(f.gm().nowView(), &other);
    f.frames(kFadeIn);
    EXPECT_EQ(shown(), "stays over the switch");  // a screen change does not close a window
    touch();
    f.frames(kFadeOut + kFadeIn + 5);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(f.game().ui.Message);
}

TEST_F(MessageTest, AWindowRemovedFromOutsideDoesNotBlockTheNext) {
    makeMessage(view, pages({"lost"}));
    makeMessage(view, pages({"queued"}));
    f.frames(kFadeIn);
    // Emptying the layer takes the window's objects away without a close. The manager's next
    // frames have to notice this and let the queued window open as after a normal close.
    resetView(view, {"front_message"});
    f.frames(1);
    EXPECT_EQ(shown(), "");
    f.frames(kFadeIn + 1);
    EXPECT_EQ(shown(), "queued");
    touch();
    f.frames(kFadeOut + 1);
    EXPECT_FALSE(f.game().ui.Message);
    // Opened and not Queued shows that the lost window left nothing behind that still counts as
    // open.
    EXPECT_EQ(makeMessage(view, pages({"next"})), MessageResult::Opened);
}

}  // namespace
}  // namespace game
