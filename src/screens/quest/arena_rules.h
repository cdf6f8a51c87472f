#pragma once

// The arena's rules apart from its screen: the interval, the texts of its questions, the
// prize list, the news lines, the statements of the opponent search and the chains of its
// paid changes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paid_chain.h"
#include "core/server_rows.h"
#include "platform/clock.h"
#include "platform/json.h"
#include "rules/diamond_log.h"
#include "rules/trade_offer.h"

namespace game::arena {

inline constexpr std::int64_t kIntervalSeconds = 10800;
inline constexpr std::int64_t kSkipPrice = 50;

// True while the last streak's end lies less than (or exactly) the interval ago.
bool intervalCheck(const ArenaRecord& record, std::int64_t now);
// Seconds left of the interval; 0 or below once it is over.
std::int64_t intervalRest(const ArenaRecord& record, std::int64_t now);

// Diamonds the insurance of `win` wins costs at the class.
std::int64_t insurancePrice(std::int64_t win, std::int64_t arenaClass);

std::string skipQuestion(std::string_view lang = "ja");
std::string insuranceQuestion(std::int64_t win, std::int64_t arenaClass,
                              std::string_view lang = "ja");
std::string retreatQuestion(std::int64_t win, std::int64_t arenaClass, bool insured,
                            std::string_view lang = "ja");
// "…を獲得します\n勝利Pt <winpt> → <winpt - pt>\nよろしいですか？"; `name` is the character's.
std::string tradeQuestion(const TradeOffer& offer, const std::string& name, std::int64_t winpt,
                          std::string_view lang = "ja");

// The prize list of the row's `trade` text by ascending `i`: the empty text gives none; a text
// that is no JSON list gives none; entries that are no gold above 0 nor a unit of a known
// character are left out. Each fault is logged once.
std::vector<TradeOffer> readTradeOffers(std::string_view trade);

// The ticker's lines from the board's rows, newest first: the local time of `modified`,
// a space, `data` and two ideographic spaces.
std::vector<std::string> tickerLines(const platform::Json& rows, const platform::Calendar& local);

// The whole-number entries of `battleid`; any other entry is left out and logged.
std::vector<std::int64_t> battleIds(std::string_view list);
// The list with `id` added after a "," (none before the first).
std::string appendBattleId(const std::string& list, std::int64_t id);

// The smallest whole id at or above fraction x largest.
std::int64_t pivotOf(double fraction, std::int64_t largest);

// The opponent's units by index as text, each with `key` its slot, and the party's cost.
struct EnemyParty {
    platform::Json units = platform::Json::object();
    int cost = 0;
};
EnemyParty enemyPartyOf(const platform::Json& rows, const PartySlots& slots);
// A cost above 0 and within the limit of the opponent's level.
bool enemyCostAccepted(int cost, std::int64_t lv);

// A paid change of the arena record: the diamonds first, then the record's columns; the log
// row once both stand.
PaidChain diamondChain(const char* name, std::int64_t aid, const PlayerRecord& playerBefore,
                       const PlayerRecord& playerAfter, const ArenaRecord& arenaBefore,
                       const ArenaRecord& arenaAfter, const std::vector<std::string>& columns,
                       const DiamondLogRecord& log);

// A trade: the win points first, then the gold or the unit with the next serial.
PaidChain tradeChain(std::int64_t aid, const ArenaRecord& arenaBefore,
                     const ArenaRecord& arenaAfter, const PlayerRecord& playerBefore,
                     const PlayerRecord& playerAfter, const TradeOffer& offer,
                     const std::vector<UnitRecord>& unit);

}  // namespace game::arena
