/*
 * Checks the sort orders of the unit list, the table of sort keys and the value shown as a badge
 * for a key. Each order is written as a list of unit indexes, and the sample lists contain ties,
 * so the second criterion is tested along with the first. A trailing d on a key means descending,
 * and in the pairs tested here it reverses the whole order, ties included.
 */
#include "rules/unit_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

// The index tells the units apart in the expected orders, even when two share a character number.
UnitRecord unit(std::int64_t index, std::int64_t no, std::int64_t lv = 1) {
    UnitRecord u;
    u.index = index;
    u.no = no;
    u.lv = lv;
    return u;
}

// Takes the list by value, so sortFunc reorders a copy and the same sample serves several cases.
// The result names the units by index in their new order.
std::vector<std::int64_t> indexesAfter(std::vector<UnitRecord> units, const std::string& key,
                                       const LockMarks& lock = {}) {
    // sortFunc returns true for a key it knows; false would mean the list was left as it was.
    EXPECT_TRUE(sortFunc(units, key, lock)) << key;
    std::vector<std::int64_t> out;
    for (const UnitRecord& u : units) out.push_back(u.index);
    return out;
}

TEST(GetSortType, EighteenKeysInStoredPositions) {
    const std::vector<std::string> keys{"get",     "type",   "hp",    "attack", "speed", "cost",
                                        "lv",      "rare",   "lock",  "getd",   "typed", "hpd",
                                        "attackd", "speedd", "costd", "lvd",    "rared", "lockd"};
    const std::vector<std::string> names{"入手順", "属性",   "HP",   "攻撃力", "素早さ",
                                         "コスト", "レベル", "レア", "ロック"};
    const auto types = getSortType();
    ASSERT_EQ(types.size(), 18u);
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].case_, keys[i]) << "position " << i + 1;
        // The second nine entries repeat the names of the first nine, so position 10, key "getd",
        // is named like position 1.
        EXPECT_EQ(types[i].name, names[i % 9]) << "position " << i + 1;
    }
}

// Characters used (attribute, speed, rarity from the character master): 1 (fire, rare 2),
// 2 (fire, rare 3), 10 and 12 (no attribute), 13 and 15 (rare 1), 17 and 81 (speed 38),
// 19 (dark, speed 49), 13 (speed 50); 14 and 16 have no record (every parameter 0, cost 50).
TEST(SortFunc, EachOrderWithItsTies) {
    struct Case {
        std::string key;
        std::vector<UnitRecord> units;
        std::vector<std::int64_t> order;  // unit indexes
    };
    // Units without an attribute come first, then fire, then dark. Characters 10 and 12 tie, which
    // gives 4, 2, 3, 1.
    const std::vector<UnitRecord> byAtb{unit(1, 19), unit(2, 12), unit(3, 1), unit(4, 10)};
    // Two characters without a record tie at 0; one character at two levels.
    const std::vector<UnitRecord> byGrowth{unit(1, 13, 50), unit(2, 14), unit(3, 13, 1),
                                           unit(4, 16)};
    // Characters 17 and 81 tie at speed 38. The higher number goes first, so unit 4 comes before
    // unit 2, then 19 at 49 and 13 at 50.
    const std::vector<UnitRecord> bySpeed{unit(1, 13), unit(2, 17), unit(3, 19), unit(4, 81)};
    const std::vector<UnitRecord> byRare{unit(1, 2), unit(2, 13), unit(3, 1), unit(4, 15)};
    // Character 14 has no record and counts with its cost of 50, which puts it last when
    // ascending.
    const std::vector<UnitRecord> byCost{unit(1, 2), unit(2, 13), unit(3, 14), unit(4, 15)};
    // Units 1 and 4 tie at level 3, and character 9 goes before character 5, so the order is 2, 4,
    // 1, 3.
    const std::vector<UnitRecord> byLv{unit(1, 5, 3), unit(2, 2, 1), unit(3, 9, 10), unit(4, 9, 3)};
    const std::vector<UnitRecord> byIndex{unit(7, 3), unit(2, 3), unit(40, 1)};
    const std::vector<Case> cases{
        {"get", byIndex, {2, 7, 40}},
        {"getd", byIndex, {40, 7, 2}},
        // Attribute ties: lower character number first, and the other way when descending.
        {"type", byAtb, {4, 2, 3, 1}},
        {"typed", byAtb, {1, 3, 2, 4}},
        // Value ties: higher character number first.
        {"hp", byGrowth, {4, 2, 3, 1}},
        {"hpd", byGrowth, {1, 3, 2, 4}},
        {"attack", byGrowth, {4, 2, 3, 1}},
        {"attackd", byGrowth, {1, 3, 2, 4}},
        {"speed", bySpeed, {4, 2, 3, 1}},
        {"speedd", bySpeed, {1, 3, 2, 4}},
        {"speed", byGrowth, {4, 2, 1, 3}},
        {"cost", byCost, {4, 2, 1, 3}},
        {"costd", byCost, {3, 1, 2, 4}},
        {"rare", byRare, {4, 2, 3, 1}},
        {"rared", byRare, {1, 3, 2, 4}},
        {"lv", byLv, {2, 4, 1, 3}},
        {"lvd", byLv, {3, 1, 4, 2}},
        // Nothing protected: by character number alone.
        {"lock", byAtb, {3, 4, 2, 1}},
        {"lockd", byAtb, {1, 2, 4, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(indexesAfter(c.units, c.key), c.order) << c.key;
}

TEST(SortFunc, LockOrdersPutProtectedUnitsFirstOrLast) {
    const std::vector<UnitRecord> units{unit(1, 19), unit(2, 12), unit(3, 1), unit(4, 10),
                                        unit(5, 7)};
    // The marks are keyed by unit index as text, and an entry set to false counts like no entry.
    // Units 2 and 5 are protected and sort by character number, 7 before 12. The others follow the
    // same way with 1, 10 and 19.
    const LockMarks lock{{"2", true}, {"5", true}, {"4", false}};
    EXPECT_EQ(indexesAfter(units, "lock", lock), (std::vector<std::int64_t>{5, 2, 3, 4, 1}));
    EXPECT_EQ(indexesAfter(units, "lockd", lock), (std::vector<std::int64_t>{1, 4, 3, 2, 5}));
}

TEST(SortFunc, UnknownKeyLeavesTheList) {
    std::vector<UnitRecord> units{unit(3, 1), unit(1, 2), unit(2, 3)};
    // Keys match exactly and by case: a doubled d, a lone d or capitals are all unknown.
    for (const std::string key : {"", "level", "getdd", "d", "HP"}) {
        EXPECT_FALSE(sortFunc(units, key)) << key;
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(units[0].index, 3);
        EXPECT_EQ(units[1].index, 1);
        EXPECT_EQ(units[2].index, 2);
    }
}

TEST(SortAddView, BadgesOnlyForHpAttackAndSpeed) {
    // Unit 6 is a character without a record, whose speed of 0 still gives a badge showing 0.
    // Index 7 has no unit, so it gives no badge at all.
    const std::map<std::string, UnitRecord> units{{"5", unit(5, 13, 1)}, {"6", unit(6, 14, 9)}};
    struct Case {
        std::string key;
        std::int64_t index;
        std::optional<int> badge;
    };
    // Character 13 at level 1: hp 250, attack 100, speed 50.
    const std::vector<Case> cases{
        {"hp", 5, 250},           {"hpd", 5, 250},
        {"attack", 5, 100},       {"attackd", 5, 100},
        {"speed", 5, 50},         {"speedd", 5, 50},
        {"speed", 6, 0},          {"lv", 5, std::nullopt},
        {"get", 5, std::nullopt}, {"cost", 5, std::nullopt},
        {"hp", 7, std::nullopt},  {"bogus", 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortAddView(units, c.key, c.index), c.badge) << c.key << " " << c.index;
    }
}

}  // namespace
}  // namespace game
