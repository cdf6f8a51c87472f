/*
 * Exercises the in-game web view, the reading of pages it can show, and the hand-over of addresses
 * to a browser. A request or navigation is queued; in a later frame the listener is asked and its
 * answer lets the address load or stops it. When pages are shown, an allowed address is then
 * fetched over HTTP, reduced to headings, texts and links, and drawn on the panel, where tapping a
 * link starts the same path again. A fake transport supplies the replies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_ui_test_support.h"
#include "platform/http.h"
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {
namespace {

using testing::findNamed;

// Judges addresses as a page of the game would: its own domain loads, the
// close address removes the view, anything else is stopped.
class NativeWebViewTest : public ::testing::Test {
  protected:
    // The listener records each address before judging it, so asked also holds the stopped ones.
    // Returning true lets the load go on.
    WebViewHandle make() {
        view = views.create(160, 260, 320, 440, [this](const WebUrlEvent& e) {
            asked.push_back(e.url);
            if (e.url.starts_with("https://game.example/close")) {
                // Removes the view from inside its own callback, which the web views must survive.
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
    // request() only queues; the listener is first asked in the frame.
    EXPECT_TRUE(asked.empty());
    p.stepFrame();
    EXPECT_EQ(asked, std::vector<std::string>{"https://game.example/news/?1700000000"});
    const auto info = views.info(view);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, "https://game.example/news/?1700000000");
    // The view is placed by its centre: 260 with a height of 440 spans 40 to 480.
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
    // True means that the navigation was taken up, not that it will be allowed; the verdict comes
    // with the frame.
    EXPECT_TRUE(views.navigate(view, "https://elsewhere.example/page"));
    EXPECT_TRUE(views.navigate(view, "https://game.example/support/faq"));
    p.stepFrame();
    const auto info = views.info(view);
    // The first request counts as a navigation too, hence three entries.
    ASSERT_EQ(info->navigations.size(), 3u);
    EXPECT_FALSE(info->navigations[0].stopped);
    EXPECT_TRUE(info->navigations[1].stopped);
    EXPECT_EQ(info->navigations[1].url, "https://elsewhere.example/page");
    EXPECT_FALSE(info->navigations[2].stopped);
    // The stopped address in the middle does not become the current one.
    EXPECT_EQ(info->url, "https://game.example/support/faq");
}

TEST_F(NativeWebViewTest, TheListenerMayRemoveItsView) {
    make();
    views.request(view, "https://game.example/support/");
    views.navigate(view, "https://game.example/close");
    views.navigate(view, "https://game.example/after");  // queued behind the close
    p.stepFrame();
    EXPECT_FALSE(views.exists(view));
    // Asked about the first page and the close address. The one queued behind them died with the
    // view, and a later navigate on the handle is refused.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(views.navigate(view, "https://game.example/x"));
    p.stepFrame();
    EXPECT_FALSE(findNamed(p.stage().root(), "native.webView"));
}

TEST_F(NativeWebViewTest, ThePanelTakesTouchesOnIt) {
    int gameTaps = 0;
    // The rectangle reaches from 0 to 480 while the view begins at 40, so the tap at 20 is the one
    // the game gets.
    p.stage().root()->newRect(160, 240, 320, 480)->addTapListener([&](const TapEvent&) {
        return ++gameTaps, true;
    });
    make();
    p.injectTap(160, 300);  // on the view
    p.injectTap(160, 20);   // above it, on the game's header
    p.stepFrame();
    EXPECT_EQ(gameTaps, 1);
}

TEST(WebPageReadingTest, HeadingsTextsAndLinksInOrder) {
    // The markup is uneven on purpose: tag names in capitals, single quotes, numeric entities, a
    // line break in the source, and a script whose string contains a tag.
    const WebPageReading page = readWebPage(
        "<!DOCTYPE html><html><head><title>T &amp; U</title><style>p{color:red}</style></head>"
        "<body><!-- a note --><h1> News </h1><h2>First</h2><p>One\n   two<br>three</p>"
        "<script>var a = '<p>no</p>';</script><ul><li>item &#x41;&#66;</li></ul>"
        "<p>before <A HREF='/support/'>Support</A> after</p><a href=\"http://x/close\">Close</a>"
        "<h4>deep</h4></body></html>");
    using K = WebPageBlock::Kind;
    // Runs of white space shrink to one space while br becomes a line break. A link splits its
    // paragraph into text, link and text. The h4 comes out as level 3, and comment, style and
    // script leave no block.
    const std::vector<WebPageBlock> expected = {
        {K::Heading, 1, "News", ""},        {K::Heading, 2, "First", ""},
        {K::Text, 0, "One two\nthree", ""}, {K::Text, 0, "item AB", ""},
        {K::Text, 0, "before", ""},         {K::Link, 0, "Support", "/support/"},
        {K::Text, 0, "after", ""},          {K::Link, 0, "Close", "http://x/close"},
        {K::Heading, 3, "deep", ""}};
    EXPECT_EQ(page.title, "T & U");
    EXPECT_EQ(page.blocks, expected);
}

TEST(WebPageReadingTest, LinksResolveAgainstThePage) {
    // A leading slash keeps scheme, host and port. Other relative links replace what follows the
    // last slash of the path, with query and fragment dropped; a page without a path gets the
    // slash added. A full address passes unchanged, its scheme recognised in capitals too.
    const struct {
        const char *page, *href, *resolved;
    } cases[] = {
        {"http://h:8100/news/?123", "/support/", "http://h:8100/support/"},
        {"http://h:8100/news/?123", "2.html", "http://h:8100/news/2.html"},
        {"http://h:8100/news/a.html#x", "b.html", "http://h:8100/news/b.html"},
        {"http://h:8100", "b.html", "http://h:8100/b.html"},
        {"http://h/news/", "HTTPS://other/x", "HTTPS://other/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveWebLink(c.page, c.href), c.resolved) << c.href;
}

// With pages shown, a load fetches the page and the panel shows its reading; a link asks for
// its address.
TEST_F(NativeWebViewTest, APageShowsItsReadingAndItsLinksAskForTheirAddress) {
    auto transport = std::make_unique<FakeHttpTransport>();
    // Ownership moves to the HTTP side in the next line, so this plain pointer is kept to queue
    // replies and read what was sent.
    FakeHttpTransport* fake = transport.get();
    p.http().setTransport(std::move(transport));
    views.setShowsPages(true);
    fake->queueReply("<h1>News</h1><p>Opened today.</p><a href=\"/close\">Close</a>");
    make();
    views.request(view, "https://game.example/news/?1");
    // Several frames, to cover the listener's verdict, the fetch and the drawing of the reply.
    for (int i = 0; i < 5; ++i) p.stepFrame();
    ASSERT_EQ(fake->sent().size(), 1u);
    EXPECT_EQ(fake->sent()[0].url, "https://game.example/news/?1");
    auto title =
        std::static_pointer_cast<Text>(findNamed(p.stage().root(), "native.webView.title"));
    ASSERT_TRUE(title);
    // The page has no title element; the panel's title text shows its heading.
    EXPECT_EQ(title->text(), "News");
    EXPECT_FALSE(findNamed(p.stage().root(), "native.webView.url")) << "not the address";
    auto link = findNamed(p.stage().root(), "native.webView.link");
    ASSERT_TRUE(link);
    const Bounds at = link->stageBounds();
    // Two points inside the link's top left corner.
    p.injectTap(at.xMin + 2, at.yMin + 2);
    for (int i = 0; i < 3; ++i) p.stepFrame();
    // The link's "/close" is resolved against the page's address before the listener sees it,
    // which then removes the view.
    EXPECT_EQ(asked.back(), "https://game.example/close");
    EXPECT_FALSE(views.exists(view));
}

TEST_F(NativeWebViewTest, APageThatCannotBeFetchedSaysSo) {
    auto transport = std::make_unique<FakeHttpTransport>();
    FakeHttpTransport* fake = transport.get();
    p.http().setTransport(std::move(transport));
    views.setShowsPages(true);
    // The 404 comes with a body; the panel must show its own message instead of treating that as a
    // page.
    fake->queueReply("gone", 404);
    make();
    views.request(view, "https://game.example/news/");
    for (int i = 0; i < 5; ++i) p.stepFrame();
    auto shown = std::static_pointer_cast<Text>(findNamed(p.stage().root(), "native.webView.url"));
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->text().find("読み込めません"), std::string::npos);
}

TEST(BrowserTest, RecordsEveryAddressAndOpensOnlyWebOnes) {
    Browser browser;  // opening is off by default
    EXPECT_FALSE(browser.mayOpen());
    struct Case {
        const char* url;
        bool web;
    };
    // The accepted ones are http or https in either case. Refused are other schemes, a space or
    // line break inside, a leading dash, and a scheme with no host behind it.
    const std::vector<Case> cases = {
        {"https://store.example/app?id=1", true}, {"HTTP://example.com/", true},
        {"javascript:alert(1)", false},           {"file:///etc/passwd", false},
        {"https://a.example/with space", false},  {"https://a.example/\n--flag", false},
        {"-https://a.example/", false},           {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The result is the verdict on the address and holds even though opening is off. The
        // address is recorded either way, so the list grows with every call.
        EXPECT_EQ(browser.open(c.url), c.web);
        EXPECT_EQ(browser.opened().back(), c.url);
    }
    EXPECT_EQ(browser.opened().size(), cases.size());
}

}  // namespace
}  // namespace platform
