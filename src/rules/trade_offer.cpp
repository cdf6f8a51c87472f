/*
 * Turns offers into the JSON rows the server uses, with one name table serving both directions
 * between a trade type and its text, and the list function building its elements through the
 * single-offer one.
 */
#include "rules/trade_offer.h"

#include "core/enum_names.h"

namespace game {

namespace {

constexpr EnumNames<TradeType, 2> kTradeNames = {{
    {TradeType::units, "units"},
    {TradeType::gold, "gold"},
}};

}  // namespace

std::string_view to_string(TradeType type) {
    return enumName(kTradeNames, type, "units");
}

std::optional<TradeType> tradeTypeOf(std::string_view name) {
    return enumOfName(kTradeNames, name);
}

platform::Json toJson(const TradeOffer& offer) {
    platform::Json j = {{"i", offer.i}, {"type", to_string(offer.type)}, {"pt", offer.pt}};
    // An empty optional leaves its key out altogether, rather than writing null or 0.
    if (offer.no) j["no"] = *offer.no;
    if (offer.qty) j["qty"] = *offer.qty;
    if (offer.total) j["total"] = *offer.total;
    return j;
}

std::string tradeOffersJson(const std::vector<TradeOffer>& offers) {
    platform::Json list = platform::Json::array();
    for (const TradeOffer& offer : offers) list.push_back(toJson(offer));
    return platform::dumpJson(list);
}

}  // namespace game
