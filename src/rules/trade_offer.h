#pragma once

// One offer of the arena's prize corner or of the shard exchange, as the
// sample master data holds it and as the server rows carry it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace game {

// What an offer pays out; the enumerators are the rows' names.
enum class TradeType { units, gold };

// The row's name of the type.
std::string_view to_string(TradeType type);
// The type a row names; nothing for a name of no type.
std::optional<TradeType> tradeTypeOf(std::string_view name);

struct TradeOffer {
    int i = 0;                          // place in the list, from 1
    TradeType type = TradeType::units;  // units: one unit of level 1
    std::optional<int> no;              // character number, for units
    std::optional<int> qty;             // gold paid out, for gold
    int pt = 0;                         // price: arena win points or shards
    std::optional<int> total;  // shards used before the offer is listed (shard exchange only)

    bool operator==(const TradeOffer&) const = default;
};

// {type, no or qty, pt, i} and total when the offer has one.
platform::Json toJson(const TradeOffer& offer);

// The list as the server row's JSON text.
std::string tradeOffersJson(const std::vector<TradeOffer>& offers);

}  // namespace game
