#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "platform/platform.h"

namespace game {

// Property -> value, from "x", "y", "xScale", "yScale", "alpha", "rotation".
using MotionProps = DisplayProps;

// Endless motions on one display object. Each records the object's rest
// state in its vars ("Dx", "Dy", "DxScale", "DyScale", "Dalpha",
// "Drotation") and the step time in "tTime", and runs until the object is
// removed or its tweens are cancelled (a button tap does that). Every step is
// a tween on the object itself, so both end the chain; the rest state stays
// recorded.

// From the rest state to the target over `ms`, then at once back to the rest
// state and again. The target is also recorded ("Ax", "Ay", ...).
void repeatMotion(platform::Tweens& tweens, const platform::ObjectPtr& obj, double ms,
                  const MotionProps& target);
// To the target over `ms` and back to the rest state over `ms`, and so on.
void repeatMotionB(platform::Tweens& tweens, const platform::ObjectPtr& obj, double ms,
                   const MotionProps& target);
// Holds each state for `ms`: the rest state, then each step's properties (set
// at once), then the rest state again. Records "index" and "indexMax".
// ("roop" reads "loop": the game's own name for it, kept.)
void roopMotion(platform::Tweens& tweens, const platform::ObjectPtr& obj, double ms,
                const std::vector<MotionProps>& steps);
// An exposure filter on the fill going 0 -> 0.5 -> 0 over 300 + 300 ms, repeatedly.
void flashing(platform::Tweens& tweens, const platform::ObjectPtr& obj);

// The rest scales recorded by a motion, when the object has them.
struct RestScales {
    double x, y;
};
std::optional<RestScales> restScalesOf(const platform::DisplayObject& obj);

}  // namespace game
