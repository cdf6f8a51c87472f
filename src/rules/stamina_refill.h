#pragma once

#include <functional>
#include <memory>

#include "platform/display.h"

#include "core/paid_chain.h"
#include "core/play_state.h"

namespace game {

class View;

// The stamina refill for 50 diamonds, as message windows. At full stamina it
// says so; short of diamonds it offers the diamond shop (onDone after a
// purchase there); otherwise, on OK, the stamina and the balance are saved
// together in the player's `players` row through the paid-chain runner,
// then onDone runs, the stamina header is redrawn, the done message shows
// and the change is logged. `timebase` is left as it is. The diamond shop goes into `shopParent`,
// the calling screen's own group, so it leaves with the screen.
void healPowerMenu(View& view, std::shared_ptr<platform::Group> shopParent,
                   std::function<void()> onDone = nullptr);

inline constexpr int kRefillPrice = 50;

// Fills PLAYERS' stamina to the maximum of the level and takes the price, then returns the
// chain saving both in one write. Needs PLAYERS and MASTERS.
PaidChain staminaRefillChain(PlayState& state);

}  // namespace game
