/*
 * Draws modal alert boxes from overlay shapes and reports which button was chosen. show stores an
 * entry in `open_` and builds its view; a tap on a button, or a call from outside, goes to answer,
 * which closes the alert and posts its completion. `open_` runs from oldest to newest, and the
 * oldest is drawn in front, so the alert a user sees on top is the first entry. Entries are found
 * by handle, since positions shift when one closes.
 */
#include <algorithm>

#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr double kBoxWidth = 270;
constexpr double kTextWidth = 240;
constexpr double kPadding = 18;
constexpr double kButtonHeight = 44;

bool swallowTouch(const TouchEvent&) {
    return true;
}
bool swallowTap(const TapEvent&) {
    return true;
}
}  // namespace

Alerts::Alerts(Platform& platform, NativeOverlay& overlay)
    : platform_(platform), overlay_(overlay) {}

// The views live in the overlay's layer and their button listeners hold `this`, so they must go
// before this object does. Completions of alerts still open are not run.
Alerts::~Alerts() {
    for (auto& e : open_)
        if (e.view) e.view->removeSelf();
}

AlertHandle Alerts::show(const std::string& title, const std::string& message,
                         std::vector<std::string> buttons, Completion onComplete) {
    if (buttons.empty()) buttons.push_back("OK");
    Entry e;
    e.info.handle = AlertHandle{nextId_++};
    e.info.title = title;
    e.info.message = message;
    e.info.buttons = std::move(buttons);
    e.onComplete = std::move(onComplete);
    open_.push_back(std::move(e));
    // Builds from the stored entry, because `e` has been moved from and the view must be saved
    // where close will find it.
    build(open_.back());
    return open_.back().info.handle;
}

void Alerts::build(Entry& e) {
    auto layer = overlay_.layer(NativeOverlay::Layer::Alerts);
    auto g = layer->newGroup();
    g->name = "native.alert";
    // Later alerts wait behind the ones already open.
    g->toBack();
    e.view = g;

    // Reaches 200 units past the stage on each side and takes the touches and taps that miss the
    // buttons.
    auto veil =
        g->newRect(kStageWidth / 2, kStageHeight / 2, kStageWidth + 400, kStageHeight + 400);
    veil->setFillColor(0, 0, 0, 100);
    veil->isHitTestable = true;
    veil->addTouchListener(swallowTouch);
    veil->addTapListener(swallowTap);

    TextOptions to;
    to.text = e.info.title;
    to.size = 16;
    to.width = kTextWidth;
    to.align = TextOptions::Align::Center;
    TextOptions mo = to;
    mo.text = e.info.message;
    mo.size = 13;

    const bool hasTitle = !e.info.title.empty(), hasMessage = !e.info.message.empty();
    std::shared_ptr<Text> title, message;
    // Stay 0 for a missing title or message, so the layout sums below need no special cases.
    double th = 0, mh = 0;
    if (hasTitle) {
        title = g->newText(to);
        th = title->height();
    }
    if (hasMessage) {
        message = g->newText(mo);
        mh = message->height();
    }
    const double gap = hasTitle && hasMessage ? 8 : 0;
    // A title 20 high and a message 30 high give 18 + 20 + 8 + 30 + 18 + 44 = 138; without the
    // title the gap goes too, leaving 110.
    const double boxH = kPadding + th + gap + mh + kPadding + kButtonHeight;
    const double top = kStageHeight / 2 - boxH / 2;
    const double left = kStageWidth / 2 - kBoxWidth / 2;

    // The box can only be made after the texts, whose heights decide its own. Sending first the
    // box and then the veil to the back gives the order veil, box, texts.
    auto box = g->newRoundedRect(kStageWidth / 2, kStageHeight / 2, kBoxWidth, boxH, 10);
    box->setFillColor(245, 245, 245);
    box->toBack();
    veil->toBack();
    if (title) {
        title->setFillColor(20, 20, 20);
        title->x = kStageWidth / 2;
        // Positions are centres, hence half the height is added to the upper edge.
        title->y = top + kPadding + th / 2;
    }
    if (message) {
        message->setFillColor(40, 40, 40);
        message->x = kStageWidth / 2;
        message->y = top + kPadding + th + gap + mh / 2;
    }

    const double lineY = top + boxH - kButtonHeight;
    auto rule = g->newLine(left, lineY, left + kBoxWidth, lineY);
    rule->setStrokeColor(200, 200, 200);
    const auto n = e.info.buttons.size();
    // Two buttons get 135 each, with centres 67.5 and 202.5 from the left edge of the box.
    const double bw = kBoxWidth / static_cast<double>(n);
    const AlertHandle handle = e.info.handle;
    for (std::size_t i = 0; i < n; ++i) {
        const double cx = left + bw * (static_cast<double>(i) + 0.5);
        const double cy = lineY + kButtonHeight / 2;
        auto button = g->newRect(cx, cy, bw - 2, kButtonHeight - 2);
        button->name = "native.alert.button" + std::to_string(i + 1);
        button->setFillColor(245, 245, 245);
        button->addTouchListener(swallowTouch);
        // Buttons count from 1, the range answer checks and the number the completion receives.
        const int index = static_cast<int>(i) + 1;
        // Captures the handle rather than the entry or its index, which do not stay valid as
        // `open_` changes. For an alert already closed, answer finds nothing and returns false.
        button->addTapListener([this, handle, index](const TapEvent&) {
            answer(handle, index);
            return true;
        });
        TextOptions bo;
        bo.text = e.info.buttons[i];
        bo.size = 16;
        auto label = g->newText(bo);
        label->setFillColor(0, 110, 230);
        label->x = cx;
        label->y = cy;
        // Long labels are narrowed, not cut: 254 wide on a 135 button gives a scale of 127 / 254 =
        // 0.5.
        if (label->width() > bw - 8) label->xScale = (bw - 8) / label->width();
        if (i > 0) {
            auto sep = g->newLine(left + bw * static_cast<double>(i), lineY,
                                  left + bw * static_cast<double>(i), top + boxH);
            sep->setStrokeColor(200, 200, 200);
        }
    }
}

// The index must be valid. Erasing moves later entries down, so callers stop their loop after this
// call.
void Alerts::close(std::size_t index) {
    if (open_[index].view) open_[index].view->removeSelf();
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Closes without running the completion; an unknown handle changes nothing.
void Alerts::cancel(AlertHandle handle) {
    for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i].info.handle == handle) return close(i);
}

std::vector<OpenAlert> Alerts::open() const {
    std::vector<OpenAlert> out;
    out.reserve(open_.size());
    for (const auto& e : open_) out.push_back(e.info);
    return out;
}

bool Alerts::isOpen(AlertHandle handle) const {
    return std::any_of(open_.begin(), open_.end(),
                       [&](const Entry& e) { return e.info.handle == handle; });
}

bool Alerts::answer(AlertHandle handle, int buttonIndex) {
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (!(open_[i].info.handle == handle)) continue;
        // A button number out of range leaves the alert open and its completion unused.
        if (buttonIndex < 1 || buttonIndex > static_cast<int>(open_[i].info.buttons.size()))
            return false;
        // Moved out first, because close destroys the entry. By the time the completion is posted
        // the alert is gone from `open_`, so isOpen already returns false for it.
        Completion fn = std::move(open_[i].onComplete);
        close(i);
        if (fn) platform_.postCompletion([fn = std::move(fn), buttonIndex] { fn(buttonIndex); });
        return true;
    }
    return false;
}

// Answers the oldest alert, the one in front. Returns false when none is open.
bool Alerts::answer(int buttonIndex) {
    return !open_.empty() && answer(open_.front().info.handle, buttonIndex);
}

}  // namespace platform
