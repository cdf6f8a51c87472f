/*
 * Holds the root of the display tree and turns finger positions into touch and tap events for its
 * objects. A finger is recorded on going down, followed through moves and forgotten on up or
 * cancel; moves and ends for an unrecorded finger are dropped. Touches go to the focused object if
 * there is one, otherwise to the hit objects from the top down, and last to the runtime listeners
 * unless an object has taken the event. Taps are derived in fingerUp and ignore focus. Emitters in
 * the tree are stepped separately by stepEmitters.
 */
#include "platform/stage.h"

#include <algorithm>
#include <cmath>

#include "callback_list.h"
#include "platform/clock.h"

namespace platform {

Stage::Stage(Clock& clock, Files& files, Images& images, Fonts& fonts)
    : clock_(clock),
      files_(files),
      images_(images),
      fonts_(fonts),
      root_(std::make_shared<Group>(this)) {
    root_->name = "stage";
}

Stage::~Stage() {
    // Handles kept past the stage must see their objects as removed.
    root_->removeSelf();
}

// A negative touchId means all fingers: the per-finger entries are dropped, and obj (or nothing,
// if null) takes their place. With a real id, null removes just that finger's entry, after which
// focusAll_ applies to it again.
void Stage::setFocus(const ObjectPtr& obj, int touchId) {
    if (touchId < 0) {
        focus_.clear();
        focusAll_ = obj;
        return;
    }
    if (obj)
        focus_[touchId] = obj;
    else
        focus_.erase(touchId);
}

// A finger's own focus wins over focusAll_. Focus is held weakly, so an object that was destroyed
// or removed from the stage is passed over and the search falls through.
ObjectPtr Stage::focus(int touchId) const {
    auto it = focus_.find(touchId);
    if (it != focus_.end()) {
        if (auto p = it->second.lock(); p && p->exists()) return p;
    }
    if (auto p = focusAll_.lock(); p && p->exists()) return p;
    return nullptr;
}

int Stage::addRuntimeTouchListener(TouchListener fn) {
    const int id = nextId_++;
    runtimeTouch_.emplace_back(id, std::move(fn));
    return id;
}

void Stage::removeRuntimeTouchListener(int id) {
    removeById(runtimeTouch_, id);
}

// The removal callback holds a bare pointer to this stage, so it must not run after the stage is
// gone.
Subscription Stage::subscribeRuntimeTouch(TouchListener fn) {
    const int id = addRuntimeTouchListener(std::move(fn));
    return Subscription([this, id] { removeRuntimeTouchListener(id); });
}

int Stage::addRuntimeTapListener(TapListener fn) {
    const int id = nextId_++;
    runtimeTap_.emplace_back(id, std::move(fn));
    return id;
}

void Stage::removeRuntimeTapListener(int id) {
    removeById(runtimeTap_, id);
}

void Stage::fingerDown(int id, double x, double y) {
    const double now = clock_.nowMs();
    // The start and the last position begin equal. A second down with the same id overwrites the
    // record, so its start and time count from the new press.
    fingers_[id] = Finger{x, y, now, x, y};
    TouchEvent e;
    e.phase = TouchPhase::Began;
    e.x = x;
    e.y = y;
    e.xStart = x;
    e.yStart = y;
    e.id = id;
    e.time = now;
    dispatchTouch(std::move(e));
}

void Stage::fingerMove(int id, double x, double y) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;  // no began seen for this finger
    it->second.lastX = x;
    it->second.lastY = y;
    TouchEvent e;
    e.phase = TouchPhase::Moved;
    e.x = x;
    e.y = y;
    e.xStart = it->second.xStart;
    e.yStart = it->second.yStart;
    e.id = id;
    e.time = clock_.nowMs();
    dispatchTouch(std::move(e));
}

void Stage::fingerUp(int id, double x, double y) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // The record is copied and erased before listeners run, as they may change fingers_ by calling
    // back in. Erasing it first also lets releaseFocusOf see whether this was the last finger.
    const Finger f = it->second;
    fingers_.erase(it);
    const double now = clock_.nowMs();
    TouchEvent e;
    e.phase = TouchPhase::Ended;
    e.x = x;
    e.y = y;
    e.xStart = f.xStart;
    e.yStart = f.yStart;
    e.id = id;
    e.time = now;
    dispatchTouch(std::move(e));
    // Focus is released after the dispatch, so the focused object still receives the end of its
    // touch.
    releaseFocusOf(id);

    // A short touch that stayed near its start is also a tap, given after the touch.
    if (std::hypot(x - f.xStart, y - f.yStart) <= kTapSlop && now - f.startTime <= kTapMaxMs) {
        // Time and distance are measured from the previous tap's release, and the count has no
        // upper limit: three quick taps in one place give numTaps 1, 2 and 3, while a late or
        // distant one starts again at 1.
        if (now - lastTapTime_ <= kDoubleTapMs &&
            std::hypot(x - lastTapX_, y - lastTapY_) <= kTapSlop) {
            ++tapCount_;
        } else {
            tapCount_ = 1;
        }
        lastTapTime_ = now;
        lastTapX_ = x;
        lastTapY_ = y;
        TapEvent t;
        t.x = x;
        t.y = y;
        t.numTaps = tapCount_;
        t.time = now;
        dispatchTap(std::move(t));
    }
}

// A cancel brings no position, so the last known one is sent. No tap can follow, and the tap count
// is left alone.
void Stage::fingerCancel(int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    const Finger f = it->second;
    fingers_.erase(it);
    TouchEvent e;
    e.phase = TouchPhase::Cancelled;
    e.x = f.lastX;
    e.y = f.lastY;
    e.xStart = f.xStart;
    e.yStart = f.yStart;
    e.id = id;
    e.time = clock_.nowMs();
    dispatchTouch(std::move(e));
    releaseFocusOf(id);
}

// A focus set for all fingers lasts until the last finger is up: with two down, lifting one keeps
// it.
void Stage::releaseFocusOf(int id) {
    focus_.erase(id);
    if (fingers_.empty()) {
        focusAll_.reset();
    }
}

namespace {

// isHitTestable lets an invisible object be hit. A group that fails this test hides its whole
// subtree from hits.
bool takesPart(const DisplayObject& o) {
    return (o.isVisible && o.alpha > 0) || o.isHitTestable;
}

// Collects hit objects top-most first; a group comes after the children that made it hit.
bool collectHits(const ObjectPtr& o, const Affine& parent, Point p, std::vector<ObjectPtr>& out) {
    if (!takesPart(*o)) return false;
    const Affine m = parent * o->localTransform();
    if (o->kind() == DisplayKind::Group) {
        const auto& kids = static_cast<const Group&>(*o).children();
        bool hit = false;
        // Children are walked backwards because later ones lie on top.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if (collectHits(*it, m, p, out)) hit = true;
        }
        if (hit) out.push_back(o);
        return hit;
    }
    const auto inv = m.inverse();
    // A transform without an inverse, such as a scale of zero, leaves no area to hit.
    if (!inv) return false;
    const Point local = inv->apply(p);
    Bounds b = o->localBounds();
    if (o->kind() == DisplayKind::Line) {
        // A level line has bounds without height, so it is widened by half its stroke instead of
        // being rejected as empty: y from 10 to 10 with stroke 4 becomes 8 to 12.
        const double half = static_cast<const Line&>(*o).strokeWidth / 2;
        b.xMin -= half;
        b.yMin -= half;
        b.xMax += half;
        b.yMax += half;
    } else if (b.empty()) {
        return false;
    }
    if (!b.contains(local.x, local.y)) return false;
    out.push_back(o);
    return true;
}

}  // namespace

std::vector<ObjectPtr> Stage::hitTest(double x, double y) const {
    std::vector<ObjectPtr> out;
    collectHits(root_, Affine{}, {x, y}, out);
    return out;
}

// A focused object is the sole candidate in the tree: if it does not take the event, the objects
// under the finger are not tried and the runtime listeners come next.
void Stage::dispatchTouch(TouchEvent e) {
    if (auto f = focus(e.id)) {
        e.target = f;
        if (f->dispatchTouch(e)) return;
    } else {
        for (const auto& o : hitTest(e.x, e.y)) {
            // Listeners called earlier in this loop may have removed this object. The hit list
            // holds shared pointers, so the object can still be asked.
            if (!o->exists() || !o->hasTouchListeners()) continue;
            e.target = o;
            if (o->dispatchTouch(e)) return;
        }
    }
    e.target.reset();
    visitListed(runtimeTouch_, [&](const auto& fn) { return fn(e); });
}

void Stage::dispatchTap(TapEvent e) {
    for (const auto& o : hitTest(e.x, e.y)) {
        if (!o->exists() || !o->hasTapListeners()) continue;
        e.target = o;
        if (o->dispatchTap(e)) return;
    }
    e.target.reset();
    visitListed(runtimeTap_, [&](const auto& fn) { return fn(e); });
}

namespace {
void stepEmittersIn(Group& g, double dtMs) {
    // Copy: an emitter may remove itself or others while it steps.
    auto kids = g.children();
    // The copied pointers keep the children alive through the loop. A child added to this group
    // meanwhile is not stepped in this pass.
    for (auto& c : kids) {
        if (!c->exists()) continue;
        if (c->kind() == DisplayKind::Emitter)
            static_cast<Emitter&>(*c).stepFrame(dtMs);
        else if (c->kind() == DisplayKind::Group)
            stepEmittersIn(static_cast<Group&>(*c), dtMs);
    }
}

bool anyEmitter(const Group& g) {
    for (const auto& c : g.children()) {
        if (c->kind() == DisplayKind::Emitter) return true;
        if (c->kind() == DisplayKind::Group && anyEmitter(static_cast<const Group&>(*c)))
            return true;
    }
    return false;
}
}  // namespace

void Stage::stepEmitters(double dtMs) {
    // Most frames have no emitter: none made, nothing to scan; else look first, copy only when
    // there is one on the stage.
    if (*emitterTally_ > 0 && anyEmitter(*root_)) stepEmittersIn(*root_, dtMs);
}

}  // namespace platform
