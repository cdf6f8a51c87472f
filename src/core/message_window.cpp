/*
 * Shows paged message windows one at a time on the front_message layer. makeMessage opens a Window
 * at once or puts a Request in the queue of the Windows record attached to that layer; a frame
 * listener calls pump, which opens the next request when no window is open and no close is still
 * fading. A Window runs from show through drawPage and turnPage to close, kept alive by the
 * closures it hands to the veil and the tweens. game.ui.Message follows the open window: show sets
 * it, and close clears it, as does windowOpen when the window's objects were removed from outside.
 */
#include "core/message_window.h"

#include <deque>
#include <utility>

#include "core/game.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

MessageImage messageButton(const char* image, double x, std::function<void()> tap) {
    MessageImage b;
    b.name = image;
    b.props = {{"x", x}, {"y", 320}};
    b.tapFunc = std::move(tap);
    return b;
}

namespace {

using platform::Color;

constexpr double kVeilAlpha = 130.0 / 255.0;
constexpr double kVeilStartAlpha = 0.01;
constexpr double kPopMs = 150;
constexpr double kVeilInMs = 200;
constexpr double kVeilOutMs = 300;
constexpr double kTextSize = 12;
constexpr Color kTextColor{80, 0, 0, 255};
constexpr const char* kStateKey = "messageWindows";

// What makeMessage was asked for, held by value until the window opens. `view` is only compared
// with the current view and never read through, so a request may outlive the screen that made it.
struct Request {
    View* view = nullptr;
    MessageContent content;
    std::optional<std::string> onceKey;
    std::function<void()> onClose;
    double textWidth = 0;
};

class Window;

// The windows of one game, kept on the front_message layer.
struct Windows {
    std::shared_ptr<Window> open;  // open and not yet closing
    // A count and not a flag, because fades can overlap: a window opened while another fades may
    // itself be closed before that fade ends.
    int closing = 0;               // close sequences still fading
    std::deque<Request> queue;
    int watcher = 0;  // frame listener while a window is open or one waits
};

// The record lives on the layer, so each call for the same game finds the same one. Windows and
// the frame listener hold it weakly and must cope with its absence.
std::shared_ptr<Windows> windowsOf(Game& game) {
    auto& layer = *game.gm().front_message();
    if (auto* found = layer.attachedAs<std::shared_ptr<Windows>>(kStateKey)) return *found;
    auto made = std::make_shared<Windows>();
    layer.attached[kStateKey] = made;
    return made;
}

// Loading creates a missing file empty, so merely asking about a key leaves an empty "msg_" file,
// which still counts as not seen.
bool seen(Game& game, const std::string& key) {
    return game.files.dataLoadSys("msg_" + key).value_or("") == "true";
}

// Five line breaks or 76 characters are enough for window_m.png; a text with 4 breaks and 75
// characters stays in window_s.png. show asks this for page 1 alone, so later pages get the frame
// that page 1 chose.
bool usesMediumFrame(const std::string& text) {
    return stringCount(text, "\n") > 4 || utf8len(text) > 75;
}

// One window from pop-in to fade-out. `page_` is 0 until the veil is up, `turning_` lets touches
// turn pages only once page 1 is drawn, and `closed_` makes close take effect once. It must be
// owned by a shared_ptr, since its methods call shared_from_this, and it holds the record weakly
// because the record owns it through `open`.
class Window : public std::enable_shared_from_this<Window> {
  public:
    Window(Game& game, const std::shared_ptr<Windows>& windows, Request request)
        : game_(game), windows_(windows), request_(std::move(request)) {}

    void show();
    void turnPage();
    void close();
    bool alive() const { return platform::alive(veil_); }

  private:
    int pageCount() const {
        // An empty page list counts as one page: the window opens with an empty text and the next
        // touch closes it.
        return std::max<int>(1, static_cast<int>(request_.content.souce.size()));
    }
    template <class T>
    static const T* pageEntry(const std::vector<T>& list, int page) {
        // Pages count from 1. Page 0 would wrap to the largest index and give null, just like a
        // page past the end of a shorter list.
        const auto i = static_cast<std::size_t>(page - 1);
        return i < list.size() ? &list[i] : nullptr;
    }
    void drawPage(int page);
    void removePage();

    Game& game_;
    std::weak_ptr<Windows> windows_;
    Request request_;
    std::shared_ptr<platform::Rect> veil_;
    std::shared_ptr<platform::Image> frame_;
    std::vector<platform::ObjectPtr> pageObjects_;
    int page_ = 0;
    bool turning_ = false;
    bool closed_ = false;
};

// Starts the frame's pop and the veil's fade together and draws no text yet. Page 1 waits for the
// veil, whose 200 ms outlast the 150 ms pop, so the text appears on a frame of full size.
void Window::show() {
    auto self = shared_from_this();
    const DrawEnv env = game_.drawEnv();
    auto& layer = *game_.gm().front_message();
    auto& tweens = game_.platform.tweens();
    game_.ui.Message = true;
    layer.alpha = 1;

    // The veil covers the stage with 50 points to spare on every side.
    veil_ = layer.newRect(160, 240, 420, 580);
    veil_->setFillColor(0, 0, 0);
    veil_->alpha = kVeilStartAlpha;
    veil_->name = "messageVeil";
    veil_->addTouchListener([self](const platform::TouchEvent& e) {
        // Only the start of a touch counts, so one press turns one page however long the finger
        // stays or moves.
        if (e.phase == platform::TouchPhase::Began) self->turnPage();
        return true;
    });
    veil_->addTapListener([](const platform::TapEvent&) { return true; });

    const auto* first = pageEntry(request_.content.souce, 1);
    frame_ = setImage(
        env, layer,
        first && usesMediumFrame(*first) ? "image/ui/window_m.png" : "image/ui/window_s.png");
    frame_->xScale = frame_->yScale = 0.5;
    frame_->x = 160;
    frame_->y = 240;
    if (const auto* pos = pageEntry(request_.content.position, 1)) applyProps(*frame_, *pos);
    platform::TweenParams pop;
    pop.props = {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}};
    pop.time = kPopMs;
    // Runs from these small values up to the ones the frame has now, so its scale has to be set
    // before this call.
    tweens.from(frame_, std::move(pop));

    platform::TweenParams fadeIn;
    fadeIn.props = {{"alpha", kVeilAlpha}};
    fadeIn.time = kVeilInMs;
    fadeIn.onComplete = [self] {
        // Once closed, the window has already run removePage, and objects drawn now would be left
        // on the layer.
        if (self->closed_) return;
        self->page_ = 1;
        self->drawPage(1);
        self->turning_ = true;
    };
    tweens.to(veil_, std::move(fadeIn));
}

// Each top-level object made here goes into `pageObjects_`, the list removePage works from;
// anything added to a page must go there too or it stays when the page turns.
void Window::drawPage(int page) {
    const DrawEnv env = game_.drawEnv();
    auto& layer = *game_.gm().front_message();
    const auto* text = pageEntry(request_.content.souce, page);

    auto group = layer.newGroup();
    group->x = 160;
    group->y = 240;
    if (const auto* pos = pageEntry(request_.content.position, page)) applyProps(*group, *pos);
    auto textGroup = drawText(env, text ? *text : std::string(), request_.textWidth, 0, kTextSize,
                              kTextColor, TextStyle::Plain);
    group->insert(textGroup);
    pageObjects_.push_back(group);

    if (const auto* navi = pageEntry(request_.content.navi, page); navi && !navi->empty()) {
        auto pic = setImage(env, layer, "image/navi/" + *navi + ".png");
        pic->xScale = pic->yScale = 0.5;
        // Measured from the text group after its override, so the picture follows a moved page. At
        // the default centre it lands at 275, 290.
        pic->x = group->x + 115;
        pic->y = group->y + 50;
        pageObjects_.push_back(pic);
        // The picture stands in the window's corner, where the lines of a long page end: the
        // text goes over it, never under.
        group->toFront();
    }

    const auto* images = pageEntry(request_.content.souceImage, page);
    if (!images) return;
    // Weak, because the window owns the image through `pageObjects_` and the image owns the tap
    // listener.
    std::weak_ptr<Window> weak = shared_from_this();
    for (const auto& entry : *images) {
        auto img = setImage(env, layer, entry.name);
        img->xScale = img->yScale = 0.5;
        img->x = 160;
        img->y = 100;
        applyProps(*img, entry.props);
        // Set after the entry's properties, so `ry` wins over a "y" among them. Half the text
        // height leads from the group's centre to the lower edge: centre 240, height 60 and `ry`
        // 20 give 290.
        if (entry.ry) img->y = group->y + textGroup->height() / 2 + *entry.ry;
        pageObjects_.push_back(img);
        if (entry.func) entry.func(img);
        if (entry.tapFunc) {
            Push(game_, img, [weak, tapFunc = entry.tapFunc](const platform::TapEvent&) {
                // Closing first empties `open`, so a message made inside tapFunc opens at once and
                // does not queue behind the window being left.
                if (auto w = weak.lock()) w->close();
                tapFunc();
            });
            // After the button's own press listener, which lets touches through.
            img->addTouchListener([](const platform::TouchEvent&) { return true; });
        }
    }
}

void Window::removePage() {
    for (auto& obj : pageObjects_)
        if (obj->exists()) obj->removeSelf();
    pageObjects_.clear();
}

// With two pages the first touch draws page 2, and the second raises `page_` to 3 and closes. The
// click sounds only for a page that was drawn.
void Window::turnPage() {
    if (!turning_ || closed_) return;
    if (++page_ > pageCount()) {
        close();
        return;
    }
    removePage();
    drawPage(page_);
    game_.sound.play("sound/click.wav");
}

// Gives up the window's place at once but finishes later: `open` and the Message flag are cleared
// before the fade, while `closing` holds the queue back until the delay at the end has run.
void Window::close() {
    if (closed_) return;
    closed_ = true;
    turning_ = false;
    // Keeps this object alive when `open` is reset below and until the delayed step has run.
    auto self = shared_from_this();
    removePage();
    auto windows = windows_.lock();
    if (windows && windows->open == self) windows->open.reset();
    game_.ui.Message = false;
    if (windows) ++windows->closing;

    // The frame and veil fade in a group of their own, just below the layer,
    // so that a window opened meanwhile is not touched by it.
    auto& layer = *game_.gm().front_message();
    platform::Group* home = layer.parent() ? layer.parent() : game_.platform.stage().root().get();
    auto fading = std::make_shared<platform::Group>(&game_.platform.stage());
    // Inserting at the layer's own index pushes the layer up by one, which leaves the group
    // directly beneath it. The layer's place and scale are copied next so that veil and frame do
    // not jump on screen.
    home->insertAt(std::max(1, layer.indexInParent()), fading);
    fading->x = layer.x;
    fading->y = layer.y;
    fading->xScale = layer.xScale;
    fading->yScale = layer.yScale;
    fading->name = "messageClosing";
    auto& tweens = game_.platform.tweens();
    if (platform::alive(veil_)) {
        fading->insert(veil_);
        platform::TweenParams out;
        out.props = {{"alpha", 0}};
        out.time = kVeilOutMs;
        tweens.to(veil_, std::move(out));
    }
    if (platform::alive(frame_)) {
        fading->insert(frame_);
        platform::TweenParams shrink;
        shrink.props = {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}};
        shrink.time = kPopMs;
        std::weak_ptr<platform::Image> frame = frame_;
        shrink.onComplete = [frame] {
            if (auto f = frame.lock(); platform::alive(f)) f->removeSelf();
        };
        tweens.to(frame_, std::move(shrink));
    }
    // Veil and frame have moved to the fading group by now, so this works on a layer that no
    // longer holds them.
    resetViewB(layer);

    // A plain delay, so that the close always finishes even if something
    // else removed the fading group.
    tweens.delay(kVeilOutMs, [self, fading] {
        if (fading->exists()) fading->removeSelf();
        if (auto w = self->windows_.lock()) --w->closing;
        // pump runs from the frame listener and not here, so a window opened by onClose comes
        // before the queued ones. The once key is saved after onClose, which therefore still runs
        // before this window's key is marked as seen.
        if (self->request_.onClose) self->request_.onClose();
        if (self->request_.onceKey)
            self->game_.files.dataSaveSys("msg_" + *self->request_.onceKey, "true");
    });
}

// Declared early because the calls form a ring: pump opens a window, openWindow starts the
// watcher, and the watcher calls pump.
void openWindow(Game& game, const std::shared_ptr<Windows>& windows, Request request);

// Clears the flag of a window whose objects something else removed.
bool windowOpen(Game& game, Windows& windows) {
    if (windows.open && windows.open->alive()) return true;
    if (windows.open) {
        windows.open.reset();
        game.ui.Message = false;
    }
    return false;
}

// Dropped requests do not end the loop; it goes on until one opens, which makes windowOpen true,
// or the queue is empty.
void pump(Game& game, const std::shared_ptr<Windows>& windows) {
    while (!windowOpen(game, *windows) && windows->closing == 0 && !windows->queue.empty()) {
        Request next = std::move(windows->queue.front());
        windows->queue.pop_front();
        View* now = game.gm().nowView();
        // With no current view there is nothing to compare, and the request is kept.
        if (now && now != next.view) {
            platform::logDebug("message window dropped: its screen was left");
            continue;
        }
        // Asked again because the key may have been saved while the request waited: of two queued
        // windows with the same key, the first saves it on closing and the second is dropped here.
        if (next.onceKey && seen(game, *next.onceKey)) continue;
        openWindow(game, windows, std::move(next));
    }
}

void ensureWatcher(Game& game, const std::shared_ptr<Windows>& windows) {
    if (windows->watcher) return;
    std::weak_ptr<Windows> weak = windows;
    // The listener needs its own id to remove itself, but the id is known only after it has been
    // added, hence the shared cell.
    auto id = std::make_shared<int>(0);
    *id = game.platform.addFrameListener([&game, weak, id](const platform::FrameEvent&) {
        auto w = weak.lock();
        if (w) pump(game, w);
        // A request waiting for a fade keeps the listener running. Once it stops, `watcher` is
        // back at 0 so that the next ensureWatcher adds a new one.
        if (!w || (!windowOpen(game, *w) && w->queue.empty())) {
            if (w) w->watcher = 0;
            game.platform.removeFrameListener(*id);
        }
    });
    windows->watcher = *id;
}

// The watcher starts even with an empty queue, since it is also what notices that an open window's
// objects were removed and clears the Message flag.
void openWindow(Game& game, const std::shared_ptr<Windows>& windows, Request request) {
    auto window = std::make_shared<Window>(game, windows, std::move(request));
    windows->open = window;
    window->show();
    ensureWatcher(game, windows);
}

}  // namespace

MessageResult makeMessage(View& view, MessageContent content, std::optional<std::string> onceKey,
                          std::function<void()> onClose, double textWidth) {
    Game& game = view.game;
    if (onceKey && seen(game, *onceKey)) return MessageResult::AlreadySeen;
    auto windows = windowsOf(game);
    Request request{&view, std::move(content), std::move(onceKey), std::move(onClose), textWidth};
    // Only an open window makes a request wait. `closing` is not looked at, so a message asked for
    // during a fade opens over it, ahead of the queue.
    if (windowOpen(game, *windows)) {
        windows->queue.push_back(std::move(request));
        ensureWatcher(game, windows);
        return MessageResult::Queued;
    }
    openWindow(game, windows, std::move(request));
    return MessageResult::Opened;
}

bool messageSeen(View& view, const std::string& onceKey) {
    return seen(view.game, onceKey);
}

std::size_t queuedMessages(View& view) {
    return windowsOf(view.game)->queue.size();
}

}  // namespace game
