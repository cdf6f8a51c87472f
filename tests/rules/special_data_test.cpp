/*
 * Checks the table of special records against the ids that must exist, the script registry, and
 * limits on its texts and numbers. An id goes through getSpecialData to a record,
 * specialModuleName turns the record's file into a module name, and that name is looked up in the
 * registry and in readsByModule. The id list and that map are kept by hand, so a new record or
 * script needs its entry here too. The fixture collects log lines, which lets tests tell a quiet
 * lookup from a reported miss. The SpecialTable tests hand text straight to readSpecials and look
 * at its rows and faults.
 */
#include "rules/special_data.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "rules/script_catalogue.h"
#include "rules/table_text.h"

namespace game {
namespace {

// Expands inclusive runs in the order given: {3, 5} adds 3, 4 and 5. Overlapping runs leave
// duplicates in the result, and a run whose end lies below its start adds nothing.
std::vector<int> ids(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [from, to] : runs)
        for (int id = from; id <= to; ++id) out.push_back(id);
    return out;
}

// Ids the character data may name, the random 1-13 of characters without a record, and the
// sample score battle's bosses (8, 9, 34).
const std::vector<int> kRequiredIds = ids({{1, 1},
                                           {3, 10},
                                           {12, 15},
                                           {17, 54},
                                           {56, 57},
                                           {59, 63},
                                           {65, 68},
                                           {71, 74},
                                           {77, 82},
                                           {84, 85},
                                           {100, 100},
                                           {1, 13},
                                           {8, 9},
                                           {34, 34}});

// Exactly these have a record (besides 0).
const std::set<int> kAllIds = [] {
    // The set drops the ids that overlapping runs repeat. Of the run 1-13 only 2 and 11 are new,
    // which brings the 75 ids of the earlier runs to 77.
    std::set<int> all(kRequiredIds.begin(), kRequiredIds.end());
    return all;
}();

// Bit flags, one for each record field a script may read, joined with |. For example kAbn | kPower
// | kTurn is 8 + 1 + 4 = 13, and reads & kTurn then tests for the turn field alone.
enum Reads : unsigned { kPower = 1, kAtb = 2, kTurn = 4, kAbn = 8, kSp = 16 };

// What each special script takes from its record.
const std::map<std::string, unsigned>& readsByModule() {
    // Built on the first call and shared afterwards. Keys must be spelled as specialModuleName
    // spells them, so "_13" needs its own entry beside the number 13. Scripts that read nothing
    // are still entered, with 0, because a missing key fails the tests below.
    static const std::map<std::string, unsigned> reads = [] {
        std::map<std::string, unsigned> m;
        auto set = [&m](std::initializer_list<int> files, unsigned fields) {
            for (int f : files) m["data.special." + std::to_string(f)] = fields;
        };
        set({1, 2, 18, 20, 6, 7, 32, 21}, kPower);
        set({3, 4, 22}, kPower | kTurn);
        set({28}, kPower | kTurn | kSp);
        set({25, 26, 34, 35}, kAbn | kPower | kTurn);
        set({8,  11, 13, 24, 27, 31, 37, 38, 40, 41, 42, 43, 44, 45,
             46, 47, 48, 49, 50, 51, 52, 53, 54, 66, 67, 69, 70, 71},
            kAtb | kPower);
        m["data.special._13"] = kAtb | kPower;
        set({14, 16, 72, 73, 74, 75, 76, 77, 78, 80, 82, 83, 84}, kPower);
        set({29, 36, 39, 68}, kAtb);
        set({0, 5, 9, 10, 12, 15, 17, 19, 23, 30, 33, 79, 81, 85}, 0);
        return m;
    }();
    return reads;
}

// UTF-8 code points.
std::size_t length(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them and they
    // are skipped. A kana of three bytes therefore counts once. The unsigned char keeps bytes from
    // 0x80 up from turning negative.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool hasNonAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

class SpecialDataTest : public ::testing::Test {
  protected:
    // The sink captures this fixture, so TearDown has to take it out again before the fixture is
    // destroyed; a later log line would otherwise write into a dead vector. The text arrives as a
    // view and is copied into an owned string.
    void SetUp() override {
        platform::Log::get().setSink(
            [this](platform::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override { platform::Log::get().resetSink(); }

    std::vector<std::string> lines;
};

TEST_F(SpecialDataTest, EveryRequiredIdHasARecordWithARegisteredScript) {
    const ScriptRegistry registry = makeScriptRegistry();
    for (int id : kRequiredIds) {
        SCOPED_TRACE(id);
        const SpecialRecord rec = getSpecialData(id);
        EXPECT_FALSE(rec.name.empty());
        EXPECT_FALSE(rec.dis.empty());
        // The lookup gives a pointer that is null for an unregistered name, so the ASSERT must
        // come before the script is dereferenced.
        const ActionScript* script = registry.find(specialModuleName(rec.file));
        ASSERT_NE(script, nullptr) << specialModuleName(rec.file);
        EXPECT_FALSE(script->range.has_value());
    }
    EXPECT_EQ(kAllIds.size(), 77u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SpecialDataTest, OnlyTheListedIdsHaveRecords) {
    // Id 0 passes although it has a record: its name is empty and kAllIds leaves it out, so both
    // sides are false.
    for (int id = -3; id <= 300; ++id) {
        EXPECT_EQ(!getSpecialData(id).name.empty(), kAllIds.count(id) == 1) << id;
    }
}

TEST_F(SpecialDataTest, NamesAndDescriptionsAreShortJapaneseAndAllDifferent) {
    std::set<std::string> names;
    std::set<std::string> descriptions;
    for (int id : kAllIds) {
        SCOPED_TRACE(id);
        const SpecialRecord rec = getSpecialData(id);
        EXPECT_TRUE(hasNonAscii(rec.name));
        EXPECT_TRUE(hasNonAscii(rec.dis));
        // Limits count code points, not bytes: eight kana take 24 bytes and still fit.
        EXPECT_LE(length(rec.name), 8u);
        EXPECT_LE(length(rec.dis), 20u);
        EXPECT_EQ(rec.dis.find('\n'), std::string::npos);
        EXPECT_TRUE(names.insert(rec.name).second) << "repeated name " << rec.name;
        EXPECT_TRUE(descriptions.insert(rec.dis).second) << "repeated dis " << rec.dis;
    }
}

TEST_F(SpecialDataTest, EveryScriptFileHasItsReadingsListed) {
    // Keeps the table above in step with the registered special scripts.
    std::set<std::string> listed;
    for (const auto& entry : readsByModule()) listed.insert(entry.first);
    std::set<std::string> registered;
    for (const std::string& name : makeScriptRegistry().names())
        if (name.rfind("data.special.", 0) == 0) registered.insert(name);
    // Comparing whole sets catches both directions: a registered script missing from the map, and
    // a map entry whose script is gone.
    EXPECT_EQ(listed, registered);
}

TEST_F(SpecialDataTest, FieldsEachScriptReadsAreSet) {
    const std::set<std::string> effects{"Confine", "AttackSupport", "Poison", "Paralysis",
                                        "Stranded"};
    for (int id : kAllIds) {
        const SpecialRecord rec = getSpecialData(id);
        const std::string module = specialModuleName(rec.file);
        SCOPED_TRACE(std::to_string(id) + " " + module);
        const auto it = readsByModule().find(module);
        ASSERT_NE(it, readsByModule().end());
        const unsigned reads = it->second;

        EXPECT_GE(rec.atb, 0);
        EXPECT_LE(rec.atb, 5);
        // Scripts with a status effect get a looser power rule, since an effect other than poison
        // may have power 0. Without kAbn the effect text must be empty, and a script that reads
        // power needs more than 0.
        if (reads & kAbn) {
            EXPECT_EQ(effects.count(rec.abn), 1u) << rec.abn;
            // The strength of a status effect: only poison has one.
            if (rec.abn == "Poison") {
                EXPECT_GT(rec.power, 0);
            }
            EXPECT_GE(rec.power, 0);
        } else {
            EXPECT_TRUE(rec.abn.empty()) << rec.abn;
            if (reads & kPower) {
                EXPECT_GT(rec.power, 0);
            }
        }
        if (reads & kTurn) {
            EXPECT_GE(rec.turn, 1);
        }
        if (reads & kSp) {
            EXPECT_GE(rec.sp, 1);
        }
        EXPECT_GE(rec.power, 0);
        EXPECT_FALSE(rec.chara.has_value());
        EXPECT_FALSE(rec.par.has_value());
    }
}

TEST_F(SpecialDataTest, RangesAreNoneOrASpecialRangeText) {
    for (int id : kAllIds) {
        const int range = getSpecialData(id).range;
        EXPECT_TRUE(range == 0 || (range >= 30 && range <= 54)) << id << ": " << range;
    }
}

TEST(SpecialTable, TheShippedFileReadsWithoutAFault) {
    const SpecialTable read = readSpecials(ruleTableText("specials"));
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    // The 77 ids of kAllIds and the record for 0.
    EXPECT_EQ(read.rows.size(), 78u);
}

TEST(SpecialTable, AFaultyLineIsNamedAndLeftOut) {
    const std::string header = "id\tfile\trange\tpower\tatb\tturn\tabn\tsp\tname\tdis\n";
    const SpecialTable read = readSpecials(header +
                                           "3\t_13\t30\t0.25\t1\t3\tPoison\t0\tA\t-\n"
                                           "4\t4\t30\t0,5\t1\t3\t-\t0\tB\tC\n"
                                           "5\t5\tx\t1\t1\t3\t-\t0\tB\tC\n"
                                           "2\t2\t0\t1\t0\t0\t-\t0\tB\tC\n");
    EXPECT_EQ(read.faults, (std::vector<std::string>{"line 3: power is no number: 0,5",
                                                     "line 4: range is no whole number: x",
                                                     "line 5: number 2 does not follow 3"}));
    ASSERT_EQ(read.rows.size(), 1u);
    const SpecialRecord& r = read.rows[0].record;
    EXPECT_EQ(r.file, SpecialFile(std::string("_13")));
    EXPECT_EQ(r.power, 0.25);
    EXPECT_EQ(r.abn, "Poison");
    // A lone dash in the text column stands for an empty text.
    EXPECT_EQ(r.dis, "");
}

TEST_F(SpecialDataTest, IdZeroIsNoSpecial) {
    const SpecialRecord rec = getSpecialData(0);
    EXPECT_EQ(rec.range, 0);
    EXPECT_EQ(rec.file, SpecialFile{0});
    EXPECT_EQ(specialModuleName(rec.file), "data.special.0");
    EXPECT_TRUE(rec.name.empty());
    EXPECT_TRUE(lines.empty()) << "0 is a record, not a miss";
}

// Alters the caller's record in four fields and looks the id up again, so a change that leaked
// into the shared table would show. The last check makes sure the comparison does see the altered
// fields.
TEST_F(SpecialDataTest, RecordsComeFreshOnEveryCall) {
    SpecialRecord rec = getSpecialData(40);
    const SpecialRecord original = rec;
    rec.power = 99;
    rec.name = "changed";
    rec.range = 7;
    rec.file = std::string("_13");
    EXPECT_EQ(getSpecialData(40), original);
    EXPECT_NE(getSpecialData(40), rec);
}

TEST_F(SpecialDataTest, TextIdsGiveTheSameRecords) {
    const std::vector<std::pair<std::string, int>> cases{
        {"0", 0}, {"8", 8}, {"13", 13}, {"34", 34}, {"100", 100}};
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(getSpecialData(text), getSpecialData(id)) << text;
    }
}

// Ids and file numbers are separate: id 13 uses the file text "_13", while id 60 uses the file
// number 13. Dropping the underscore would send both to the same script.
TEST_F(SpecialDataTest, TextFileThirteenNamesItsOwnModule) {
    const ScriptRegistry registry = makeScriptRegistry();
    const SpecialRecord text = getSpecialData(13);
    EXPECT_EQ(text.file, SpecialFile{std::string("_13")});
    EXPECT_EQ(specialModuleName(text.file), "data.special._13");
    const SpecialRecord number = getSpecialData(60);
    EXPECT_EQ(number.file, SpecialFile{13});
    EXPECT_EQ(specialModuleName(number.file), "data.special.13");
    EXPECT_NE(registry.find("data.special._13"), registry.find("data.special.13"));
}

TEST_F(SpecialDataTest, UnknownIdsGiveAnEmptyRecordAndReportOnce) {
    struct Case {
        std::string text;
        bool asNumber;
    };
    // The flag picks the overload, by number or by text. Text has to be a number as a whole, so
    // "12a" and " 7" are misses although std::stoi would accept both.
    const std::vector<Case> cases{{"555", true},  {"-77", true}, {"1000", true}, {"abc", false},
                                  {"12a", false}, {" 7", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the count of 1 belongs to this id alone.
        lines.clear();
        const SpecialRecord rec =
            c.asNumber ? getSpecialData(std::stoi(c.text)) : getSpecialData(c.text);
        EXPECT_EQ(rec, SpecialRecord{});
        EXPECT_EQ(rec.range, 0);
        EXPECT_EQ(specialModuleName(rec.file), "data.special.0");
        EXPECT_EQ(lines.size(), 1u);
        // A second miss on the same id stays quiet.
        if (c.asNumber)
            getSpecialData(std::stoi(c.text));
        else
            getSpecialData(c.text);
        EXPECT_EQ(lines.size(), 1u);
    }
}

}  // namespace
}  // namespace game
