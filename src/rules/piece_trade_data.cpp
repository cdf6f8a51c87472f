/*
 * Builds the shard exchange's offers in listing order, the gold offers first and then one addUnits
 * call for each price and total, and turns them into JSON.
 */
#include "rules/piece_trade_data.h"

#include <initializer_list>

#include "rules/master_list.h"

namespace game {

namespace {

TradeOffer gold(int qty, int pt, int total) {
    TradeOffer o;
    o.type = TradeType::gold;
    o.qty = qty;
    o.pt = pt;
    o.total = total;
    return o;
}

// Appends one offer per character, all sharing the same price and total.
void addUnits(std::vector<TradeOffer>& list, std::initializer_list<int> numbers, int pt,
              int total) {
    for (int no : numbers) {
        TradeOffer o;
        o.type = TradeType::units;
        o.no = no;
        o.pt = pt;
        o.total = total;
        list.push_back(o);
    }
}

}  // namespace

std::vector<TradeOffer> getPieceTradeData() {
    std::vector<TradeOffer> list{gold(200, 1, 0), gold(10000, 50, 10)};
    addUnits(list, {249}, 1000, 1000);
    addUnits(list, {261}, 100, 100);
    addUnits(list, {230, 233, 236, 239, 242}, 5, 1);
    addUnits(list, {231, 234, 237, 240, 243}, 50, 50);
    addUnits(list, {232, 235, 238, 241, 244}, 200, 500);
    // Numbering comes last and follows position, so character 249 gets 3, and an offer inserted
    // earlier shifts every later number.
    return numberedList(std::move(list));
}

std::string pieceTradeDataJson() {
    return tradeOffersJson(getPieceTradeData());
}

}  // namespace game
