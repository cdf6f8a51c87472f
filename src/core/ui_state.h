#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/handle.h"
#include "platform/native_ui.h"
#include "platform/timer.h"
#include "platform/tween.h"

namespace game {

class View;

// The numbers of the HUD's top bar that a change of the player's values redraws.
enum class HeaderNumber { Gold, Diamond, Units, Exp, Power };

// `ALERT`: the open native alert, or "waiting" while a store purchase sheet
// is up. While it holds anything the loading overlay's time-out count stays at 0.
class AlertHold {
  public:
    void set(platform::AlertHandle h) {
        handle_ = h;
        waiting_ = false;
    }
    void setWaiting() {
        handle_.reset();
        waiting_ = true;
    }
    void clear() {
        handle_.reset();
        waiting_ = false;
    }
    bool any() const { return handle_.has_value() || waiting_; }
    std::optional<platform::AlertHandle> handle() const { return handle_; }

  private:
    std::optional<platform::AlertHandle> handle_;
    bool waiting_ = false;
};

// What the main HUD keeps between its builds: the header numbers drawn now
// (each redraw replaces its own) and a count of builds and removals, so that
// a server answer that comes late can tell whether its HUD still stands.
struct HudState {
    platform::WeakObject players_gold, players_diamond, players_units, players_unitsB, players_exp,
        players_power;
    // The countdown to the next stamina point.
    platform::WeakObject countdown;
    std::uint64_t serial = 0;
    bool built = false;
};

// The shared UI globals of the frame. They live for the whole run; the
// title's reset of the play state does not touch them.
struct UiState {
    AlertHold ALERT;
    // Touch sparkles on; the battle turns them off while a turn plays out.
    bool TOUCH_EFF = true;
    // The one-tap lock of buttons: the button whose tap bounce runs, until
    // tapPushRelease (virtual ms); a button removed mid-tap lets go.
    platform::WeakObject tapPushFlag;
    double tapPushRelease = 0;
    // True while a message window is open.
    bool Message = false;
    // The HUD timer; the header diamond count is drawn only while it is set.
    // Kept: a screen that neither builds nor removes the HUD leaves it ticking.
    platform::TimerHandle TimeFnc;
    // Set by the HUD: redraws one header number; without it nothing is drawn.
    std::function<void(View&, HeaderNumber)> headerRedraw;
    // The pending long touch that opens a unit's status card. Kept: the
    // manager cancels it when the touch ends, whichever screen is current.
    platform::TimerHandle longTouch;
    // The running inertia step of a scroll area, and the bar of the area set up last. Only one
    // inertia runs in the whole app: a touch on any scroll area ends it.
    platform::TweenHandle autoScroll;
    platform::WeakObject scrollBar;
    HudState hud;
    // The party in use when a party strip was first drawn since the last
    // saved change; kept across screens until a commit saves.
    std::optional<std::int64_t> partynoOld;
    // Lets the answers of the HUD's and the party strip's requests that come
    // after the game is gone do nothing.
    platform::CallbackGuard guard;
};

}  // namespace game
