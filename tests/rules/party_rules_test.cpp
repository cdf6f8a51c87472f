/*
 * Checks the party rules on plain data: how many units a party holds, what they cost, whether a
 * unit is already placed, and whether a party may enter a fight. Parties are written as slot texts
 * with 0 for an empty slot, and a slot's number finds its unit in a small collection. The fight
 * check builds on the same costs and adds the player's level and capacity. Its outcome is then
 * turned into the view and message to offer.
 */
#include "rules/party_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

// Units 1-4 of characters 13 (rare 1, cost 3), 2 (rare 3, cost 10), 66 (rare 5, cost 25).
std::map<std::string, UnitRecord> collection() {
    std::map<std::string, UnitRecord> units;
    const std::vector<std::pair<std::int64_t, std::int64_t>> rows{
        {1, 13}, {2, 2}, {3, 66}, {4, 66}};
    for (const auto& [index, no] : rows) {
        UnitRecord u;
        u.index = index;
        u.no = no;
        // The key is the index as decimal text. A slot holds the same number, so a key that
        // differed would make the unit look absent and cost nothing.
        units[std::to_string(index)] = u;
    }
    return units;
}

PartySlots party(std::string_view text) {
    return PartySlots::fromText(text);
}

TEST(PartyRules, CountsAndCosts) {
    const auto units = collection();
    struct Case {
        std::string slots;
        int count;
        int cost;
    };
    // Units 1 and 2 cost 3 + 10 = 13, and all four cost 3 + 10 + 25 + 25 = 63.
    const std::vector<Case> cases{
        {"0,0,0,0,0", 0, 0},
        {"0,1,0,2,0", 2, 13},
        {"1,2,3,4,0", 4, 63},
        // Unit 9 is not in the collection (a failed save): counted in the party, costs nothing.
        {"0,9,1,0,0", 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getPartyCount(party(c.slots)), c.count) << c.slots;
        EXPECT_EQ(getPartyCost(party(c.slots), units), c.cost) << c.slots;
    }
    EXPECT_EQ(getUnitCount(units), 4u);
    EXPECT_EQ(charaCost(0), 0);
    EXPECT_EQ(charaCost(14), 50);  // a number without a record has rarity 0
}

TEST(PartyRules, SetChecks) {
    const PartyList parties({party("0,0,12,0,0"), party("3,0,0,0,1"), party("0,0,0,0,0")});
    struct Case {
        std::int64_t index;
        bool inFirst;
        bool inAny;
    };
    // Index 0 must not be found, although all three parties have empty slots that hold 0.
    for (const Case& c : {Case{12, true, true}, Case{1, false, true}, Case{3, false, true},
                          Case{2, false, false}, Case{0, false, false}}) {
        // Parties are numbered from 1: party(1) is the one with unit 12.
        EXPECT_EQ(partyThisSetCheck(c.index, *parties.party(1)), c.inFirst) << c.index;
        EXPECT_EQ(partySetCheck(c.index, parties), c.inAny) << c.index;
    }
}

TEST(PartyRules, CheckBeforeAFightInItsOrder) {
    auto units = collection();
    const PartySlots rich = party("3,0,4,0,0");  // cost 50
    const PartySlots small = party("0,0,1,0,0");
    const PartySlots none = party("0,0,0,0,0");
    struct Case {
        std::string name;
        const PartySlots* party;
        std::int64_t lv;
        std::int64_t capacity;
        PartyCheck outcome;
    };
    // A cost equal to the limit passes. Capacity is held against the four units of the collection,
    // not those in the party. The empty party also lacks room (4 units, capacity 2) but reports
    // NoUnit, so that check comes before capacity.
    const std::vector<Case> cases{
        {"ready", &small, 1, 4, PartyCheck::Ready},
        {"cost 50 over the limit 49 at level 37", &rich, 37, 4, PartyCheck::CostOver},
        {"cost 50 at level 38", &rich, 38, 4, PartyCheck::Ready},
        // The cost comes first even when there is no room for the units either.
        {"cost before capacity", &rich, 1, 2, PartyCheck::CostOver},
        {"empty party", &none, 1, 2, PartyCheck::NoUnit},
        {"no party in use", nullptr, 1, 4, PartyCheck::NoUnit},
        {"one unit over capacity", &small, 1, 3, PartyCheck::OverCapacity},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(partyCheckDecision(c.party, units, c.lv, c.capacity), c.outcome) << c.name;
    }

    struct Offer {
        PartyCheck outcome;
        std::string_view view;
    };
    for (const Offer& o :
         {Offer{PartyCheck::CostOver, "mode_org"}, Offer{PartyCheck::NoUnit, "mode_org_front"},
          Offer{PartyCheck::OverCapacity, "mode_gacha_front"}}) {
        const auto offer = partyCheckOffer(o.outcome);
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->view, o.view);
        EXPECT_NE(offer->message.find('\n'), std::string_view::npos);
    }
    EXPECT_FALSE(partyCheckOffer(PartyCheck::Ready));
}

}  // namespace
}  // namespace game
