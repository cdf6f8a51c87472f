#pragma once

// The numbers of the main HUD's top bar: gold, diamonds, units against the capacity, the
// experience still needed and the stamina, with the two gauge covers. Each redraw removes the
// text it drew before and draws the new one into the front_ui layer; nothing is drawn while the
// player's rows are not loaded.

#include <string_view>

#include "core/draw_kit.h"
#include "core/ui_state.h"
#include "platform/display.h"
#include "platform/types.h"

namespace game {

class View;

// Gold, always (a screen without the HUD removes the stray text itself: removeGoldText).
void drawGold(View& view);
void removeGoldText(View& view);
// Diamonds, only while the HUD timer runs.
void drawDiamond(View& view);
// The unit count, red once it exceeds the capacity, and "/" with the capacity.
void drawUnitQty(View& view);
// The experience still needed to the next level, and the exp cover.
void drawExpGauge(View& view);
// The stamina against its maximum, and the stamina cover.
void drawPowerGauge(View& view);
// All of them, as a build of the HUD draws them; what the adders call after a change.
void refreshHeader(View& view);
// One number of the header, as the adders ask for it.
void drawHeaderNumber(View& view, HeaderNumber number);

// The two covers' names in front_ui, and their size.
inline constexpr const char* kExpBar = "expBar";
inline constexpr const char* kPowerBar = "powerBar";
inline constexpr double kGaugeCoverWidth = 170;
inline constexpr double kGaugeCoverHeight = 10;
inline constexpr double kExpGaugeY = 13;
inline constexpr double kPowerGaugeY = 27;

// One text of the top bar: its size, colour and set-off, and which of its edges stands at x (its
// centre stands at y).
struct HudText {
    double size = 10;
    platform::Color rgba{255, 255, 255, 255};
    TextStyle style = TextStyle::Shadow;
    enum class Edge { Left, Right } edge = Edge::Right;
    double x = 0, y = 0;
};
// Removes the text held in `slot` and draws the new one into front_ui in its place.
void drawHudText(View& view, platform::WeakObject& slot, std::string_view text, const HudText& how);

// Where a cover's left edge goes for a filled percentage: a full gauge is 163 points from x 152.
// Not clamped: a value above its maximum moves the cover further right.
double gaugeCoverLeft(double percent);

}  // namespace game
