/*
 * Checks the skill master and the functions that look skills up and match them to a unit's slots.
 * The expected data stands here a second time as a compact group table, which helpers expand into
 * ids and field maps to compare with what the getter answers. Small hand-written texts exercise
 * the table readers and their fault messages. The later tests pin down how keys compare, which
 * form an answer takes, and how the slot check and the callback walk differ when a slot is absent.
 */
#include "rules/skill_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/skill_data_table.h"
#include "rules/table_text.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---- helpers ---------------------------------------------------------------

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // Empty text gives no parts, not one empty part. The group table relies on this: a group with
    // "" as fields expects an empty map, and one with "" as kinds expects an empty set.
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // When no separator is left, at is npos and the huge length is cut by substr to the rest
        // of the text. The last part is therefore stored before the loop ends.
        parts.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}

// "2-19" or "24, 25, 26".
std::vector<int> parseIds(std::string_view text) {
    std::vector<int> ids;
    // The separator includes the blank, so "81, 88-90" splits into "81" and "88-90", giving 81,
    // 88, 89, 90.
    for (const std::string& part : split(text, ", ")) {
        const std::size_t dash = part.find('-');
        if (dash == std::string::npos) {
            ids.push_back(std::stoi(part));
        } else {
            // Both ends belong to the range: "20-22" gives 20, 21 and 22. A dash is read as a
            // range sign wherever it stands, so negative ids cannot be written in this notation.
            for (int id = std::stoi(part.substr(0, dash)); id <= std::stoi(part.substr(dash + 1));
                 ++id) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

// The set form sorts the ids and merges repeats. The placeholder test needs the sorted order for
// std::set_difference.
std::set<int> idSet(std::string_view text) {
    const std::vector<int> ids = parseIds(text);
    return {ids.begin(), ids.end()};
}

// Counts the characters of UTF-8 text by skipping continuation bytes, which have the bit pattern
// 10xxxxxx. A kana or kanji of three bytes counts as 1, so length limits apply to characters and
// not to bytes.
std::size_t codePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Counts matches that do not overlap, because the search resumes behind the match just found. The
// word must not be empty, or the search would stay at the same position forever.
std::size_t occurrences(const std::string& text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

// Gives a number one text form, with up to 12 significant digits and no trailing zeros. Expected
// and actual values both pass through here, so 2 and 2.0 both become "2" and 0.1 stays "0.1".
std::string number(double value) {
    std::ostringstream out;
    out.precision(12);
    out << value;
    return out.str();
}

// The fields a record carries, in the master table's notation.
std::map<std::string, std::string> carriedFields(const SkillRecord& r) {
    std::map<std::string, std::string> fields;
    // For range and power, 0 means that the record has no such value. The other fields are
    // optionals, where a stored 0 counts as carried: id 172 with atb 0 yields an "atb" entry of
    // "0", which differs from having no atb.
    if (r.range != 0) fields["range"] = number(r.range);
    if (r.power != 0) fields["power"] = number(r.power);
    if (r.par) fields["par"] = number(*r.par);
    if (r.caseName) fields["case"] = *r.caseName;
    if (r.atb) fields["atb"] = number(*r.atb);
    if (r.angle) fields["angle"] = *r.angle;
    if (r.attack) fields["attack"] = number(*r.attack);
    if (r.chara) fields["chara"] = number(*r.chara);
    if (r.y) fields["y"] = number(*r.y);
    if (r.pushing) fields["pushing"] = *r.pushing ? "true" : "false";
    if (r.turn) fields["turn"] = number(*r.turn);
    if (r.other) fields["other"] = *r.other ? "true" : "false";
    if (r.per) fields["per"] = number(*r.per);
    return fields;
}

// An id outside the master yields the default record, whose name is empty. Several tests use that
// empty name to tell whether an id exists.
SkillRecord recordOf(int id) {
    return getSkillData(id).record;
}

// ---- the master as the design table gives it --------------------------------

// ids, kinds, type ("" = none), other fields; "a/b/c" are values of consecutive ids.
struct MasterGroup {
    // first and last are both part of the group. Groups must stand in ascending order without
    // overlap, since the ids they yield are compared as an ordered list.
    int first;
    int last;
    // Kind names are separated by a comma and a blank, and each id of the group belongs to all of
    // them.
    const char* kinds;
    const char* type;
    // Fields are separated by "; ", each a name, a blank and its values. A single value holds for
    // the whole group: for 20 to 22, "power 3; par 30/50/80" gives power 3 to all three ids and
    // par 30 to 20, 50 to 21 and 80 to 22.
    const char* fields;
};

// clang-format off
constexpr MasterGroup kMaster[] = {
    {1, 1, "frontLine", "Passive", ""},
    {2, 19, "heal", "Step", "range 1/1/1/2/2/2/3/3/3/4/4/4/5/5/5/6/6/6; power 0.5/0.7/1/0.4/0.6/0.8/0.3/0.4/0.5/0.3/0.4/0.5/0.3/0.4/0.5/0.4/0.6/0.8"},
    {20, 22, "Confine", "Hit", "power 3; par 30/50/80"},
    {23, 23, "ConfineGard", "Passive", ""},
    {24, 26, "Knockback", "Hit", "par 30/50/80; angle front"},
    {27, 27, "KnockbackGard", "Passive", ""},
    {28, 28, "ConfineGard, KnockbackGard, BlowGard, PoisonGard, ParalysisGard, StrandedGard", "Passive", ""},
    {29, 31, "Knockback", "Hit", "par 30/50/80; angle side"},
    {32, 37, "Blow", "Hit", "par 30/50/80/30/50/80; angle front/front/front/side/side/side"},
    {38, 38, "BlowGard", "Passive", ""},
    {39, 41, "Avoid", "Passive", "par 30/60/90"},
    {42, 44, "AttackSupport", "Attack", "range 2; power 0.1/0.3/0.5"},
    {45, 53, "AttackSupport", "Attack", "range 3/3/3/4/4/4/6/6/6; power 0.1/0.3/0.5/0.1/0.3/0.5/0.5/0.5/0.5; par 100"},
    {54, 56, "Critical", "Attack", "power 1.5/2/2.5; par 10"},
    {57, 57, "Rush", "Attack", "range 8"},
    {58, 58, "Warp", "Attack", "range 9"},
    {59, 59, "Jump", "Attack", "range 10"},
    {60, 60, "SetTrap", "Step", "range 5; case SpiderSilk"},
    {61, 63, "SetTrap", "Step", "range 5; power 0.1/0.2/0.3; case Thorn"},
    {64, 64, "BlockBreak", "Attack", "range 7"},
    {65, 65, "Scapegoat", "Passive", "range 4"},
    {66, 66, "Sacrifice", "Passive", "range 4"},
    {67, 69, "BreakHeal", "Passive", "power 0.1/0.2/0.3"},
    {70, 70, "Suck", "Hit", "power 0.25"},
    {71, 76, "Poison", "Hit", "power 0.1/0.1/0.1/0.3/0.3/0.3; par 30/50/80/5/10/15"},
    {77, 77, "PoisonGard", "Passive", ""},
    {78, 78, "Floating", "Passive", ""},
    {79, 79, "GoldPlus", "Attack", ""},
    {80, 80, "PortionPlus", "Passive", ""},
    {81, 81, "Pilfer", "Hit", "power 10; par 30"},
    {82, 82, "Hitting", "Passive", ""},
    {83, 83, "DamageReflection", "Passive", ""},
    {84, 86, "DamageReduction", "Passive", "power 0.3/0.5/0.8; par 50"},
    {87, 87, "WarpBack", "Attack", "range 9"},
    {88, 90, "Paralysis", "Hit", "power 10; par 30/50/80"},
    {91, 91, "ParalysisGard", "Passive", ""},
    {92, 94, "Stranded", "Hit", "power 5; par 30/50/80"},
    {95, 95, "StrandedGard", "Passive", ""},
    {96, 96, "KnockbackGard, BlowGard", "Passive", ""},
    {97, 100, "HealAbn", "Step", "range 3; case Confine/Poison/Paralysis/Stranded"},
    {101, 101, "HeartSteal", "Attack", "range 4"},
    {102, 102, "Attracted", "Attack", "range 8"},
    {103, 103, "StandAlone", "Attack", "range 4"},
    {104, 104, "Expected", "Attack", "range 4"},
    {105, 105, "Adversity", "Attack", ""},
    {106, 106, "FollowAttack", "Attack", ""},
    {107, 109, "EXP", "Passive", "power 5/10/25"},
    {110, 114, "Absorption", "Passive", "atb 1/2/3/4/5"},
    {115, 115, "DamageReduction", "Passive", "power 0.5; par 100"},
    {116, 117, "", "Passive", "power 40/55"},
    {118, 120, "SaleUp", "Passive", "power 500/2000/9000"},
    {121, 123, "Relative", "Passive", "range 11/11/12; power 1; chara 78/79/77"},
    {124, 129, "Killer", "Attack", "power 2; atb 0/1/2/3/4/5"},
    {130, 135, "AttributeHalf", "Passive", "power 0.5; atb 0/1/2/3/4/5"},
    {136, 137, "Rush", "Attack", "range 18/19"},
    {138, 139, "ShockWave", "Attack", "range 4; power 0.25; pushing false/true"},
    {140, 140, "Withdrawal", "Attack", "y 1"},
    {141, 141, "DamageReduction", "Passive", "power 1; par 50"},
    {142, 142, "Explosion", "", "power 0.2; pushing false"},
    {144, 144, "SetTrap", "Step", "range 5; case ParalysisTrap; turn 3"},
    {146, 146, "Suck", "Hit", "power 0.25; other true"},
    {147, 147, "CounterRelease", "Passive", "range 4; power 0.3; case Poison"},
    {151, 153, "Avoid, Pilfer, Withdrawal", "Passive", "power 10; par 30/60/90; y 1"},
    {154, 156, "Adversity, Impregnable", "Passive", "range 28; power 0.4/0.5/0.6; chara 0"},
    {157, 159, "Impregnable", "Passive", "range 28; power 0.4/0.5/0.6; chara 0"},
    {160, 162, "Knockback, Stranded, FirstAfterAttack", "Passive", "power 5; par 30; case over; angle front; attack 1.2/1.35/1.5"},
    {163, 165, "Hitting, FollowAttack, FirstAfterAttack", "Passive", "case under; attack 1.2/1.35/1.5"},
    {166, 171, "FirstAfterAttack", "Attack", "case under/under/under/over/over/over; attack 1.2/1.35/1.5/1.2/1.35/1.5"},
    {172, 172, "Absorption", "Passive", "atb 0"},
    {173, 174, "Wait", "Passive", "turn 3/2"},
    {175, 175, "Impregnable", "Passive", "range 28; power 0.9; chara 0"},
    {176, 176, "Withdrawal", "Attack", "y -1"},
    {177, 177, "PoisonGard, ParalysisGard, Absorption", "Passive", "atb 3"},
};

// clang-format on

std::vector<int> masterIds() {
    // The ids come out in table order and are not sorted here, so a misplaced group shows up when
    // the list is compared with the ascending one.
    std::vector<int> ids;
    for (const MasterGroup& group : kMaster) {
        for (int id = group.first; id <= group.last; ++id) ids.push_back(id);
    }
    return ids;
}

// The expected fields of each id of a group, from the "a/b/c" notation.
std::vector<std::map<std::string, std::string>> expectedFields(const MasterGroup& group) {
    // The added 1 counts the last id too: the group 20 to 22 has three ids. The result holds one
    // map per id, and id n is found at index n - first.
    const std::size_t count = static_cast<std::size_t>(group.last - group.first + 1);
    std::vector<std::map<std::string, std::string>> fields(count);
    for (const std::string& field : split(group.fields, "; ")) {
        // The first blank ends the field name, and what follows it is the value list.
        const std::size_t space = field.find(' ');
        const std::string name = field.substr(0, space);
        std::vector<std::string> values = split(field.substr(space + 1), "/");
        // A value list must be a single value or have one value per id. Two values for a group of
        // three would leave it open which id gets which.
        EXPECT_TRUE(values.size() == 1 || values.size() == count) << field;
        for (std::size_t i = 0; i < count; ++i) {
            std::string value = values.size() == 1 ? values[0] : values[i];
            // A value that starts with a digit or a minus is rewritten by number(), so it takes
            // the same form as in carriedFields(). Words such as front, over or true stay as they
            // are. The minus matters for id 176, whose y is -1.
            const bool numeric =
                !value.empty() &&
                (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-');
            fields[i][name] = numeric ? number(std::stod(value)) : value;
        }
    }
    return fields;
}

// ---- data checks -----------------------------------------------------------

TEST(SkillMaster, TheShippedFileReadsWithoutAFault) {
    const skill_table::SkillFile read = skill_table::readSkills(ruleTableText("skills"));
    // Comparing with an empty list, instead of asking whether the list is empty, makes a failure
    // print the fault messages themselves.
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    // Ids run from 1 to 177 with five gaps, which leaves 172 records.
    EXPECT_EQ(read.records.size(), 172u);
    const skill_table::KindFile kinds = skill_table::readSkillKinds(ruleTableText("skill_kinds"));
    EXPECT_EQ(kinds.faults, std::vector<std::string>{});
    EXPECT_EQ(kinds.kinds.size(), 54u);
    const skill_table::CategoryFile categories =
        skill_table::readSkillCategories(ruleTableText("skill_categories"));
    EXPECT_EQ(categories.faults, std::vector<std::string>{});
    EXPECT_EQ(categories.categories.size(), 14u);
}

TEST(SkillMaster, KindAndCategoryListsReadByCommas) {
    // Columns are separated by tabs and list entries by a bare comma, unlike the ", " of the group
    // table in this test.
    const skill_table::KindFile kinds =
        skill_table::readSkillKinds("kind\tids\nheal\t2,3\nbad\t4,x\n");
    EXPECT_EQ(kinds.faults, std::vector<std::string>{"line 3: a skill id is no whole number: x"});
    ASSERT_EQ(kinds.kinds.size(), 1u);
    EXPECT_EQ(kinds.kinds[0].ids, (std::vector<int>{2, 3}));
    // A lone "-" stands for an empty list, not for a kind of that name. Such a category is still
    // kept and reports no fault.
    const skill_table::CategoryFile categories =
        skill_table::readSkillCategories("category\tkinds\nA\theal,Warp\nB\t-\n");
    EXPECT_EQ(categories.faults, std::vector<std::string>{});
    ASSERT_EQ(categories.categories.size(), 2u);
    EXPECT_EQ(categories.categories[0].kinds, (std::vector<std::string_view>{"heal", "Warp"}));
    EXPECT_TRUE(categories.categories[1].kinds.empty());
}

TEST(SkillMaster, AFaultyLineIsNamedAndLeftOut) {
    // The file has 17 columns, with power before range. A "-" in an optional column means that the
    // record does not carry the field.
    const std::string header =
        "id\tname\tdis\ttype\tpower\trange\tpar\tcase\tatb\tangle\tattack\tchara\ty\t"
        "pushing\tturn\tother\tper\n";
    // The first row is sound and fills most optional columns. Each of the other three has one
    // flaw: a flag that is neither true nor false, a par that is no number, and an id lower than
    // one before it.
    const skill_table::SkillFile read = skill_table::readSkills(
        header +
        "7\tA\tB\tHit\t0.5\t2\t30\tPoison\t-\tfront\t1.5\t-\t-1\ttrue\t-\tfalse\t-\n"
        "8\tA\tB\tHit\t0.5\t2\t-\t-\t-\t-\t-\t-\t-\tyes\t-\t-\t-\n"
        "9\tA\tB\tHit\t0.5\t2\tx\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "6\tA\tB\tHit\t0\t0\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n");
    // Ids must rise from row to row. The last message compares 6 with 7 and not with 9, which
    // shows that rows left out for a fault do not move the number the next id is measured against.
    EXPECT_EQ(read.faults, (std::vector<std::string>{"line 3: pushing is not of its form: yes",
                                                     "line 4: par is not of its form: x",
                                                     "line 5: number 6 does not follow 7"}));
    ASSERT_EQ(read.records.size(), 1u);
    const SkillRecord& r = read.records[0].record;
    EXPECT_EQ(r.power, 0.5);
    EXPECT_EQ(r.par, 30);
    EXPECT_EQ(r.caseName, "Poison");
    // "-" becomes an absent value, while the "false" under other is a present value of false. The
    // two must not be merged.
    EXPECT_EQ(r.atb, std::nullopt);
    EXPECT_EQ(r.attack, 1.5);
    EXPECT_EQ(r.y, -1);
    EXPECT_EQ(r.pushing, true);
    EXPECT_EQ(r.other, false);
    EXPECT_EQ(r.per, std::nullopt);
}

TEST(SkillMaster, HoldsExactlyTheListedIds) {
    const std::vector<int> ids = masterIds();
    EXPECT_EQ(ids.size(), 172u);

    std::vector<int> expected;
    // These five ids are gaps inside the range, not ids past its end. The getter has to treat them
    // like any other unknown id.
    const std::set<int> missing = {143, 145, 148, 149, 150};
    for (int id = 1; id <= 177; ++id) {
        if (!missing.contains(id)) expected.push_back(id);
    }
    // The vectors are compared element by element, so this checks the order of the group table as
    // well as its content.
    EXPECT_EQ(ids, expected);

    // The loaded table must hold the same ids in the same order. Checking the group table first
    // tells whether a mismatch lies in the expectation or in the data.
    std::vector<int> tableIds;
    for (const auto& entry : skill_table::skillRecords()) tableIds.push_back(entry.id);
    EXPECT_EQ(tableIds, expected);

    // The probe runs past both ends, so negative numbers, 0, the gaps and ids above 177 are all
    // asked for. The binary search needs a sorted list, which the ascending loop above has built.
    for (int id = -5; id <= 300; ++id) {
        const bool listed = std::binary_search(expected.begin(), expected.end(), id);
        EXPECT_EQ(!recordOf(id).name.empty(), listed) << id;
    }
}

TEST(SkillMaster, FieldsFollowTheGroupTable) {
    for (const MasterGroup& group : kMaster) {
        const auto fields = expectedFields(group);
        for (int id = group.first; id <= group.last; ++id) {
            SCOPED_TRACE(id);
            // Whole maps are compared, so a field that the record carries but the group table does
            // not list fails the test just as a missing one does.
            EXPECT_EQ(carriedFields(recordOf(id)),
                      fields[static_cast<std::size_t>(id - group.first)]);
        }
    }
}

TEST(SkillMaster, TypeLabelsFollowTheGroupTableAndCount) {
    std::map<std::string, int> counts;
    for (const MasterGroup& group : kMaster) {
        for (int id = group.first; id <= group.last; ++id) {
            const std::string type = recordOf(id).type;
            // Counting the labels beside the comparison catches a group whose label was changed in
            // both places by mistake, as the totals would no longer fit.
            ++counts[type];
            // The one record the table leaves unlabelled acts after a hit.
            EXPECT_EQ(type, *group.type != '\0' ? group.type : "Hit") << id;
        }
    }
    // The group table labels 30 ids as Hit, and the added 1 is id 142, whose type is left empty
    // there. The four totals add up to 172.
    const std::map<std::string, int> expected = {
        {"Passive", 69}, {"Attack", 45}, {"Hit", 30 + 1}, {"Step", 27}};
    EXPECT_EQ(counts, expected);
}

TEST(SkillMaster, KindsOfEachIdFollowTheGroupTable) {
    for (const MasterGroup& group : kMaster) {
        const std::vector<std::string> listed = split(group.kinds, ", ");
        const std::set<std::string> expected(listed.begin(), listed.end());
        for (int id = group.first; id <= group.last; ++id) {
            // The kind table maps a kind to ids, so the kinds of one id are found by asking each
            // kind whether it holds the id. For 28 this collects six names, for 116 none. Using
            // sets makes the order of the names irrelevant.
            std::set<std::string> actual;
            for (const auto& kind : skill_table::skillKinds()) {
                const std::string name(kind.kind);
                if (checkSkillNo(id, getSkillData(name))) actual.insert(name);
            }
            EXPECT_EQ(actual, expected) << id;
        }
    }
}

TEST(SkillMaster, KindListsAreWhatTheGetterAnswers) {
    // Which ids a kind holds is checked against the group table above; here
    // the getter must serve the kind table as it stands.
    const auto& kinds = skill_table::skillKinds();
    ASSERT_EQ(kinds.size(), 54u);
    std::set<std::string> names;
    for (const auto& kind : kinds) {
        const std::string name(kind.kind);
        SCOPED_TRACE(name);
        // insert() reports false for a name already present, which is how a repeated kind is
        // noticed.
        EXPECT_TRUE(names.insert(name).second) << "listed twice";
        const SkillData answer = getSkillData(name);
        EXPECT_EQ(answer.form, SkillDataForm::SkillIds);
        EXPECT_EQ(answer.ids, kind.ids);
        // Ascending ids are a rule of the kind table. The callers' lists keep this order, since
        // the line above requires the answer to match the table entry by entry.
        EXPECT_TRUE(std::is_sorted(kind.ids.begin(), kind.ids.end()));
        // A kind may not name a gap or an id past the end, as such an id would yield a record
        // without a name.
        for (int id : answer.ids) EXPECT_FALSE(recordOf(id).name.empty()) << id;
    }
}

TEST(SkillMaster, CategoriesNameKindsAndAreWhatTheGetterAnswers) {
    const auto& categories = skill_table::skillCategories();
    ASSERT_EQ(categories.size(), 14u);
    std::map<std::string, int> categoriesOfKind;
    for (const auto& category : categories) {
        const std::string name(category.category);
        SCOPED_TRACE(name);
        const SkillData answer = getSkillData(name);
        EXPECT_EQ(answer.form, SkillDataForm::KindNames);
        // The table holds string views and the answer holds strings, so the views are copied into
        // strings before the comparison. Order counts here too, because the callback walk follows
        // it.
        EXPECT_EQ(answer.kinds,
                  std::vector<std::string>(category.kinds.begin(), category.kinds.end()));
        for (std::string_view kind : category.kinds) {
            // The tally serves the two checks after the loop: which kinds stand in two categories,
            // and which stand in none.
            ++categoriesOfKind[std::string(kind)];
            // A name listed in a category must itself answer with ids. A misspelt name would
            // answer with a default record, and a category's name with kind names, so both fail
            // here.
            EXPECT_EQ(getSkillData(std::string(kind)).form, SkillDataForm::SkillIds) << kind;
        }
    }
    // Two kinds are consulted at two moments; fifteen are only tested one at a time.
    EXPECT_EQ(categoriesOfKind["Suck"], 2);
    EXPECT_EQ(categoriesOfKind["AttributeHalf"], 2);
    std::set<std::string> uncategorised;
    for (const auto& kind : skill_table::skillKinds()) {
        // contains() asks without changing the map, whereas the index operator would add the kind
        // with a count of 0.
        if (!categoriesOfKind.contains(std::string(kind.kind))) uncategorised.emplace(kind.kind);
    }
    // With 54 kinds in all and these 15 outside, 39 kinds stand in at least one category. A new
    // kind must join a category or this list.
    const std::set<std::string> expected = {
        "frontLine", "ConfineGard",   "KnockbackGard", "BlowGard", "Scapegoat",
        "Sacrifice", "PoisonGard",    "Floating",      "GoldPlus", "PortionPlus",
        "Hitting",   "ParalysisGard", "StrandedGard",  "EXP",      "SaleUp"};
    EXPECT_EQ(uncategorised, expected);
}

TEST(SkillMaster, ValuesStayInsideTheirStatedSets) {
    // These sets restate the values in use, so a new value in the master needs an entry here as
    // well as in the group table. 0 is included because a record without a range stores 0.
    const std::set<int> ranges = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 28};
    const std::set<int> pars = {5, 10, 15, 30, 50, 60, 80, 90, 100};
    const std::set<std::string> cases = {"SpiderSilk", "Thorn",  "ParalysisTrap",
                                         "Confine",    "Poison", "Paralysis",
                                         "Stranded",   "over",   "under"};
    // The lookup compares doubles exactly, so the value read from the table has to equal the
    // literal and not just lie near it.
    const std::set<double> attacks = {1.2, 1.35, 1.5};
    const std::set<int> charas = {0, 77, 78, 79};
    std::set<int> withoutKind;
    for (int id : masterIds()) {
        SCOPED_TRACE(id);
        const SkillRecord r = recordOf(id);
        // A power of 0 means none and is skipped. The bounds span shares such as 0.1 as well as
        // plain amounts up to the 9000 of id 120, so they catch gross slips rather than small
        // ones.
        if (r.power != 0) {
            EXPECT_TRUE(r.power >= 0.1 && r.power <= 9000);
        }
        EXPECT_TRUE(ranges.contains(r.range));
        if (r.par) {
            EXPECT_TRUE(pars.contains(*r.par));
        }
        if (r.caseName) {
            EXPECT_TRUE(cases.contains(*r.caseName));
        }
        if (r.atb) {
            EXPECT_TRUE(*r.atb >= 0 && *r.atb <= 5);
        }
        if (r.angle) {
            EXPECT_TRUE(*r.angle == "front" || *r.angle == "side");
        }
        if (r.attack) {
            EXPECT_TRUE(attacks.contains(*r.attack));
        }
        if (r.chara) {
            EXPECT_TRUE(charas.contains(*r.chara));
        }
        if (r.y) {
            EXPECT_TRUE(*r.y == 1 || *r.y == -1);
        }
        if (r.turn) {
            EXPECT_TRUE(*r.turn == 2 || *r.turn == 3);
        }
        // Where the field is present it must be true; a record without the property leaves it out
        // instead of storing false.
        if (r.other) {
            EXPECT_TRUE(*r.other);
        }
        // No record of the master fills this field. One that did would also add a "per" entry in
        // carriedFields() and fail the comparison with the group table.
        EXPECT_FALSE(r.per);
        bool inKind = false;
        for (const auto& kind : skill_table::skillKinds())
            inKind = inKind || checkSkillNo(id, getSkillData(std::string(kind.kind)));
        if (!inKind) withoutKind.insert(id);
    }
    // These two ids have an empty kinds column in the group table. Another id that turns up here
    // has been left out of the kind table and no kind check would find it.
    EXPECT_EQ(withoutKind, (std::set<int>{116, 117}));
}

TEST(SkillMaster, NamesAreShortJapaneseAndDistinct) {
    std::set<std::string> names;
    for (int id : masterIds()) {
        const std::string name = recordOf(id).name;
        EXPECT_TRUE(names.insert(name).second) << id << " " << name;
        // The length is counted in characters, from 2 to 12. A name of twelve kanji passes
        // although it takes 36 bytes.
        EXPECT_GT(codePoints(name), 1u) << id;
        EXPECT_LE(codePoints(name), 12u) << id;
        // One byte outside ASCII is enough, so names with a Latin suffix such as "Lv1" pass and a
        // purely Latin name does not. The cast to unsigned char is needed because plain char may
        // be signed, and a negative value would never reach 0x80.
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        })) << id;
    }
    EXPECT_EQ(names.size(), 172u);
}

TEST(SkillMaster, DescriptionsAreSingleShortLinesAndDistinct) {
    // The material skills share the descriptions their screens quote.
    const std::map<int, std::string> shared = {{107, "強化素材として使う際のEXPアップ"},
                                               {108, "強化素材として使う際のEXPアップ"},
                                               {109, "強化素材として使う際のEXPアップ"},
                                               {118, "売却価格がアップ"},
                                               {119, "売却価格がアップ"},
                                               {120, "売却価格がアップ"}};
    std::set<std::string> seen;
    for (int id : masterIds()) {
        SCOPED_TRACE(id);
        const std::string dis = recordOf(id).dis;
        EXPECT_FALSE(dis.empty());
        EXPECT_EQ(dis.find('\n'), std::string::npos);
        EXPECT_LE(codePoints(dis), 30u) << dis;
        // Ids in the shared map must carry exactly the given text and are not entered in seen, as
        // their repeats are intended. Any other id must bring a text that no earlier unshared id
        // has used.
        if (auto it = shared.find(id); it != shared.end()) {
            EXPECT_EQ(dis, it->second);
        } else {
            EXPECT_TRUE(seen.insert(dis).second) << dis;
        }
    }
}

TEST(SkillMaster, MaterialSkillsCarryTheirQuotedNames) {
    // These ids share one description per group of three, so the name is what tells the levels
    // apart.
    const std::vector<std::pair<int, std::string>> names = {
        {107, "蓄えた経験Lv1"}, {108, "蓄えた経験Lv2"}, {109, "蓄えた経験Lv3"},
        {118, "蓄えたゼニLv1"}, {119, "蓄えたゼニLv2"}, {120, "蓄えたゼニLv3"}};
    for (const auto& [id, name] : names) EXPECT_EQ(recordOf(id).name, name) << id;
}

TEST(SkillMaster, PlaceholdersStandExactlyWhereShown) {
    // Ids whose description contains the placeholder "par". The ranges add up to 3 + 3 + 9 + 3 + 3
    // + 6 + 1 + 3 + 3 + 1 = 35, which the assertion below confirms before the list is used.
    const std::set<int> showsPar =
        idSet("20-22, 24-26, 29-37, 39-41, 54-56, 71-76, 81, 88-90, 92-94, 141");
    // Ids that carry a par value but do not mention it in their description. Together with
    // showsPar they must make up all ids with a par.
    const std::set<int> hidesPar = idSet("45-53, 84-86, 115, 151-153, 160-162");
    ASSERT_EQ(showsPar.size(), 35u);
    std::set<int> withPar;
    std::set<int> withPlaceholder;
    std::set<int> withName;
    for (int id : masterIds()) {
        SCOPED_TRACE(id);
        const SkillRecord r = recordOf(id);
        if (r.par) withPar.insert(id);
        // The placeholders are plain words inside the text, so counting the substring finds them.
        // Any other use of "par" or "name" in a description would be counted as well.
        const std::size_t pars = occurrences(r.dis, "par");
        const std::size_t names = occurrences(r.dis, "name");
        if (pars > 0) {
            withPlaceholder.insert(id);
            EXPECT_EQ(pars, 1u);
            // A placeholder needs a value to stand in for it, so par must be present here and
            // chara in the branch for "name".
            EXPECT_TRUE(r.par);
        }
        if (names > 0) {
            withName.insert(id);
            EXPECT_EQ(names, 1u);
            EXPECT_TRUE(r.chara);
        }
    }
    EXPECT_EQ(withPlaceholder, showsPar);
    // The reverse does not hold for chara: ids 154 to 159 and 175 carry a chara of 0, yet their
    // descriptions have no "name".
    EXPECT_EQ(withName, (std::set<int>{121, 122, 123}));
    std::set<int> silent;
    // Takes the ids that show par away from those that carry it. Id 20 is in both and drops out;
    // id 45 carries par 100 without showing it and stays. Both inputs must be sorted, which
    // std::set provides.
    std::set_difference(withPar.begin(), withPar.end(), showsPar.begin(), showsPar.end(),
                        std::inserter(silent, silent.begin()));
    EXPECT_EQ(silent, hidesPar);
}

// ---- lookup forms ----------------------------------------------------------

TEST(SkillKey, ComparesByValueAndKind) {
    struct Case {
        SkillKey a;
        SkillKey b;
        bool equal;
    };
    // A key is empty, a number or a text, and keys of different sorts are never equal here, even
    // 12 and "12". An empty key differs from both 0 and "", and a null character pointer makes an
    // empty key, not an empty text.
    const Case cases[] = {
        {12, 12, true},
        {12, "12", false},
        {"12", "12", true},
        {12, 13, false},
        {SkillKey(), SkillKey(), true},
        {SkillKey(), 0, false},
        {SkillKey(), "", false},
        {std::string("heal"), std::string_view("heal"), true},
        {static_cast<const char*>(nullptr), SkillKey(), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << i;
    }
    EXPECT_EQ(SkillKey(12).number(), 12);
    // Reading a key as the wrong sort gives 0 or an empty text. The digits in "12" are not
    // converted, so a result of 0 does not prove that the key held a number.
    EXPECT_EQ(SkillKey("12").number(), 0);
    EXPECT_EQ(SkillKey("heal").text(), "heal");
    EXPECT_EQ(SkillKey(7).text(), "");
}

TEST(GetSkillData, AnswersByKeyForm) {
    struct Case {
        const char* label;
        SkillKey key;
        // The form says which part of the answer counts. An unknown key has the form Record too,
        // so the form alone does not tell whether something was found.
        SkillDataForm form;
        std::size_t listSize;
        // True where the answer must hold a record from the master, false where it must hold the
        // default one.
        bool realRecord;
    };
    // A number is looked up as an id, a text as a kind or category name. Digits given as text
    // match neither, and names are matched with their exact case. "heal" has 18 ids, namely 2 to
    // 19, while "AttackFirst" exists but lists nothing, which its form KindNames shows.
    const Case cases[] = {
        {"record by number", 12, SkillDataForm::Record, 0, true},
        {"record 1", 1, SkillDataForm::Record, 0, true},
        {"record 177", 177, SkillDataForm::Record, 0, true},
        {"digits as text", "12", SkillDataForm::Record, 0, false},
        {"kind", "heal", SkillDataForm::SkillIds, 18, false},
        {"kind outside categories", "frontLine", SkillDataForm::SkillIds, 1, false},
        {"category", "StepSkill", SkillDataForm::KindNames, 3, false},
        {"empty category", "AttackFirst", SkillDataForm::KindNames, 0, false},
        {"zero", 0, SkillDataForm::Record, 0, false},
        {"negative", -1, SkillDataForm::Record, 0, false},
        {"gap 143", 143, SkillDataForm::Record, 0, false},
        {"gap 145", 145, SkillDataForm::Record, 0, false},
        {"gap 148", 148, SkillDataForm::Record, 0, false},
        {"gap 149", 149, SkillDataForm::Record, 0, false},
        {"gap 150", 150, SkillDataForm::Record, 0, false},
        {"above the master", 178, SkillDataForm::Record, 0, false},
        {"empty text", "", SkillDataForm::Record, 0, false},
        {"kind in other case", "Heal", SkillDataForm::Record, 0, false},
        {"category in other case", "stepskill", SkillDataForm::Record, 0, false},
        {"type label", "Passive", SkillDataForm::Record, 0, false},
        {"field name", "name", SkillDataForm::Record, 0, false},
        {"no key", SkillKey(), SkillDataForm::Record, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SkillData answer = getSkillData(c.key);
        EXPECT_EQ(answer.form, c.form);
        EXPECT_EQ(answer.list().size(), c.listSize);
        // The answer's record must equal the default exactly when no real one is expected. This
        // covers list answers as well: they leave the record at its default.
        EXPECT_EQ(answer.record == SkillRecord{}, !c.realRecord);
        // The list that does not belong to the form must stay empty, so a caller cannot pick up
        // ids from a category or names from a record.
        if (c.form != SkillDataForm::SkillIds) {
            EXPECT_THAT(answer.ids, IsEmpty());
        }
        if (c.form != SkillDataForm::KindNames) {
            EXPECT_THAT(answer.kinds, IsEmpty());
        }
    }
}

TEST(GetSkillData, DefaultRecordIsEmpty) {
    const SkillRecord r = getSkillData(143).record;
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.dis, "");
    EXPECT_EQ(r.range, 0);
    // The default type is the text "0" and not an empty one, so testing the type for emptiness
    // would not detect a missing record.
    EXPECT_EQ(r.type, "0");
    EXPECT_EQ(r.power, 0);
    EXPECT_TRUE(carriedFields(r).empty());
}

TEST(GetSkillData, ListsHoldKeysOfTheirKind) {
    // list() turns ids into number keys and kind names into text keys and keeps the table's order.
    // As the two sorts never compare equal, an id cannot match an entry of a category.
    EXPECT_THAT(getSkillData("Rush").list(),
                ElementsAre(SkillKey(57), SkillKey(136), SkillKey(137)));
    EXPECT_THAT(getSkillData("AttackAfter").list(),
                ElementsAre(SkillKey("ShockWave"), SkillKey("Withdrawal")));
    // A record read as a list is empty.
    EXPECT_THAT(getSkillData(2).list(), IsEmpty());
}

TEST(GetSkillData, GivesAFreshAnswerOnEveryCall) {
    SkillData first = getSkillData(2);
    // The second answer is taken before the first is changed. If both shared one record, the new
    // power would show up in it.
    const SkillData second = getSkillData(2);
    first.record.power = 99;
    first.record.name = "changed";
    first.record.par = 1;
    EXPECT_EQ(second.record.power, 0.5);
    EXPECT_EQ(getSkillData(2).record, second.record);
    // Id 2 has no par in the master, so a value here could come only from the change made to the
    // first answer.
    EXPECT_FALSE(getSkillData(2).record.par);

    SkillData ids = getSkillData("Wait");
    ids.ids.push_back(1);
    EXPECT_THAT(getSkillData("Wait").ids, ElementsAre(173, 174));

    SkillData kinds = getSkillData("HitAvoid");
    kinds.kinds.clear();
    EXPECT_THAT(getSkillData("HitAvoid").kinds, ElementsAre("Avoid"));

    // The default record deserves its own check: a shared fallback, once changed, would alter the
    // answer for each unknown key after it.
    SkillData fallback = getSkillData(0);
    fallback.record.range = 5;
    EXPECT_EQ(getSkillData(0).record.range, 0);
}

// ---- checks ----------------------------------------------------------------

TEST(CheckSkillNo, MatchesByValueAndKind) {
    struct Case {
        const char* label;
        SkillKey id;
        std::vector<SkillKey> list;
        bool expected;
    };
    // Matching follows the key comparison, so a number never matches its own digits as text. In
    // the mixed list the "7" is passed over and the 7 behind it matches, which shows that a key of
    // another sort does not end the search.
    const std::vector<Case> cases = {
        {"number in numbers", 12, {11, 12}, true},
        {"number against its text", 12, {"12"}, false},
        {"text against its number", "12", {12}, false},
        {"text in texts", "Avoid", {"Avoid"}, true},
        {"absent", 5, {1, 2, 3}, false},
        {"empty list", 1, {}, false},
        {"mixed list", 7, {"7", 7}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(checkSkillNo(c.id, c.list), c.expected) << c.label;
}

TEST(CheckSkillNo, ReadsAnswersAsLists) {
    struct Case {
        const char* label;
        SkillKey id;
        SkillKey listKey;
        bool expected;
    };
    // The second key is looked up first and its answer is then read as a list. A record has an
    // empty list, so 2 is not found in the answer for 2. Categories are not expanded: 39 belongs
    // to Avoid and Avoid to HitAvoid, yet 39 does not match HitAvoid.
    const Case cases[] = {
        {"id in its kind", 23, "ConfineGard", true},
        {"id outside the kind", 24, "ConfineGard", false},
        {"kind in its category", "Avoid", "HitAvoid", true},
        {"id against a category", 39, "HitAvoid", false},
        {"against an unlisted text", 1, "nothing", false},
        {"against a record", 2, 2, false},
        {"against a missing record", 143, 143, false},
        {"against the empty category", "Wait", "AttackFirst", false},
        {"text of a listed id", "23", "ConfineGard", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkSkillNo(c.id, getSkillData(c.listKey)), c.expected) << c.label;
    }
}

TEST(CheckSkillOfChara, TestsEverySlot) {
    struct Case {
        const char* label;
        SkillSlots unit;
        SkillKey kind;
        bool expected;
    };
    // Slots left out of the braces are absent, which differs from holding 0. The check looks at
    // all four and passes over absent ones, so a match in slot 4 is found with the first three
    // missing. An id unknown to the master, such as 245, matches nothing and does not hide the 109
    // behind it.
    const std::vector<Case> cases = {
        {"first slot", {.skill1 = 23}, "ConfineGard", true},
        {"second slot behind an absent first", {.skill2 = 23}, "ConfineGard", true},
        {"fourth slot only", {.skill4 = 147}, "CounterRelease", true},
        {"third slot behind absent ones", {.skill3 = 82}, "Hitting", true},
        {"no matching slot", {.skill1 = 2, .skill2 = 3}, "Avoid", false},
        {"no slots", {}, "heal", false},
        {"zero slots", {.skill1 = 0, .skill2 = 0}, "frontLine", false},
        {"unlisted kind", {.skill1 = 1}, "nothing", false},
        {"category as kind", {.skill1 = 39}, "HitAvoid", false},
        {"number as kind", {.skill1 = 1}, 1, false},
        {"combined skill, first kind", {.skill1 = 151}, "Avoid", true},
        {"combined skill, last kind", {.skill1 = 151}, "Withdrawal", true},
        {"material skill", {.skill1 = 245, .skill2 = 109}, "EXP", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkSkillOfChara(c.unit, c.kind), c.expected) << c.label;
    }
}

TEST(CheckSkillOfChara, SkillTwentyEightGuardsAgainstAllSix) {
    for (const char* kind : {"ConfineGard", "KnockbackGard", "BlowGard", "PoisonGard",
                             "ParalysisGard", "StrandedGard"}) {
        // The skill sits in the second slot with the first one absent, so this also relies on the
        // check not stopping at a gap.
        EXPECT_TRUE(checkSkillOfChara(SkillSlots{.skill2 = 28}, kind)) << kind;
    }
}

TEST(CheckSkillOfChara, ZeroMatchesNoKind) {
    const SkillSlots zeros{.skill1 = 0, .skill2 = 0, .skill3 = 0, .skill4 = 0};
    // Running through the whole kind table shows that no list contains 0. Records that store 0 for
    // an unused slot can thus be checked without filtering it out first.
    for (const auto& kind : skill_table::skillKinds()) {
        const std::string name(kind.kind);
        EXPECT_FALSE(checkSkillOfChara(zeros, name)) << name;
    }
}

using Calls = std::vector<std::pair<int, std::string>>;

// Records the callbacks in the order they arrive, as pairs of slot number and kind. Slots are
// numbered from 1, so {2, "Avoid"} means that the second slot matched Avoid.
Calls adjCalls(const std::vector<std::string>& kinds, const SkillSlots& unit) {
    Calls calls;
    skillAdjFunc(kinds, unit,
                 [&](int slot, const std::string& kind) { calls.emplace_back(slot, kind); });
    return calls;
}

// Same recording for the overload that takes a getter's answer, so category answers can be passed
// on directly.
Calls adjCalls(const SkillData& kinds, const SkillSlots& unit) {
    Calls calls;
    skillAdjFunc(kinds, unit,
                 [&](int slot, const std::string& kind) { calls.emplace_back(slot, kind); });
    return calls;
}

TEST(SkillAdjFunc, CallsBackPerKindAndSlot) {
    struct Case {
        const char* label;
        std::vector<std::string> kinds;
        SkillSlots unit;
        Calls expected;
    };
    // The walk goes through the kinds in list order and, for each, through the slots from 1. With
    // 28 and 23 in the slots, KnockbackGard matches slot 1, then ConfineGard matches slots 1 and
    // 2. An absent slot ends the walk for that kind, unlike in checkSkillOfChara, while a slot of
    // 0 just fails to match.
    const std::vector<Case> cases = {
        {"stops at an absent first slot", {"ConfineGard"}, {.skill2 = 23}, {}},
        {"combined skill for each listed kind",
         {"Avoid", "Pilfer", "Withdrawal"},
         {.skill1 = 2, .skill2 = 151},
         {{2, "Avoid"}, {2, "Pilfer"}, {2, "Withdrawal"}}},
        {"kinds in list order",
         {"Withdrawal", "Avoid"},
         {.skill1 = 151},
         {{1, "Withdrawal"}, {1, "Avoid"}}},
        {"two slots of one kind",
         {"EXP"},
         {.skill1 = 107, .skill2 = 109},
         {{1, "EXP"}, {2, "EXP"}}},
        {"a zero slot does not stop",
         {"ConfineGard"},
         {.skill1 = 0, .skill2 = 23},
         {{2, "ConfineGard"}}},
        {"stops at the first absent slot",
         {"ConfineGard"},
         {.skill1 = 23, .skill3 = 28},
         {{1, "ConfineGard"}}},
        {"all four slots",
         {"SaleUp"},
         {.skill1 = 118, .skill2 = 79, .skill3 = 119, .skill4 = 120},
         {{1, "SaleUp"}, {3, "SaleUp"}, {4, "SaleUp"}}},
        {"slots within each kind",
         {"KnockbackGard", "ConfineGard"},
         {.skill1 = 28, .skill2 = 23},
         {{1, "KnockbackGard"}, {1, "ConfineGard"}, {2, "ConfineGard"}}},
        {"unlisted kinds are skipped", {"nothing", "Wait"}, {.skill1 = 174}, {{1, "Wait"}}},
        {"category names are no kinds", {"HitAvoid"}, {.skill1 = 39}, {}},
        {"empty list", {}, {.skill1 = 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(adjCalls(c.kinds, c.unit), c.expected) << c.label;
}

TEST(SkillAdjFunc, WalksCategoryAnswers) {
    // Slot 1 holds a heal skill and slot 2 the combined skill 151, which belongs to Avoid, Pilfer
    // and Withdrawal. Each category below therefore reports just the one kind that it lists
    // itself.
    const SkillSlots thief{.skill1 = 2, .skill2 = 151};
    EXPECT_EQ(adjCalls(getSkillData("HitAvoid"), thief), (Calls{{2, "Avoid"}}));
    EXPECT_EQ(adjCalls(getSkillData("Hit"), thief), (Calls{{2, "Pilfer"}}));
    EXPECT_EQ(adjCalls(getSkillData("StepSkill"), thief), (Calls{{1, "heal"}}));
    EXPECT_THAT(adjCalls(getSkillData("AttackFirst"), thief), IsEmpty());
    // A kind's id list or a record is no list of kinds.
    EXPECT_THAT(adjCalls(getSkillData("heal"), thief), IsEmpty());
    EXPECT_THAT(adjCalls(getSkillData(2), thief), IsEmpty());
    // Both moments of a kind that stands in two categories.
    const SkillSlots drainer{.skill1 = 70};
    EXPECT_EQ(adjCalls(getSkillData("HitAfterAttacker"), drainer), (Calls{{1, "Suck"}}));
    EXPECT_EQ(adjCalls(getSkillData("Hit"), drainer), (Calls{{1, "Suck"}}));
}

// Records of other modules reach the checks through their slot fields.
struct TwoSlotRecord {
    // Plain int slots cannot be absent; an unused one holds 0. The record has no third or fourth
    // slot.
    int no = 0;
    int skill1 = 0;
    int skill1lv = 0;
    int skill2 = 0;
    int skill2lv = 0;
};

struct FourSlotUnit {
    // Optional slots can be absent, so this type can have a gap between two filled slots.
    std::optional<int> skill1;
    std::optional<int> skill2;
    std::optional<int> skill3;
    std::optional<int> skill4;
};

TEST(SkillSlots, AreReadFromAnyRecordWithSlots) {
    const TwoSlotRecord material{.no = 214, .skill1 = 109, .skill1lv = 1};
    EXPECT_TRUE(checkSkillOfChara(material, "EXP"));
    EXPECT_FALSE(checkSkillOfChara(material, "SaleUp"));
    // A record's second slot of 0 is present, so the walk goes on past it.
    const SkillSlots slots = skillSlotsOf(material);
    // Slot 2 exists in the record and keeps its 0, while slot 3 has no field there and comes out
    // absent.
    EXPECT_EQ(slots.skill2, 0);
    EXPECT_FALSE(slots.skill3);

    Calls calls;
    skillAdjFunc({"EXP"}, material,
                 [&](int slot, const std::string& kind) { calls.emplace_back(slot, kind); });
    EXPECT_EQ(calls, (Calls{{1, "EXP"}}));

    // Slots 1, 2 and 4 are filled and slot 3 is a gap. The same unit is then given to the check
    // and to the walk to show how they differ.
    FourSlotUnit boss;
    boss.skill1 = 2;
    boss.skill2 = 23;
    boss.skill4 = 28;
    // Skill 28 in slot 4 is found, because the check passes over the empty third slot.
    EXPECT_TRUE(checkSkillOfChara(boss, "StrandedGard"));
    // The lambdas append to the same list, so it is emptied before each new walk.
    calls.clear();
    skillAdjFunc(getSkillData("StepSkill"), boss,
                 [&](int slot, const std::string& kind) { calls.emplace_back(slot, kind); });
    EXPECT_EQ(calls, (Calls{{1, "heal"}}));
    calls.clear();
    // The same kind that the check found yields no call here: slots 1 and 2 do not match, and the
    // walk ends at the absent slot 3 before it reaches 28.
    skillAdjFunc({"StrandedGard"}, boss,
                 [&](int slot, const std::string& kind) { calls.emplace_back(slot, kind); });
    EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace game
