#pragma once

// Inertial vertical scrolling of a list, with its thin bar at the right edge.

#include <memory>

#include "platform/platform.h"

namespace game {

class Game;

inline constexpr double kScrollStepMs = 10;
inline constexpr double kScrollFriction = 0.9;
// The inertia stops once the speed is this small (points per step).
inline constexpr double kScrollStopSpeed = 0.1;
inline constexpr double kScrollBarX = 317;
inline constexpr double kScrollBarWidth = 3;
inline constexpr double kScrollBarHeight = 100;
// The bar's centre at the end of the list: its bottom edge then reaches y 430.
inline constexpr double kScrollBarEnd = 380;
inline constexpr double kScrollBarFadeMs = 200;

// The limits a screen sets on its content group: `Ty`, the largest y (the list at its top),
// and `Ey`, the stage y the content's bottom edge (y + height) may not rise above.
void setScrollLimits(platform::DisplayObject& content, double Ty, double Ey);

// Makes `content` scroll vertically: puts a transparent touch area over the stage and the
// scroll bar into `touchParent` (which the screen keeps below the content, so the list's own
// handlers come first). The area never swallows a touch. The bar becomes `scrollBar`.
void setScrollFunc(Game& game, const std::shared_ptr<platform::Group>& touchParent,
                   const std::shared_ptr<platform::Group>& content);

}  // namespace game
