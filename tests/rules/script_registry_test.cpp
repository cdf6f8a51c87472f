/*
 * Checks the catalogue of attack, boss attack and special scripts from the registry built on it
 * down to the text table its attack ranges are read from. The expected numbers, families and
 * reaches are written out here as short lists and row notation, expanded by small helpers and
 * compared with what the catalogue gives, so the two sides are independent. Tests on the fixture
 * get a fresh registry and capture log lines, which lets them count the reports of unknown names.
 * The last tests feed the range reader small texts of their own to pin how it accepts, rejects and
 * names a faulty line.
 */
#include "rules/script_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "rules/table_text.h"
#include "support/range_notation.h"

namespace game {
namespace {

using testing::Cell;
using testing::Cells;
using testing::parseNotation;
using testing::readPattern;

// A half turn about the unit at (0, 0) negates both offsets: the cell at (-1, -1) moves to (1, 1).
// Turning twice gives the first set back.
Cells turned(const Cells& cells) {
    Cells out;
    for (const Cell& c : cells) out.insert({-c.x, -c.y});
    return out;
}

// getline drops the line breaks and yields no extra empty line when the text ends in one. A
// trailing line break is therefore invisible in the result, and the pattern test checks for it
// separately.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// "0-13, 15, 16" -> 0, 1, ..., 13, 15, 16
std::vector<int> numberList(std::string_view list) {
    // Items may have a space after the comma, since stoi skips leading blanks. Anything that does
    // not start with a number makes stoi throw, which ends the calling test with a failure.
    std::vector<int> out;
    std::istringstream in{std::string(list)};
    std::string item;
    while (std::getline(in, item, ',')) {
        // A dash means a range, so the lists can hold no negative numbers.
        const auto dash = item.find('-');
        if (dash == std::string::npos) {
            out.push_back(std::stoi(item));
        } else {
            const int from = std::stoi(item.substr(0, dash));
            const int to = std::stoi(item.substr(dash + 1));
            // Both ends belong to the range: 19-25 gives seven numbers. A range written backwards
            // gives none.
            for (int n = from; n <= to; ++n) out.push_back(n);
        }
    }
    return out;
}

// The list is expanded on first use and kept for the whole run, so the returned reference stays
// valid. A new attack needs its number here, a row in the notation table below, a place in a
// family list and the counts raised.
const std::vector<int>& attackNumbers() {
    static const std::vector<int> numbers = numberList(
        "0-13, 15, 16, 19-25, 31, 32, 35, 37-40, 47, 53, 57, 60, 66, 67, 70, 71, 73, 75, 76, "
        "79-83, 86-88, 92, 94, 98, 100, 101, 103, 104, 106, 109, 112-117, 119, 122-125, 127, 128, "
        "130, 131, 140-143, 145-148, 152, 153, 161, 162, 164, 169, 171, 172, 178-180, 184, 185, "
        "190-199, 208, 211, 212, 252, 257, 259-261, 265, 287");
    return numbers;
}

// 14 numbers from the range and three single ones make the 17 that the tests count.
const std::vector<int>& bossNumbers() {
    static const std::vector<int> numbers = numberList("1-14, 1012, 2002, 2003");
    return numbers;
}

// 0-54 gives 55 names and 66-85 gives 20; with the one added by hand there are 76.
std::vector<std::string> specialNames() {
    std::vector<std::string> names;
    for (int file : numberList("0-54, 66-85"))
        names.push_back("data.special." + std::to_string(file));
    // The underscore keeps this name out of the number list. It is a module of its own beside
    // data.special.13, with a different family.
    names.push_back("data.special._13");
    return names;
}

// The 131 modules that carry a range: attacks first, then boss attacks. Specials are left out
// because they have none.
std::vector<std::string> rangedNames() {
    std::vector<std::string> names;
    for (int no : attackNumbers()) names.push_back(attackModuleName(no));
    for (int no : bossNumbers()) names.push_back(bossAttackModuleName(no));
    return names;
}

// Gives each test its own registry and the log lines written while it runs.
class ScriptRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log is shared by the whole process and the sink holds a pointer to this fixture.
        platform::Log::get().setSink(
            [this](platform::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    // The sink has to be taken out before the fixture is destroyed; a later log line would
    // otherwise be written into a vector that no longer exists.
    void TearDown() override { platform::Log::get().resetSink(); }

    // Built with the fixture, before SetUp installs the sink, so anything logged during the build
    // does not appear in lines.
    ScriptRegistry registry = makeScriptRegistry();
    std::vector<std::string> lines;
};

// Compares the full list of names, so a module too many fails just as a missing one does.
TEST_F(ScriptRegistryTest, RegistersExactlyTheListedModules) {
    std::vector<std::string> expected = rangedNames();
    for (std::string& name : specialNames()) expected.push_back(std::move(name));
    // The names are sorted as text, which puts data.attack.10 before data.attack.2; the registry's
    // own list has to come in that same order.
    std::sort(expected.begin(), expected.end());

    EXPECT_EQ(attackNumbers().size(), 114u);
    EXPECT_EQ(bossNumbers().size(), 17u);
    EXPECT_EQ(registry.names(), expected);
    // 207 modules in all.
    EXPECT_EQ(registry.size(), 114u + 17u + 76u);
    for (const std::string& name : expected) {
        const ActionScript* script = registry.find(name);
        ASSERT_NE(script, nullptr) << name;
        EXPECT_EQ(script->name, name);
        // A fresh registry holds names and ranges only; bodies are added later through setFunc.
        EXPECT_FALSE(script->func) << name << " has a body before the battle installs one";
    }
    // Looking up registered names must not write to the log.
    EXPECT_TRUE(lines.empty());
}

// The range is optional, and its presence is what separates the two kinds of module here.
TEST_F(ScriptRegistryTest, AttacksAndBossAttacksCarryARangeSpecialsDoNot) {
    for (const std::string& name : rangedNames()) {
        EXPECT_TRUE(registry.find(name)->range.has_value()) << name;
    }
    for (const std::string& name : specialNames()) {
        EXPECT_FALSE(registry.find(name)->range.has_value()) << name;
    }
}

// Pins the text form the pattern reader works on: nine lines of eleven cells give offsets of -4 to
// 4 down and -5 to 5 across, with the unit in the middle.
TEST_F(ScriptRegistryTest, PatternsAreNineLinesOfElevenWithTheUnitInPlace) {
    for (const std::string& name : rangedNames()) {
        SCOPED_TRACE(name);
        const std::string& text = *registry.find(name)->range;
        ASSERT_FALSE(text.empty());
        // splitLines would hide a trailing line break, so it is ruled out on the raw text.
        EXPECT_NE(text.back(), '\n');
        EXPECT_EQ(text.find_first_not_of("01.\n"), std::string::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 1);
        const std::vector<std::string> rows = splitLines(text);
        ASSERT_EQ(rows.size(), 9u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Attack 130 ships with a short third line (see its own test).
            const std::size_t width = (name == "data.attack.130" && i == 2) ? 10 : 11;
            EXPECT_EQ(rows[i].size(), width) << "line " << i + 1;
        }
        EXPECT_EQ(rows[4][5], '.');
    }
}

// Attack 0 is a registered module with an empty reach, which is different from an unknown attack
// that gives a null pointer.
TEST_F(ScriptRegistryTest, AttackZeroReachesNothing) {
    const std::string& text = *registry.find("data.attack.0")->range;
    EXPECT_TRUE(readPattern(text, false).empty());
    // Makes sure the reach is empty because no cell is marked, not because the reader passed over
    // one.
    EXPECT_EQ(text.find('1'), std::string::npos);
}

// The missing character must not shift the cells of the other lines, whichever way the text is
// read.
TEST_F(ScriptRegistryTest, AttackOneThirtyHasAShortLineAndStillTurnsRight) {
    // 130: the third line is one character short and reaches nothing.
    const std::string& text = *registry.find("data.attack.130")->range;
    const std::vector<std::string> rows = splitLines(text);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[2], "0000000000");
    // The four diagonal neighbours map onto themselves under a half turn, so both reading
    // directions have to give the same set.
    const Cells four{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    EXPECT_EQ(readPattern(text, false), four);
    EXPECT_EQ(readPattern(text, true), four);
}

// The second argument of readPattern selects the reading direction: true gives the reach as seen
// by a unit facing the other way.
TEST_F(ScriptRegistryTest, ReadingBackwardsTurnsEveryPatternHalfATurn) {
    for (const std::string& name : rangedNames()) {
        const std::string& text = *registry.find(name)->range;
        EXPECT_EQ(readPattern(text, true), turned(readPattern(text, false))) << name;
    }
}

// All boss attacks are first shown to have the same text, so the checks that follow need to look
// at one of them only.
TEST_F(ScriptRegistryTest, BossAttacksShareOneRangeWithoutTheBody) {
    const std::string& first = *registry.find("data.bossattack.1")->range;
    for (int no : bossNumbers()) {
        EXPECT_EQ(*registry.find(bossAttackModuleName(no))->range, first) << no;
    }
    const std::vector<std::string> rows = splitLines(first);
    ASSERT_EQ(rows.size(), 9u);
    // The character at index 4 is the cell at x = 4 - 5 = -1, so the 0 beside the dot is the cell
    // to the left of the anchor. The next line has zeros at indexes 4 and 5, the cells (-1, 1) and
    // (0, 1).
    EXPECT_EQ(rows[4], "11110.11111");
    EXPECT_EQ(rows[5], "11110011111");

    // 11 x 9 = 99 cells; taking out the anchor and the three other body cells leaves 95.
    Cells everything;
    for (int x = -5; x <= 5; ++x)
        for (int y = -4; y <= 4; ++y) everything.insert({x, y});
    // As written: the three body cells left of, below and below-left of the anchor.
    Cells written = everything;
    for (Cell body : {Cell{0, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{-1, 1}}) written.erase(body);
    EXPECT_EQ(readPattern(first, false), written);
    // As a boss reads it: its own cell, the one to its right and the two above them.
    Cells asBoss = everything;
    // The half turn moves (-1, 0), (0, 1) and (-1, 1) to (1, 0), (0, -1) and (1, -1). That is the
    // body a boss covers on the field, so read this way its attack leaves out its own cells.
    for (Cell body : {Cell{0, 0}, Cell{1, 0}, Cell{0, -1}, Cell{1, -1}}) asBoss.erase(body);
    EXPECT_EQ(readPattern(first, true), asBoss);
}

// One row of the expected table: an attack number and its reach, either spelled out or taken from
// another row.
struct NotationCase {
    int no;
    const char* notation;  // "as N" points at another number's row
};

// The reach of every attack in row notation: +k rows ahead, -k behind, then the
// column offsets; "as N" shares number N's reach.
// clang-format off
const std::vector<NotationCase> kAttackNotation{
        {0, "none"},
        {1, "+1: -1..1"},
        {2, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {3, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {4, "+2: -2..2 | +1: -2, 2"},
        {5, "+2: -2..2 | +1: -2, 2 | 0: -2, 2"},
        {6, "+2: -2..2 | +1: -2, 2 | 0: -2, 2"},
        {7, "+1: 0"},
        {8, "+1: 0"},
        {9, "+1: -1..1"},
        {10, "+3: 0 | +2: -1, 1 | +1: -2, 2 | 0: -3, 3 | -1: -2, 2 | -2: -1, 1 | -3: 0"},
        {11, "as 10"},
        {12, "as 10"},
        {13, "+1: 0"},
        {15, "+2: 0 | +1: 0"},
        {16, "+2: 0 | +1: 0"},
        {19, "+2: -1..1 | +1: -2, 2"},
        {20, "+2: -1..1 | +1: -3..-2, 2..3"},
        {21, "+1: 0"},
        {22, "+1: -1, 1"},
        {23, "+2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0"},
        {24, "+2: 0 | +1: -2..-1, 1..2 | 0: -2, 2 | -1: -2..-1, 1..2 | -2: 0"},
        {25, "+4: 0"},
        {31, "+1: 0 | 0: -1, 1 | -1: 0"},
        {32, "+1: 0 | 0: -1, 1 | -1: 0"},
        {35, "+1: 0"},
        {37, "+2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0"},
        {38, "+2: -2, 0, 2 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: -2, 0, 2"},
        {39, "+2: -1, 1 | +1: -2, 2 | -1: -2, 2 | -2: -1, 1"},
        {40, "+2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1"},
        {47, "+2: -1, 1 | 0: -3..-2, 2..3 | -2: -1, 1"},
        {53, "+2: -1 | +1: -2..0 | 0: -1"},
        {57, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {60, "+2: -2, 0, 2 | +1: -1..1"},
        {66, "+2: 0 | +1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {67, "+2: 0..1 | +1: 0..1 | 0: 1"},
        {70, "+4: 0 | +3: -1..1 | +2: -2..-1, 1..2 | +1: -3..-2, 2..3 | 0: -4..-3, 3..4 | -1: -3..-2, 2..3 | -2: -2..-1, 1..2 | -3: -1..1 | -4: 0"},
        {71, "+2: -2, 2 | +1: -1..1 | -1: -1, 1 | -2: -2, 2"},
        {73, "+3: 0 | +2: 0 | +1: 0 | 0: -3..-1, 1..3 | -1: 0 | -2: 0 | -3: 0"},
        {75, "+2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1"},
        {76, "+2: 0 | +1: -2..-1, 1..2"},
        {79, "+3: -2, 2 | +2: -1, 1"},
        {80, "+1: 0 | 0: -1, 1 | -1: 0"},
        {81, "+3: 0 | 0: -3, 3 | -3: 0"},
        {82, "+2: -2..2"},
        {83, "+1: 0"},
        {86, "+1: 0"},
        {87, "+1: 0 | 0: -1, 1 | -1: 0"},
        {88, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {92, "+1: 0"},
        {94, "+1: 0"},
        {98, "+2: -1..1"},
        {100, "+3: -1, 1 | +2: -1..1 | +1: -1..1 | 0: -1, 1"},
        {101, "+2: 0 | +1: 0 | -1: 0 | -2: 0"},
        {103, "+2: -1, 1 | +1: -1, 1 | 0: -1, 1 | -1: 0 | -2: 0"},
        {104, "+1: 0 | 0: -1, 1 | -1: 0"},
        {106, "+1: -1, 1 | -1: 0"},
        {109, "+1: -3, 0, 3 | -1: -3, 3 | -2: -2, 0, 2 | -3: 0"},
        {112, "+2: -2, 2 | 0: -3, 3 | -2: -2, 2"},
        {113, "+2: 0 | +1: 0"},
        {114, "+2: 0 | +1: 0"},
        {115, "+2: 0 | +1: 0 | 0: -2..-1, 1..2 | -1: 0 | -2: 0"},
        {116, "+2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0"},
        {117, "0: -2..-1, 1..2"},
        {119, "+2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0"},
        {122, "+1: 0"},
        {123, "+1: 0 | 0: -1, 1"},
        {124, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {125, "0: -1, 1"},
        {127, "0: -1, 1"},
        {128, "+1: -1..1"},
        {130, "+1: -1, 1 | -1: -1, 1"},
        {131, "+2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2"},
        {140, "+2: -1..1 | +1: 0"},
        {141, "+3: -2..2 | +2: -1..1 | +1: 0"},
        {142, "+2: 0 | +1: 0"},
        {143, "+2: -1, 1 | +1: 0"},
        {145, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {146, "+1: 0"},
        {147, "+1: 0 | 0: -1, 1"},
        {148, "+1: -1..1 | 0: -1, 1 | -1: -1..1"},
        {152, "-1: -1..1"},
        {153, "-1: -1..1"},
        {161, "+1: 1 | 0: 1"},
        {162, "+1: 1..2 | 0: 1..2"},
        {164, "+3: -1..1"},
        {169, "+1: 0 | 0: -1, 1 | -1: 0"},
        {171, "+2: 0 | +1: -1..1"},
        {172, "+3: 0 | +2: -1..1 | +1: -1..1"},
        {178, "+2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0"},
        {179, "+3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0"},
        {180, "as 179"},
        {184, "+1: 0"},
        {185, "+1: 0 | 0: -1, 1 | -1: 0"},
        {190, "+2: -2, 2 | -2: -2, 2"},
        {191, "+2: -2, 2 | -2: -2, 2"},
        {192, "+2: -2, 2 | -2: -2, 2"},
        {193, "+2: -2, 2 | -2: -2, 2"},
        {194, "+2: -2, 2 | -2: -2, 2"},
        {195, "+3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0"},
        {196, "as 195"},
        {197, "as 195"},
        {198, "as 195"},
        {199, "as 195"},
        {208, "+3: 0 | +2: -1..1 | +1: -1..1"},
        {211, "0: -2..-1, 1..2 | -1: 0 | -2: 0"},
        {212, "+1: 0 | 0: -1, 1 | -1: 0"},
        {252, "+2: 0 | +1: 0"},
        {257, "+1: 0 | 0: -1, 1 | -1: 0"},
        {259, "+2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2"},
        {260, "as 259"},
        {261, "+1: -1..0 | 0: -1"},
        {265, "+2: -1, 1 | 0: -2, 2 | -2: -1, 1"},
        {287, "+2: -2..-1, 1..2 | +1: -3..-1, 1..3"},
};
// clang-format on

TEST_F(ScriptRegistryTest, AttackRangesReachTheCellsOfTheirNotation) {
    // With equal sizes and a row found for every listed number below, the table can have neither a
    // repeated row nor one for an unknown attack.
    ASSERT_EQ(kAttackNotation.size(), attackNumbers().size());
    // Follows "as N" rows until one spells out its reach: 11 leads to 10, whose text is returned
    // on the second pass.
    auto notationOf = [](int no) {
        // Three lookups are the limit, so rows that point at each other in a circle end in an
        // empty string instead of an endless loop.
        for (int hops = 0; hops < 3; ++hops) {
            const auto it = std::find_if(kAttackNotation.begin(), kAttackNotation.end(),
                                         [no](const NotationCase& c) { return c.no == no; });
            // An empty string means no answer. It cannot be confused with an empty reach, which is
            // written as "none".
            if (it == kAttackNotation.end()) return std::string();
            const std::string text = it->notation;
            if (text.rfind("as ", 0) != 0) return text;
            // Skips the three characters of "as " and carries on with the number that follows.
            no = std::stoi(text.substr(3));
        }
        return std::string();
    };
    for (int no : attackNumbers()) {
        SCOPED_TRACE(no);
        const std::string notation = notationOf(no);
        ASSERT_FALSE(notation.empty());
        const ActionScript* script = registry.find(attackModuleName(no));
        ASSERT_NE(script, nullptr);
        // Rows ahead have negative y: "+1: -1..1" stands for the cells (-1, -1), (0, -1) and (1,
        // -1), which are the three marked cells in the line above the unit.
        EXPECT_EQ(readPattern(*script->range, false), parseNotation(notation));
    }
}

// The names are near misses: numbers in the gaps or just past the ends, a leading zero, a sign, a
// missing number, trailing text, other letter case and a space for the dot. Only an exact name
// finds a module.
TEST_F(ScriptRegistryTest, UnknownNamesReportAndGiveNothing) {
    const std::vector<std::string> unknown{
        "data.attack.14",       "data.attack.012",   "data.attack.",
        "data.attack.-1",       "data.bossattack.0", "data.bossattack.15",
        "data.bossattack.1013", "data.special.55",   "data.special.65",
        "data.special.86",      "data.special._14",  "data.special.13x",
        "DATA.ATTACK.1",        "data.attack 1",     "",
    };
    for (const std::string& name : unknown) {
        SCOPED_TRACE(name);
        // Each name brings its own report, so the earlier ones are dropped before counting.
        lines.clear();
        EXPECT_EQ(registry.find(name), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        // The report has to show the name in quotes, which makes even the empty name visible as a
        // pair of quotes.
        EXPECT_NE(lines[0].find("\"" + name + "\""), std::string::npos) << lines[0];
    }
}

// The registry remembers which unknown names it has reported, so a repeated lookup still returns
// null but adds no second line to the log.
TEST_F(ScriptRegistryTest, UnknownNameIsReportedOnce) {
    EXPECT_EQ(registry.find("data.attack.999"), nullptr);
    EXPECT_EQ(registry.find("data.attack.999"), nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

// Installing a body neither creates a module nor runs the body.
TEST_F(ScriptRegistryTest, SetFuncInstallsABodyOnlyOnRegisteredModules) {
    int calls = 0;
    const ActionFunc body = [&calls](BattleScreen&, BattleUnit&, ActionDone) {
        ++calls;
        return true;
    };
    EXPECT_TRUE(registry.setFunc("data.attack.1", body));
    EXPECT_TRUE(registry.setFunc("data.special._13", body));
    EXPECT_TRUE(registry.find("data.attack.1")->func);
    EXPECT_TRUE(registry.find("data.special._13")->func);
    // Installing on _13 must leave the module numbered 13 without a body.
    EXPECT_FALSE(registry.find("data.special.13")->func);
    EXPECT_TRUE(lines.empty());

    // Attack 18 is in no list. The call returns false and writes one report that holds the name.
    EXPECT_FALSE(registry.setFunc("data.attack.18", body));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("data.attack.18"), std::string::npos);
    // The counter would have risen if installing or looking up a module had called its body.
    EXPECT_EQ(calls, 0);
}

// Which module belongs to which family, written out apart from the catalogue's tables.
TEST(ScriptCatalogue, EveryModuleBelongsToItsFamily) {
    // The family, the name prefix its modules share and their numbers in the notation numberList
    // reads. A prefix appears in several rows, since attacks, boss attacks and specials are each
    // split into families.
    const struct {
        ScriptFamily family;
        std::string prefix;
        const char* members;
    } families[] = {
        {ScriptFamily::CellStrikes, "data.attack.",
         "0-3, 7-9, 13, 15, 16, 35, 53, 57, 66, 67, 73, 83, 94, 113-115, 122, 124, 127, 145, 152, "
         "161, 162, 169, 211, 252, 261, 287"},
        {ScriptFamily::NearestShots, "data.attack.",
         "4, 10-12, 19, 20, 23-25, 70, 75, 76, 79, 81, 82, 98, 101, 116, 130, 131, 140, 141, 171, "
         "172, 190-199, 259, 260"},
        {ScriptFamily::FixedDirectionShots, "data.attack.",
         "47, 60, 71, 100, 103, 106, 109, 112, 117, 119, 142, 143, 164, 208"},
        {ScriptFamily::AttackerStrikes, "data.attack.",
         "21, 22, 31, 32, 80, 92, 123, 153, 212, 257"},
        {ScriptFamily::TargetEffects, "data.attack.",
         "5, 6, 37-40, 86-88, 104, 125, 128, 146-148, 178-180, 184, 185, 265"},
        {ScriptFamily::StationaryBoss, "data.bossattack.", "1, 2, 7, 10"},
        {ScriptFamily::RelocatingBoss, "data.bossattack.", "3-6, 8, 9, 11-14, 1012, 2002, 2003"},
        {ScriptFamily::SupportSpecials, "data.special.",
         "0-7, 15, 17, 18, 20, 22, 23, 25, 26, 28, 32, 34, 35"},
        {ScriptFamily::ShotSpecials, "data.special.",
         "9, 10, 12, 29-31, 33, 36, 39, 68, 79, 81, 85"},
        {ScriptFamily::AroundCellSpecials, "data.special.",
         "11, 13, 16, 37, 42, 46, 48, 49, 66, 70, 72, 74, 76, 80, 82-84"},
        {ScriptFamily::AllOpponentSpecials, "data.special.",
         "8, 24, 38, 41, 45, 47, 50, 52-54, 78"},
        {ScriptFamily::MovingCellSpecials, "data.special.", "14, 19, 21, 27, 40, 43, 44, 51"},
        {ScriptFamily::TimedEventSpecials, "data.special.", "67, 69, 71, 73, 75, 77"},
    };
    std::map<std::string, ScriptFamily> expected;
    for (const auto& f : families) {
        // Every number belongs in one family list only; a second mention under the same prefix
        // would replace the first.
        for (int no : numberList(f.members)) expected[f.prefix + std::to_string(no)] = f.family;
    }
    // Added by hand because numberList yields numbers only. Its family differs from that of
    // data.special.13, which is listed under AroundCellSpecials.
    expected["data.special._13"] = ScriptFamily::AllOpponentSpecials;

    std::map<std::string, ScriptFamily> actual;
    for (const CatalogueModule& module : scriptCatalogue()) {
        // emplace refuses a key that is already there, so a name that occurs twice in the
        // catalogue fails here.
        EXPECT_TRUE(actual.emplace(module.name, module.family).second) << module.name;
        // A range goes with the kind of the family: present for attacks and boss attacks, absent
        // for specials.
        EXPECT_EQ(module.range.has_value(), kindOf(module.family) != ScriptKind::Special)
            << module.name;
    }
    // Comparing the maps catches a missing module, an extra one and a wrong family in one step.
    EXPECT_EQ(actual, expected);
}

// The second add is refused and leaves the first pattern in place. The texts are no grids: add
// takes a pattern as it is given, without checking its form.
TEST(ScriptRegistryAdd, ANameIsRegisteredOnce) {
    ScriptRegistry registry;
    EXPECT_TRUE(registry.add("data.attack.1", RangePattern("first")));
    EXPECT_FALSE(registry.add("data.attack.1", RangePattern("second")));
    EXPECT_EQ(*registry.find("data.attack.1")->range, "first");
    EXPECT_EQ(registry.size(), 1u);
}

// The number is written in plain decimal without padding, which is why data.attack.012 is an
// unknown name.
TEST(ScriptModuleNames, AreThePrefixAndTheNumber) {
    EXPECT_EQ(attackModuleName(12), "data.attack.12");
    EXPECT_EQ(attackModuleName(0), "data.attack.0");
    EXPECT_EQ(bossAttackModuleName(1012), "data.bossattack.1012");
}

// The five counts add up to 33 + 36 + 14 + 10 + 21 = 114, the size of the table, so no row can
// belong to any other family.
TEST(AttackCatalogue, CountsPerFamily) {
    std::map<ScriptFamily, int> count;
    for (const NumberedRange& row : attackRangeTable()) ++count[row.family];
    EXPECT_EQ(attackRangeTable().size(), 114u);
    EXPECT_EQ(count[ScriptFamily::CellStrikes], 33);
    EXPECT_EQ(count[ScriptFamily::NearestShots], 36);
    EXPECT_EQ(count[ScriptFamily::FixedDirectionShots], 14);
    EXPECT_EQ(count[ScriptFamily::AttackerStrikes], 10);
    EXPECT_EQ(count[ScriptFamily::TargetEffects], 21);
}

// One body serves a group, so every member names every other one and shares its family.
TEST(AttackCatalogue, SameFuncGroupsAreSymmetric) {
    // Filled completely before the groups are checked, because an attack may share its body with
    // one that comes later in the table.
    std::map<int, ScriptFamily> familyOf;
    for (const NumberedRange& row : attackRangeTable()) familyOf[row.no] = row.family;
    int grouped = 0;
    for (const NumberedRange& row : attackRangeTable()) {
        const std::vector<int> twins = sameFuncAs(row.no);
        if (!twins.empty()) ++grouped;
        EXPECT_TRUE(std::is_sorted(twins.begin(), twins.end())) << row.no;
        std::set<int> group(twins.begin(), twins.end());
        // The list names only the others. The attack adds itself on the next step, so that group
        // holds all the members.
        EXPECT_FALSE(group.contains(row.no)) << row.no;
        group.insert(row.no);
        for (int twin : twins) {
            // Stops before the lookup below, which would quietly create an entry for an unknown
            // number.
            ASSERT_TRUE(familyOf.contains(twin)) << row.no << " names " << twin;
            EXPECT_EQ(familyOf[twin], row.family) << row.no << " and " << twin;
            // Builds the group as the twin sees it and adds the twin itself. For 19 the group is
            // 19, 20, 193, 198; asking 20 has to give the other three, and adding 20 makes the
            // same set.
            std::set<int> theirs;
            for (int n : sameFuncAs(twin)) theirs.insert(n);
            theirs.insert(twin);
            EXPECT_EQ(theirs, group) << row.no << " and " << twin;
        }
    }
    // Counts attacks that share a body, not groups: the group of 19 adds four.
    EXPECT_EQ(grouped, 39);
    EXPECT_EQ(sameFuncAs(19), (std::vector<int>{20, 193, 198}));
    // An unknown number gives an empty list, the same answer as an attack that shares its body
    // with none.
    EXPECT_TRUE(sameFuncAs(14).empty());  // no such attack
}

// Comparing with an empty list rather than asking for emptiness makes a failed run print the
// faults themselves.
TEST(AttackRangeFile, TheShippedFileReadsWithoutAFault) {
    const AttackRangeFile read = readAttackRanges(ruleTableText("attack_ranges"));
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    EXPECT_EQ(read.ranges.size(), 114u);
}

constexpr std::string_view kRangeHeader = "no\treach\tfamily\tsame_func\n";
// Attack 1's reach: the cell ahead and its two neighbours.
constexpr std::string_view kReach =
    "00000000000/00000000000/00000000000/00001110000/00000.00000/"
    "00000000000/00000000000/00000000000/00000000000";

// Attack 5 names 7 before the line of 7 has been read, and this must not count as a fault.
TEST(AttackRangeFile, AReachReadsAsLinesAndSameFuncAsNumbers) {
    const std::string text = std::string(kRangeHeader) + "5\t" + std::string(kReach) +
                             "\tNearestShots\t7\n7\t" + std::string(kReach) + "\tNearestShots\t5\n";
    const AttackRangeFile read = readAttackRanges(text);
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    ASSERT_EQ(read.ranges.size(), 2u);
    // The file separates the nine lines with slashes, while the registry's pattern has line
    // breaks. Equality with attack 1 shows that the reader converts one into the other.
    EXPECT_EQ(read.ranges[0].pattern, *makeScriptRegistry().find("data.attack.1")->range);
    // The family is taken from the column of the line, not from the number: the catalogue lists
    // attack 5 under TargetEffects.
    EXPECT_EQ(read.ranges[0].family, ScriptFamily::NearestShots);
    EXPECT_EQ(read.ranges[0].sameFunc, std::vector<int>{7});
    EXPECT_EQ(read.ranges[1].sameFunc, std::vector<int>{5});
}

// Each faulty line follows one sound line (attack 5) and is named; a line whose same-func
// number names no attack stays in.
TEST(AttackRangeFile, AFaultyLineIsNamed) {
    const std::string reach(kReach);
    // Returns the sound reach with one of its lines, counted from 1, replaced by the given text.
    const auto withLine = [&](int line, const std::string& text) {
        std::string out = reach;
        out.replace(static_cast<std::size_t>(line - 1) * 12, 11, text);
        return out;
    };
    const struct {
        std::string line;
        std::string fault;
        // How many attacks remain: 1 when the faulty line is dropped and only attack 5 is left, 2
        // when the line is reported but kept.
        std::size_t kept;
    } cases[] = {
        {"x\t" + reach + "\tCellStrikes\t-", "no is no whole number: x", 1},
        {"5\t" + reach + "\tCellStrikes\t-", "number 5 does not follow 5", 1},
        {"4\t" + reach + "\tCellStrikes\t-", "number 4 does not follow 5", 1},
        {"6\t" + reach + "\tBigStrikes\t-", "family is no attack family: BigStrikes", 1},
        {"6\t" + reach + "\tStationaryBoss\t-", "family is no attack family: StationaryBoss", 1},
        {"6\t" + reach.substr(0, reach.rfind('/')) + "\tCellStrikes\t-", "reach has 8 lines, not 9",
         1},
        {"6\t" + withLine(2, "000000000000") + "\tCellStrikes\t-",
         "reach line 2 is 12 cells, not 11", 1},
        {"6\t" + withLine(4, "0001110000") + "\tCellStrikes\t-", "reach line 4 is 10 cells, not 11",
         1},
        {"6\t" + withLine(1, "00000200000") + "\tCellStrikes\t-",
         "reach line 1 holds other than 0, 1 and .", 1},
        {"6\t" + withLine(5, "0000.000000") + "\tCellStrikes\t-",
         "reach has the unit's . elsewhere than line 5, column 6", 1},
        {"6\t00000000000/00000.00000/00000000000/00000000000/00000/00000000000/00000000000/"
         "00000000000/00000000000\tCellStrikes\t-",
         "reach has the unit's . elsewhere than line 5, column 6", 1},
        {"6\t" + reach + "\tCellStrikes\t5;7", "same_func is no list of numbers: 5;7", 1},
        {"6\t" + reach + "\tCellStrikes\t5,9", "same_func names no attack: 9", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AttackRangeFile read = readAttackRanges(std::string(kRangeHeader) + "5\t" + reach +
                                                      "\tCellStrikes\t-\n" + c.line + "\n");
        // The whole list is compared, so a faulty line must give exactly one fault and the sound
        // line before it none.
        EXPECT_EQ(read.faults, std::vector<std::string>{"line 3: " + c.fault});
        EXPECT_EQ(read.ranges.size(), c.kept);
    }
}

}  // namespace
}  // namespace game
