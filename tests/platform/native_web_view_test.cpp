#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_ui_test_support.h"
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {
namespace {

using testing::findNamed;

// Judges addresses as a page of the game would: its own domain loads, the
// close address removes the view, anything else is stopped.
class NativeWebViewTest : public ::testing::Test {
  protected:
    WebViewHandle make() {
        view = views.create(160, 260, 320, 440, [this](const WebUrlEvent& e) {
            asked.push_back(e.url);
            if (e.url.starts_with("https://game.example/close")) {
                views.remove(e.view);
                return false;
            }
            return e.url.find("game.example") != std::string::npos;
        });
        return view;
    }
    Platform p;
    NativeOverlay overlay{p};
    WebViews views{p, overlay};
    WebViewHandle view;
    std::vector<std::string> asked;
};

TEST_F(NativeWebViewTest, TheFirstAddressIsAskedAboutToo) {
    make();
    views.request(view, "https://game.example/news/?1700000000");
    EXPECT_TRUE(asked.empty());
    p.stepFrame();
    EXPECT_EQ(asked, std::vector<std::string>{"https://game.example/news/?1700000000"});
    const auto info = views.info(view);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, "https://game.example/news/?1700000000");
    EXPECT_EQ(info->bounds.yMin, 40);
    EXPECT_EQ(info->bounds.yMax, 480);
    auto shown = std::static_pointer_cast<Text>(findNamed(p.stage().root(), "native.webView.url"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), "https://game.example/news/?1700000000");
}

TEST_F(NativeWebViewTest, NavigationsAreJudgedAndStopped) {
    make();
    views.request(view, "https://game.example/support/");
    p.stepFrame();
    EXPECT_TRUE(views.navigate(view, "https://elsewhere.example/page"));
    EXPECT_TRUE(views.navigate(view, "https://game.example/support/faq"));
    p.stepFrame();
    const auto info = views.info(view);
    ASSERT_EQ(info->navigations.size(), 3u);
    EXPECT_FALSE(info->navigations[0].stopped);
    EXPECT_TRUE(info->navigations[1].stopped);
    EXPECT_EQ(info->navigations[1].url, "https://elsewhere.example/page");
    EXPECT_FALSE(info->navigations[2].stopped);
    EXPECT_EQ(info->url, "https://game.example/support/faq");
}

TEST_F(NativeWebViewTest, TheListenerMayRemoveItsView) {
    make();
    views.request(view, "https://game.example/support/");
    views.navigate(view, "https://game.example/close");
    views.navigate(view, "https://game.example/after");  // queued behind the close
    p.stepFrame();
    EXPECT_FALSE(views.exists(view));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(views.navigate(view, "https://game.example/x"));
    p.stepFrame();
    EXPECT_FALSE(findNamed(p.stage().root(), "native.webView"));
}

TEST_F(NativeWebViewTest, ThePanelTakesTouchesOnIt) {
    int gameTaps = 0;
    p.stage().root()->newRect(160, 240, 320, 480)->addTapListener([&](const TapEvent&) {
        return ++gameTaps, true;
    });
    make();
    p.injectTap(160, 300);  // on the view
    p.injectTap(160, 20);   // above it, on the game's header
    p.stepFrame();
    EXPECT_EQ(gameTaps, 1);
}

TEST(BrowserTest, RecordsEveryAddressAndOpensOnlyWebOnes) {
    Browser browser;  // opening is off by default
    EXPECT_FALSE(browser.mayOpen());
    struct Case {
        const char* url;
        bool web;
    };
    const std::vector<Case> cases = {
        {"https://store.example/app?id=1", true}, {"HTTP://example.com/", true},
        {"javascript:alert(1)", false},           {"file:///etc/passwd", false},
        {"https://a.example/with space", false},  {"https://a.example/\n--flag", false},
        {"-https://a.example/", false},           {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(browser.open(c.url), c.web);
        EXPECT_EQ(browser.opened().back(), c.url);
    }
    EXPECT_EQ(browser.opened().size(), cases.size());
}

}  // namespace
}  // namespace platform
