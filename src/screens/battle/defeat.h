#pragma once

// The end of a lost battle: the defeat screen, the continue bought with diamonds that sets the
// party up again, and the give-up.

#include <string>

#include "core/paid_chain.h"
#include "core/play_state.h"

namespace game {

class ModeGame;

inline constexpr int kContinuePrice = 50;

// Takes the continue's price from PLAYERS and returns the chain saving the balance.
PaidChain continueChain(PlayState& state);

// The defeat screen's two buttons: the continue (the shop below the price) and the give-up
// confirmation; and that confirmation's yes.
void continueTapped(ModeGame& view);
void giveUpTapped(ModeGame& view);
void giveUpYes(ModeGame& view);

// The give-up confirmation in popBGroup (the warning between the two lines); yes gives up.
void giveUpConfirm(ModeGame& view, const std::string& title, const std::string& question);

// The row the party is set up on again after a continue, from bottomLine - 2 onwards: the
// first row without a block in columns 1 to 6 (bottomLine - 2 when every row has one). Every
// boss standing in a scanned row is sent home first.
int redeployRow(ModeGame& view);

}  // namespace game
