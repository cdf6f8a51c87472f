/*
 * Draws range overlays as hidden groups and shows them in turn by switching their alpha.
 * `addUnitOverlays` records the groups on a holder, and the cycle finds them there by field name.
 * The view stores the current holder and the pending timer, so it runs one cycle at a time.
 * `rangeImageView` starts or stops that cycle, and `show` keeps it going by scheduling its own
 * next step.
 */
#include "rules/range_view.h"

#include <array>
#include <utility>

#include "core/game.h"

namespace game {

namespace {

constexpr std::array<RangeOverlayKind, 4> kKinds{RangeOverlayKind::Attack, RangeOverlayKind::Skill1,
                                                 RangeOverlayKind::Skill2,
                                                 RangeOverlayKind::Special};

void hideAll(platform::DisplayObject& holder) {
    for (auto kind : kKinds) {
        if (auto o = rangeOverlayOf(holder, kind)) o->alpha = 0;
    }
}

void cancelStep(View& view) {
    if (view.rangeImageViewTrans) view.game.platform.timers().cancel(view.rangeImageViewTrans);
    // Clearing the handle keeps a later call from cancelling the same timer again.
    view.rangeImageViewTrans = {};
}

void show(View& view, const std::shared_ptr<platform::Group>& holder, RangeOverlayKind kind) {
    if (auto o = rangeOverlayOf(*holder, kind)) o->alpha = 1;
    // The pending step holds the group weakly, so the timer does not keep a discarded holder in
    // memory.
    std::weak_ptr<platform::Group> weak = holder;
    view.rangeImageViewTrans = view.visit().performWithDelay(
        kRangeCycleStepMs, [&view, weak, kind](const platform::TimerEvent&) {
            // This timer has fired, so its handle is cleared before any early return can leave it
            // behind.
            view.rangeImageViewTrans = {};
            auto h = weak.lock();
            // The cycle ends here if the holder is gone or the view has moved on to another one.
            if (!platform::alive(h) || view.rangeImageViewObj.lock() != h) return;
            if (auto o = rangeOverlayOf(*h, kind)) o->alpha = 0;
            // Presence is looked up anew at each step, so an overlay removed in the meantime is
            // skipped.
            const auto has = [&h](RangeOverlayKind k) { return rangeOverlayOf(*h, k) != nullptr; };
            show(view, h,
                 nextRangeOverlay(kind, has(RangeOverlayKind::Skill1),
                                  has(RangeOverlayKind::Skill2), has(RangeOverlayKind::Special)));
        });
}

}  // namespace

std::shared_ptr<platform::Group> makeRangeOverlay(platform::Group& parent,
                                                  const RangeBuild& build) {
    // Only an absent overlay gives null; one without squares still gives an empty group.
    if (!build.overlay) return nullptr;
    auto group = parent.newGroup();
    group->alpha = 0;
    for (const RangeSquare& sq : *build.overlay) {
        // Cell (2, -1) is centred at (102, -51). Step and side are the same length, so
        // neighbouring squares meet without a gap.
        auto r = group->newRect(kRangeSquareSize * sq.dx, kRangeSquareSize * sq.dy,
                                kRangeSquareSize, kRangeSquareSize);
        const platform::Color c = rangeOverlayColour(sq.kind);
        r->setFillColor(c.r, c.g, c.b, c.a);
    }
    return group;
}

const char* rangeOverlayField(RangeOverlayKind kind) {
    switch (kind) {
        case RangeOverlayKind::Attack:
            return "rangeImage";
        case RangeOverlayKind::Skill1:
            return "skill1RangeImage";
        case RangeOverlayKind::Skill2:
            return "skill2RangeImage";
        case RangeOverlayKind::Special:
            return "specialRangeImage";
    }
    return "rangeImage";
}

std::shared_ptr<platform::Group> rangeOverlayOf(platform::DisplayObject& holder,
                                                RangeOverlayKind kind) {
    // The lookup type must match the type stored by `addUnitOverlays`, a shared pointer to a
    // group. A recorded group that is no longer alive counts as absent.
    auto* o = holder.attachedAs<std::shared_ptr<platform::Group>>(rangeOverlayField(kind));
    return o && platform::alive(*o) ? *o : nullptr;
}

void addUnitOverlays(platform::Group& holder, const UnitRanges& ranges) {
    const std::array<std::pair<RangeOverlayKind, const RangeBuild*>, 4> builds{{
        {RangeOverlayKind::Attack, &ranges.attack},
        {RangeOverlayKind::Skill1, &ranges.skill1},
        {RangeOverlayKind::Skill2, &ranges.skill2},
        {RangeOverlayKind::Special, &ranges.special},
    }};
    for (const auto& [kind, build] : builds) {
        // The attack range is required: a holder always carries its overlay, squares or not.
        RangeBuild b = *build;
        // Only the local copy gains the overlay; the caller's `ranges` stay unchanged.
        if (kind == RangeOverlayKind::Attack && !b.overlay) b.overlay.emplace();
        // A range without an overlay leaves no field on the holder, which is how the cycle knows
        // to pass over it.
        if (auto o = makeRangeOverlay(holder, b)) {
            o->name = rangeOverlayField(kind);
            holder.attached[rangeOverlayField(kind)] = o;
        }
    }
}

void rangeImageView(View& view, const std::shared_ptr<platform::Group>& holder) {
    // The old step is cancelled before anything else changes, so it cannot go on beside the new
    // cycle. Passing the current holder again restarts it from the attack range.
    cancelStep(view);
    if (auto old = view.rangeImageViewObj.lock()) hideAll(*old);
    view.rangeImageViewObj.reset();
    if (!holder) return;
    hideAll(*holder);
    view.rangeImageViewObj = holder;
    show(view, holder, RangeOverlayKind::Attack);
}

std::shared_ptr<platform::Group> makeMiniGrid(View& view, platform::Group& parent, double x,
                                              double y, const UnitRanges& ranges) {
    auto grid = parent.newGroup();
    grid->name = "miniGrid";
    grid->x = x;
    grid->y = y;
    for (const MiniGridSquare& sq : miniGridBackground()) {
        auto r = grid->newRect(sq.x, sq.y, kMiniGridSquareSize, kMiniGridSquareSize);
        r->setFillColor(sq.colour.r, sq.colour.g, sq.colour.b, sq.colour.a);
    }
    auto holder = grid->newGroup();
    holder->name = "rangeHolder";
    // An overlay square of 51 points shrinks to 51 * 0.178 = 9.078, the side of a grid square, so
    // these constants have to change together.
    holder->xScale = holder->yScale = kMiniGridScale;
    addUnitOverlays(*holder, ranges);
    // This takes over the view's single cycle: a holder shown before has its overlays hidden and
    // stops changing.
    rangeImageView(view, holder);
    return holder;
}

}  // namespace game
