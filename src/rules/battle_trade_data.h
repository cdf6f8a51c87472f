#pragma once

// The arena prize corner's sample offers, written by the developer export
// into `battleMasters`.`trade`.

#include <string>
#include <vector>

#include "rules/trade_offer.h"

namespace game {

// The 27 offers priced in arena win points, `i` from 1 in list order; a new
// list on every call.
std::vector<TradeOffer> getBattleTradeData();

// The JSON text of that list, the content of the export's "data_trade".
std::string battleTradeDataJson();

}  // namespace game
