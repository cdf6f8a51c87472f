#pragma once
// Which units can evolve, which units an evolution uses up, and its price.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/unit_row.h"
#include "rules/party_rules.h"

namespace game {

// 1000 + rare² × 1000 gold, by the rarity of the unit's present character.
std::int64_t evolutionCost(int no);

// A free unit stands in no party and is not locked.
bool freeUnit(std::int64_t index, const PartyList& parties,
              const std::map<std::string, bool>& lock);

// Units by character number as text: the free ones and all of them.
struct UnitCounts {
    std::map<std::string, int> noQtyList;
    std::map<std::string, int> noQtyTotalList;
};
UnitCounts countUnits(const std::map<std::string, UnitRecord>& units, const PartyList& parties,
                      const std::map<std::string, bool>& lock);

// The grid's test: the unit is at its character's lvmax (breaks not counted) and each
// material entry is served by a free unit other than itself. Gold is not looked at.
bool evolCheck(const UnitRecord& unit, const UnitCounts& counts, bool unitFree);

// The unit taken for one material entry: a free one with the lowest index, else a bound
// one (in a party or locked) to show, else none.
struct EvolPick {
    int no = 0;
    std::optional<UnitRecord> unit;
    bool inParty = false;
    bool locked = false;
    bool free() const { return unit && !inParty && !locked; }
};
std::vector<EvolPick> chooseEvolMaterials(const UnitRecord& unit,
                                          const std::map<std::string, UnitRecord>& units,
                                          const PartyList& parties,
                                          const std::map<std::string, bool>& lock);
// The indexes taken, in entry order.
std::vector<std::int64_t> evolIndexList(const std::vector<EvolPick>& picks);

// Unlocked, at lvmax, every entry served by a free unit, and the gold covers the cost.
bool evolutionPossible(const UnitRecord& unit, bool locked, const std::vector<EvolPick>& picks,
                       std::int64_t gold);

}  // namespace game
