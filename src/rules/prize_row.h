#pragma once

// The goods part of one row of a prize list (the arena's prize corner, the shard exchange).

#include "platform/display.h"
#include "rules/trade_offer.h"

namespace game {

class View;

// Draws into `row`, centred on height y: for a unit its name, rarity stars and token (a tap on
// the token opens its card at level 1 in the status layer); for gold the amount and the coin.
void drawPrizeGoods(View& view, platform::Group& row, const TradeOffer& offer, double y);

}  // namespace game
