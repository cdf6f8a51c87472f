/*
 * Pure functions over the loaded party and unit rows, which count, price and look up units and
 * judge a party before a fight. A slot holds a unit's serial as decimal text, the same text that
 * keys the unit map, so lookups compare strings. partyCheckDecision joins the counts and the cost
 * into one outcome, and partyCheckOffer turns that outcome into a message and a target screen.
 */
#include "rules/party_rules.h"

#include <algorithm>

#include "rules/chara_data.h"
#include "rules/rule_formulas.h"

#include "core/text_data.h"

namespace game {

namespace {

constexpr std::string_view kEmptySlot = "0";

}  // namespace

int charaCost(int no) {
    // A character whose record carries no cost also counts as 0.
    return lookupCharaData(no).cost.value_or(0);
}

std::size_t getUnitCount(const std::map<std::string, UnitRecord>& units) {
    return units.size();
}

bool partyThisSetCheck(std::int64_t index, const PartySlots& party) {
    // Serials start at 1; "0" marks an empty slot, not a unit.
    if (index == 0) return false;
    const std::string text = std::to_string(index);
    return std::find(party.slots.begin(), party.slots.end(), text) != party.slots.end();
}

bool partySetCheck(std::int64_t index, const PartyList& parties) {
    for (int n = 1; n <= parties.size(); ++n) {
        if (partyThisSetCheck(index, *parties.party(n))) return true;
    }
    return false;
}

int getPartyCount(const PartySlots& party) {
    return static_cast<int>(
        std::count_if(party.slots.begin(), party.slots.end(),
                      [](const std::string& slot) { return slot != kEmptySlot; }));
}

int getPartyCost(const PartySlots& party, const std::map<std::string, UnitRecord>& units) {
    int cost = 0;
    for (const std::string& slot : party.slots) {
        if (slot == kEmptySlot) continue;
        const auto it = units.find(slot);
        if (it == units.end()) continue;
        cost += charaCost(static_cast<int>(it->second.no));
    }
    return cost;
}

PartyCheck partyCheckDecision(const PartySlots* party,
                              const std::map<std::string, UnitRecord>& units, std::int64_t playerLv,
                              std::int64_t capacity) {
    const PartySlots empty;
    const PartySlots& inUse = party != nullptr ? *party : empty;
    // The limits are strict: a cost equal to getCost passes, and with a capacity of 100 the 100th
    // unit passes while the 101st fails. The first failed test wins, so a party that costs too
    // much is reported before an overfull collection.
    if (getPartyCost(inUse, units) > getCost(playerLv)) return PartyCheck::CostOver;
    if (getPartyCount(inUse) == 0) return PartyCheck::NoUnit;
    if (static_cast<std::int64_t>(getUnitCount(units)) > capacity) return PartyCheck::OverCapacity;
    return PartyCheck::Ready;
}

std::optional<PartyCheckOffer> partyCheckOffer(PartyCheck outcome, std::string_view lang) {
    switch (outcome) {
        case PartyCheck::CostOver:
            return PartyCheckOffer{getTextData("party.costOver", lang), "mode_org"};
        case PartyCheck::NoUnit:
            return PartyCheckOffer{getTextData("party.noUnit", lang), "mode_org_front"};
        case PartyCheck::OverCapacity:
            return PartyCheckOffer{getTextData("party.overCapacity", lang), "mode_gacha_front"};
        case PartyCheck::Ready:
            // Ready needs no message, so it falls through to the empty result.
            break;
    }
    return std::nullopt;
}

}  // namespace game
