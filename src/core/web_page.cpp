/*
 * Runs the in-app web page: it draws a frame of display objects, opens a native web view below the
 * header, and decides what each address the view asks for leads to. webViewFunc builds the page
 * and starts a tween whose completion creates the web view; that view's listener passes addresses
 * to onAddress, which acts on the verdict of judgeWebAddress. The shared state is one Page record,
 * found again through the weak pointer in openPage(). The close button, the address rules and
 * closeWebPage all end in closePage, so teardown happens in one place.
 */
#include "core/web_page.h"

#include <algorithm>
#include <cctype>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/log.h"

namespace game {

namespace {

constexpr std::string_view kCoopMarker = "coopIdSend";
// Sizes the header and also sets the top of the web view, so the two stay flush when it changes.
constexpr double kHeaderHeight = 40;
constexpr double kOpenDelayMs = 300;

// State shared by the close button, the opening tween and the web view's listener. `web` stays
// empty until the tween completes.
struct Page {
    Game* game = nullptr;
    // Weak because the group holds the close button, whose handler holds the page; a strong
    // pointer here would close a cycle.
    std::weak_ptr<platform::Group> group;
    platform::WebViewHandle web;
    bool closed = false;
};

// The one open page. Weak: the page lives in its listeners and tween, which
// die with their platform.
std::weak_ptr<Page>& openPage() {
    static std::weak_ptr<Page> page;
    return page;
}

// Can be called repeatedly: `closed` is set before anything is torn down, so a second or nested
// call returns at once. The view is removed only if it was created and still exists, and the group
// is emptied only if it still stands.
void closePage(const std::shared_ptr<Page>& page) {
    if (!page || page->closed) return;
    page->closed = true;
    auto& webViews = page->game->platform.webViews();
    if (page->web && webViews.exists(page->web)) webViews.remove(page->web);
    page->web = {};
    if (auto g = page->group.lock(); g && g->exists()) allDelete(*g);
}

// Carries out the verdict and returns true only for Stay, the one case that leaves the page open.
// The others close the page, which also removes the web view that sent the address.
bool onAddress(const std::shared_ptr<Page>& page, const std::string& address) {
    Game& game = *page->game;
    const auto j = judgeWebAddress(address, game.setting.webCloseUrl, game.setting.ownDomains);
    switch (j.action) {
        case WebAddressAction::Stay:
            return true;
        case WebAddressAction::Close:
            closePage(page);
            return false;
        case WebAddressAction::CoopId: {
            closePage(page);
            // The player's own number leads home. Another number goes to the friend screen as
            // coopSend, and a marker without a usable number opens that screen with an empty post.
            if (j.coopId && *j.coopId == game.state.AID) {
                game.gm().requestView(views::mode_home);
            } else {
                Post post = Post::object();
                if (j.coopId) post["coopSend"] = *j.coopId;
                game.gm().requestView(views::mode_friend, post);
            }
            return false;
        }
        case WebAddressAction::Browser:
            game.platform.browser().open(address);
            closePage(page);
            return false;
    }
    // Each enumerator returns inside the switch; this covers a value outside them.
    return false;
}

}  // namespace

std::string webAddressHost(const std::string& address) {
    std::string lower = address;
    // tolower needs a value in unsigned char range; a negative char would be undefined behaviour.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t start = 0;
    if (lower.starts_with("http://"))
        start = 7;
    else if (lower.starts_with("https://"))
        start = 8;
    else
        return {};
    const std::size_t end = lower.find_first_of("/?#", start);
    std::string authority = lower.substr(start, end == std::string::npos ? end : end - start);
    // user:password@ never names the host.
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // A ']' marks a bracketed IPv6 host, whose own colons must not be taken for the port
    // separator, so such text is left whole.
    if (const auto colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']') == std::string::npos)
        authority.erase(colon);
    return authority;
}

// The first rule that matches wins, so the order of the blocks is part of the behaviour. It only
// judges and has no side effects; onAddress acts on the result.
WebAddressJudgement judgeWebAddress(const std::string& address, const std::string& closeAddress,
                                    const std::vector<std::string>& ownDomains) {
    WebAddressJudgement out;
    // Every string starts with the empty string, so without the first test an unset close address
    // would close the page on any request.
    if (!closeAddress.empty() && address.starts_with(closeAddress)) {
        out.action = WebAddressAction::Close;
        return out;
    }
    if (address.find(kCoopMarker) != std::string::npos) {
        out.action = WebAddressAction::CoopId;
        const auto pieces = explode(std::string(kCoopMarker), address);
        if (pieces.size() > 1) {
            const std::string text(trimmed(pieces[1]));
            // The empty test is needed because all_of is true for no characters and stoll would
            // throw. Eighteen digits always fit in 64 bits, so stoll cannot overflow.
            // "coopIdSend12" gives 12, while "coopIdSend12&x" keeps the CoopId action but gives no
            // number.
            if (!text.empty() &&
                std::all_of(text.begin(), text.end(),
                            [](unsigned char c) { return std::isdigit(c) != 0; }) &&
                text.size() <= 18)
                out.coopId = std::stoll(text);
        }
        return out;
    }
    const std::string host = webAddressHost(address);
    for (const auto& domain : ownDomains) {
        if (domain.empty() || host.empty()) continue;
        // The character before the suffix must be a dot. For domain "a.b", host "x.a.b" has '.' at
        // index 5 - 3 - 1 = 1 and stays; "xa.b" has 'x' at index 0 and does not. The length test
        // keeps that index from wrapping below zero. The host is lower-cased, so domains must be
        // given in lower case to match.
        if (host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                               host[host.size() - domain.size() - 1] == '.')) {
            out.action = WebAddressAction::Stay;
            return out;
        }
    }
    out.action = WebAddressAction::Browser;
    return out;
}

void webViewFunc(View& view, const std::shared_ptr<platform::Group>& group,
                 const std::string& address, const std::string& titleImage) {
    // Comes first because the old page may use the same group: closing it later would delete the
    // new objects too.
    closeWebPage();
    Game& game = view.game;
    auto page = std::make_shared<Page>();
    page->game = &game;
    page->group = group;
    openPage() = page;
    const DrawEnv env = game.drawEnv();

    auto backdrop = group->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                   platform::kStageWidth, platform::kStageHeight);
    backdrop->name = "newsBase";
    backdrop->setFillColor(128, 128, 128);
    swallowTouches(*backdrop);

    auto header = setImage(env, *group, "image/home/top_window.png");
    header->name = "news_header";
    header->anchorY = 0;
    header->x = platform::kStageWidth / 2;
    header->y = 0;
    // An image without width keeps its scale, which avoids dividing by zero. A header 80 high gets
    // yScale 40 / 80 = 0.5.
    if (header->width() > 0) {
        header->xScale = platform::kStageWidth / header->width();
        header->yScale = kHeaderHeight / std::max(1.0, header->height());
    }
    swallowTouches(*header);

    auto plate = setImage(env, *group, "image/home/title.png");
    plate->xScale = plate->yScale = 0.5;
    plate->x = platform::kStageWidth / 2;
    plate->y = 20;
    auto title = setImage(env, *group, "image/home/" + titleImage + ".png");
    title->name = "news_title";
    title->xScale = title->yScale = 0.5;
    title->x = platform::kStageWidth / 2;
    title->y = 20;

    auto close = setImage(env, *group, "image/ui/batsu.png");
    close->name = "news_close";
    close->xScale = close->yScale = 0.5;
    close->x = 300;
    close->y = 20;
    // The tween and the web view's listener take this weak pointer; the close button's handler
    // takes the strong one that keeps the page alive.
    std::weak_ptr<Page> weak = page;
    Push(game, close, [page](const platform::TapEvent&) { closePage(page); });
    if (game.gameFrontFrame) game.gameFrontFrame->toFront();

    // Kept on the backdrop itself: the tween dies with it when the page closes.
    platform::TweenParams tp;
    // The target is the current x, so nothing moves; the tween serves as a 300 ms wait that ends
    // early if the backdrop is removed.
    tp.props = {{"x", backdrop->x}};
    tp.time = kOpenDelayMs;
    tp.easing = platform::Easing::OutQuad;
    tp.onComplete = [weak, address] {
        // The page may have gone or closed during the wait, and a view already made must not be
        // made twice.
        auto p = weak.lock();
        if (!p || p->closed || p->web) return;
        auto& webViews = p->game->platform.webViews();
        // The position is the view's centre. On a stage 480 high it is 40 + 440 / 2 = 260, so the
        // view spans 40 to 480. The handle is stored before the request below, so an address event
        // that closes the page finds the view to remove.
        p->web = webViews.create(platform::kStageWidth / 2,
                                 kHeaderHeight + (platform::kStageHeight - kHeaderHeight) / 2,
                                 platform::kStageWidth, platform::kStageHeight - kHeaderHeight,
                                 [weak](const platform::WebUrlEvent& e) {
                                     auto q = weak.lock();
                                     if (!q || q->closed) return false;
                                     return onAddress(q, e.url);
                                 });
        webViews.request(p->web, address);
    };
    // The page holds itself through the close button and this tween.
    game.platform.tweens().to(backdrop, std::move(tp));
}

// The server time is added as a bare query, so the address changes whenever that value does.
void newsFunc(View& view, const std::shared_ptr<platform::Group>& group) {
    const auto& app = view.game.state.APPMASTERS;
    const std::string base = app ? app->infourl : std::string();
    webViewFunc(view, group, base + "?" + std::to_string(view.game.state.TimeMaster), "title_news");
}

void supportFunc(View& view, const std::shared_ptr<platform::Group>& group) {
    webViewFunc(view, group,
                view.game.setting.supurl + "?" + std::to_string(view.game.state.TimeMaster),
                "title_etc_help");
}

void closeWebPage() {
    closePage(openPage().lock());
}

// Gives an empty handle with no page, after closing, and also during the 300 ms before the view
// exists.
platform::WebViewHandle openWebView() {
    auto p = openPage().lock();
    return p && !p->closed ? p->web : platform::WebViewHandle{};
}

}  // namespace game
