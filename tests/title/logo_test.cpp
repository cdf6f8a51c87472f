// The logo and the notice page: the logo's wait and touch, the page's lines
// and the road on to the title.
#include <gtest/gtest.h>

#include <string>

#include "../core/game_fixture.h"
#include "core/text_data.h"
#include "screens/title/mode_logo.h"
#include "screens/title/mode_title_message.h"
#include "screens/title/title_screens.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::LogCapture;

class TitleScreensTest : public ::testing::Test {
  protected:
    // Registration comes before attach, and both come before a test asks for a view: logo() and
    // page() look their view up by name and cast the result unchecked.
    TitleScreensTest() {
        registerTitleScreens(f.game());
        f.attach();
    }
    // With no current view the answer is "-", so a comparison fails with a readable name where a
    // call on the null view would crash.
    std::string current() { return f.gm().nowView() ? f.gm().nowView()->viewName() : "-"; }
    ModeLogo& logo() { return *static_cast<ModeLogo*>(f.game().view(ModeLogo::kName)); }
    ModeTitleMessage& page() {
        return *static_cast<ModeTitleMessage*>(f.game().view(ModeTitleMessage::kName));
    }
    // The logo current, its first frame not yet played.
    void openLogo() {
        // setView only starts the switch; the 8 frames carry it through. A failed ASSERT in here
        // ends this helper alone, and the calling test runs on.
        ASSERT_TRUE(f.gm().setView(ModeLogo::kName));
        f.frames(8);
        ASSERT_EQ(current(), ModeLogo::kName);
    }

    GameFixture f;
};

TEST_F(TitleScreensTest, TheLogoFillsThePortraitStage) {
    openLogo();
    const auto& group = logo().group();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent(), f.gm().camera().get());
    ASSERT_EQ(group->numChildren(), 1);
    const auto image = std::static_pointer_cast<platform::Image>(group->child(1));
    EXPECT_EQ(image->path(), "extension/logo/logo_vertical.png");
    // Measured on the stage, so the offsets of the camera and the group count too.
    const auto b = image->stageBounds();
    EXPECT_NEAR(b.xMin, 0, 1e-9);
    EXPECT_NEAR(b.yMin, 0, 1e-9);
    EXPECT_NEAR(b.width(), 320, 1e-9);
    EXPECT_NEAR(b.height(), 480, 1e-9);
    EXPECT_EQ(logo().wait(), ModeLogo::kWait);
}

// After 121 frames no next view is set, the 122nd sets it, and 7 more finish the switch. By then
// the logo has let go of its group.
TEST_F(TitleScreensTest, TheLogoAsksForTheNoticePageOnItsFrame122) {
    openLogo();
    f.frames(121);
    EXPECT_EQ(f.gm().nextView(), nullptr);
    f.frames(1);
    EXPECT_EQ(f.gm().nextView(), &page());
    f.frames(7);
    EXPECT_EQ(current(), ModeTitleMessage::kName);
    EXPECT_FALSE(logo().group());
}

// The lift skips the wait, not the press: the press in frame 11 asks for nothing, the lift in
// frame 12 asks for the page, long before frame 122.
TEST_F(TitleScreensTest, ATouchThatEndsOnTheLogoSkipsTheWait) {
    openLogo();
    f.frames(10);
    f.p().injectFingerDown(1, 100, 100);
    f.frames(1);
    EXPECT_EQ(f.gm().nextView(), nullptr);
    f.p().injectFingerUp(1, 100, 100);
    f.frames(1);
    EXPECT_EQ(f.gm().nextView(), &page());
    f.frames(8);
    EXPECT_EQ(current(), ModeTitleMessage::kName);
}

// The finger stays down until the wait itself has started the switch in frame 122. The lift then
// falls into a running switch and must neither start a second one nor leave the manager busy.
TEST_F(TitleScreensTest, ATouchEndingAfterTheSwitchStartedChangesNothing) {
    openLogo();
    f.p().injectFingerDown(1, 100, 100);
    f.frames(122);
    ASSERT_TRUE(f.gm().busy());
    f.p().injectFingerUp(1, 100, 100);
    f.frames(30);
    EXPECT_EQ(current(), ModeTitleMessage::kName);
    EXPECT_FALSE(f.gm().busy());
}

TEST_F(TitleScreensTest, TheNoticePageLinesStand15PointsApart) {
    ASSERT_TRUE(f.gm().setView(ModeTitleMessage::kName));
    f.frames(15);
    const auto& group = page().group();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->numChildren(), ModeTitleMessage::kLines);
    // A 0 is an empty line that still keeps its place: text 83 is the third line, at 157.5 + 15 *
    // 2 = 187.5, below the blank second one.
    const int texts[13] = {82, 0, 83, 84, 85, 86, 87, 0, 0, 88, 0, 89, 90};
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        const auto line = std::static_pointer_cast<platform::Group>(group->child(i));
        EXPECT_DOUBLE_EQ(line->x, 160);
        EXPECT_DOUBLE_EQ(line->y, 157.5 + 15 * (i - 1));
        // Plain: the text alone, white, size 15.
        ASSERT_EQ(line->numChildren(), 1);
        const auto text = std::static_pointer_cast<platform::Text>(line->child(1));
        EXPECT_EQ(text->text(), texts[i - 1] ? getTextData(texts[i - 1]) : "");
        EXPECT_EQ(text->fill, (platform::Color{255, 255, 255, 255}));
        EXPECT_DOUBLE_EQ(text->options().size, 15);
        // Centred on x 160.
        if (texts[i - 1]) {
            const auto b = text->stageBounds();
            EXPECT_NEAR((b.xMin + b.xMax) / 2, 160, 1e-6);
            EXPECT_LE(b.width(), 320);
        }
    }
    EXPECT_DOUBLE_EQ(ModeTitleMessage::lineY(13), 337.5);
}

TEST_F(TitleScreensTest, TheNoticePageWaitsForATouchThenAsksForTheTitle) {
    ASSERT_TRUE(f.gm().setView(ModeTitleMessage::kName));
    f.frames(15);
    // 10800 frames without a touch: the page has no wait that runs out, unlike the logo.
    f.frames(60 * 60 * 3);
    EXPECT_EQ(current(), ModeTitleMessage::kName);

    f.p().injectTap(160, 240);
    f.frames(16);
    EXPECT_EQ(current(), std::string(views::mode_title));
    EXPECT_FALSE(page().group());
}

}  // namespace
}  // namespace game
