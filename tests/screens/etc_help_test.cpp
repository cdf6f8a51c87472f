// The help screen: categories, a category's topics, a topic's page, back.
#include <gtest/gtest.h>

#include <string>

#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "core/game.h"
#include "core/message_window.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "screens/services/mode_etc_help.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using testing::findNamed;
using testing::GameFixture;
using testing::textsIn;

// Opens the help screen in a running game and offers what a player can do there: tap a row or go
// back. The rows and labels are found by their numbered names in the scroll group.
struct HelpWorld {
    GameFixture f;
    ModeEtcHelp* help = nullptr;
    HelpWorld() {
        registerServicesScreens(f.game());
        f.addView(views::mode_title);
        f.attach();
        f.switchTo(views::mode_etc_help);
        f.frames(5);
        help = static_cast<ModeEtcHelp*>(f.game().view(views::mode_etc_help));
    }
    std::string label(int k) {
        // A label that is not there reads as "(none)", so a failed comparison shows it plainly
        // instead of crashing.
        auto o = findNamed(help->scrollGroup(), "label_" + std::to_string(k));
        return o ? textsIn(*o) : "(none)";
    }
    int rows() {
        // Counts upwards from row_1 and stops at the first number not found, so the names must run
        // without a gap.
        int n = 0;
        while (findNamed(help->scrollGroup(), "row_" + std::to_string(n + 1))) ++n;
        return n;
    }
    void tapRow(int k) {
        auto o = findNamed(help->scrollGroup(), "row_" + std::to_string(k));
        // In a helper this ends only tapRow, not the calling test, which goes on without the tap.
        ASSERT_TRUE(o);
        // The row's y is relative to the scroll group, so the group's own y is added to get the
        // place on the stage.
        const double y = help->scrollGroup()->y + o->y;
        f.p().stage().fingerDown(1, 160, y);
        f.p().stage().fingerUp(1, 160, y);
        f.frames(10);
    }
    void tapBack() {
        f.p().stage().fingerDown(1, 35, 70);
        f.p().stage().fingerUp(1, 35, 70);
        f.frames(10);
    }
};

TEST(EtcHelp, CategoryTopicPageAndBack) {
    HelpWorld w;
    ASSERT_EQ(w.rows(), 5);
    EXPECT_EQ(w.label(2), "テクニック");
    w.tapRow(2);
    // Six rows instead of five show that the topics have replaced the categories.
    ASSERT_EQ(w.rows(), 6);
    EXPECT_EQ(w.label(1), "属性相関図");
    EXPECT_EQ(w.label(2), "[クエスト]場所入れ替え");
    // The chart page: heading, then the chart image over the window.
    w.tapRow(1);
    w.f.frames(30);
    const std::string shown = textsIn(*w.f.gm().front_message());
    EXPECT_NE(shown.find("【属性相関図】"), std::string::npos) << shown;
    EXPECT_FALSE(testing::imagesWithPath(w.f.gm().front_message(), "image/home/atb.png").empty());
    // The first touch closes it; the same topic opens again.
    w.f.p().stage().fingerDown(1, 160, 240);
    w.f.p().stage().fingerUp(1, 160, 240);
    w.f.frames(40);
    // The page heading is the text in 【】 brackets, so finding no such bracket means the page is
    // closed.
    EXPECT_EQ(textsIn(*w.f.gm().front_message()).find("【"), std::string::npos);
    // Opening the same topic again shows that closing the page left the topic list in place and
    // ready for taps.
    w.tapRow(1);
    w.f.frames(30);
    EXPECT_NE(textsIn(*w.f.gm().front_message()).find("【属性相関図】"), std::string::npos);
    w.f.p().stage().fingerDown(1, 160, 240);
    w.f.p().stage().fingerUp(1, 160, 240);
    w.f.frames(40);
    // Back from the topics rebuilds the categories; back from there leaves for the menu.
    w.tapBack();
    EXPECT_EQ(w.rows(), 5);
    EXPECT_EQ(w.label(1), "基本ルール");
    w.tapBack();
    // lastAsked() is empty until a view has been asked for, so this is checked before it is
    // dereferenced.
    ASSERT_TRUE(w.f.gm().lastAsked());
    EXPECT_EQ(w.f.gm().lastAsked()->view, views::mode_etc);
}

TEST(EtcHelp, TheContactEntryOpensTheSupportPageAndKeepsTheList) {
    HelpWorld w;
    w.tapRow(5);
    // Five rows and the Idle step show that this entry neither opens a topic list nor leaves the
    // screen waiting.
    EXPECT_EQ(w.rows(), 5);
    EXPECT_EQ(w.help->step(), ModeEtcHelp::Step::Idle);
    EXPECT_EQ(w.f.p().webViews().open().size(), 1u);
}

}  // namespace
}  // namespace game
