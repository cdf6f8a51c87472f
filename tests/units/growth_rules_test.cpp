// Feeding, limit breaks and evolutions as rules: EXP, levels, prices, and which units an
// evolution can take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/unit_growth.h"
#include "screens/units/evolution_rules.h"
#include "screens/units/limit_break_rules.h"
#include "screens/units/strengthen_rules.h"

namespace game {
namespace {

// The limit comes before the EXP, so a unit with EXP but no breaks needs an explicit 0 between
// them.
UnitRecord unit(std::int64_t index, std::int64_t no, std::int64_t lv, std::int64_t limit = 0,
                std::int64_t exp = 0) {
    UnitRecord u;
    u.index = index;
    u.no = no;
    u.lv = lv;
    u.limit = limit;
    u.exp = exp;
    return u;
}

// Keys are the indexes as text, the form the player state uses, so the map runs in text order:
// "11", "12", "20", "3". Of two units with the same index the later one stays.
std::map<std::string, UnitRecord> unitsOf(const std::vector<UnitRecord>& list) {
    std::map<std::string, UnitRecord> out;
    for (const auto& u : list) out[std::to_string(u.index)] = u;
    return out;
}

// 21: rarity 3, no attribute. 213: rarity 3, no attribute, skill 108 (power 10).
// 1: fire target; 13: a target without attribute.
TEST(StrengthenRules, MaterialExpByRarityLevelSkillAndAttribute) {
    struct Case {
        const char* name;
        UnitRecord material;
        int targetNo;
        std::int64_t exp;
    };
    // Rarity 3 has a base of 500, and a material gives base x level / 4: 500 x 10 / 4 = 1250, and
    // 125 at level 1. The EXP skill adds 500 x 10 = 5000. A matching attribute multiplies the
    // whole sum by 1.2: 1250 becomes 1500 and 5125 becomes 6150.
    const Case cases[] = {
        {"rarity 3 level 10", unit(1, 21, 10), 1, 1250},
        {"the same with the target's attribute", unit(1, 21, 10), 13, 1500},
        {"EXP skill at level 1 adds base x 10", unit(1, 213, 1), 1, 125 + 5000},
        {"EXP skill and the target's attribute", unit(1, 213, 1), 13, 6150},
    };
    for (const Case& c : cases) EXPECT_EQ(materialExp(c.material, c.targetNo), c.exp) << c.name;
    const auto units = unitsOf({unit(1, 21, 10), unit(2, 213, 1), unit(3, 21, 10)});
    // An index the player does not own adds nothing and does not spoil the sum of the others.
    EXPECT_EQ(choiceExp(units, {1, 2, 3, 99}, 1), 1250 + 5125 + 1250) << "99 is not owned";
}

TEST(StrengthenRules, LevelsStopAtTheCapAndDropTheRest) {
    // The EXP a unit of rarity 1 needs to go from level 9 to 10.
    const int need9 = getExpTable(1, 9);
    struct Case {
        const char* name;
        UnitRecord target;  // 13: rarity 1, lvmax 10
        std::int64_t added;
        LevelProgress after;
    };
    // The cap is lvmax plus the limit breaks. Without breaks it is 10, and EXP left over there is
    // dropped, so even 1000000 ends at level 10 with 0. Two breaks raise it to 12, and the needs
    // of levels 9 and 10 together lead to level 11 with nothing left.
    const Case cases[] = {
        {"short of the need", unit(1, 13, 9, 0, 0), need9 - 1, {9, need9 - 1}},
        {"exactly the need reaches the cap with 0", unit(1, 13, 9), need9, {10, 0}},
        {"EXP to spare at the cap ends at the cap with 0", unit(1, 13, 9), 1000000, {10, 0}},
        {"a broken cap lets it go on", unit(1, 13, 9, 2), need9 + getExpTable(1, 10), {11, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(strengthenLevelUp(c.target, c.added), c.after) << c.name;
    // The price of one material is the target's level x 100 at rarity 1.
    EXPECT_EQ(strengthenPrice(unit(1, 13, 7)), 700);
}

TEST(LimitBreakRules, RequiredAndPriceByRarityAndBreaks) {
    EXPECT_EQ(limitBreakRequired(13), 3) << "rarity 1";
    EXPECT_EQ(limitBreakRequired(1), 2) << "rarity 2";
    EXPECT_EQ(limitBreakRequired(21), 1) << "rarity 3";
    EXPECT_EQ(limitBreakRequired(247), 1) << "rarity 5";
    // The price of one material is the level cap x rarity x 10. For 13 that is 10 x 1 x 10 = 100,
    // and three are required. For 247, with lvmax 70 and 28 breaks, it is 98 x 5 x 10 = 4900.
    EXPECT_EQ(limitBreakPrice(unit(1, 13, 1)) * 3, 300);
    EXPECT_EQ(limitBreakPrice(unit(1, 247, 1, 28)), 4900);
}

// 1 (rarity 2, lvmax 25) needs 230, 230, 231; 25 needs 236, 230 and two of its own number.
TEST(EvolutionRules, CheckAndChoiceOfMaterials) {
    EXPECT_EQ(evolutionCost(1), 5000) << "rarity 2";
    EXPECT_EQ(evolutionCost(230), 2000) << "rarity 1";
    EXPECT_EQ(evolutionCost(2), 10000) << "rarity 3";

    // Makes exactly the materials number 1 needs, on three indexes in a row. mats(10) gives 10 and
    // 11 as 230 and 12 as 231, so the party row binds the sole 231 and the lock row binds one of
    // the two 230.
    const auto mats = [](std::int64_t from) {
        return std::vector<UnitRecord>{unit(from, 230, 1), unit(from + 1, 230, 1),
                                       unit(from + 2, 231, 1)};
    };
    struct Case {
        const char* name;
        std::vector<UnitRecord> units;  // unit 1 is the one to evolve
        const char* parties;
        // The index of one locked unit, or an empty text for no lock.
        const char* lock;
        bool check;
    };
    // Puts the unit to evolve at the front, where the loop below looks for it.
    auto with = [&](UnitRecord first, std::vector<UnitRecord> rest) {
        rest.insert(rest.begin(), first);
        return rest;
    };
    const std::vector<Case> cases{
        {"one level below lvmax", with(unit(1, 1, 24), mats(10)), "0,0,0,0,0", "", false},
        {"at lvmax", with(unit(1, 1, 25), mats(10)), "0,0,0,0,0", "", true},
        {"at lvmax with a cap raised by breaks", with(unit(1, 1, 25, 3), mats(10)), "0,0,0,0,0", "",
         true},
        {"a material only in a party", with(unit(1, 1, 25), mats(10)), "0,0,12,0,0", "", false},
        {"a material only locked", with(unit(1, 1, 25), mats(10)), "0,0,0,0,0", "10", false},
        {"own number twice with one other free unit",
         {unit(1, 25, 25), unit(2, 25, 1), unit(3, 236, 1), unit(4, 230, 1)},
         "0,0,0,0,0",
         "",
         false},
        {"own number twice with two others free",
         {unit(1, 25, 25), unit(2, 25, 1), unit(5, 25, 1), unit(3, 236, 1), unit(4, 230, 1)},
         "0,0,0,0,0",
         "",
         true},
        {"own number, itself in the party: two others still needed",
         {unit(1, 25, 25), unit(2, 25, 1), unit(3, 236, 1), unit(4, 230, 1)},
         "0,0,1,0,0",
         "",
         false},
    };
    for (const Case& c : cases) {
        const PartyList parties({PartySlots::fromText(c.parties)});
        std::map<std::string, bool> lock;
        if (*c.lock) lock[c.lock] = true;
        const auto units = unitsOf(c.units);
        const UnitCounts counts = countUnits(units, parties, lock);
        const UnitRecord& u = c.units.front();
        // Two separate ways must agree in each case: evolCheck judges by counts of units,
        // evolutionPossible by the units actually chosen. freeUnit tells whether the unit itself
        // is unbound. This matters for 25, which needs two more of its own number and must not be
        // taken as its own material.
        EXPECT_EQ(evolCheck(u, counts, freeUnit(u.index, parties, lock)), c.check) << c.name;
        const auto picks = chooseEvolMaterials(u, units, parties, lock);
        // The gold is set far above the costs listed, so that the materials and the level decide.
        EXPECT_EQ(evolutionPossible(u, false, picks, 1000000), c.check) << c.name;
    }

    // A free unit is preferred to a bound one, the lowest index first; a bound one is shown.
    const PartyList parties({PartySlots::fromText("0,0,3,0,0")});
    // Unit 3 is bound by the party and 20 by the lock. The two 230 are therefore 11 and 12,
    // although 3 is the lower index, and 20 is taken as the sole 231 there is.
    const auto units = unitsOf(
        {unit(1, 1, 25), unit(3, 230, 1), unit(12, 230, 1), unit(11, 230, 1), unit(20, 231, 1)});
    std::map<std::string, bool> lock{{"20", true}};
    const auto picks = chooseEvolMaterials(units.at("1"), units, parties, lock);
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(evolIndexList(picks), (std::vector<std::int64_t>{11, 12, 20}));
    EXPECT_TRUE(picks[0].free() && picks[1].free());
    EXPECT_TRUE(picks[2].locked);
    // One bound pick is enough to rule the evolution out, even though each material has a unit.
    EXPECT_FALSE(evolutionPossible(units.at("1"), false, picks, 1000000));
    // Without any unit of a number the entry stays empty.
    const auto none = chooseEvolMaterials(units.at("1"), unitsOf({unit(1, 1, 25)}), parties, {});
    // The index list leaves out entries without a unit, so it is empty although the picks still
    // have their entries.
    EXPECT_TRUE(evolIndexList(none).empty());
    EXPECT_FALSE(none[0].unit);
    // Locked, or gold one short.
    const auto ok = unitsOf({unit(1, 1, 25), unit(2, 230, 1), unit(3, 230, 1), unit(4, 231, 1)});
    const auto okPicks = chooseEvolMaterials(ok.at("1"), ok, PartyList{}, {});
    // Rarity 2 costs 5000, and exactly that much gold is enough. The second argument says whether
    // the unit itself is locked.
    EXPECT_TRUE(evolutionPossible(ok.at("1"), false, okPicks, 5000));
    EXPECT_FALSE(evolutionPossible(ok.at("1"), false, okPicks, 4999));
    EXPECT_FALSE(evolutionPossible(ok.at("1"), true, okPicks, 5000));
}

}  // namespace
}  // namespace game
