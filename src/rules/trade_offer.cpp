#include "rules/trade_offer.h"

namespace game {

platform::Json toJson(const TradeOffer& offer) {
    platform::Json j = {{"i", offer.i}, {"type", offer.type}, {"pt", offer.pt}};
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
