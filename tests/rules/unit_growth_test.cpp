/*
 * Pins the growth rules to known numbers: experience needed per level, hit points and attack, the
 * level of the special, level caps, and the parameter sets built from them. The plain functions
 * come first because makeParams combines their results with the character record. Its tests cover
 * a unit picked by key from the player's units, one picked by position from a list, and a single
 * entry. Character 14 serves throughout as the number without a record.
 */
#include "rules/unit_growth.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/chara_data.h"

namespace game {
namespace {

TEST(GetExpTable, TellingValues) {
    const int levels[] = {1, 2, 5, 9};
    // One row per curve type from 1 to 5 and one column per entry of levels, so type 3 at level 9
    // is expected[2][3], 500.
    const int expected[5][4] = {
        {25, 35, 87, 199},  {33, 51, 142, 340},  {42, 68, 206, 500},
        {52, 87, 275, 678}, {61, 107, 349, 869},
    };
    for (int t = 1; t <= 5; ++t) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(getExpTable(t, levels[i]), expected[t - 1][i])
                << "t " << t << " lv " << levels[i];
        }
    }
}

TEST(GetExpTable, CurveTypeAsText) {
    EXPECT_EQ(getExpTable("3", 9), 500);
    EXPECT_EQ(getExpTable("5", 5), 349);
    EXPECT_EQ(getExpTable(" 1 ", 2), 35);
}

TEST(GetExpTable, TypesBelowOneUseTheFormulaAtZero) {
    // A unit of a character number without a record has curve type 0.
    EXPECT_EQ(getExpTable(0, 1), 17);  // 15 + 1.45^1.4, rounded up
    EXPECT_EQ(getExpTable(-3, 1), getExpTable(0, 1));
    // Text that holds no number counts as type 0.
    EXPECT_EQ(getExpTable("x", 1), getExpTable(0, 1));
    // Levels of zero and below share one need, 20 on curve type 1, against 25 at level 1.
    EXPECT_EQ(getExpTable(1, 0), 20);
    EXPECT_EQ(getExpTable(1, -4), 20);
}

TEST(GetExpTable, HugeLevelsSaturate) {
    // The result must stop at the largest int, since converting a floating-point value beyond that
    // range is undefined in C++.
    EXPECT_EQ(getExpTable(5, INT_MAX), INT_MAX);
}

TEST(SetCharaPrams, HitPointsAndAttackAtLevels) {
    const struct {
        int no, lv, hp, attack;
    } cases[] = {
        {1, 1, 413, 163},  {1, 5, 534, 231},   {1, 10, 684, 315},
        {13, 1, 250, 100}, {13, 10, 412, 192}, {14, 30, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setCharaPrams(c.no, c.lv), (CharaPrams{c.hp, c.attack}))
            << c.no << " lv " << c.lv;
    }
}

TEST(SetCharaPrams, RoundingUpDecidesBoundaryLevels) {
    EXPECT_EQ(setCharaPrams(199, 34).attack, 799);
}

TEST(SetCharaPrams, LevelOneIsTheTableValue) {
    platform::Random rng(1);
    for (int no : {2, 73, 143, 212, 232, 291}) {
        // getCharaData takes a random source, so one is passed even though only the table's hit
        // points and attack are compared.
        const CharaRecord c = getCharaData(rng, no);
        EXPECT_EQ(setCharaPrams(no, 1), (CharaPrams{c.hp, c.attack})) << no;
    }
}

TEST(GetSpGetLv, FiveAndFivePerRarity) {
    // The level is 5 + 5 * rarity: character 13 of rarity 1 gives 10, character 2 of rarity 3
    // gives 20. Numbers without a record count as rarity 0 and give 5.
    const struct {
        int no, lv;
    } cases[] = {{13, 10}, {212, 10}, {1, 15}, {2, 20}, {3, 25}, {73, 30}, {14, 5}, {0, 5}};
    for (const auto& c : cases) EXPECT_EQ(getSpGetLv(c.no), c.lv) << c.no;
}

TEST(GetLvCap, LvmaxPlusLimitBreaks) {
    // Limit breaks add one level each: character 1 has a base cap of 25, so 3 breaks give 28.
    // Character 14 has no record and still gets a base of 10, hence 12 with 2 breaks.
    const struct {
        int no, limit, cap;
    } cases[] = {
        {13, 0, 10}, {1, 0, 25}, {1, 3, 28}, {2, 0, 35}, {3, 10, 60}, {73, 29, 99}, {14, 2, 12},
    };
    for (const auto& c : cases) {
        UnitRecord unit;
        unit.no = c.no;
        unit.limit = c.limit;
        EXPECT_EQ(getLvCap(unit), c.cap) << c.no << " limit " << c.limit;
    }
}

TEST(GainExp, LevelsRiseWhileTheNeedIsMetAndBelowTheCap) {
    // Each level gained uses up its need and carries the rest over. In the third case 10 + 51
    // makes 61; level 1 takes 25 and leaves 36, level 2 takes 35 and leaves 1, so the result is
    // level 3 with 1. Experience equal to the need is enough to rise, and a negative gain changes
    // nothing.
    const struct {
        int t;
        LevelProgress from;
        long long gained;
        // Left empty, no cap limits the rise.
        std::optional<int> cap;
        LevelProgress to;
    } cases[] = {
        {1, {1, 0}, 24, std::nullopt, {1, 24}},
        {1, {1, 0}, 25, std::nullopt, {2, 0}},
        {1, {1, 10}, 25 + 35 - 10 + 1, std::nullopt, {3, 1}},
        {5, {1, 0}, 61 + 107, 70, {3, 0}},
        // At the cap the rest stays where it is.
        {1, {9, 0}, 100000, 10, {10, 100000 - 199}},
        {1, {10, 5}, 1000, 10, {10, 1005}},
        // Limit breaks raise the cap.
        {1, {10, 0}, getExpTable(1, 10) + getExpTable(1, 11), 12, {12, 0}},
        {1, {3, 7}, -50, std::nullopt, {3, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gainExp(c.t, c.from, c.gained, c.cap), c.to)
            << "t " << c.t << " from " << c.from.lv << "/" << c.from.exp << " + " << c.gained;
    }
}

TEST(MakeParams, SkillsAndSpecialFollowTheLevel) {
    // A skill or special stays 0 until its level is reached. For character 1 they start at 5, 10
    // and 15, so the rows at 4 and 14 sit just below a threshold. The special's level is the one
    // getSpGetLv gives: 15 for character 1 and 10 for character 13.
    const struct {
        int no, lv, skill1, skill2, special;
    } cases[] = {
        {1, 4, 0, 0, 0},
        {1, 5, 67, 0, 0},
        {1, 10, 67, 154, 0},
        {1, 14, 67, 154, 0},
        {1, 15, 67, 154, 40},
        {13, 9, 27, 0, 0},
        {13, 10, 27, 0, 4},
        // Skills above the level cap wake only after limit breaks.
        {80, 10, 0, 80, 9},
        {80, 15, 138, 80, 9},
        {146, 10, 29, 0, 29},
        {146, 15, 29, 176, 29},
    };
    platform::Random rng(1);
    for (const auto& c : cases) {
        const UnitParams p = makeParams(rng, UnitType::player, UnitEntry{c.no, c.lv, 0}, 1);
        EXPECT_EQ(p.skill1, c.skill1) << c.no << " lv " << c.lv;
        EXPECT_EQ(p.skill2, c.skill2) << c.no << " lv " << c.lv;
        EXPECT_EQ(p.special, c.special) << c.no << " lv " << c.lv;
    }
}

TEST(MakeParams, OwnUnitFromUnits) {
    std::map<std::string, UnitRecord> units;
    UnitRecord unit;
    unit.index = 7;
    unit.no = 1;
    unit.lv = 10;
    unit.limit = 0;
    units["7"] = unit;
    platform::Random rng(1);
    const auto p = makeParams(rng, UnitType::player, units, "7");
    ASSERT_TRUE(p);
    UnitParams expected;
    // The index keeps the type it was asked with: text for a key of the player's units, a number
    // for a list position.
    expected.index = std::string("7");
    expected.type = UnitType::player;
    expected.name = getCharaData(rng, 1).name;
    expected.no = 1;
    expected.lv = 10;
    expected.limit = 0;
    expected.hp = 684;
    expected.attack = 315;
    expected.speed = 55;
    expected.range = 1;
    expected.cost = 6;
    expected.skill1 = 67;
    expected.skill2 = 154;
    expected.special = 0;
    EXPECT_EQ(*p, expected);

    // A key without a unit gives an empty result rather than a set of zeros.
    EXPECT_FALSE(makeParams(rng, UnitType::player, units, "8"));
}

TEST(MakeParams, HelperFromAListOfOne) {
    platform::Random rng(1);
    const std::vector<UnitEntry> helper = {{20, 25, std::nullopt}};
    // Positions count from 1, so in this list of one both 0 and 2 give nothing.
    const auto p = makeParams(rng, UnitType::player, helper, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->index, UnitIndex(1));
    EXPECT_EQ(p->type, UnitType::player);
    EXPECT_EQ(p->no, 20);
    EXPECT_EQ(p->lv, 25);
    // An entry without a limit stays without one, unlike the player's own unit above, whose limit
    // of 0 is kept as 0.
    EXPECT_FALSE(p->limit);
    EXPECT_EQ(p->hp, setCharaPrams(20, 25).hp);
    EXPECT_EQ(p->cost, 6);

    EXPECT_FALSE(makeParams(rng, UnitType::player, helper, 0));
    EXPECT_FALSE(makeParams(rng, UnitType::player, helper, 2));
}

TEST(MakeParams, EnemyKeepsItsKindAndKey) {
    platform::Random rng(1);
    const UnitParams p =
        makeParams(rng, UnitType::enemy, UnitEntry{92, 3, std::nullopt}, std::string("e2"));
    EXPECT_EQ(p.type, UnitType::enemy);
    EXPECT_EQ(p.index, UnitIndex(std::string("e2")));
    EXPECT_EQ(p.hp, setCharaPrams(92, 3).hp);
}

TEST(MakeParams, CharacterWithoutARecord) {
    platform::Random rng(17);
    // A second generator with the same seed foretells the draw. The values agree only while
    // makeParams draws nothing from its source before the special, so an extra draw there breaks
    // this test.
    platform::Random mirror(17);
    const UnitParams p = makeParams(rng, UnitType::player, UnitEntry{14, 5, std::nullopt}, 1);
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.no, 14);
    EXPECT_EQ(p.hp, 0);
    EXPECT_EQ(p.attack, 0);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.range, 0);
    EXPECT_EQ(p.skill1, 0);
    EXPECT_EQ(p.skill2, 0);
    EXPECT_EQ(p.cost, 50);
    EXPECT_EQ(p.special, mirror.intIn(1, 13));  // from level 5, drawn from the given source

    // Level 4 is one below the 5 that rarity 0 requires, so no special is drawn.
    EXPECT_EQ(makeParams(rng, UnitType::player, UnitEntry{14, 4, std::nullopt}, 1).special, 0);
}

}  // namespace
}  // namespace game
