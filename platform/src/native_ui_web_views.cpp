/*
 * Stands in for native web views with panels drawn on the stage. A request is posted, not run at
 * once; when it runs, the view's listener may refuse it, the outcome goes into the navigation
 * list, and an allowed address may then be fetched over HTTP. Redraw shows the page once it has
 * been read, and until then the address and the latest navigations. Since listeners and downloads
 * can outlive a view, callbacks carry its handle and look it up again.
 */
#include <algorithm>

#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {

namespace {
// The panel lists this many of the latest navigations.
constexpr std::size_t kShownNavigations = 12;
}  // namespace

WebViews::WebViews(Platform& platform, NativeOverlay& overlay)
    : platform_(platform), overlay_(overlay), token_(std::make_shared<int>(0)) {}

WebViews::~WebViews() = default;

WebViewHandle WebViews::create(double x, double y, double width, double height, Listener listener) {
    View v;
    // The position given is the centre, the bounds are edges: x 100 and width 60 give 70 to 130.
    // Redraw turns them back into a centre.
    v.info.bounds = {x - width / 2, y - height / 2, x + width / 2, y + height / 2};
    v.listener = std::move(listener);
    View& added = views_.add(std::move(v));
    // The info gets its own copy of the handle, so that what open() and info() return can be
    // traced to its view.
    added.info.handle = added.handle;
    redraw(added);
    return added.handle;
}

void WebViews::request(WebViewHandle view, const std::string& url) {
    if (views_.find(view)) ask(view, url);
}

// The result tells whether the view exists, not whether the page will load: the listener is asked
// later.
bool WebViews::navigate(WebViewHandle view, const std::string& url) {
    if (!views_.find(view)) return false;
    ask(view, url);
    return true;
}

// Posting keeps the listener from running inside the caller. The weak token guards against this
// object being gone by then, and the handle lookup against the view being gone.
void WebViews::ask(WebViewHandle h, const std::string& url) {
    platform_.postCompletion([this, alive = std::weak_ptr<int>(token_), h, url] {
        if (alive.expired()) return;
        View* v = views_.find(h);
        if (!v) return;
        bool load = true;
        if (v->listener) {
            Listener fn = v->listener;  // the listener may remove its view
            load = fn(WebUrlEvent{h, url});
            // The earlier pointer cannot be relied on after the listener ran, as it may have
            // removed the view.
            v = views_.find(h);
            if (!v) return;
        }
        // Refused navigations are listed too, marked as stopped; they leave the current address
        // and page as they were.
        v->info.navigations.push_back({url, !load});
        if (load) {
            v->info.url = url;
            // Clearing the old page makes the redraw show the address panel until the new page
            // arrives.
            v->page.reset();
            v->pageFailed = false;
            if (showsPages_) fetch(h, url);
        }
        redraw(*v);
    });
}

void WebViews::fetch(WebViewHandle h, const std::string& url) {
    platform_.http().get(url,
                         [this, alive = std::weak_ptr<int>(token_), h, url](const HttpResult& r) {
                             if (alive.expired()) return;
                             View* v = views_.find(h);
                             // A later load has taken the view's place meanwhile.
                             if (!v || v->info.url != url) return;
                             // An answer with an error status, such as 404, counts as failed even
                             // though the transfer itself worked.
                             if (r.isError || r.status >= 400) {
                                 v->pageFailed = true;
                             } else {
                                 v->page = readWebPage(r.response);
                             }
                             redraw(*v);
                         });
}

void WebViews::remove(WebViewHandle view) {
    views_.remove(view);
}

bool WebViews::exists(WebViewHandle view) const {
    return views_.find(view) != nullptr;
}

std::vector<WebViewInfo> WebViews::open() const {
    std::vector<WebViewInfo> out;
    for (const auto& v : views_.entries()) out.push_back(v.info);
    return out;
}

std::optional<WebViewInfo> WebViews::info(WebViewHandle view) const {
    const View* v = views_.find(view);
    if (!v) return std::nullopt;
    return v->info;
}

// Clears the view's group and draws it anew, either as a page or as a panel with address and
// navigations.
void WebViews::redraw(View& v) {
    if (!alive(v.view)) {
        v.view = overlay_.layer(NativeOverlay::Layer::WebViews)->newGroup();
        v.view->name = "native.webView";
    }
    auto& g = *v.view;
    g.removeAll();
    const Bounds& b = v.info.bounds;
    const double w = b.width(), h = b.height();
    g.x = b.xMin + w / 2;
    g.y = b.yMin + h / 2;

    auto back = g.newRect(0, 0, w, h);
    back->setFillColor(250, 250, 250);
    back->strokeWidth = 1;
    back->setStrokeColor(170, 170, 170);
    // A native view takes every touch on it.
    back->addTouchListener([](const TouchEvent&) { return true; });
    back->addTapListener([](const TapEvent&) { return true; });

    if (v.page) {
        drawPage(v, g, w, h);
        return;
    }
    TextOptions o;
    o.width = std::max(10.0, w - 16);
    o.size = 12;
    o.text = v.info.url.empty() ? std::string("(no page)") : v.info.url;
    if (v.pageFailed) o.text = "ページを読み込めませんでした\n" + o.text;
    auto address = g.newText(o);
    address->name = "native.webView.url";
    address->anchorX = 0;
    address->anchorY = 0;
    address->x = -w / 2 + 8;
    address->y = -h / 2 + 8;
    address->setFillColor(20, 20, 20);

    std::string lines;
    const auto& nav = v.info.navigations;
    // The sizes are unsigned, so a short list must not reach the subtraction. With 15 entries the
    // list starts at index 3 and shows 12.
    const std::size_t from = nav.size() > kShownNavigations ? nav.size() - kShownNavigations : 0;
    for (std::size_t i = from; i < nav.size(); ++i) {
        if (!lines.empty()) lines += "\n";
        lines += (nav[i].stopped ? "stopped: " : "loaded: ") + nav[i].url;
    }
    if (!lines.empty()) {
        o.text = lines;
        o.size = 10;
        auto list = g.newText(o);
        list->name = "native.webView.navigations";
        list->anchorX = 0;
        list->anchorY = 0;
        list->x = -w / 2 + 8;
        // The address may wrap over several lines, so the list starts below its measured height.
        list->y = address->y + address->height() + 10;
        list->setFillColor(90, 90, 90);
    }
}

// Lays the blocks out from top to bottom. Each call of put draws at y and moves y down for the
// next one, so the blocks must be drawn in order.
void WebViews::drawPage(View& v, Group& g, double w, double h) {
    const WebPageReading& page = *v.page;
    // The origin is the centre of the view. With h of 200 bottom is 92, and drawing stops once a
    // block would start below 78.
    const double left = -w / 2 + 10, bottom = h / 2 - 8;
    double y = -h / 2 + 10;
    const auto put = [&](const std::string& text, double size, Color colour) {
        TextOptions o;
        o.width = std::max(10.0, w - 20);
        o.size = size;
        o.text = text;
        auto t = g.newText(o);
        t->anchorX = 0;
        t->anchorY = 0;
        t->x = left;
        t->y = y;
        t->setFillColor(colour.r, colour.g, colour.b);
        // The gap grows with the type: 12-point text leaves 7.2 below it.
        y += t->height() + size * 0.6;
        return t;
    };
    // A copy, because a heading may be put in front and the stored page must stay as read for the
    // next redraw.
    std::vector<WebPageBlock> blocks = page.blocks;
    const bool titled = std::any_of(blocks.begin(), blocks.end(), [](const WebPageBlock& b) {
        return b.kind == WebPageBlock::Kind::Heading && b.level == 1;
    });
    // The page's title serves as the top heading when the page has no level 1 heading of its own.
    if (!titled && !page.title.empty())
        blocks.insert(blocks.begin(), {WebPageBlock::Kind::Heading, 1, page.title, {}});
    for (const WebPageBlock& b : blocks) {
        // What does not fit is not drawn: the pages are short.
        if (y > bottom - 14) break;
        if (b.kind == WebPageBlock::Kind::Heading) {
            auto t = put(b.text, b.level == 1 ? 17 : 14,
                         b.level == 1 ? Color{20, 30, 60, 255} : Color{40, 70, 130, 255});
            t->name = b.level == 1 ? "native.webView.title" : "native.webView.heading";
            if (b.level == 1) {
                // Here y is already past the gap of 17 * 0.6 = 10.2, so 5 back puts the rule about
                // midway between heading and next block.
                auto rule = g.newRect(0, y - 5, w - 20, 1);
                rule->setFillColor(170, 170, 190);
            }
        } else if (b.kind == WebPageBlock::Kind::Link) {
            auto t = put(b.text, 13, Color{20, 90, 200, 255});
            t->name = "native.webView.link";
            // Rectangles are placed by their centre and this text by its left edge, hence half the
            // width added.
            auto line = g.newRect(left + t->width() / 2, t->y + t->height(), t->width(), 1);
            line->setFillColor(20, 90, 200);
            // Links may be relative, so they are resolved against the view's current address.
            const std::string target = resolveWebLink(v.info.url, b.href);
            const WebViewHandle handle = v.handle;
            // A tapped link takes the same way as any request, so the listener can refuse it as
            // well.
            t->addTapListener([this, handle, target](const TapEvent&) {
                navigate(handle, target);
                return true;
            });
        } else {
            put(b.text, 12, Color{35, 35, 35, 255})->name = "native.webView.text";
        }
    }
}

}  // namespace platform
