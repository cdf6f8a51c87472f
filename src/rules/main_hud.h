#pragma once

// The main HUD of the hub screens: the top bar with the header numbers, the bottom bar with the
// six buttons to the main screens and a dim background, in the scene manager's shared layers
// front_ui, button_ui and back_ui, and the HUD timer that redraws the diamonds, shows the time to
// the next stamina point and restores stamina once the server confirms it is due.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class Game;
class View;

inline constexpr double kHudTickMs = 990;          // after a build
inline constexpr double kHudCheckedTickMs = 1000;  // after a recovery check
inline constexpr std::int64_t kStaminaPeriod = 360;
// The arena opens at this level; below it its button plays the arena's story scene.
inline constexpr std::int64_t kArenaLevel = 5;
// The y of a header laid in a screen's own group, under the HUD's top bar.
inline constexpr double kUnderHudHeaderY = 70;

// "set" builds the HUD in the view's layers and starts the HUD timer, replacing any HUD and timer
// built before; "del" removes both, except while the white fade of a screen change runs. Any
// other word is logged and ignored.
void makeMenu(View& view, std::string_view kind);

// True from a build until the next removal.
bool hudBuilt(const Game& game);

// One tick of the HUD timer, for the view that built the HUD.
void hudTick(View& view);

// The bottom bar's buttons, left to right.
struct HudButton {
    const char* name;   // the screen's module is "mode_" + name
    const char* image;  // "image/home/button_" + image + ".png"
    const char* view;
    const char* fadeCase;  // "" for the plain white fade
};
const std::array<HudButton, 6>& hudButtons();
// The centre of a button's sixth of the stage (slot from 1).
double hudButtonX(int slot);

// Stamina after a recovery check, from the server's row and clock: one point for every whole
// period since the time base, up to the maximum; the time base moves by the periods counted
// (never past the server time), so the seconds of an unfinished period carry over, also at the
// maximum. A stamina the row already holds above the maximum is not lowered.
struct StaminaRecovery {
    std::int64_t power = 0;
    std::int64_t timebase = 0;
    bool changed = false;  // a point was due: the gauge is redrawn and both columns saved
    bool operator==(const StaminaRecovery&) const = default;
};
StaminaRecovery recoverStamina(std::int64_t power, std::int64_t timebase, std::int64_t serverTime,
                               std::int64_t max);

}  // namespace game
