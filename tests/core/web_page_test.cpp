/*
 * Checks how an address met in a web page is judged and what the game then does with it. The first
 * tests call the judging function directly, on a table and on the links of the server's own pages.
 * The fixture tests then open pages in a running game, let frames pass and look at the web views,
 * the browser and the view asked for. Opening is delayed, so the number of frames run before a
 * check matters.
 */
#include "core/web_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "platform/native_ui.h"

#include "core/view_names.h"
#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

const std::string kClose = "http://127.0.0.1/close";
const std::vector<std::string> kDomains = {"127.0.0.1", "game.example"};

TEST(WebAddressRules, AreJudgedInTheirOrder) {
    struct Case {
        std::string address;
        WebAddressAction action;
        std::optional<std::int64_t> coop = std::nullopt;
    } cases[] = {
        {"http://127.0.0.1/close", WebAddressAction::Close},
        {"http://127.0.0.1/close?x=coopIdSend5", WebAddressAction::Close},
        {"http://127.0.0.1/news/coopIdSend42", WebAddressAction::CoopId, 42},
        {"http://other.test/coopIdSend42coopIdSend7", WebAddressAction::CoopId, 42},
        {"http://127.0.0.1/coopIdSend", WebAddressAction::CoopId},
        {"http://127.0.0.1/coopIdSendabc", WebAddressAction::CoopId},
        {"http://127.0.0.1:8100/news/?17", WebAddressAction::Stay},
        {"https://www.game.example/help", WebAddressAction::Stay},
        {"HTTP://GAME.EXAMPLE/", WebAddressAction::Stay},
        // The host decides, not a piece of text anywhere in the address.
        {"http://evil.test/?r=game.example", WebAddressAction::Browser},
        {"http://game.example.evil.test/", WebAddressAction::Browser},
        {"http://notgame.example/", WebAddressAction::Browser},
        {"http://game.example@evil.test/", WebAddressAction::Browser},
        {"http://evil.test@game.example/", WebAddressAction::Stay},
        {"javascript:alert(1)//game.example", WebAddressAction::Browser},
        {"https://store.test/app", WebAddressAction::Browser},
    };
    for (const auto& c : cases) {
        const auto j = judgeWebAddress(c.address, kClose, kDomains);
        EXPECT_EQ(j.action, c.action) << c.address;
        EXPECT_EQ(j.coopId, c.coop) << c.address;
    }
}

// The reference server's pages read as a page with a title, a few items and a link to the
// address that closes it in the game.
TEST(ReferencePages, HaveATitleSeveralItemsAndACloseLink) {
    // The close address and domains come from the default settings here, not from the constants
    // above, so the pages are held to what the game itself uses.
    const Setting setting;
    for (const char* page : {"news", "support"}) {
        SCOPED_TRACE(page);
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/server/www/" + page + "/index.html");
        std::stringstream html;
        html << in.rdbuf();
        const platform::WebPageReading r = platform::readWebPage(html.str());
        EXPECT_FALSE(r.title.empty());
        int titles = 0, items = 0, closes = 0;
        for (const auto& b : r.blocks) {
            // Each comparison adds 0 or 1, because += binds last.
            titles += b.kind == platform::WebPageBlock::Kind::Heading && b.level == 1;
            // The title heading counts as an item as well, so three further blocks reach the
            // minimum of four.
            items += b.kind != platform::WebPageBlock::Kind::Link;
            // The link is resolved against the page's address first, since the judging needs a
            // full address and an href may be relative.
            closes +=
                b.kind == platform::WebPageBlock::Kind::Link &&
                judgeWebAddress(platform::resolveWebLink(
                                    "http://127.0.0.1:8100/" + std::string(page) + "/", b.href),
                                setting.webCloseUrl, setting.ownDomains)
                        .action == WebAddressAction::Close;
        }
        EXPECT_EQ(titles, 1);
        EXPECT_GE(items, 4);
        EXPECT_EQ(closes, 1);
    }
}

class WebPageTest : public ::testing::Test {
  protected:
    // The home and friend views are added because friend addresses lead to them. The tests rely on
    // these values: 9 is the player's own number, and 1234 ends up as the query of the news
    // address.
    WebPageTest() {
        f.attach();
        f.addView("v");
        f.addView(views::mode_home);
        f.addView(views::mode_friend);
        f.switchTo("v");
        group = f.gm().front_ui()->newGroup();
        f.game().state.AID = 9;
        f.game().state.TimeMaster = 1234;
        AppMasterRecord app;
        app.infourl = "http://127.0.0.1:8100/news/";
        f.game().state.APPMASTERS = app;
    }
    // Asked anew at each call, as the current view changes with switchTo.
    View& view() { return *f.gm().nowView(); }
    platform::WebViews& webViews() { return f.p().webViews(); }

    GameFixture f;
    // Declared after the fixture, so it is released before the game it belongs to.
    std::shared_ptr<platform::Group> group;
};

TEST_F(WebPageTest, TheNewsPageOpensItsWebViewAfterTheHeaderAndStaysOnItsDomain) {
    newsFunc(view(), group);
    EXPECT_GT(group->numChildren(), 0);
    // Ten frames are too few for the web view to open; the 25 reached below are enough.
    f.frames(10);
    EXPECT_TRUE(webViews().open().empty());
    f.frames(15);
    ASSERT_EQ(webViews().open().size(), 1u);
    // A copy, so the handle can still be asked about after the web view has closed and left the
    // list.
    const auto info = webViews().open()[0];
    EXPECT_EQ(info.url, "http://127.0.0.1:8100/news/?1234");
    EXPECT_DOUBLE_EQ(info.bounds.yMin, 40);
    EXPECT_DOUBLE_EQ(info.bounds.xMax - info.bounds.xMin, 320);
    webViews().navigate(info.handle, "http://127.0.0.1:8100/news/2.html");
    f.frames(2);
    EXPECT_TRUE(webViews().exists(info.handle));
    // Leaving the own domains closes the web view, hands the address to the browser and empties
    // the group.
    webViews().navigate(info.handle, "https://elsewhere.test/");
    f.frames(2);
    EXPECT_FALSE(webViews().exists(info.handle));
    EXPECT_EQ(f.p().browser().opened(), std::vector<std::string>{"https://elsewhere.test/"});
    EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(WebPageTest, APageClosedBeforeItsWebViewOpensNeverOpensIt) {
    supportFunc(view(), group);
    f.frames(2);
    closeWebPage();
    // Runs well past the frames an opening takes, so an opening that was merely late would show up
    // here.
    f.frames(40);
    EXPECT_TRUE(webViews().open().empty());
    EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(WebPageTest, AFriendNumberGoesToTheFriendListAndTheOwnNumberHome) {
    struct Case {
        std::string address;
        const char* view;
        platform::Json post;
    } cases[] = {
        {"http://127.0.0.1/coopIdSend9", views::mode_home, platform::Json::object()},
        {"http://127.0.0.1/coopIdSend31", views::mode_friend, {{"coopSend", 31}}},
        {"http://127.0.0.1/coopIdSendx", views::mode_friend, platform::Json::object()},
    };
    // Number 9 is the player's own and leads home with nothing posted; 31 is passed on to the
    // friend view; "x" is no number, so that view opens with an empty post.
    for (const auto& c : cases) {
        webViewFunc(view(), group, c.address, "title_news");
        f.frames(25);
        EXPECT_TRUE(webViews().open().empty()) << c.address;
        // Stops the test here if no view was asked for, since the next checks read through the
        // result.
        ASSERT_TRUE(f.gm().lastAsked()) << c.address;
        EXPECT_EQ(f.gm().lastAsked()->view, c.view) << c.address;
        EXPECT_EQ(f.gm().lastAsked()->post, c.post) << c.address;
        // Returns to the starting view, so the next row does not open its page from the view this
        // one led to.
        f.switchTo("v");
    }
}

}  // namespace
}  // namespace game
