#pragma once

// The rules of a summon: which case a summon row is shown under, its price
// and level, the carousel's entries, the weighted draw and the paid chain of
// a pull.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paid_chain.h"
#include "core/rows/player_row.h"
#include "core/rows/unit_row.h"
#include "rules/gacha_data.h"

namespace game {

// Case 1: row 2 (diamonds); case 3: row 1 (friend points); case 2: any other.
int gachaCaseOfId(int id);
// Per pull: 300 diamonds in cases 1 and 2, 100 friend points in case 3.
std::int64_t summonPrice(int gachaCase);
// Drawn units start at level 10 for diamonds, 5 for friend points.
std::int64_t summonLevel(int gachaCase);
inline bool paidInDiamonds(int gachaCase) {
    return gachaCase != 3;
}

// The lineup of a row's `data`; entries that are not objects are skipped.
std::vector<GachaLineupEntry> parseLineup(const std::string& data);
// `par` times `ev` when `ev` is above 1, else `par`; never below 0.
std::int64_t drawWeight(const GachaLineupEntry& entry);
std::int64_t totalWeight(const std::vector<GachaLineupEntry>& lineup);
// The entry drawn by r (1 to the total): the first whose running sum is at
// least r, in stored order; nothing when r lies outside.
const GachaLineupEntry* entryForRoll(const std::vector<GachaLineupEntry>& lineup, std::int64_t r);
// `roll(total)` gives a whole number from 1 to total. Nothing is drawn from
// a lineup of total weight 0.
std::vector<UnitRecord> drawUnits(const std::vector<GachaLineupEntry>& lineup, int qty,
                                  std::int64_t level,
                                  const std::function<std::int64_t(std::int64_t)>& roll);

// The lineup in display order: higher rarity first, then higher character number.
std::vector<GachaLineupEntry> sortLineup(std::vector<GachaLineupEntry> lineup);

// "確率" + ev + "倍中!!" for an entry whose rate is raised (ev above 1), else empty.
std::string rateLabel(const GachaLineupEntry& entry, std::string_view lang = "ja");

// The lineup list's heading of a rarity: five stars, "★" up to the rarity and "☆" after it,
// and its label (" 超激レア！" from 5, " 激レア！" at 4, " レア！" at 3, none below).
std::string rarityHeading(int rare, std::string_view lang = "ja");

// The six notes under a summon's lineup list, the first naming the summon.
std::vector<std::string> lineupNotes(const std::string& summonName, std::string_view lang = "ja");

// The carousel from the lineup in display order: at most ten plain entries,
// every featured one, none with a negative mark; cases 1 and 3 leave out
// characters 212 to 247.
std::vector<GachaLineupEntry> carouselEntries(const std::vector<GachaLineupEntry>& sorted,
                                              int gachaCase);

// Whether the app version may pull a summon of version `ver` ("1.04" may
// pull "1.04", not "1.1").
bool versionAllows(const std::string& ver, const std::string& appVersion);

// The numbers drawn, joined by ",".
std::string drawnNumbers(const std::vector<UnitRecord>& units);

// A pull as one chain: the balance first, then the units and their serial.
// `player` holds the values before the pull; `units` have their serials.
// The log of the pull is sent once the chain is done.
PaidChain pullChain(std::int64_t aid, std::int64_t now, int gachaCase, const PlayerRecord& player,
                    const std::vector<UnitRecord>& units);

}  // namespace game
