#pragma once

// The pending long touch on a unit token: holding still for a second fires it, moving the
// finger, lifting it, a button press or a touch on the HUD's bottom bar cancels it.

#include <functional>

#include "platform/platform.h"

namespace game {

class Game;

inline constexpr double kLongTouchMs = 1000;
// How far the finger may move from where it went down, in x or in y, and still fire.
inline constexpr double kLongTouchSlop = 5;

// Cancels the pending long touch, if any (`longTouch` becomes empty).
void cancelLongTouch(Game& game);

// Watches obj's touches without swallowing them: the start cancels a pending long touch and
// starts a new one; a move beyond the slop, the end or a cancel cancels it. When the wait
// completes, `longTouch` is emptied and onFire runs. The wait is kept (not visit-scoped): the
// scene manager cancels it at the end of the touch, whichever screen is current.
void watchLongTouch(Game& game, const platform::ObjectPtr& obj, std::function<void()> onFire);

// On builds whose deviceCase is not "iOS", and in the simulator, a transparent rectangle over
// the stage on top of `group` that swallows touches and taps until its first tap, which makes
// it invisible for good: the finger lifting after a long touch must not close the card it
// opened. Gives the shield, or nothing on an iOS build.
std::shared_ptr<platform::Rect> addLongTouchShield(Game& game, platform::Group& group);

}  // namespace game
