/*
 * Tests the rules for stage maps, the reading of area files, and then the authored areas of the
 * repository. Small texts go through checkStageMap and parseAreaContent, whose problems are
 * matched by part of their wording, and a good area is carried on through stageDataEntry and
 * stageMastersFromRows to show that the export can be read back. The AuthoredStages tests share
 * one load of the real folder and check it against the character, special, skill and boss attack
 * tables. A change to the authored content can therefore fail here without any change in code.
 */
#include "rules/stage_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/game_fixture.h"
#include "core/rows/area_row.h"
#include "platform/files.h"
#include "rules/chara_data.h"
#include "rules/script_catalogue.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using platform::Json;
using testing::LogCapture;

// Rows of "000000" with the given rows replaced, joined as a map text.
std::string mapOf(std::size_t rows, const std::map<std::size_t, std::string>& set) {
    // Rows count from 1, as in the problem texts. A replacement is put in unchecked, which lets a
    // case pass a row of the wrong width, and a key above the row count is ignored. No line end
    // follows the last row.
    std::string text;
    for (std::size_t r = 1; r <= rows; ++r) {
        if (r > 1) text += '\n';
        const auto it = set.find(r);
        text += it == set.end() ? "000000" : it->second;
    }
    return text;
}

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    // Looks for a part of the wording in any problem, so further problems beside the expected one
    // do not matter.
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(StageMapCheck, FaultsThatKeepAStageFromBeingPlayed) {
    // Only kinds 1 and 2 exist for these maps, which is why the digit 3 in a case below has no
    // kind.
    const Json enemy = Json::parse(R"({"1":{"no":19,"lv":1},"2":{"no":25,"lv":1}})");
    struct Case {
        const char* what;
        std::string map;
        bool boss;
        const char* expected;  // part of the one problem; nullptr for a sound map
    };
    // Each faulty map may break one rule only, because the loop demands exactly one problem. The
    // row "00000\r", for instance, has six characters, so it passes the width check and fails on
    // the character. For the blocked body the boss stands at row 5, column 2 and the block at row
    // 4, column 3: the body reaches up and to the right of its cell.
    const std::vector<Case> cases{
        {"sound", mapOf(20, {{5, "010200"}, {12, "b00001"}}), false, nullptr},
        {"sound with a boss", mapOf(20, {{2, "0b0000"}, {5, "00B000"}, {8, "100000"}}), true,
         nullptr},
        {"short row", mapOf(20, {{4, "00000"}}), false, "row 4 has 5 cells"},
        {"foreign character", mapOf(20, {{4, "00x000"}}), false, "no map character"},
        {"line end left in", mapOf(20, {{4, "00000\r"}}), false, "no map character"},
        {"empty", "", false, "empty"},
        {"too few rows", mapOf(11, {}), false, "11 rows"},
        {"enemy on the last row", mapOf(20, {{20, "000100"}}), false, "where the party enters"},
        {"block on the party's row", mapOf(20, {{18, "b00000"}}), false, "where the party enters"},
        {"digit without kind", mapOf(20, {{6, "000300"}}), false, "enemy kind 3"},
        {"boss without list", mapOf(20, {{5, "0B0000"}}), false, "no boss list"},
        {"list without boss", mapOf(20, {}), true, "the map no boss"},
        {"two bosses", mapOf(20, {{5, "0B0B00"}}), true, "2 bosses"},
        {"boss in column 6", mapOf(20, {{5, "00000B"}}), true, "past column 6"},
        {"boss on the party's line", mapOf(20, {{7, "0B0000"}}), true, "rows 2 to 6"},
        {"boss on row 1", mapOf(20, {{1, "0B0000"}}), true, "rows 2 to 6"},
        {"boss in view at the start", mapOf(15, {{5, "0B0000"}}), true, "at least 16 rows"},
        {"boss's body blocked", mapOf(20, {{4, "00b000"}, {5, "0B0000"}}), true, "body covers"},
        {"enemy beyond the boss", mapOf(20, {{3, "000010"}, {5, "0B0000"}}), true,
         "never be spawned"},
        {"block on the boss fight's line", mapOf(20, {{5, "0B0000"}, {7, "00000b"}}), true,
         "row 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problems = checkStageMap(c.map, enemy, c.boss);
        if (!c.expected) {
            // The message is evaluated only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << problems.front();
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

// A sound area that other tests alter by replacing exact pieces of its text, so spacing and quotes
// matter here as much as the values. The first stage has 12 rows and no boss. The second has 15
// rows with the boss on row 4; on row 5 checkStageMap would ask for at least 16 rows.
const char* const kArea = R"({
  "id": 2001, "view": "修行の谷", "img": "5", "block": 3,
  "condition": {"chara": [[1, 2, 3]]},
  "stages": [
    {"entry": {"name": "一の型", "point": 7, "icon": 1},
     "map": ["000000", "010000", "000000", "000000", "000000", "000000",
             "000000", "000000", "000000", "000000", "000000", "000000"],
     "enemy": {"1": {"no": 113, "lv": 8, "par": 2}}},
    {"entry": {"name": "二の型", "point": 9, "lv": 13},
     "map": ["000000", "000000", "000000", "0B0000", "000000", "000000", "000000",
             "000000", "000100", "000000", "000000", "000000", "000000", "000000",
             "000000"],
     "enemy": {"1": {"no": 113, "lv": 9}},
     "boss": [{"no": 114, "lv": 12, "hp": 3000, "attack": 300, "speed": 40, "range": 3,
               "special": 8, "skill1": 28}]}
  ]
})";

TEST(StageContentRead, AnAreaFileAndWhatTheExportWritesOfIt) {
    std::vector<std::string> problems;
    const auto area = parseAreaContent(kArea, problems);
    ASSERT_TRUE(area) << problems.front();
    EXPECT_EQ(area->id, 2001);
    EXPECT_EQ(area->view, "修行の谷");
    EXPECT_EQ(area->img, "5");
    EXPECT_EQ(area->block, 3);
    EXPECT_FALSE(area->zoomX);
    ASSERT_EQ(area->stages.size(), 2u);
    const StageContent& first = area->stages[0];
    EXPECT_EQ(first.stage, 1);
    // Thirteen characters are two rows of six and the line end between them.
    EXPECT_EQ(first.map.substr(0, 13), "000000\n010000");
    EXPECT_EQ(first.map.size(), 12u * 7 - 1);  // no line end after the last row
    // The keys come out in sorted order, lv before no, although the file writes no first.
    EXPECT_EQ(stageEnemyText(first), R"({"1":{"lv":8,"no":113,"par":2}})");
    EXPECT_EQ(stageBossText(first), "");
    EXPECT_EQ(Json::parse(stageBossText(area->stages[1]))[0]["no"], 114);

    // The authoring entry read back as the quest screen reads an area row.
    const Json entry = stageDataEntry(*area);
    EXPECT_EQ(entry["condition"], Json::parse(R"({"chara":[[1,2,3]]})"));
    // In a row the id is text, and data and condition are JSON dumped to text, so the objects have
    // to be serialized before stageMastersFromRows gets them.
    const Json row = {{"id", "2001"},
                      {"data", platform::dumpJson(entry)},
                      {"condition", platform::dumpJson(entry["condition"])},
                      {"advflag", "0"}};
    const StageMasters masters = stageMastersFromRows(Json::array({row}));
    const AreaRecord& record = masters.at(3).at(2001);
    EXPECT_EQ(record.view, "修行の谷");
    EXPECT_EQ(record.img, "5");
    // The block was the number 3 in the file and is text in the record.
    EXPECT_EQ(record.block, "3");
    ASSERT_EQ(record.stage.size(), 2u);
    EXPECT_EQ(record.stage[1]["name"], "二の型");
    // This is the level of the stage entry, distinct from the enemy's 9 and the boss's 12, so a
    // mix-up of the three would show.
    EXPECT_EQ(record.stage[1]["lv"], 13);
}

TEST(StageContentRead, FaultyAreasAreRefusedWithTheirPlace) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Replaces the first occurrence only. If the part is not in the text, find gives npos and
    // replace throws std::out_of_range, so an edit to kArea that breaks a case fails loudly
    // instead of testing an unaltered area.
    const auto without = [](std::string text, const std::string& part, const std::string& by) {
        text.replace(text.find(part), part.size(), by);
        return text;
    };
    // Each change hits one place: the name and the boss row belong to the second stage, hence
    // "stage 2" in the expected texts, and the misspelled key leaves the area without a view.
    const std::string noName = without(kArea, "\"name\": \"二の型\", ", "");
    const std::string badMap = without(kArea, "\"0B0000\"", "\"0B000\"");
    const std::string noView = without(kArea, "\"view\"", "\"vew\"");
    const std::vector<Case> cases{
        {"not JSON", "{", "not a JSON object"},
        {"no id", R"({"view": "x"})", "no area id"},
        {"stage without a name", noName, "area 2001 stage 2: the stage has no name"},
        {"bad map row", badMap, "area 2001 stage 2: row 4 has 5 cells"},
        {"no name", noView, "area 2001: the area has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        EXPECT_FALSE(parseAreaContent(c.text, problems));
        EXPECT_TRUE(mentions(problems, c.expected)) << (problems.empty() ? "" : problems[0]);
    }
}

TEST(StageContentRead, TheFolderLoadsEachAreaUnderItsOwnId) {
    testsupport::TempDir dir{"stages"};
    const auto folder = dir.path() / "res" / std::string(kStageContentDir);
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before the load reads it.
    std::ofstream(folder / "2001.json") << kArea;
    std::ofstream(folder / "7.json") << kArea;  // names another area
    std::ofstream(folder / "notes.txt") << "not an area";
    // Only the first root exists, which keeps content from elsewhere out of the count.
    platform::Files files(dir.path() / "res", "/nonexistent", "/nonexistent");
    LogCapture log;
    const StageContentLoad load = loadStageContent(files);
    EXPECT_EQ(load.areas.size(), 1u);
    EXPECT_TRUE(load.areas.count(2001));
    // The single problem comes from 7.json, whose content names area 2001. The text file is passed
    // over without a problem, and the good area still loads.
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("7.json: it holds area 2001"), std::string::npos);
    EXPECT_TRUE(log.contains("7.json"));
}

// ---- the authored content of the repository

const StageContentLoad& authored() {
    // Loaded on the first call and kept until the program ends, so the tests may hold references
    // into it. They must not depend on being the one that triggers the load.
    static const StageContentLoad load = [] {
        platform::Files files(std::filesystem::path(TEST_SOURCE_DIR) / "res", "/nonexistent",
                              "/nonexistent");
        return loadStageContent(files);
    }();
    return load;
}

bool hasCharacter(const Json& no) {
    // The type is tested first, so a number written as text, such as "19", counts as no character
    // and never reaches get<int>. A number without a character shows by its empty name.
    return no.is_number_integer() && !lookupCharaData(no.get<int>()).name.empty();
}

int highestEnemyLevel(const AreaContent& area) {
    // Takes the enemy kinds a stage lists, whether or not its map places them, and leaves bosses
    // out. An area without enemies gives 0.
    int lv = 0;
    for (const StageContent& s : area.stages)
        for (const auto& [key, kind] : s.enemy.items()) lv = std::max(lv, kind["lv"].get<int>());
    return lv;
}

TEST(AuthoredStages, EveryAreaOfTheSceneCatalogueWithSoundStages) {
    const StageContentLoad& load = authored();
    // Reports each load problem as its own failure and carries on, so one run shows them all.
    for (const std::string& p : load.problems) ADD_FAILURE() << p;

    // Each area with the last stage its scenes name.
    const std::map<std::int64_t, int> scenesUpTo{
        {1, 5},    {2, 6},     {3, 7},    {4, 8},    {5, 9},    {6, 10},   {7, 10},
        {8, 10},   {9, 10},    {10, 10},  {11, 10},  {12, 10},  {13, 10},  {14, 10},
        {1008, 1}, {1009, 15}, {1010, 1}, {1011, 3}, {2001, 3}, {2002, 3}, {2003, 3},
        {2004, 3}, {2005, 1},  {2006, 1}, {2012, 1}, {2013, 3}, {2014, 1}};
    std::set<std::int64_t> ids;
    for (const auto& [id, area] : load.areas) ids.insert(id);
    std::set<std::int64_t> expected;
    for (const auto& [id, upTo] : scenesUpTo) expected.insert(id);
    // Equality also fails on an area that no scene names, so a new area needs a line in the table
    // above.
    EXPECT_EQ(ids, expected);
    for (const auto& [id, upTo] : scenesUpTo) {
        // A missing area has already failed the comparison of ids; at() would throw here and hide
        // the remaining results.
        if (!load.areas.count(id)) continue;
        // More stages than the scenes name are allowed here; the main road below is held to an
        // exact count.
        EXPECT_GE(load.areas.at(id).stages.size(), static_cast<std::size_t>(upTo)) << id;
    }
    // The main road: five stages in the first area, one more in each up to ten.
    for (std::int64_t id = 1; id <= 14 && load.areas.count(id); ++id) {
        // Area 1 gives min(5, 10) = 5 and area 6 is the first with 10, which areas 7 to 14 keep.
        EXPECT_EQ(load.areas.at(id).stages.size(),
                  static_cast<std::size_t>(std::min<std::int64_t>(id + 4, 10)))
            << id;
    }
    // The tutorial's guide needs a first stage of at least 27 rows.
    ASSERT_TRUE(load.areas.count(1));
    const std::string& tutorial = load.areas.at(1).stages.at(0).map;
    // Line ends only separate rows, so the row count is one more: 27 rows have 26 of them.
    EXPECT_GE(std::count(tutorial.begin(), tutorial.end(), '\n') + 1, 27);
}

TEST(AuthoredStages, EveryNumberNamedExists) {
    // Collects the attack numbers once; a boss's range value has to be one of them.
    std::vector<int> bossAttacks;
    for (const BossAttackEntry& e : bossAttackTable()) bossAttacks.push_back(e.no);
    const auto& areas = authored().areas;
    for (const auto& [id, area] : areas) {
        for (const StageContent& s : area.stages) {
            SCOPED_TRACE("area " + std::to_string(id) + " stage " + std::to_string(s.stage));
            for (const auto& [key, kind] : s.enemy.items()) {
                EXPECT_TRUE(hasCharacter(kind["no"])) << "enemy " << kind["no"];
            }
            // Icon, gift, guest and lock are optional, so each is tested for presence before it is
            // read.
            if (s.entry.contains("icon")) {
                EXPECT_TRUE(hasCharacter(s.entry["icon"])) << "icon";
            }
            for (const char* key : {"gift", "guest"}) {
                if (s.entry.contains(key)) {
                    EXPECT_TRUE(hasCharacter(s.entry[key]["no"])) << key;
                }
            }
            if (s.entry.contains("lock")) {
                EXPECT_TRUE(areas.count(s.entry["lock"].get<std::int64_t>())) << "lock";
            }
            // The rest concerns the boss alone, and boss[0] needs a list that is not empty.
            if (!s.hasBoss()) continue;
            const Json& boss = s.boss[0];
            EXPECT_TRUE(hasCharacter(boss["no"])) << "boss " << boss["no"];
            EXPECT_NE(std::find(bossAttacks.begin(), bossAttacks.end(), boss["range"].get<int>()),
                      bossAttacks.end())
                << "boss attack " << boss["range"];
            EXPECT_FALSE(getSpecialData(boss["special"].get<int>()).name.empty())
                << "special " << boss["special"];
            for (const char* key : {"skill1", "skill2", "skill3", "skill4"}) {
                if (!boss.contains(key)) continue;
                const SkillData d = getSkillData(SkillKey(boss[key].get<int>()));
                // The key must resolve to a full record with a name; another form of skill data is
                // not enough for a boss.
                EXPECT_TRUE(d.form == SkillDataForm::Record && !d.record.name.empty())
                    << key << " " << boss[key];
            }
        }
    }
}

TEST(AuthoredStages, ConditionsBossesAndRisingDifficulty) {
    const auto& areas = authored().areas;
    for (const auto& [id, area] : areas) {
        SCOPED_TRACE("area " + std::to_string(id));
        // Stops the test here because back() on an empty list is undefined.
        ASSERT_FALSE(area.stages.empty());
        // Every area ends with a boss.
        EXPECT_TRUE(area.stages.back().hasBoss());
        // The kind decides which condition fits: none for kind 1, a list of character groups for
        // kind 3, and for kind 2 either none or one tied to days.
        const int kind = areaQuestKind(id);
        if (kind == 1) {
            EXPECT_FALSE(area.condition);  // a main area opens by clearing the one before
            EXPECT_TRUE(area.zoomX);
        }
        if (kind == 3) {
            // A sub area opens for the units of its groups.
            ASSERT_TRUE(area.condition && area.condition->contains("chara"));
            for (const Json& group : (*area.condition)["chara"])
                for (const Json& no : group) EXPECT_TRUE(hasCharacter(no)) << no;
        }
        if (kind == 2 && area.condition) {
            const Json& c = *area.condition;
            EXPECT_TRUE(c.contains("wday") || c.contains("day") || c.contains("startDay"));
        }
    }
    // The first stage suits the starters, and the road only gets harder.
    EXPECT_LE(highestEnemyLevel(areas.at(1)), 3);
    // Compares neighbours along areas 1 to 14 only. Both the highest enemy level and the level of
    // the last stage's boss must rise strictly, so equal levels in two adjacent areas fail.
    for (std::int64_t id = 2; id <= 14; ++id) {
        EXPECT_GT(highestEnemyLevel(areas.at(id)), highestEnemyLevel(areas.at(id - 1))) << id;
        EXPECT_GT(areas.at(id).stages.back().boss[0]["lv"].get<int>(),
                  areas.at(id - 1).stages.back().boss[0]["lv"].get<int>())
            << id;
    }
    // At least one event area is always listed.
    EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [](const auto& a) {
        // A kind 2 area without any condition is not bound to a day, so one such area is enough.
        return areaQuestKind(a.first) == 2 && !a.second.condition;
    }));
}

}  // namespace
}  // namespace game
