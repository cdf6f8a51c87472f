#pragma once

// The adders through which screens change the player's currencies and
// counters: each clamps the value (the bounds are in rule_formulas.h) and the
// currencies and the arena class save their one changed column.

#include <cstdint>
#include <functional>

#include "core/ui_state.h"

namespace game {

class View;
struct PlayState;

using ResourceDone = std::function<void()>;

// Asks the HUD to redraw one header number; nothing without a HUD.
void redrawHeader(View& view, HeaderNumber number);

// Gold and diamonds stay within 0 .. 9999999, friend points at most 100000
// with no lower bound. The header number is redrawn (gold always, diamonds
// while the HUD timer runs, friend points have none). A delta other than 0
// saves the column of the player's `players` row under the loading overlay
// and calls `callback` once it is confirmed; a failure ends in the network
// alert. A delta of 0 saves nothing and never calls back.
void addGold(View& view, std::int64_t delta, ResourceDone callback = nullptr);
void addDiamond(View& view, std::int64_t delta, ResourceDone callback = nullptr);
void addPt(View& view, std::int64_t delta, ResourceDone callback = nullptr);

// In memory only; the caller saves `piece` and `piecetotal` of `players`,
// or `winpt` and `total` of `battles`. Only gains add to the totals.
void addPiece(PlayState& state, std::int64_t delta);
void addWinpt(PlayState& state, std::int64_t delta);

// The arena class, at most 100: at 100 nothing is saved whatever the delta
// and the callback is called; below, column `class` of `masters` is saved
// and the callback called once it is confirmed.
void classUpFunc(View& view, std::int64_t delta, ResourceDone callback);

}  // namespace game
