/*
 * Pins the character table to its expected contents and checks the ways of reading it. Many tests
 * walk one shared map that is filled through getCharaData, so a change in either the getter or the
 * shipped text shows up in them. Expected number sets are written as range lists and expanded by a
 * small parser. The reader tests feed hand-written text to chara_table, and the getter tests
 * compare generators with equal seeds to see whether random numbers are drawn and in which order.
 */
#include "rules/chara_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/chara_table.h"
#include "rules/table_text.h"

namespace game {
namespace {

// "1-3, 7" -> {1, 2, 3, 7}
std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        // Without a dash, find returns npos and substr takes the whole part, so "7" gives lo = hi
        // = 7. stoi skips the blank after a comma but throws on a part without digits. A leading
        // minus would be taken as the dash of a range, so negative numbers cannot be listed.
        const int lo = std::stoi(part.substr(0, dash));
        const int hi = dash == std::string::npos ? lo : std::stoi(part.substr(dash + 1));
        for (int n = lo; n <= hi; ++n) out.push_back(n);
    }
    return out;
}

// Order and repeats in the list are lost here, so comparisons made with the result look at
// membership alone.
std::set<int> numberSet(const std::string& list) {
    const auto v = numbers(list);
    return {v.begin(), v.end()};
}

const std::set<int>& recordNumbers() {
    // Parsed on the first call and shared afterwards. The table is compared with this set for
    // equality, so adding or removing a character means changing this list and the expected count
    // of 182.
    static const std::set<int> s = numberSet(
        "1-13, 15, 17, 19-26, 31-40, 47, 53, 54, 57, 60, 66, 67, 70, 71, 73-83, 86, 87, 92-95, "
        "98-107, 109-120, 122-131, 134, 140-143, 145-149, 152, 153, 161-164, 169, 171, 172, "
        "178-180, 184, 185, 190-199, 208, 211-248, 252-254, 257-261, 264-267, 286-291");
    return s;
}

// The normal-attack scripts that exist.
const std::set<int>& attackScripts() {
    // The leading 0 is needed: characters that do not attack carry range 0, and the range test
    // accepts nothing outside this set.
    static const std::set<int> s = numberSet(
        "0-13, 15, 16, 19-25, 31, 32, 35, 37-40, 47, 53, 57, 60, 66, 67, 70, 71, 73, 75, 76, "
        "79-83, 86-88, 92, 94, 98, 100, 101, 103, 104, 106, 109, 112-117, 119, 122-125, 127, "
        "128, 130, 131, 140-143, 145-148, 152, 153, 161, 162, 164, 169, 171, 172, 178-180, 184, "
        "185, 190-199, 208, 211, 212, 252, 257, 259-261, 265, 287");
    return s;
}

// Ids of the skill master.
const std::set<int>& skillIds() {
    static const std::set<int> s = [] {
        std::set<int> ids;
        // Of 177 ids five are gaps, which leaves 172. 0 is not among them, so a character without
        // a second skill has to be told apart before its id is looked up.
        for (int id = 1; id <= 177; ++id) ids.insert(id);
        for (int gone : {143, 145, 148, 149, 150}) ids.erase(gone);
        return ids;
    }();
    return s;
}

// Every record of the table, read through the getter.
const std::map<int, CharaRecord>& table() {
    static const std::map<int, CharaRecord> t = [] {
        // The seed has no effect on the result: numbers found in the table draw nothing, and the
        // others are dropped below.
        platform::Random rng(7);
        std::map<int, CharaRecord> out;
        // Runs well past 291, the highest listed number, so that a stray record up to 1000 is
        // noticed too. An empty name marks a number without a record.
        for (int no = 1; no <= 1000; ++no) {
            CharaRecord c = getCharaData(rng, no);
            if (!c.name.empty()) out.emplace(no, std::move(c));
        }
        return out;
    }();
    return t;
}

// Counts the bytes that are not UTF-8 continuation bytes, which have the bit pattern 10xxxxxx. A
// kanji of three bytes therefore counts as 1, where size() would give 3.
int codePoints(const std::string& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

bool hasNonAscii(const std::string& s) {
    // Where char is signed, bytes from 0x80 up are negative, so without the cast this comparison
    // would be false for them.
    return std::any_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// A character without an evolution gives an empty list, so callers can compare the result without
// testing evol first.
std::vector<int> matNos(const CharaRecord& c) {
    std::vector<int> out;
    if (c.evol) {
        for (const auto& m : c.evol->mat) out.push_back(m.no);
    }
    return out;
}

TEST(CharaTable, HoldsExactlyTheListedNumbers) {
    std::set<int> got;
    for (const auto& [no, c] : table()) got.insert(no);
    EXPECT_EQ(got.size(), 182u);
    EXPECT_EQ(got, recordNumbers());
    // The key comes from the loop that filled the map, so this shows that the record itself
    // carries the number it was asked for.
    for (const auto& [no, c] : table()) EXPECT_EQ(c.no, no);
}

TEST(CharaTable, TheShippedFilesReadWithoutAFault) {
    const auto rows = chara_table::readRows(ruleTableText("characters"));
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // fault messages.
    EXPECT_EQ(rows.faults, std::vector<std::string>{});
    EXPECT_EQ(rows.rows.size(), 182u);
    EXPECT_EQ(chara_table::rows().size(), 182u);
    const auto lines = chara_table::readLines(ruleTableText("character_lines"));
    EXPECT_EQ(lines.faults, std::vector<std::string>{});
    EXPECT_EQ(lines.lines.size(), 92u);
    const auto evols = chara_table::readEvols(ruleTableText("evolutions"));
    EXPECT_EQ(evols.faults, std::vector<std::string>{});
    EXPECT_EQ(evols.evols.size(), 52u);
}

TEST(CharaTable, LinesAndEvolutionsReadTheirNoneMarks) {
    const auto lines = chara_table::readLines(
        "no\tspWord\tdeadWord\tstartWord1\tstartWord2\tstartWord3\tstartWord4\n"
        "4\tA\t-\tB\t-\t-\t-\n"
        "3\tA\t-\t-\t-\t-\t-\n");
    EXPECT_EQ(lines.faults, std::vector<std::string>{"line 3: number 3 does not follow 4"});
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_STREQ(lines.lines[0].spWord, "A");
    EXPECT_EQ(lines.lines[0].deadWord, nullptr);
    EXPECT_STREQ(lines.lines[0].startWord[0], "B");
    EXPECT_EQ(lines.lines[0].startWord[1], nullptr);
    const auto evols = chara_table::readEvols(
        "no\tafter\tmat1\tmat2\tmat3\tmat4\tmat5\n"
        "1\t2\t230\t231\t-\t-\t-\n"
        "2\t3\t0\t-\t-\t-\t-\n");
    EXPECT_EQ(evols.faults, std::vector<std::string>{"line 3: mat1 is no number above 0: 0"});
    ASSERT_EQ(evols.evols.size(), 1u);
    EXPECT_EQ(evols.evols[0].after, 2);
    EXPECT_EQ(evols.evols[0].mat, (std::array<int, 5>{230, 231, 0, 0, 0}));
}

TEST(CharaTable, AFaultyLineIsNamedAndLeftOut) {
    const std::string header =
        "no\tname\trare\tatb\tattackType\thp\tattack\tspeed\tsp\tspecial\tskill1\t"
        "skill1lv\tskill2\tskill2lv\trange\tattackQty\n";
    const std::string good = "5\tB\t2\t1\t1\t400\t160\t55\t30\t40\t67\t5\t154\t10\t1\t3\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> faults;
    };
    // The spliced cases take the rest of their row from the good line. For the bad number, "4x0"
    // is followed by the good line from the tab before 160 on, which gives a full 16 fields with
    // hp as the one that cannot be read.
    const Case cases[] = {
        {"a field short", header + good + "6\tC\t2\n", {"line 3: 3 fields, not 16"}},
        {"no number",
         header + good + "6\tC\t2\t1\t1\t4x0" + good.substr(good.find("\t160")),
         {"line 3: hp is no whole number: 4x0"}},
        {"no name", header + good + "6\t" + good.substr(good.find("\t2\t1")), {"line 3: no name"}},
        {"not ascending", header + good + good, {"line 3: number 5 does not follow 5"}},
        {"another header",
         "no\tname\n" + good,
         {"line 1: the header is not the columns no, name, rare, atb, attackType, hp, attack, "
          "speed, sp, special, skill1, skill1lv, skill2, skill2lv, range, attackQty"}},
        {"nothing", "# only a comment\n", {"no header line"}},
    };
    for (const Case& c : cases) {
        const chara_table::RowFile read = chara_table::readRows(c.text);
        EXPECT_EQ(read.faults, c.faults) << c.name;
        // The two cases without an accepted header are skipped here. In the others the good row
        // must survive the faulty row after it.
        if (c.faults.size() == 1 && std::string(c.name) != "another header" &&
            std::string(c.name) != "nothing") {
            ASSERT_EQ(read.rows.size(), 1u) << c.name;
            EXPECT_STREQ(read.rows[0].name, "B") << c.name;
            EXPECT_EQ(read.rows[0].attackQty, 3) << c.name;
        }
    }
}

TEST(CharaTable, RarityByAttribute) {
    // Rows are rarity 1 to 5 and columns are attribute 0 to 5. The row sums 44, 40, 62, 15 and 21
    // add up to the 182 characters.
    const int expected[5][6] = {
        {4, 8, 10, 11, 6, 5}, {6, 7, 7, 8, 5, 7}, {10, 12, 10, 12, 9, 9},
        {3, 4, 2, 3, 1, 2},   {3, 3, 3, 3, 4, 5},
    };
    int got[5][6] = {};
    for (const auto& [no, c] : table()) {
        // These have to be assertions that stop the test, because the values index the array
        // below: rarity 0 would write to row -1.
        ASSERT_GE(c.rare, 1) << no;
        ASSERT_LE(c.rare, 5) << no;
        ASSERT_GE(c.atb, 0) << no;
        ASSERT_LE(c.atb, 5) << no;
        ++got[c.rare - 1][c.atb];
    }
    for (int r = 0; r < 5; ++r) {
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(got[r][a], expected[r][a]) << "rare " << r + 1 << " atb " << a;
    }
}

TEST(CharaTable, AttackTypesAndTheNonAttackers) {
    std::map<int, int> byType;
    std::set<int> zeroRange, zeroType;
    for (const auto& [no, c] : table()) {
        ++byType[c.attackType];
        if (c.range == 0) zeroRange.insert(no);
        if (c.attackType == 0) zeroType.insert(no);
    }
    // The counts add up to 182. The 25 of type 0 are the same 25 characters that have range 0:
    // nine single numbers, the fifteen from 230 to 244, and 248.
    EXPECT_EQ(byType, (std::map<int, int>{{0, 25}, {1, 92}, {2, 52}, {3, 13}}));
    const auto nonAttackers = numberSet("35, 36, 99, 102, 111, 118, 120, 130, 131, 230-244, 248");
    EXPECT_EQ(zeroRange, nonAttackers);
    EXPECT_EQ(zeroType, nonAttackers);
}

TEST(CharaTable, ColumnBounds) {
    const struct {
        const char* column;
        // A pointer to member lets one loop measure whichever column the case names.
        int CharaRecord::*field;
        int lo;
        int hi;
    } cases[] = {
        {"hp", &CharaRecord::hp, 50, 1485},
        {"attack", &CharaRecord::attack, 10, 380},
        {"speed", &CharaRecord::speed, 1, 95},
        {"sp", &CharaRecord::sp, 15, 50},
        {"special", &CharaRecord::special, 1, 100},
        {"skill1", &CharaRecord::skill1, 1, 174},
        {"skill1lv", &CharaRecord::skill1lv, 1, 20},
        {"skill2", &CharaRecord::skill2, 0, 177},
        {"skill2lv", &CharaRecord::skill2lv, 0, 50},
        {"range", &CharaRecord::range, 0, 287},
        {"attackQty", &CharaRecord::attackQty, 0, 24},
    };
    for (const auto& c : cases) {
        // The start values lie far outside the expected columns, so the first record replaces
        // both. The limits are compared for equality, so a new record beyond them fails, and so
        // does losing the record that holds an extreme.
        int lo = 1 << 30, hi = -(1 << 30);
        for (const auto& [no, rec] : table()) {
            lo = std::min(lo, rec.*c.field);
            hi = std::max(hi, rec.*c.field);
        }
        EXPECT_EQ(lo, c.lo) << c.column;
        EXPECT_EQ(hi, c.hi) << c.column;
    }
}

TEST(CharaTable, SpecialsAreTheSeventyFiveRequiredIds) {
    std::set<int> got;
    for (const auto& [no, c] : table()) got.insert(c.special);
    EXPECT_EQ(got.size(), 75u);
    // Equality works both ways: an id listed here must be carried by at least one character, and a
    // special outside the list fails.
    EXPECT_EQ(got, numberSet("1, 3-10, 12-15, 17-54, 56, 57, 59-63, 65-68, 71-74, 77-82, 84, 85, "
                             "100"));
}

TEST(CharaTable, SkillsNameSkillsOfTheMaster) {
    int noSecond = 0;
    for (const auto& [no, c] : table()) {
        EXPECT_TRUE(skillIds().contains(c.skill1)) << no << " skill1 " << c.skill1;
        // 0 stands for no second skill, and the level must then be 0 as well. With 62 such
        // characters, 120 have a second skill.
        if (c.skill2 == 0) {
            ++noSecond;
            EXPECT_EQ(c.skill2lv, 0) << no;
        } else {
            EXPECT_TRUE(skillIds().contains(c.skill2)) << no << " skill2 " << c.skill2;
            EXPECT_GE(c.skill2lv, 1) << no;
        }
    }
    EXPECT_EQ(noSecond, 62);
}

TEST(CharaTable, RangesNameExistingAttackScripts) {
    std::set<int> distinct;
    for (const auto& [no, c] : table()) {
        EXPECT_TRUE(attackScripts().contains(c.range)) << no << " range " << c.range;
        distinct.insert(c.range);
    }
    // The 0 of the characters that do not attack is counted, so 110 scripts are in use for
    // attacks.
    EXPECT_EQ(distinct.size(), 111u);
}

TEST(CharaTable, AttackQtyIsSetExceptForNineteenAndTwenty) {
    for (const auto& [no, c] : table()) {
        // These two give the attackQty column its lower bound of 0 in the bounds test.
        if (no == 19 || no == 20) {
            EXPECT_EQ(c.attackQty, 0) << no;
        } else {
            EXPECT_GE(c.attackQty, 1) << no;
        }
    }
}

TEST(CharaTable, DerivedFieldsFollowTheRarity) {
    // Indexed by rarity, with expType, cost and lvmax in that order. The first row, for rarity 0,
    // keeps the index in step with the rarity. A character of rarity 4 must get 4, 15 and 50.
    const std::array<std::array<int, 3>, 6> byRare = {{
        {0, 50, 10},
        {1, 3, 10},
        {2, 6, 25},
        {3, 10, 35},
        {4, 15, 50},
        {5, 25, 70},
    }};
    for (const auto& [no, c] : table()) {
        const auto& d = byRare[static_cast<std::size_t>(c.rare)];
        EXPECT_EQ(c.expType, d[0]) << no;
        EXPECT_EQ(c.cost, d[1]) << no;
        EXPECT_EQ(c.lvmax, d[2]) << no;
    }
}

TEST(CharaTable, SkillsAboveTheLevelCapOnlyWhereLimitBreaksAreMeant) {
    std::set<int> got;
    for (const auto& [no, c] : table()) {
        // lvmax is empty for numbers of 0 and below, and the table starts at 1, so it can be
        // dereferenced here. A level equal to the cap passes: character 143 has rarity 4 and cap
        // 50, so its second skill at level 40 is within it.
        if (c.skill1lv > *c.lvmax || c.skill2lv > *c.lvmax) got.insert(no);
    }
    EXPECT_EQ(got, (std::set<int>{74, 76, 80, 81, 83, 146, 260}));
}

TEST(CharaTable, NamesAreShortJapaneseAndDistinct) {
    std::set<std::string> seen;
    for (const auto& [no, c] : table()) {
        EXPECT_GE(codePoints(c.name), 2) << no;
        EXPECT_LE(codePoints(c.name), 11) << no;
        EXPECT_TRUE(hasNonAscii(c.name)) << no;
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(seen.insert(c.name).second) << no << " " << c.name;
    }
}

TEST(CharaTable, LinesCountsLengthsAndDistinctness) {
    int sp = 0, dead = 0, start = 0;
    std::map<std::size_t, int> startSizes;
    // The three kinds of line are collected together, so a sentence used once as spWord and again
    // as a start word counts as repeated.
    std::vector<std::string> all;
    for (const auto& [no, c] : table()) {
        if (c.spWord) {
            ++sp;
            all.push_back(*c.spWord);
        }
        if (c.deadWord) {
            ++dead;
            all.push_back(*c.deadWord);
        }
        if (c.startWord) {
            ++start;
            ++startSizes[c.startWord->size()];
            all.insert(all.end(), c.startWord->begin(), c.startWord->end());
        }
    }
    EXPECT_EQ(sp, 88);
    EXPECT_EQ(dead, 36);
    EXPECT_EQ(start, 78);
    // Maps the number of start lines to the number of characters: 46 + 24 + 4 + 4 = 78. There is
    // no entry for size 0, so a startWord that is set holds at least one line.
    EXPECT_EQ(startSizes, (std::map<std::size_t, int>{{1, 46}, {2, 24}, {3, 4}, {4, 4}}));
    std::set<std::string> seen;
    for (const auto& line : all) {
        EXPECT_GE(codePoints(line), 3) << line;
        EXPECT_LE(codePoints(line), 23) << line;
        EXPECT_TRUE(hasNonAscii(line)) << line;
        EXPECT_TRUE(seen.insert(line).second) << "repeated: " << line;
    }
}

TEST(CharaTable, RecordsTheOtherTablesNameExist) {
    // Starters, the registration leader, and the characters of the built-in summon, trade
    // and score-battle data.
    const auto named = numberSet(
        "1, 4, 7, 10, 13, 15, 17, 19, 21, 23, 33, 35, 37, 39, 47, 53, 57, 60, 66, 67, 70, 71, "
        "74-83, 86, 87, 92-94, 98, 101, 106, 109, 116, 118, 120, 122, 125, 128, 130, 140, 142, "
        "145, 146, 149, 152, 161, 169, 171, 178, 184, 185, 190-199, 208, 211, 212-244, 261");
    for (int no : named) EXPECT_TRUE(table().contains(no)) << no;
    // 249 lies in the gap between 248 and 252.
    EXPECT_FALSE(table().contains(249));
}

TEST(CharaTable, TellingRows) {
    // Selected rows compared field by field. For a character that does not evolve, after is
    // nullopt and mat is empty, which is what matNos returns for it.
    const struct {
        int no, rare, atb, attackType, hp, attack, speed, sp, special, skill1, skill1lv, skill2,
            skill2lv, range, attackQty;
        std::optional<int> after;
        std::vector<int> mat;
    } rows[] = {
        {1, 2, 1, 1, 413, 163, 55, 30, 40, 67, 5, 154, 10, 1, 3, 2, {230, 230, 231}},
        {2, 3, 1, 1, 662, 240, 57, 30, 74, 68, 5, 155, 10, 2, 8, 3, {230, 231, 231, 232}},
        {3, 4, 1, 1, 948, 377, 59, 30, 77, 69, 5, 156, 10, 3, 11, std::nullopt, {}},
        {4, 2, 2, 2, 321, 206, 36, 30, 60, 160, 6, 42, 10, 4, 1, 5, {233, 233, 234}},
        {7, 2, 3, 1, 303, 155, 72, 30, 22, 151, 5, 54, 10, 7, 1, 8, {236, 236, 237}},
        {10, 2, 0, 2, 294, 104, 60, 30, 18, 71, 6, 163, 10, 10, 1, 11, {239, 242, 240}},
        {13, 1, 0, 1, 250, 100, 50, 30, 4, 27, 5, 0, 0, 13, 1, std::nullopt, {}},
        {15, 1, 0, 1, 238, 116, 44, 30, 4, 54, 5, 0, 0, 15, 2, std::nullopt, {}},
        {17, 1, 3, 1, 180, 80, 38, 30, 4, 104, 8, 0, 0, 10, 1, std::nullopt, {}},
        {73, 5, 5, 1, 899, 258, 53, 40, 71, 16, 1, 83, 10, 73, 24, std::nullopt, {}},
        {143, 4, 5, 2, 1485, 180, 16, 40, 31, 96, 1, 75, 40, 143, 3, std::nullopt, {}},
    };
    for (const auto& r : rows) {
        const CharaRecord& c = table().at(r.no);
        EXPECT_EQ(c.rare, r.rare) << r.no;
        EXPECT_EQ(c.atb, r.atb) << r.no;
        EXPECT_EQ(c.attackType, r.attackType) << r.no;
        EXPECT_EQ(c.hp, r.hp) << r.no;
        EXPECT_EQ(c.attack, r.attack) << r.no;
        EXPECT_EQ(c.speed, r.speed) << r.no;
        EXPECT_EQ(c.sp, r.sp) << r.no;
        EXPECT_EQ(c.special, r.special) << r.no;
        EXPECT_EQ(c.skill1, r.skill1) << r.no;
        EXPECT_EQ(c.skill1lv, r.skill1lv) << r.no;
        EXPECT_EQ(c.skill2, r.skill2) << r.no;
        EXPECT_EQ(c.skill2lv, r.skill2lv) << r.no;
        EXPECT_EQ(c.range, r.range) << r.no;
        EXPECT_EQ(c.attackQty, r.attackQty) << r.no;
        EXPECT_EQ(c.evol.has_value(), r.after.has_value()) << r.no;
        // Both optionals must hold a value before they are read. A mismatch has been reported by
        // the check above, and the loop goes on to the next row.
        if (c.evol && r.after) {
            EXPECT_EQ(c.evol->after, *r.after) << r.no;
        }
        EXPECT_EQ(matNos(c), r.mat) << r.no;
    }
}

TEST(CharaEvolution, ChainsAsListed) {
    int evolving = 0;
    std::set<int> threes, twos;
    for (const auto& [no, c] : table()) {
        if (!c.evol) continue;
        ++evolving;
        // A character starts a chain when the one before it does not evolve into it. Looking at no
        // - 1 is enough because a step leads to the next number: 2 is skipped since 1 evolves into
        // it.
        const auto before = table().find(no - 1);
        const bool startsChain =
            before == table().end() || !before->second.evol || before->second.evol->after != no;
        if (!startsChain) continue;
        int length = 1;
        // Counts characters and not steps, so 1 to 2 to 3 gives 3. at() throws if a step names a
        // number that has no record.
        for (int n = no; table().at(n).evol; n = table().at(n).evol->after) ++length;
        (length == 3 ? threes : twos).insert(no);
        EXPECT_TRUE(length == 2 || length == 3) << no << " length " << length;
    }
    // Thirteen chains of three have two steps each and 26 chains of two have one, which gives 26 +
    // 26 = 52.
    EXPECT_EQ(evolving, 52);
    EXPECT_EQ(threes, (std::set<int>{1, 4, 7, 10, 98, 101, 110, 113, 122, 125, 146, 161, 178}));
    EXPECT_EQ(twos,
              (std::set<int>{19,  23,  25,  31,  33,  35,  37,  39,  53,  86,  92,  94,  104,
                             106, 116, 118, 128, 130, 140, 142, 152, 171, 184, 252, 257, 259}));
}

TEST(CharaEvolution, StepLeadsToTheNextNumberKeepingAttributeAndRaisingRarity) {
    for (const auto& [no, c] : table()) {
        if (!c.evol) continue;
        EXPECT_EQ(c.evol->after, no + 1) << no;
        // Must stop the test on failure, since at() on the next line would throw for a missing
        // number.
        ASSERT_TRUE(table().contains(c.evol->after)) << no;
        const CharaRecord& next = table().at(c.evol->after);
        EXPECT_EQ(next.atb, c.atb) << no;
        EXPECT_EQ(next.rare, c.rare + 1) << no;
        for (int m : matNos(c)) EXPECT_TRUE(table().contains(m)) << no << " mat " << m;
    }
}

TEST(CharaEvolution, MaterialListSizes) {
    std::map<std::size_t, int> sizes;
    for (const auto& [no, c] : table()) {
        if (c.evol) ++sizes[c.evol->mat.size()];
    }
    // The sizes cover 12 + 27 + 11 + 2 = 52 evolutions. The list holds just the materials named,
    // unlike the reader's fixed five slots, where 0 fills the rest.
    EXPECT_EQ(sizes, (std::map<std::size_t, int>{{2, 12}, {3, 27}, {4, 11}, {5, 2}}));
}

TEST(CharaEvolution, MaterialsFollowTheRuleOrTheListedExceptions) {
    // Characters 10 and 11 have attribute 0, for which the rule below has no element characters.
    // Among the others, 25, 31 and 92 ask for two of the character itself.
    const std::map<int, std::vector<int>> exceptions = {
        {1, {230, 230, 231}},          {4, {233, 233, 234}},       {7, {236, 236, 237}},
        {10, {239, 242, 240}},         {11, {242, 240, 243, 241}}, {23, {233, 243, 243}},
        {171, {236, 231, 240}},        {25, {236, 230, 25, 25}},   {31, {190, 230, 231, 31, 31}},
        {92, {231, 231, 231, 92, 92}},
    };
    for (const auto& [no, c] : table()) {
        if (!c.evol) continue;
        const auto ex = exceptions.find(no);
        if (ex != exceptions.end()) {
            EXPECT_EQ(matNos(c), ex->second) << no;
            continue;
        }
        // Element characters of the attribute: small, medium, large.
        ASSERT_GE(c.atb, 1) << no << " has no attribute but no listed materials";
        // Each attribute owns three numbers in a row from 230 on. Attribute 2 gives 233, 234 and
        // 235, so a character of that attribute and rarity 2 needs 233, 234, 234. A rarity above 3
        // leaves the rule empty and is reported as a failure.
        const int small = 227 + 3 * c.atb, medium = small + 1, large = small + 2;
        std::vector<int> rule;
        if (c.rare == 1) rule = {small, small};
        if (c.rare == 2) rule = {small, medium, medium};
        if (c.rare == 3) rule = {small, medium, medium, large};
        EXPECT_FALSE(rule.empty()) << no << " evolves at rarity " << c.rare;
        EXPECT_EQ(matNos(c), rule) << no;
    }
}

TEST(CharaMaterials, StrengtheningGroup) {
    for (int a = 0; a <= 5; ++a) {
        for (int k = 0; k <= 2; ++k) {
            // Covers 212 to 229, three per attribute. For a = 2 and k = 1 the number is 219, with
            // rarity 3, hp 200, attack 30 and skill 108.
            const int no = 212 + 3 * a + k;
            const CharaRecord& c = table().at(no);
            EXPECT_EQ(c.atb, a) << no;
            EXPECT_EQ(c.rare, 1 + 2 * k) << no;
            EXPECT_EQ(c.hp, 100 * (k + 1)) << no;
            EXPECT_EQ(c.attack, 20 + 10 * k) << no;
            EXPECT_EQ(c.speed, 10) << no;
            EXPECT_EQ(c.sp, 40) << no;
            EXPECT_EQ(c.special, 33) << no;
            EXPECT_EQ(c.skill1, 107 + k) << no;
            EXPECT_EQ(c.skill1lv, 1) << no;
            EXPECT_EQ(c.skill2, 0) << no;
            EXPECT_EQ(c.attackType, 1) << no;
            EXPECT_EQ(c.range, 212) << no;
            EXPECT_EQ(c.attackQty, 1) << no;
            EXPECT_FALSE(c.evol) << no;
        }
    }
}

TEST(CharaMaterials, EvolutionGroupOfElementCharacters) {
    // Starts at 1 because attribute 0 has no characters in this group: the formula would give 227
    // to 229, which belong to the strengthening group.
    for (int a = 1; a <= 5; ++a) {
        for (int k = 0; k <= 2; ++k) {
            const int no = 227 + 3 * a + k;
            const CharaRecord& c = table().at(no);
            EXPECT_EQ(c.atb, a) << no;
            EXPECT_EQ(c.rare, 1 + 2 * k) << no;
            EXPECT_EQ(c.hp, 50 * (k + 1)) << no;
            EXPECT_EQ(c.attack, 10 * (k + 1)) << no;
            EXPECT_EQ(c.speed, 20) << no;
            EXPECT_EQ(c.sp, 35) << no;
            EXPECT_EQ(c.special, 33) << no;
            // The smallest of the three has a skill of its own and the other two share one: 230
            // has 131, while 231 and 232 have 110.
            EXPECT_EQ(c.skill1, k == 0 ? 130 + a : 109 + a) << no;
            EXPECT_EQ(c.skill1lv, 1) << no;
            EXPECT_EQ(c.skill2, 0) << no;
            EXPECT_EQ(c.attackType, 0) << no;
            EXPECT_EQ(c.range, 0) << no;
            EXPECT_EQ(c.attackQty, 1) << no;
        }
    }
}

TEST(CharaMaterials, SaleGroup) {
    for (int k = 0; k <= 2; ++k) {
        // Covers 245 to 247. For k = 2 that means rarity 5, hp 300, attack 50, speed 90 and skill
        // 120. Unlike the two groups above, these have a second skill.
        const int no = 245 + k;
        const CharaRecord& c = table().at(no);
        EXPECT_EQ(c.atb, 0) << no;
        EXPECT_EQ(c.rare, 1 + 2 * k) << no;
        EXPECT_EQ(c.hp, 100 * (k + 1)) << no;
        EXPECT_EQ(c.attack, 30 + 10 * k) << no;
        EXPECT_EQ(c.speed, 80 + 5 * k) << no;
        EXPECT_EQ(c.sp, 30) << no;
        EXPECT_EQ(c.special, 33) << no;
        EXPECT_EQ(c.skill1, 118 + k) << no;
        EXPECT_EQ(c.skill1lv, 1) << no;
        EXPECT_EQ(c.skill2, 79) << no;
        EXPECT_EQ(c.skill2lv, 5) << no;
        EXPECT_EQ(c.attackType, 1) << no;
        EXPECT_EQ(c.range, 212) << no;
        EXPECT_EQ(c.attackQty, 1) << no;
    }
}

TEST(CharaMaterials, OneCharacterPerAttributeSets) {
    // Two runs of five, 190 to 194 and 195 to 199. In both, the range is the character's own
    // number.
    for (int a = 1; a <= 5; ++a) {
        const CharaRecord& low = table().at(189 + a);
        EXPECT_EQ(low.atb, a);
        EXPECT_EQ(low.rare, 1);
        EXPECT_EQ(low.skill1, 40);
        EXPECT_EQ(low.skill1lv, 1);
        EXPECT_EQ(low.attackType, 2);
        EXPECT_EQ(low.range, 189 + a);

        const CharaRecord& high = table().at(194 + a);
        EXPECT_EQ(high.atb, a);
        EXPECT_EQ(high.rare, 3);
        EXPECT_EQ(high.skill1, 130 + a);
        // Ties the upper run to the small element character of the same attribute: 195 and 230
        // both have skill 131.
        EXPECT_EQ(high.skill1, table().at(227 + 3 * a).skill1);
        EXPECT_EQ(high.skill1lv, 1);
        EXPECT_EQ(high.attackType, 2);
        EXPECT_EQ(high.range, 194 + a);
    }
}

TEST(GetCharaData, DecimalTextGivesTheRecordOfItsNumber) {
    // Blanks around the number, a plus sign and a fraction of zero are accepted, and the record
    // must carry the number 13, not the text.
    for (const char* text : {"13", " 13", "13 ", "+13", "13.0"}) {
        platform::Random a(3), b(3);
        const CharaRecord byText = getCharaData(a, text);
        EXPECT_EQ(byText, getCharaData(b, 13)) << text;
        EXPECT_EQ(byText.no, 13) << text;
        EXPECT_EQ(byText.name, table().at(13).name) << text;
    }
    platform::Random a(3), b(3);
    EXPECT_EQ(getCharaData(a, std::string("143")), getCharaData(b, 143));
    // -2 has no record, so both calls draw special and sp. They agree because both generators have
    // the same seed and the calls for 143 drew nothing from either.
    EXPECT_EQ(getCharaData(a, "-2"), getCharaData(b, -2));
}

TEST(GetCharaData, OtherTextReadsAsZero) {
    // The text is taken as a whole, so "13a" does not read as 13. Exponent and hexadecimal forms,
    // a real fraction and a number too large for an int give 0 as well.
    for (const char* text : {"", "abc", "13a", "1e1", "0x0D", "13.5", "99999999999"}) {
        platform::Random a(5), b(5);
        EXPECT_EQ(getCharaData(a, text), getCharaData(b, 0)) << text;
    }
}

TEST(GetCharaData, GapGivesTheEmptyRecordWithRarityZeroDefaults) {
    for (int no : {14, 16, 249, 292, 5000}) {
        platform::Random rng(11);
        const CharaRecord c = getCharaData(rng, no);
        EXPECT_EQ(c.no, no);
        EXPECT_EQ(c.name, "");
        EXPECT_EQ(c.rare, 0);
        EXPECT_EQ(c.atb, 0);
        EXPECT_EQ(c.attackType, 0);
        EXPECT_EQ(c.hp, 0);
        EXPECT_EQ(c.attack, 0);
        EXPECT_EQ(c.speed, 0);
        EXPECT_EQ(c.skill1, 0);
        EXPECT_EQ(c.skill2, 0);
        EXPECT_EQ(c.range, 0);
        EXPECT_EQ(c.attackQty, 0);
        EXPECT_EQ(c.expType, 0);
        // Cost 50 and lvmax 10 are the values for rarity 0. The cost is higher than the 25 of
        // rarity 5, so a gap is not the cheapest number.
        EXPECT_EQ(c.cost, 50);
        EXPECT_EQ(c.lvmax, 10);
        EXPECT_FALSE(c.spWord);
        EXPECT_FALSE(c.deadWord);
        EXPECT_FALSE(c.startWord);
        EXPECT_FALSE(c.evol);
        // special and sp are random for a number without a record, so the test can state just
        // their range.
        EXPECT_GE(c.special, 1);
        EXPECT_LE(c.special, 13);
        EXPECT_GE(c.sp, 1);
        EXPECT_LE(c.sp, 13);
    }
}

TEST(GetCharaData, ZeroAndBelowHaveNoDerivedFields) {
    for (int no : {0, -1, -13}) {
        platform::Random rng(2);
        const CharaRecord c = getCharaData(rng, no);
        EXPECT_EQ(c.no, no);
        EXPECT_EQ(c.name, "");
        // The derived fields stay unset here, while a gap above 0, such as 14, gets those of
        // rarity 0. Code that reads them must allow for an empty value.
        EXPECT_FALSE(c.expType) << no;
        EXPECT_FALSE(c.cost) << no;
        EXPECT_FALSE(c.lvmax) << no;
        EXPECT_GE(c.special, 1);
        EXPECT_LE(c.special, 13);
        EXPECT_GE(c.sp, 1);
        EXPECT_LE(c.sp, 13);
    }
}

TEST(GetCharaData, MissingNumbersDrawSpecialThenSpFromTheGivenSource) {
    platform::Random rng(42);
    platform::Random mirror(42);
    std::set<int> specials;
    for (int i = 0; i < 50; ++i) {
        const CharaRecord c = getCharaData(rng, 14);
        // The mirror repeats the draws from the same seed, so the order matters: special first,
        // then sp, two draws a call. Swapping them in the getter, or drawing once more, puts the
        // two sequences out of step.
        EXPECT_EQ(c.special, mirror.intIn(1, 13));
        EXPECT_EQ(c.sp, mirror.intIn(1, 13));
        specials.insert(c.special);
    }
    EXPECT_GT(specials.size(), 1u);  // drawn anew on every call
}

TEST(GetCharaData, RecordsOfTheTableDrawNothing) {
    platform::Random rng(9);
    platform::Random mirror(9);
    for (int no : {1, 13, 143, 291}) getCharaData(rng, no);
    // If one of the lookups had drawn a number, the two generators would be at different places,
    // and the next values out of a million would almost certainly differ.
    EXPECT_EQ(rng.intIn(1, 1000000), mirror.intIn(1, 1000000));
}

TEST(GetCharaData, ChangesToARecordDoNotReachTheNextCall) {
    platform::Random rng(1);
    CharaRecord first = getCharaData(rng, 1);
    // Copied before the edits, to serve as the expected value. The edits touch a plain number, a
    // string, an optional and two nested lists, so storage shared with the table at one of these
    // places would show.
    const CharaRecord untouched = first;
    first.hp = 1;
    first.name = "x";
    first.startWord->push_back("y");
    first.evol->mat.clear();
    first.lvmax = 99;
    EXPECT_EQ(getCharaData(rng, 1), untouched);
    EXPECT_EQ(getCharaData(rng, "1").hp, 413);
}

TEST(GetCharaData, RecordsThatCarryBehaviour) {
    platform::Random rng(1);
    EXPECT_EQ(getCharaData(rng, 19).attackQty, 0);

    // The large element character of attribute 1, 227 + 3 + 2. Its values are those of rarity 5.
    const CharaRecord large = getCharaData(rng, 232);
    EXPECT_EQ(large.cost, 25);
    EXPECT_EQ(large.lvmax, 70);
    EXPECT_EQ(large.expType, 5);

    const CharaRecord bird = getCharaData(rng, 31);
    ASSERT_TRUE(bird.evol);
    EXPECT_EQ(bird.evol->after, 32);
    EXPECT_EQ(matNos(bird), (std::vector<int>{190, 230, 231, 31, 31}));

    EXPECT_FALSE(getCharaData(rng, 3).evol);
    EXPECT_FALSE(getCharaData(rng, 212).spWord);
}

// The lookup takes no generator, so what getCharaData would draw stays 0. The derived fields
// follow the same rules in both, and for a number in the table the two records are equal.
TEST(LookupCharaData, KeepsAMissingSpecialAndSpAtZero) {
    EXPECT_EQ(lookupCharaData(14).special, 0);
    EXPECT_EQ(lookupCharaData(14).sp, 0);
    EXPECT_EQ(lookupCharaData(14).lvmax, 10);
    EXPECT_EQ(lookupCharaData(0).lvmax, std::nullopt);
    platform::Random rng(1);
    EXPECT_EQ(lookupCharaData(73), getCharaData(rng, 73));
}

}  // namespace
}  // namespace game
