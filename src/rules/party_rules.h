#pragma once

// Counting the player's units and parties, and the party check before a fight.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/server_rows.h"

namespace game {

// The party cost of a unit of character `no`; 0 for numbers below 1, which have none.
int charaCost(int no);

std::size_t getUnitCount(const std::map<std::string, UnitRecord>& units);

// Whether unit `index` stands in one of the party's five slots.
bool partyThisSetCheck(std::int64_t index, const PartySlots& party);
// Whether unit `index` stands in any slot of any party.
bool partySetCheck(std::int64_t index, const PartyList& parties);

// The slots of the party that are not "0".
int getPartyCount(const PartySlots& party);
// The cost of the units in the party's filled slots. A slot naming a unit that `units` lacks (a
// failed save can leave one) adds nothing.
int getPartyCost(const PartySlots& party, const std::map<std::string, UnitRecord>& units);

// What the party check before a fight decides, in the order it checks.
enum class PartyCheck {
    CostOver,      // the party costs more than the player's level allows
    NoUnit,        // the party in use has no unit
    OverCapacity,  // more units are owned than the capacity
    Ready,
};

// `party` is the party in use; nothing (a party number outside the list) counts as empty.
PartyCheck partyCheckDecision(const PartySlots* party,
                              const std::map<std::string, UnitRecord>& units, std::int64_t playerLv,
                              std::int64_t capacity);

// The message of a failed check and the screen its OK opens.
struct PartyCheckOffer {
    std::string message;
    std::string_view view;
};
std::optional<PartyCheckOffer> partyCheckOffer(PartyCheck outcome, std::string_view lang = "ja");

}  // namespace game
