/*
 * Checks that the tables which install action scripts agree with the script catalogue. The shipped
 * tables have to pass the data check and cover each catalogue family once; small broken tables
 * then show that the check reports each kind of mistake. The last test installs the scripts into a
 * game's registry and looks one up by its module name.
 */
#include "data/action_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/game_fixture.h"
#include "rules/script_catalogue.h"

namespace game {
namespace {

// Fills the body column of the test tables, where only a non-null function of the right signature
// matters.
bool body(BattleScreen&, BattleUnit&, ActionDone done) {
    done();
    return true;
}

bool hasProblemWith(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&text](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(ActionScripts, TheShippedFamiliesPassTheDataCheck) {
    const std::vector<std::string> problems = checkScriptFamilies(scriptFamilies());
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(ActionScripts, EveryFamilyOfTheCatalogueHasOneInstallTable) {
    std::vector<ScriptFamily> tables;
    for (const ScriptFamilyTable* family : scriptFamilies()) tables.push_back(family->family);
    std::vector<ScriptFamily> catalogue;
    for (const CatalogueModule& module : scriptCatalogue()) {
        // The catalogue lists modules, and several can share a family, so repeats are dropped
        // here. The tables are deliberately not reduced: a family with two tables makes the sorted
        // lists differ.
        if (std::find(catalogue.begin(), catalogue.end(), module.family) == catalogue.end())
            catalogue.push_back(module.family);
    }
    std::sort(tables.begin(), tables.end());
    std::sort(catalogue.begin(), catalogue.end());
    EXPECT_EQ(tables, catalogue);
    EXPECT_EQ(std::adjacent_find(tables.begin(), tables.end()), tables.end());
}

// Each fixture breaks one rule of the install tables.
TEST(ActionScripts, TheDataCheckRejectsBrokenTables) {
    // These three rows leave out data.bossattack.10, the one module the family still lacks.
    static constexpr std::array kTwoOfThree{ScriptInstall{"data.bossattack.1", body},
                                            ScriptInstall{"data.bossattack.2", body},
                                            ScriptInstall{"data.bossattack.7", body}};
    static constexpr std::array kUnknown{ScriptInstall{"data.attack.14", body}};
    static constexpr std::array kOtherFamily{ScriptInstall{"data.attack.4", body}};
    static constexpr std::array kNoBody{ScriptInstall{"data.attack.1", nullptr}};
    static constexpr std::array kTwice{ScriptInstall{"data.attack.1", body},
                                       ScriptInstall{"data.attack.1", body}};
    // The same rows serve twice: a gap is a problem only once the family is marked finished.
    const ScriptFamilyTable finishedWithAGap{ScriptFamily::StationaryBoss, true, kTwoOfThree};
    const ScriptFamilyTable unfinished{ScriptFamily::StationaryBoss, false, kTwoOfThree};
    const ScriptFamilyTable unknown{ScriptFamily::CellStrikes, false, kUnknown};
    // Unlike number 14 above, data.attack.4 is in the catalogue, but under a family other than
    // CellStrikes.
    const ScriptFamilyTable otherFamily{ScriptFamily::CellStrikes, false, kOtherFamily};
    const ScriptFamilyTable noBody{ScriptFamily::CellStrikes, false, kNoBody};
    const ScriptFamilyTable twice{ScriptFamily::CellStrikes, false, kTwice};
    const struct {
        const ScriptFamilyTable* table;
        const char* problem;  // nullptr: no problem
    } cases[] = {
        {&finishedWithAGap, "\"data.bossattack.10\" has no body, but its family is finished"},
        {&unfinished, nullptr},
        {&unknown, "\"data.attack.14\" is no registered module"},
        {&otherFamily, "\"data.attack.4\" is installed by another family"},
        {&noBody, "\"data.attack.1\" has a row without a body"},
        {&twice, "\"data.attack.1\" is installed twice"},
    };
    // The log is shared by the whole process, so the sink has to be reset at the end. The loop
    // uses EXPECT only, because a failing ASSERT would return early and leave the log silent for
    // later tests.
    platform::Log::get().setSink([](platform::LogLevel, std::string_view) {});
    for (const auto& c : cases) {
        const std::array families{c.table};
        const std::vector<std::string> problems = checkScriptFamilies(families);
        // Has to come before the text search, since a std::string cannot be built from a null
        // pointer.
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        SCOPED_TRACE(c.problem);
        // Exactly one problem: a fixture must break its own rule without setting off another.
        EXPECT_EQ(problems.size(), 1u);
        EXPECT_TRUE(hasProblemWith(problems, c.problem)) << (problems.empty() ? "" : problems[0]);
    }
    platform::Log::get().resetSink();
}

// The registry starts empty and is filled only by the install call, which leaves one entry for
// each catalogue module.
TEST(ActionScripts, TheRunningGameRegistersAttackZero) {
    testing::GameFixture f;
    EXPECT_EQ(f.game().scripts.size(), 0u);
    installActionScripts(f.game().scripts);
    EXPECT_EQ(f.game().scripts.size(), scriptCatalogue().size());

    const ActionScript* zero = f.game().scripts.find("data.attack.0");
    ASSERT_NE(zero, nullptr);
    // Stops the test before the range is dereferenced below.
    ASSERT_TRUE(zero->range);
    EXPECT_EQ(zero->range->find('1'), std::string::npos);  // reaches no cell
    EXPECT_TRUE(zero->func);
}

}  // namespace
}  // namespace game
