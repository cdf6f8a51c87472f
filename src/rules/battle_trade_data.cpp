/*
 * Builds the prize list anew on each call, gold first and then units in groups that share a price.
 * Numbering comes last, over the finished list, so an offer inserted in the middle shifts the
 * number of those after it.
 */
#include "rules/battle_trade_data.h"

#include <initializer_list>

#include "rules/master_list.h"

namespace game {

namespace {

TradeOffer gold(int qty, int pt) {
    TradeOffer o;
    o.type = TradeType::gold;
    o.qty = qty;
    o.pt = pt;
    return o;
}

void addUnits(std::vector<TradeOffer>& list, std::initializer_list<int> numbers, int pt) {
    for (int no : numbers) {
        TradeOffer o;
        o.type = TradeType::units;
        o.no = no;
        o.pt = pt;
        list.push_back(o);
    }
}

}  // namespace

std::vector<TradeOffer> getBattleTradeData() {
    // Two gold offers and 1 + 3 + 5 + 6 + 6 + 4 units make 27.
    std::vector<TradeOffer> list{gold(1000, 1000), gold(10000, 10000)};
    addUnits(list, {57}, 200000);
    addUnits(list, {13, 15, 17}, 1000);
    addUnits(list, {190, 191, 192, 193, 194}, 1200);
    addUnits(list, {212, 215, 218, 221, 224, 227}, 5000);
    addUnits(list, {213, 216, 219, 222, 225, 228}, 49000);
    addUnits(list, {1, 4, 7, 10}, 500000);
    return numberedList(std::move(list));
}

std::string battleTradeDataJson() {
    return tradeOffersJson(getBattleTradeData());
}

}  // namespace game
