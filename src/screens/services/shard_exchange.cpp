/*
 * Carries a shard offer from the stored row to the paid exchange without touching the screen.
 * readShardOffers parses the row, listedShardOffers keeps the offers that the count from
 * shardsUsed has opened, exchangeQuestion words the confirmation, and shardExchangeChain turns the
 * player's rows before and after into save steps. The functions share no state; the caller passes
 * each result on.
 */
#include "screens/services/shard_exchange.h"

#include <algorithm>

#include "core/rows/row_descriptor.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/unit_collection.h"

namespace game {

namespace {

// The reason is part of the log key, so ten entries with one fault give one warning, while two
// unknown types give two.
void skipped(const std::string& why) {
    platform::Log::get().once(platform::LogLevel::Warn, "shard-offer:" + why,
                              "shard exchange: an offer is not listed: " + why);
}

}  // namespace

std::vector<TradeOffer> readShardOffers(const platform::Json& data) {
    std::vector<TradeOffer> out;
    if (!data.is_array()) return out;
    for (const auto& entry : data) {
        if (!entry.is_object()) {
            skipped("an entry that is no object");
            continue;
        }
        TradeOffer offer;
        const auto i = keyWhole(entry, "i");
        if (!i) {
            skipped("an entry without its place");
            continue;
        }
        offer.i = static_cast<int>(*i);
        // A type that is no text is one of no offer (value() would throw on it).
        const std::string typeName = keyText(entry, "type");
        const auto type = tradeTypeOf(typeName);
        if (!type) {
            skipped("type " + typeName);
            continue;
        }
        offer.type = *type;
        offer.pt = static_cast<int>(keyWhole(entry, "pt").value_or(0));
        // An offer without total stays unset here and counts as 0 in listedShardOffers, so it is
        // listed from the start.
        if (const auto total = keyWhole(entry, "total")) offer.total = static_cast<int>(*total);
        if (offer.type == TradeType::units) {
            const auto no = keyWhole(entry, "no");
            // A lookup that finds no character is recognised by its empty name.
            if (!no || lookupCharaData(static_cast<int>(*no)).name.empty()) {
                skipped("a unit without a character record");
                continue;
            }
            offer.no = static_cast<int>(*no);
        } else {
            const auto qty = keyWhole(entry, "qty");
            if (!qty || *qty < 1) {
                skipped("gold below 1");
                continue;
            }
            offer.qty = static_cast<int>(*qty);
        }
        out.push_back(std::move(offer));
    }
    return out;
}

std::int64_t shardsUsed(const PlayerRecord& player) {
    return player.piecetotal - player.piece;
}

std::vector<TradeOffer> listedShardOffers(std::vector<TradeOffer> offers, std::int64_t used) {
    std::stable_sort(offers.begin(), offers.end(),
                     [](const TradeOffer& a, const TradeOffer& b) { return a.i < b.i; });
    // An offer opens when the shards used reach its total: with total 300 it is dropped at 299
    // used and stays at 300.
    std::erase_if(offers, [used](const TradeOffer& o) { return o.total.value_or(0) > used; });
    return offers;
}

std::string exchangeQuestion(const TradeOffer& offer, const std::string& name, std::int64_t held,
                             std::string_view lang) {
    const std::string what =
        offer.type == TradeType::gold ? std::to_string(offer.qty.value_or(0)) + "Gold" : name;
    // With 50 held and a price of 20 the text gets 50 and 30; a price above the shards held would
    // give a negative number, so affordability is the caller's check.
    return getTextData("piece.sure", lang,
                       {what, std::to_string(held), std::to_string(held - offer.pt)});
}

PaidChain shardExchangeChain(std::int64_t aid, const PlayerRecord& before,
                             const PlayerRecord& after, const TradeOffer& offer,
                             const std::vector<UnitRecord>& unit) {
    PaidChain chain{"shard exchange"};
    const FieldList key = {{"id", aid}};
    if (offer.type == TradeType::gold) {
        // Price and goods are columns of one row: one save.
        chain.steps.push_back(ChainStep::save("players", key, rowValues(after, {"piece", "gold"}),
                                              rowValues(before, {"piece", "gold"})));
        return chain;
    }
    // A unit needs an insert besides the player's row, so the shards are taken in a step of their
    // own before it; the new unitindex follows the row that used up the serial.
    chain.steps.push_back(
        ChainStep::save("players", key, rowValues(after, {"piece"}), rowValues(before, {"piece"})));
    chain.steps.push_back(unitsInsertStep(aid, unit));
    chain.steps.push_back(ChainStep::save("players", key, rowValues(after, {"unitindex"}),
                                          rowValues(before, {"unitindex"})));
    return chain;
}

}  // namespace game
