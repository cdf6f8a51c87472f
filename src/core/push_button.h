#pragma once

#include <functional>

#include "core/long_touch.h"
#include "platform/platform.h"

namespace game {

class Game;

using PushHandler = std::function<void(const platform::TapEvent&)>;

// Makes obj a button. A press scales it to 1.1 times its base scales under
// the touch focus, with its tweens paused, without consuming the touch (a
// list under it still scrolls); 100 ms into a press a pending long touch is
// cancelled. A tap plays "sound/click.wav", takes the one-tap lock, ends
// the object's tweens, bounces it from 1.2 back to its base over 40 + 40 ms
// and, 10 ms later, frees the lock and calls the handler with the tap (its
// target the button). The base scales are the rest scales a motion
// recorded, else the current ones. While another button's bounce runs every
// touch and tap on a button does nothing; a button removed during its bounce
// never calls its handler and frees the lock. pressFeedback false leaves the
// press out.
void Push(Game& game, const platform::ObjectPtr& obj, PushHandler handler,
          bool pressFeedback = true);

// True while a button's tap bounce runs (the lock of a removed button is free).
bool tapLockHeld(Game& game);

}  // namespace game
