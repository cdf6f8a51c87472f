/*
 * Makes the arena's decisions from the records and rows passed in; the screen shows, sends or
 * saves the results. Lists from the server are read entry by entry, so a bad prize or opponent id
 * is dropped with a log line while the others stay. An opponent search goes through battleIds,
 * pivotOf, enemyPartyOf and enemyCostAccepted in that order. diamondChain and tradeChain describe
 * a paid change from the records before and after it, and the caller has to run the chain they
 * return.
 */
#include "screens/quest/arena_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "core/rows/row_descriptor.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/diamond_log.h"
#include "rules/party_rules.h"
#include "rules/rule_formulas.h"
#include "rules/unit_collection.h"

namespace game::arena {

namespace {

using platform::Json;

std::string n(std::int64_t v) {
    return std::to_string(v);
}

// The key decides what counts as the same message: after one prize was logged under "offer", a
// second one with that fault is dropped silently.
void warnOnce(const std::string& key, const std::string& text) {
    platform::Log::get().once(platform::LogLevel::Warn, "arena:" + key, "arena: " + text);
}

// The whole text must be the number: "12" and "-3" pass, while "", " 12", "+12", "12x" and a value
// too large for 64 bits give nothing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// A whole number of the entry that an `int` holds: a larger one would wrap (a price past the
// range would turn into a gain).
std::optional<int> keyInt(const Json& entry, std::string_view key) {
    const auto whole = entry.is_object() ? keyWhole(entry, key) : std::nullopt;
    if (!whole || *whole < std::numeric_limits<int>::min() ||
        *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*whole);
}

}  // namespace

// With an interval of 5000 this holds up to 15800 and ends at 15801. A field set to 0 by a paid
// skip ends the wait for a clock past 10800.
bool intervalCheck(const ArenaRecord& record, std::int64_t now) {
    return record.interval + kIntervalSeconds >= now;
}

std::int64_t intervalRest(const ArenaRecord& record, std::int64_t now) {
    return record.interval + kIntervalSeconds - now;
}

// Insuring 4 wins at class 3 costs 12 diamonds.
std::int64_t insurancePrice(std::int64_t win, std::int64_t arenaClass) {
    return win * arenaClass;
}

std::string skipQuestion(std::string_view lang) {
    return getTextData("arena.skip", lang, {n(kSkipPrice)});
}

std::string insuranceQuestion(std::int64_t win, std::int64_t arenaClass, std::string_view lang) {
    // The text takes the win points at stake first, then the price in diamonds.
    return getTextData("arena.insurance", lang,
                       {n(getTmpWinpt(win, arenaClass)), n(insurancePrice(win, arenaClass))});
}

std::string retreatQuestion(std::int64_t win, std::int64_t arenaClass, bool insured,
                            std::string_view lang) {
    std::string text = getTextData("arena.retreat", lang, {n(getTmpWinpt(win, arenaClass))});
    if (insured) text += getTextData("arena.retreatInsured", lang);
    return text;
}

std::string tradeQuestion(const TradeOffer& offer, const std::string& name, std::int64_t winpt,
                          std::string_view lang) {
    // The three values are the goods, the points now and the points left: with 100 points and a
    // price of 30 the last two are 100 and 70. `name` has no effect on a gold offer.
    const bool gold = offer.type == TradeType::gold;
    return getTextData(gold ? "arena.tradeGold" : "arena.tradeUnit", lang,
                       {gold ? n(offer.qty.value_or(0)) : name, n(winpt), n(winpt - offer.pt)});
}

std::vector<TradeOffer> readTradeOffers(std::string_view trade) {
    std::vector<TradeOffer> out;
    if (trade.empty()) return out;
    const Json list = platform::parseJsonValue(trade);
    if (!list.is_array()) {
        warnOnce("trade", "the prize list is no JSON list: no prizes shown");
        return out;
    }
    for (const auto& entry : list) {
        TradeOffer offer;
        const auto i = keyInt(entry, "i");
        const auto pt = keyInt(entry, "pt");
        // A trade subtracts pt, so a negative price would add points. A price of 0 passes.
        if (!i || !pt || *pt < 0) {
            warnOnce("offer", "a prize without its place or price is left out");
            continue;
        }
        offer.i = *i;
        offer.pt = *pt;
        const auto type = tradeTypeOf(keyText(entry, "type"));
        if (!type) {
            warnOnce("type", "a prize of an unknown type is left out");
            continue;
        }
        offer.type = *type;
        if (offer.type == TradeType::units) {
            const auto no = keyInt(entry, "no");
            // The screen's trade() reads `no` of a unit offer without a test, so a unit prize must
            // not enter the list without it.
            if (!no || lookupCharaData(*no).name.empty()) {
                warnOnce("unit", "a unit prize without a character record is left out");
                continue;
            }
            offer.no = *no;
        } else {
            const auto qty = keyInt(entry, "qty");
            if (!qty || *qty < 1) {
                warnOnce("gold", "a gold prize below 1 is left out");
                continue;
            }
            offer.qty = *qty;
        }
        out.push_back(std::move(offer));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TradeOffer& a, const TradeOffer& b) { return a.i < b.i; });
    return out;
}

std::vector<std::string> tickerLines(const Json& rows, const platform::Calendar& local) {
    struct Line {
        std::int64_t modified;
        std::string data;
    };
    std::vector<Line> lines;
    if (rows.is_array()) {
        for (const auto& r : rows) {
            if (!r.is_object()) continue;
            lines.push_back({keyWhole(r, "modified").value_or(0), keyText(r, "data")});
        }
    }
    // Rows without a readable time count as 0 and sort behind the dated ones; equal times keep the
    // order of the reply.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.modified > b.modified; });
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(local.format("%Y/%m/%d %H:%M:%S", l.modified) + " " + l.data +
                      "\u3000\u3000");
    return out;
}

std::vector<std::int64_t> battleIds(std::string_view list) {
    std::vector<std::int64_t> out;
    std::size_t pos = 0;
    // `pos <= size` lets a trailing comma yield one last empty entry, which is logged and dropped:
    // "12,,7," gives 12 and 7. The empty list never enters the loop and so logs nothing.
    while (!list.empty() && pos <= list.size()) {
        std::size_t end = list.find(',', pos);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view entry = list.substr(pos, end - pos);
        if (const auto id = wholeNumber(entry)) {
            out.push_back(*id);
        } else {
            platform::logWarn("arena: an opponent entry that is no whole number is left out: \"" +
                              std::string(entry) + "\"");
        }
        pos = end + 1;
    }
    return out;
}

std::string appendBattleId(const std::string& list, std::int64_t id) {
    return list.empty() ? n(id) : list + "," + n(id);
}

// 0.375 of 50 is 18.75, which makes the pivot 19; a fraction of 0 gives 0.
std::int64_t pivotOf(double fraction, std::int64_t largest) {
    return static_cast<std::int64_t>(std::ceil(fraction * static_cast<double>(largest)));
}

EnemyParty enemyPartyOf(const Json& rows, const PartySlots& slots) {
    EnemyParty party;
    if (!rows.is_array()) return party;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        const std::string index = keyText(row, "index");
        Json unit = row;
        // Slots are matched by comparing their text with the row's index. An index standing in two
        // slots keeps the later one as `key` and adds its cost twice; a unit in no slot is listed
        // too, but adds no cost.
        for (int s = 1; s <= PartySlots::kSlotCount; ++s) {
            if (slots.slot(s) != index) continue;
            unit["key"] = s;
            party.cost += charaCost(static_cast<int>(keyWhole(row, "no").value_or(0)));
        }
        party.units[index] = std::move(unit);
    }
    return party;
}

bool enemyCostAccepted(int cost, std::int64_t lv) {
    // A cost of 0 arises when no row sits in a slot, which leaves nobody to fight.
    return cost > 0 && cost <= getCost(lv);
}

namespace {

template <class Record>
FieldList columnsOf(const Record& r, const std::vector<std::string>& columns) {
    // The column names arrive at run time, so the values are fetched one column at a time and
    // joined in the order given.
    FieldList out;
    for (const auto& c : columns) {
        FieldList one = rowValues(r, {std::string_view(c)});
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

}  // namespace

// Each save carries the values after and before the change. `columns` must name what differs
// between the two arena records, since another changed field would stay in memory and not be sent.
PaidChain diamondChain(const char* name, std::int64_t aid, const PlayerRecord& playerBefore,
                       const PlayerRecord& playerAfter, const ArenaRecord& arenaBefore,
                       const ArenaRecord& arenaAfter, const std::vector<std::string>& columns,
                       const DiamondLogRecord& log) {
    PaidChain chain{name};
    const FieldList key = {{"id", aid}};
    chain.steps.push_back(ChainStep::save("players", key, rowValues(playerAfter, {"diamond"}),
                                          rowValues(playerBefore, {"diamond"})));
    chain.steps.push_back(ChainStep::save("battles", key, columnsOf(arenaAfter, columns),
                                          columnsOf(arenaBefore, columns)));
    // The log is never read back: a row of it cannot be checked by a resume.
    chain.bestEffort.push_back(diamondLogStep(log));
    return chain;
}

// The points go before the goods, so a chain broken off between its steps has not given goods for
// nothing. Gold needs two steps. A unit needs three: its row is inserted before the player's
// unitindex is saved.
PaidChain tradeChain(std::int64_t aid, const ArenaRecord& arenaBefore,
                     const ArenaRecord& arenaAfter, const PlayerRecord& playerBefore,
                     const PlayerRecord& playerAfter, const TradeOffer& offer,
                     const std::vector<UnitRecord>& unit) {
    PaidChain chain{"arena trade"};
    const FieldList key = {{"id", aid}};
    chain.steps.push_back(ChainStep::save("battles", key, rowValues(arenaAfter, {"winpt"}),
                                          rowValues(arenaBefore, {"winpt"})));
    if (offer.type == TradeType::gold) {
        chain.steps.push_back(ChainStep::save("players", key, rowValues(playerAfter, {"gold"}),
                                              rowValues(playerBefore, {"gold"})));
        return chain;
    }
    chain.steps.push_back(unitsInsertStep(aid, unit));
    chain.steps.push_back(ChainStep::save("players", key, rowValues(playerAfter, {"unitindex"}),
                                          rowValues(playerBefore, {"unitindex"})));
    return chain;
}

}  // namespace game::arena
