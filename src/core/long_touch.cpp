/*
 * Turns a finger held still into a callback by means of one timer handle, game.ui.longTouch, so a
 * touch that begins on one watched object replaces the wait begun on another. Whatever ends the
 * wait early goes through cancelLongTouch, which leaves the handle empty. The shield is
 * independent of the timer: its isHitTestable flag is its whole state, on until the first tap and
 * off afterwards.
 */
#include "core/long_touch.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/game.h"

namespace game {

void cancelLongTouch(Game& game) {
    if (game.ui.longTouch) game.platform.timers().cancel(game.ui.longTouch);
    game.ui.longTouch = {};
}

void watchLongTouch(Game& game, const platform::ObjectPtr& obj, std::function<void()> onFire) {
    // Shared between the listener and the timers it starts, so a running timer still has its
    // callback if the object and its listener go first.
    auto fire = std::make_shared<std::function<void()>>(std::move(onFire));
    obj->addTouchListener([&game, fire](const platform::TouchEvent& e) {
        switch (e.phase) {
            case platform::TouchPhase::Began:
                cancelLongTouch(game);
                // kept: the scene manager cancels it when the touch ends, on any screen.
                game.ui.longTouch = game.platform.timers().performWithDelay(
                    kLongTouchMs, [&game, fire](const platform::TimerEvent&) {
                        // Emptied before the callback runs, so that a callback which cancels or
                        // starts a long touch does not meet the handle of the timer that just
                        // fired.
                        game.ui.longTouch = {};
                        if (*fire) (*fire)();
                    });
                break;
            case platform::TouchPhase::Moved:
                // Each axis is measured alone from the starting point: 5 right and 5 down still
                // fires, 6 in either direction cancels.
                if (std::abs(e.x - e.xStart) > kLongTouchSlop ||
                    std::abs(e.y - e.yStart) > kLongTouchSlop) {
                    cancelLongTouch(game);
                }
                break;
            case platform::TouchPhase::Ended:
            case platform::TouchPhase::Cancelled:
                cancelLongTouch(game);
                break;
        }
        return false;
    });
}

std::shared_ptr<platform::Rect> addLongTouchShield(Game& game, platform::Group& group) {
    if (game.setting.deviceCase == "iOS" && !game.isSimulator()) return nullptr;
    auto shield = group.newRect(160, 240, 320, 480);
    shield->name = "longTouchShield";
    shield->alpha = 0;
    shield->isHitTestable = true;
    // The listeners belong to the shield, so they hold it weakly; a shared pointer in them would
    // make the shield keep itself alive.
    std::weak_ptr<platform::Rect> weak = shield;
    shield->addTouchListener([weak](const platform::TouchEvent&) {
        auto s = weak.lock();
        return s && s->isHitTestable;
    });
    shield->addTapListener([weak](const platform::TapEvent&) {
        auto s = weak.lock();
        if (!s || !s->isHitTestable) return false;
        s->isVisible = false;
        s->isHitTestable = false;
        return true;
    });
    return shield;
}

}  // namespace game
