#pragma once

// The coloured squares of a unit's ranges, the cycle that shows them one after another, and
// the status card's mini-grid.

#include <memory>

#include "core/view.h"
#include "platform/platform.h"
#include "rules/range_patterns.h"

namespace game {

// A hidden group (alpha 0) with one 51-point square per reached cell of the build, centred at
// (51 dx, 51 dy), in the overlay's colour; nothing when the build has no overlay.
std::shared_ptr<platform::Group> makeRangeOverlay(platform::Group& parent, const RangeBuild& build);

// The overlays a range holder carries (kept on the holder under these names):
// "rangeImage" (required), "skill1RangeImage", "skill2RangeImage", "specialRangeImage".
const char* rangeOverlayField(RangeOverlayKind kind);
std::shared_ptr<platform::Group> rangeOverlayOf(platform::DisplayObject& holder,
                                                RangeOverlayKind kind);
// Adds the four ranges' overlays that exist into the holder and records them on it.
void addUnitOverlays(platform::Group& holder, const UnitRanges& ranges);

// Stops the view's running cycle (its overlays hidden, its pending step cancelled); then, with
// a holder, shows its overlays one after another for kRangeCycleStepMs each. The steps are
// visit-scoped; removing the holder ends the cycle at its next step without a trace.
void rangeImageView(View& view, const std::shared_ptr<platform::Group>& holder = nullptr);

// The mini-grid at (x, y) of `parent`: the 9 x 7 background squares and, over it, a holder of
// the ranges' overlays scaled by kMiniGridScale with its origin on the centre square, cycling
// through rangeImageView of the view. Gives the holder.
std::shared_ptr<platform::Group> makeMiniGrid(View& view, platform::Group& parent, double x,
                                              double y, const UnitRanges& ranges);

}  // namespace game
