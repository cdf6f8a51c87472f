#pragma once

// The shard exchange's rules apart from its screen: which offers of the row
// can be shown, which are listed, the question asked, and the paid chain of
// one exchange (shards first, the goods last).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/paid_chain.h"
#include "core/rows/player_row.h"
#include "core/rows/unit_row.h"
#include "platform/platform.h"
#include "rules/trade_offer.h"

namespace game {

// The offers of the row's `data`: a list of entries with `i`, `type` "units"
// (naming a character with a record) or "gold" (with `qty` of at least 1),
// and `pt`. Other entries are left out (each kind logged once); a `data` that
// is no list gives none.
std::vector<TradeOffer> readShardOffers(const platform::Json& data);

// Shards used: every shard gained that is no longer held.
std::int64_t shardsUsed(const PlayerRecord& player);

// The offers listed at `used` shards used, by ascending `i`.
std::vector<TradeOffer> listedShardOffers(std::vector<TradeOffer> offers, std::int64_t used);

// The confirmation text of an exchange at `held` shards; `name` is the
// character's for a unit.
std::string exchangeQuestion(const TradeOffer& offer, const std::string& name, std::int64_t held,
                             std::string_view lang = "ja");

// The chain of one exchange from the player's rows before it: the shard
// balance (with the gold of a gold offer, one save), then for a unit its row
// and the next serial. `unit` is the granted unit with its serial.
PaidChain shardExchangeChain(std::int64_t aid, const PlayerRecord& before,
                             const PlayerRecord& after, const TradeOffer& offer,
                             const std::vector<UnitRecord>& unit);

}  // namespace game
