/*
 * Implements the scene tree: groups own their children through shared pointers, and children point
 * back with a plain parent pointer. Positions and sizes are local, and stage coordinates come from
 * multiplying transforms up the parent chain. Insertion, removal and reordering all edit the
 * parent's children list, whose positions count from 1 for callers. Removal is final: a removed
 * object loses its listeners and children and cannot be inserted again. Images, masks and text
 * layouts are obtained through the stage, so without one they stay empty.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "callback_list.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/log.h"
#include "platform/stage.h"

namespace platform {

// --- Affine ---

Affine Affine::operator*(const Affine& o) const {
    // The product applies the right-hand transform first, then this one. A move by 10 times a
    // scale by 2 takes x = 3 to 16, not 26.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::optional<Affine> Affine::inverse() const {
    const double det = a * d - b * c;
    // An object scaled to zero on either axis flattens the plane and cannot be undone;
    // stageToLocal then returns nothing.
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
    const double id = 1.0 / det;
    Affine r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // The offset has to be undone in the already inverted axes: for scale 2 and offset 10 it
    // becomes -5, so 16 maps back to 3.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// The smallest axis-aligned box around some points; none gives an empty box.
Bounds boxAround(std::span<const Point> pts) {
    if (pts.empty()) return {};
    Bounds r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const auto& p : pts) {
        r.xMin = std::min(r.xMin, p.x);
        r.yMin = std::min(r.yMin, p.y);
        r.xMax = std::max(r.xMax, p.x);
        r.yMax = std::max(r.yMax, p.y);
    }
    return r;
}

// Axis-aligned box of a box's four corners after a transform.
Bounds transformBox(const Affine& m, const Bounds& b) {
    // All four corners are needed, since after a rotation any of them can be the outermost one.
    const Point pts[4] = {m.apply({b.xMin, b.yMin}), m.apply({b.xMax, b.yMin}),
                          m.apply({b.xMin, b.yMax}), m.apply({b.xMax, b.yMax})};
    return boxAround(pts);
}

void unite(std::optional<Bounds>& acc, const Bounds& b) {
    // The first box is taken as it is; starting from a zero box would wrongly pull the origin into
    // the result.
    if (!acc) {
        acc = b;
        return;
    }
    acc->xMin = std::min(acc->xMin, b.xMin);
    acc->yMin = std::min(acc->yMin, b.yMin);
    acc->xMax = std::max(acc->xMax, b.xMax);
    acc->yMax = std::max(acc->yMax, b.yMax);
}

bool hasContent(const Bounds& b) {
    return !b.empty();
}

}  // namespace

// --- DisplayObject ---

DisplayObject::~DisplayObject() = default;

const char* DisplayObject::kindName() const {
    switch (kind_) {
        case DisplayKind::Group:
            return "group";
        case DisplayKind::Image:
            return "image";
        case DisplayKind::Rect:
            return "rect";
        case DisplayKind::RoundedRect:
            return "roundedRect";
        case DisplayKind::Line:
            return "line";
        case DisplayKind::Text:
            return "text";
        case DisplayKind::Emitter:
            return "emitter";
    }
    return "object";
}

double DisplayObject::contentWidth() const {
    // Uses the size of the scale only, so a mirrored object of width 100 and xScale -2 still
    // measures 200. Scales of the parents are not included.
    return width() * std::abs(xScale);
}
double DisplayObject::contentHeight() const {
    return height() * std::abs(yScale);
}

Bounds DisplayObject::localBounds() const {
    if (removed_) return {};
    // kind_ decides which class to cast to here, so it must match the class that was really
    // constructed.
    if (kind_ == DisplayKind::Group) return static_cast<const Group*>(this)->childBounds();
    if (kind_ == DisplayKind::Line) return boxAround(static_cast<const Line*>(this)->points);
    const double w = width(), h = height();
    // The anchor is the fraction of the size lying before the local origin: width 100 with anchorX
    // 0.5 spans -50 to 50, and with anchorX 0 spans 0 to 100.
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Bounds DisplayObject::stageBounds() const {
    // Uniting the children's own stage boxes gives a tighter result than boxing the group's local
    // box again after a rotation.
    if (kind_ == DisplayKind::Group && !removed_) {
        std::optional<Bounds> acc;
        for (const auto& c : static_cast<const Group*>(this)->children()) {
            if (hasContent(c->localBounds())) unite(acc, c->stageBounds());
        }
        if (acc) return *acc;
        // A group with nothing to measure is reported as a zero-sized box at its own origin on the
        // stage.
        const Point o = localToStage({0, 0});
        return {o.x, o.y, o.x, o.y};
    }
    return transformBox(stageTransform(), localBounds());
}

void DisplayObject::removeSelf() {
    // Keep this object alive while it leaves its parent.
    ObjectPtr keep;
    if (parent_) {
        // The parent's list may hold the last reference, and detach would then destroy this object
        // before markRemoved runs.
        keep = shared_from_this();
        parent_->detach(this);
    }
    markRemoved();
}

void DisplayObject::markRemoved() {
    // The flag is set before anything else is released, so a nested call during the cleanup
    // returns here and onRemoved runs once.
    if (removed_) return;
    removed_ = true;
    clearListeners();
    // Callbacks and handles often hold the object itself; dropping them breaks the cycle.
    attached.clear();
    if (kind_ == DisplayKind::Group) {
        auto* g = static_cast<Group*>(this);
        // The list is moved out first, so code triggered by a child's removal finds the group
        // already empty and cannot disturb this loop.
        auto children = std::move(g->children_);
        g->children_.clear();
        for (auto& c : children) {
            // The link is cut before the child is marked, so it no longer leads back to a group
            // that is being taken apart.
            c->parent_ = nullptr;
            c->markRemoved();
        }
        g->mask_.reset();
    }
    onRemoved();
}

void DisplayObject::toFront() {
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const ObjectPtr& p) { return p.get() == this; });
    // Moves the object to the end of the list and keeps the order of the others: B in [A, B, C]
    // gives [A, C, B].
    if (it != list.end()) std::rotate(it, it + 1, list.end());
}

void DisplayObject::toBack() {
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const ObjectPtr& p) { return p.get() == this; });
    // Moves the object to the start of the list: C in [A, B, C] gives [C, A, B].
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
}

// Counts from 1 to match child() and insertAt(); 0 means there is no parent.
int DisplayObject::indexInParent() const {
    if (!parent_) return 0;
    const auto& list = parent_->children_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Scales first, then rotates, then moves to x, y. At 90 degrees with scale 1, the local point (1,
// 0) ends up one unit below the origin. The branch without rotation gives exact values and skips
// the trigonometry.
Affine DisplayObject::localTransform() const {
    Affine m;
    if (rotation == 0) {
        m.a = xScale;
        m.d = yScale;
    } else {
        // Degrees clockwise on a y-down stage.
        const double r = rotation * std::numbers::pi / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        m.a = cs * xScale;
        m.b = sn * xScale;
        m.c = -sn * yScale;
        m.d = cs * yScale;
    }
    m.tx = x;
    m.ty = y;
    return m;
}

Affine DisplayObject::stageTransform() const {
    Affine m = localTransform();
    // Each ancestor goes on the left, so the object's own transform is applied first and the
    // outermost group's last.
    for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

std::optional<Point> DisplayObject::stageToLocal(Point p) const {
    auto inv = stageTransform().inverse();
    if (!inv) return std::nullopt;
    return inv->apply(p);
}

Point DisplayObject::localToStage(Point p) const {
    return stageTransform().apply(p);
}

// Returns the id to pass to removeTouchListener, or 0 when the object is removed or the function
// is empty. Touch and tap listeners draw their ids from one counter.
int DisplayObject::addTouchListener(TouchListener fn) {
    if (removed_ || !fn) return 0;
    const int id = nextListenerId_++;
    touchListeners_.emplace_back(id, std::move(fn));
    return id;
}

int DisplayObject::addTapListener(TapListener fn) {
    if (removed_ || !fn) return 0;
    const int id = nextListenerId_++;
    tapListeners_.emplace_back(id, std::move(fn));
    return id;
}

void DisplayObject::removeTouchListener(int id) {
    removeById(touchListeners_, id);
}

void DisplayObject::removeTapListener(int id) {
    removeById(tapListeners_, id);
}

void DisplayObject::clearListeners() {
    touchListeners_.clear();
    tapListeners_.clear();
}

namespace {
// Listeners may add or remove listeners, or remove the object, while they run:
// stop once the object is gone.
template <class Event, class Fn>
bool runListeners(const DisplayObject& self, const CallbackList<Fn>& live, const Event& e) {
    // Stays false when the walk ends because the object was removed; only a listener that returns
    // true consumes the event and keeps it from the later ones.
    bool consumed = false;
    visitListed(live, [&](const Fn& fn) {
        if (self.removed()) return true;
        consumed = fn(e);
        return consumed;
    });
    return consumed;
}
}  // namespace

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (removed_) return false;
    return runListeners(*this, touchListeners_, e);
}

bool DisplayObject::dispatchTap(const TapEvent& e) {
    if (removed_) return false;
    return runListeners(*this, tapListeners_, e);
}

// Looks a value up by name so that generic code can read it; an unknown name gives nothing, and
// setProperty ignores such a name silently.
std::optional<double> DisplayObject::getProperty(const std::string& n) const {
    if (n == "x") return x;
    if (n == "y") return y;
    if (n == "xScale") return xScale;
    if (n == "yScale") return yScale;
    if (n == "rotation") return rotation;
    if (n == "alpha") return alpha;
    if (n == "width") return width();
    if (n == "height") return height();
    if (n == "anchorX") return anchorX;
    if (n == "anchorY") return anchorY;
    if (n.starts_with("filter.")) {
        const std::string_view f = std::string_view(n).substr(7);
        if (f == "exposure") return filter.exposure;
        if (f == "intensity") return filter.intensity;
        if (f == "contrast") return filter.contrast;
        if (f == "angle") return filter.angle;
    }
    return std::nullopt;
}

void DisplayObject::setProperty(const std::string& n, double v) {
    if (n == "x") {
        x = v;
    } else if (n == "y") {
        y = v;
    } else if (n == "xScale") {
        xScale = v;
    } else if (n == "yScale") {
        yScale = v;
    } else if (n == "rotation") {
        rotation = v;
    } else if (n == "alpha") {
        // Overshooting easings must not leave the valid range.
        alpha = std::clamp(v, 0.0, 1.0);
    } else if (n == "width" || n == "height") {
        const bool isW = n == "width";
        if (kind_ == DisplayKind::Rect || kind_ == DisplayKind::RoundedRect ||
            kind_ == DisplayKind::Image) {
            // setSize takes both dimensions, so the one not being changed is passed back at its
            // present value.
            if (isW)
                setSize(v, height());
            else
                setSize(width(), v);
        } else {
            // Kinds without a settable size reach the shown size through the scale.
            const double own = isW ? width() : height();
            double& scale = isW ? xScale : yScale;
            // Text 50 wide that is set to 100 gets xScale 2, or -2 if it was mirrored. An object
            // with no size of its own is left alone, which also avoids dividing by zero.
            if (own > 0) scale = std::copysign(v / own, scale);
        }
    } else if (n == "anchorX") {
        anchorX = v;
    } else if (n == "anchorY") {
        anchorY = v;
    } else if (n.starts_with("filter.")) {
        const std::string_view f = std::string_view(n).substr(7);
        if (f == "exposure")
            filter.exposure = v;
        else if (f == "intensity")
            filter.intensity = v;
        else if (f == "contrast")
            filter.contrast = v;
        else if (f == "angle")
            filter.angle = v;
    }
}

// Every object up to the root must be present, visible and above zero alpha, so one hidden group
// hides its whole subtree.
bool DisplayObject::shownOnStage() const {
    for (const DisplayObject* o = this; o; o = o->parent_) {
        if (o->removed_ || !o->isVisible || o->alpha <= 0) return false;
    }
    return true;
}

// --- Group ---

Group::~Group() {
    // Children kept alive elsewhere must not point at a dead parent.
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->markRemoved();
    }
}

// Counts from 1; an index outside the list gives null.
ObjectPtr Group::child(int index) const {
    if (index < 1 || index > numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index - 1)];
}

void Group::insert(const ObjectPtr& obj) {
    insertAt(numChildren() + 1, obj);
}

void Group::insertAt(int index, const ObjectPtr& obj) {
    if (!obj || obj.get() == this) return;
    if (obj->removed() || removed()) {
        logWarn("insert: a removed object or group cannot take part in the scene");
        return;
    }
    // Refuse to put a group inside itself.
    for (const DisplayObject* p = this; p; p = p->parent_) {
        if (p == obj.get()) {
            logWarn("insert: a group cannot go inside its own subtree");
            return;
        }
    }
    // The argument may refer to the very list entry that detach erases, so a copy keeps the object
    // alive through the move.
    ObjectPtr keep = obj;
    if (keep->parent_) keep->parent_->detach(keep.get());
    // Worked out after detaching, so within one group the index refers to the list without the
    // object. Moving A to 3 in [A, B, C] leaves [B, C] and gives [B, C, A]. Indices outside the
    // range go to the nearest end.
    const auto pos = static_cast<std::size_t>(std::clamp(index, 1, numChildren() + 1) - 1);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(pos), keep);
    keep->parent_ = this;
}

void Group::removeAll() {
    // The list is read afresh on each turn, so removal callbacks may change it; removeSelf takes
    // the entry out, which is what ends the loop.
    while (!children_.empty()) {
        ObjectPtr last = children_.back();
        last->removeSelf();
    }
}

void Group::detach(DisplayObject* obj) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [obj](const ObjectPtr& p) { return p.get() == obj; });
    if (it == children_.end()) return;
    // Holds the object while its parent link is cleared, as the list entry may have been the last
    // owner. The object is not marked removed, so insertAt can place it elsewhere.
    ObjectPtr keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
}

Bounds Group::childBounds() const {
    std::optional<Bounds> acc;
    // Visibility is not considered, so hidden children count towards the group's size. Empty ones
    // are skipped so that their origins do not stretch the box.
    for (const auto& c : children_) {
        const Bounds b = c->localBounds();
        if (hasContent(b)) unite(acc, transformBox(c->localTransform(), b));
    }
    return acc.value_or(Bounds{});
}

double Group::width() const {
    return removed() ? 0 : childBounds().width();
}
double Group::height() const {
    return removed() ? 0 : childBounds().height();
}

bool Group::setMask(const std::string& path, BaseDir base) {
    maskPath = path;
    // The previous mask is dropped even if the new one fails to load; the group is then unmasked,
    // though maskPath keeps the requested path.
    mask_ = (stage() && !removed()) ? stage()->images().load(path, base) : nullptr;
    if (!mask_) Log::get().once(LogLevel::Warn, "mask:" + path, "mask image not loaded: " + path);
    return mask_ != nullptr;
}

void Group::clearMask() {
    mask_.reset();
    maskPath.clear();
}

template <class T>
std::shared_ptr<T> Group::adopt(std::shared_ptr<T> obj) {
    if (removed()) {
        // A removed group takes no children: what it makes is removed at once.
        obj->markRemoved();
        return obj;
    }
    children_.push_back(obj);
    obj->parent_ = this;
    return obj;
}

std::shared_ptr<Group> Group::newGroup() {
    return adopt(std::make_shared<Group>(stage()));
}

std::shared_ptr<Image> Group::newImage(const std::string& path, BaseDir base) {
    std::shared_ptr<ImageData> data;
    if (stage() && !removed()) data = stage()->images().load(path, base);
    // An image object is returned even if loading failed; without data it measures 0 by 0.
    return adopt(std::make_shared<Image>(stage(), path, base, std::move(data)));
}

std::shared_ptr<Rect> Group::newRect(double px, double py, double w, double h) {
    auto r = std::make_shared<Rect>(stage(), w, h);
    r->x = px;
    r->y = py;
    return adopt(std::move(r));
}

std::shared_ptr<RoundedRect> Group::newRoundedRect(double px, double py, double w, double h,
                                                   double radius) {
    auto r = std::make_shared<RoundedRect>(stage(), w, h, radius);
    r->x = px;
    r->y = py;
    return adopt(std::move(r));
}

std::shared_ptr<Line> Group::newLine(double x1, double y1, double x2, double y2) {
    // The end points are stored as local coordinates and x and y are not set, so moving the line
    // later shifts both ends.
    return adopt(std::make_shared<Line>(stage(), std::vector<Point>{{x1, y1}, {x2, y2}}));
}

std::shared_ptr<Text> Group::newText(const TextOptions& options) {
    return adopt(std::make_shared<Text>(stage(), options));
}

std::optional<double> Group::getProperty(const std::string& n) const {
    if (n == "maskX") return maskX;
    if (n == "maskY") return maskY;
    if (n == "maskScaleX") return maskScaleX;
    if (n == "maskScaleY") return maskScaleY;
    // Names other than the mask ones fall through to the properties shared by all objects.
    return DisplayObject::getProperty(n);
}

void Group::setProperty(const std::string& n, double v) {
    if (n == "maskX")
        maskX = v;
    else if (n == "maskY")
        maskY = v;
    else if (n == "maskScaleX")
        maskScaleX = v;
    else if (n == "maskScaleY")
        maskScaleY = v;
    else
        DisplayObject::setProperty(n, v);
}

// --- Image ---

Image::Image(Stage* stage, std::string path, BaseDir base, std::shared_ptr<ImageData> data)
    : DisplayObject(DisplayKind::Image, stage),
      path_(std::move(path)),
      base_(base),
      data_(std::move(data)) {}

double Image::naturalWidth() const {
    return data_ ? data_->width() : 0;
}
double Image::naturalHeight() const {
    return data_ ? data_->height() : 0;
}

double Image::width() const {
    // Without image data the size is 0 even if one was set; otherwise a set size wins over the
    // natural one.
    if (removed() || !data_) return 0;
    return w_.value_or(naturalWidth());
}

double Image::height() const {
    if (removed() || !data_) return 0;
    return h_.value_or(naturalHeight());
}

void Image::setSize(double w, double h) {
    w_ = w;
    h_ = h;
}

namespace {
template <class D>
auto corner(D& d, std::string_view c) -> decltype(&d.x1) {
    if (c == "x1") return &d.x1;
    if (c == "y1") return &d.y1;
    if (c == "x2") return &d.x2;
    if (c == "y2") return &d.y2;
    if (c == "x3") return &d.x3;
    if (c == "y3") return &d.y3;
    if (c == "x4") return &d.x4;
    if (c == "y4") return &d.y4;
    return nullptr;
}
}  // namespace

std::optional<double> Image::getProperty(const std::string& n) const {
    if (n.starts_with("path.")) {
        if (const double* v = corner(distortion, std::string_view(n).substr(5))) return *v;
        return std::nullopt;
    }
    return DisplayObject::getProperty(n);
}

void Image::setProperty(const std::string& n, double v) {
    if (n.starts_with("path.")) {
        if (double* p = corner(distortion, std::string_view(n).substr(5))) {
            *p = v;
            // The first write to any known corner switches the distortion on, even if the value
            // written is 0.
            distortion.enabled = true;
        }
        // Names starting with "path." stop here, known or not, and never reach the base class.
        return;
    }
    DisplayObject::setProperty(n, v);
}

// --- Line ---

double Line::width() const {
    // localBounds measures a line from its points and does not ask for width(), so this does not
    // call itself in circles.
    return localBounds().width();
}
double Line::height() const {
    return localBounds().height();
}

// --- Text ---

Text::Text(Stage* stage, TextOptions options)
    : DisplayObject(DisplayKind::Text, stage), options_(std::move(options)) {}

Text::~Text() = default;

void Text::setText(const std::string& t) {
    // Setting the same text again keeps the cached layout, which makes repeated updates cheap.
    if (t == options_.text) return;
    options_.text = t;
    layout_.reset();
}

void Text::setOptions(const TextOptions& o) {
    options_ = o;
    // Any option may affect the measurements, so the layout is dropped without comparing and built
    // again when next needed.
    layout_.reset();
}

double Text::width() const {
    return removed() ? 0 : layout().width;
}
double Text::height() const {
    return removed() ? 0 : layout().height;
}

const TextLayout& Text::layout() const {
    static const TextLayout kEmpty;
    // Built on first use and kept until the text or options change. If no layout is obtained, the
    // shared empty one is returned and the next call tries again. Changing the text drops the
    // cached layout, so callers should not hold on to the reference.
    if (!layout_ && !removed() && stage()) layout_ = stage()->fonts().layout(options_);
    return layout_ ? *layout_ : kEmpty;
}

}  // namespace platform
