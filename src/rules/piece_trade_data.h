#pragma once

// The shard exchange's sample offers, written by the developer export into
// `pieceMasters`.`data`.

#include <string>
#include <vector>

#include "rules/trade_offer.h"

namespace game {

// The 19 offers priced in shards, each with the shards used before it is
// listed, `i` from 1 in list order; a new list on every call. One offer names
// character 249, which has no character record; the shard exchange skips it.
std::vector<TradeOffer> getPieceTradeData();

// The JSON text of that list, the content of the export's "data_piece".
std::string pieceTradeDataJson();

}  // namespace game
