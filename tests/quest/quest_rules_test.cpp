// The quest screen's rules: area windows on a fixed zone and clock, the stage list, the marks,
// the stage checks and the helper candidates.
#include <gtest/gtest.h>

#include "core/rows/master_row.h"
#include "core/time_utils.h"
#include "screens/quest/quest_rules.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace game {
namespace {

using platform::Json;

// These tests call the quest rules directly with handmade inputs and compare the returned windows,
// lists, marks, messages and rows, with no screen or server running. Clock times are built in a
// fixed Tokyo calendar, and the same calendar is passed to the window check, so the expected
// seconds do not depend on the zone of the machine. The stage check test changes one quest record
// step by step, so the order of its lines matters. The helper query is the one result taken
// further: its text is compiled and its shape looked up among the statements listed for the
// client.
const platform::Calendar kTokyo("Asia/Tokyo");

// Reads the parts as Tokyo wall-clock time and returns seconds, so two results can be subtracted
// to get the time left that a window should report.
std::int64_t at(int y, int mo, int d, int h, int mi, int s) {
    platform::DateParts p;
    p.year = y;
    p.month = mo;
    p.day = d;
    p.hour = h;
    p.min = mi;
    p.sec = s;
    return kTokyo.fromLocal(p);
}

TEST(StageViewCheck, OpensAndCountsDownByEachForm) {
    // 2026-06-01 is a Monday; June has 30 days.
    const std::int64_t monNoon = at(2026, 6, 1, 12, 0, 0);
    // The last day of June at noon. With days 30 and 31 listed, the window runs on through July 1,
    // as if that were the 31st, which leaves 12 + 24 hours, or 129600 seconds.
    const std::int64_t june30 = at(2026, 6, 30, 12, 0, 0);
    // An empty `want` means closed. An open window without an end holds nullopt, which differs
    // from 0, an open window in its last second.
    struct Case {
        const char* name;
        std::string condition;
        std::int64_t now;
        std::vector<std::int64_t> party;
        AreaWindow want;
    };
    // Day lists end at the midnight after the last consecutive listed day: Monday noon to Thursday
    // 00:00 is 60 hours. The character form compares the number of matching units with the number
    // of groups, so party {5, 6} opens [[5,6],[7]] without a 7, while {5} alone gives one match
    // for two groups. An empty group list stays closed.
    const std::vector<Case> cases = {
        {"Mon-Wed on Monday ends after Wednesday",
         R"({"wday":{"1":true,"2":true,"3":true}})",
         monNoon,
         {},
         {true, at(2026, 6, 4, 0, 0, 0) - monNoon}},
        {"all seven days: no end",
         R"({"wday":{"0":true,"1":true,"2":true,"3":true,"4":true,"5":true,"6":true}})",
         monNoon,
         {},
         {true, std::nullopt}},
        {"a day not listed", R"({"wday":{"2":true}})", monNoon, {}, {}},
        {"a false value is not listed", R"({"wday":{"1":false}})", monNoon, {}, {}},
        {"inside a time window",
         R"({"wday":{"1":{"startTime":"11-0-0","endTime":"13-30-0"}}})",
         monNoon,
         {},
         {true, 5400}},
        {"window start included",
         R"({"wday":{"1":{"startTime":"12-0-0","endTime":"12-0-10"}}})",
         monNoon,
         {},
         {true, 10}},
        {"window end included",
         R"({"wday":{"1":{"startTime":"11-0-0","endTime":"12-0-0"}}})",
         monNoon,
         {},
         {true, 0}},
        {"outside the window",
         R"({"wday":{"1":{"startTime":"13-0-0","endTime":"14-0-0"}}})",
         monNoon,
         {},
         {}},
        {"a window of letters",
         R"({"wday":{"1":{"startTime":"a-b-c","endTime":"14-0-0"}}})",
         monNoon,
         {},
         {}},
        {"between two days",
         R"({"startDay":"2026-5-31-0-0-0","endDay":"2026-6-1-13-0-0"})",
         monNoon,
         {},
         {true, 3600}},
        {"after the end day",
         R"({"startDay":"2026-5-1-0-0-0","endDay":"2026-5-31-0-0-0"})",
         monNoon,
         {},
         {}},
        {"a day missing its parts",
         R"({"startDay":"2026-5","endDay":"2026-6-1-13-0-0"})",
         monNoon,
         {},
         {}},
        {"the 30th and 31st in a 30-day month",
         R"({"day":{"30":true,"31":true}})",
         june30,
         {},
         {true, at(2026, 7, 1, 0, 0, 0) + 86400 - june30}},
        {"a day not held", R"({"day":{"2":true}})", monNoon, {}, {}},
        {"two units of one group count for it",
         R"({"chara":[[5,6],[7]]})",
         monNoon,
         {5, 6},
         {true, std::nullopt}},
        {"digit texts as character numbers",
         R"({"chara":[["5"],[7]]})",
         monNoon,
         {5, 7},
         {true, std::nullopt}},
        {"one group unmet", R"({"chara":[[5,6],[7]]})", monNoon, {5}, {}},
        {"no groups", R"({"chara":[]})", monNoon, {5}, {}},
        {"wday decides before day", R"({"day":{"1":true},"wday":{"2":true}})", monNoon, {}, {}},
        {"no known key", R"({"other":1})", monNoon, {}, {}},
        {"not JSON", "{wday", monNoon, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stageViewCheck(c.condition, kTokyo, c.now, c.party), c.want) << c.name;
}

// The two halves go opposite ways: a day and a half reads as 2 days, but an hour and a half as 1
// hour.
TEST(StageViewCheck, CountDownShowsTheLargestUnit) {
    EXPECT_EQ(makeCountDownB(1.5 * 86400), "2日");
    EXPECT_EQ(makeCountDownB(90 * 60), "1時間");
}

// The list runs down from the stage after the last cleared one, capped at the area's total: 2
// cleared of 5 starts at 3, and 3 of 3 also starts at 3. A zero entry in the quest text is kept,
// and empty text gives no entries rather than one.
TEST(StageList, ListsClearedStagesAndTheNextTopFirst) {
    EXPECT_EQ(shownStages(2, 5), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(shownStages(0, 3), (std::vector<int>{1}));
    EXPECT_EQ(shownStages(3, 3), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(questEntries("3,0,2"), (std::vector<int>{3, 0, 2}));
    EXPECT_TRUE(questEntries("").empty());
}

TEST(AreaMarks, NewClearAndStar) {
    auto q = [](const char* data) {
        QuestRecord r;
        r.data = data;
        return r;
    };
    // For an area of three stages, two entries are neither new nor clear, three entries are clear,
    // and the star needs each of the three to be 3. A record with empty data counts as new, just
    // like a missing record.
    const QuestRecord none = q(""), part = q("3,3"), all = q("3,2,3"), best = q("3,3,3");
    EXPECT_EQ(areaMarks(nullptr, 3), (AreaMarks{true, false, false}));
    EXPECT_EQ(areaMarks(&none, 3), (AreaMarks{true, false, false}));
    EXPECT_EQ(areaMarks(&part, 3), (AreaMarks{false, false, false}));
    EXPECT_EQ(areaMarks(&all, 3), (AreaMarks{false, true, false}));
    EXPECT_EQ(areaMarks(&best, 3), (AreaMarks{false, true, true}));
}

TEST(StageChecks, LockAndLevelMessages) {
    StageMasters masters;
    AreaRecord three;
    three.id = "3";
    three.view = "森の奥";
    // Only the number of stages matters to the lock check, so two empty objects are enough.
    three.stage = Json::array({Json::object(), Json::object()});
    masters[1][3] = three;
    std::map<std::string, QuestRecord> quests;
    const Json lock3 = {{"lock", 3}};
    const std::string blocked =
        "このステージをプレイするためには\n「森の奥」を\nクリアしている必要があります";
    EXPECT_EQ(stageCheckMessage(lock3, nullptr, masters, quests, {}), blocked);
    quests["3"].data = "1";
    EXPECT_EQ(stageCheckMessage(lock3, nullptr, masters, quests, {}), blocked);
    // The area counts as cleared once it has as many entries as stages; the second entry counts
    // even though its value is 0.
    quests["3"].data = "1,0";
    EXPECT_EQ(stageCheckMessage(lock3, nullptr, masters, quests, {}), "");
    // An area the masters lack is not cleared; the message names its id.
    EXPECT_EQ(stageCheckMessage({{"lock", 99}}, nullptr, masters, quests, {}),
              "このステージをプレイするためには\n「99」を\nクリアしている必要があります");

    const Json cond = Json::parse(R"({"chara":[[5,6],[7]]})");
    const Json lv10 = {{"lv", 10}};
    const std::vector<PartyUnit> party = {{5, 12, "A"}, {6, 3, "B"}, {7, 4, "C"}};
    // Only units named in the condition's groups and below the level are listed: 5 passes at level
    // 12, while 6 and 7 fail at 3 and 4.
    EXPECT_EQ(
        stageCheckMessage(lv10, &cond, masters, quests, party),
        "このステージをプレイするためには\nパーティ内の以下のユニットのレベルを10以上にする必要"
        "があります\n[B]\n[C]");
    // Level 10 exactly is enough, and the absent unit 6 is not asked for.
    const std::vector<PartyUnit> strong = {{5, 12, "A"}, {7, 10, "C"}};
    EXPECT_EQ(stageCheckMessage(lv10, &cond, masters, quests, strong), "");
    // Without a condition no unit is singled out, so the same weak party passes.
    EXPECT_EQ(stageCheckMessage(lv10, nullptr, masters, quests, party), "");
}

TEST(HelperCandidates, QueryLimitsGrowWithUnusedFriendsAndAreListed) {
    const tableserver::ShapeList shapes(tableserver::clientStatements());
    tableserver::PermissiveResolver names;
    std::map<std::string, bool> log = {{"900", true}};
    // The limit is 20 plus the friends not yet used, capped at 30: 25 friends would give 45 but
    // get 30.
    for (auto [count, limit] : {std::pair{0, 20}, std::pair{3, 23}, std::pair{25, 30}}) {
        std::vector<std::int64_t> friends = {900};  // already taken today: not asked for
        for (int i = 0; i < count; ++i) friends.push_back(100 + i);
        const std::string sql = helperStatement(100000, 7, friends, log);
        // Searching only the last nine characters makes sure the limit closes the statement.
        EXPECT_NE(sql.find("LIMIT " + std::to_string(limit), sql.size() - 9), std::string::npos)
            << sql;
        EXPECT_EQ(sql.find("900"), std::string::npos);
        // 100000 - 86400 = 13600: candidates must have been modified within the last day.
        EXPECT_NE(sql.find("`modified`>=13600"), std::string::npos);
        std::string error;
        const auto compiled = tableserver::compileStatement(sql, names, error);
        ASSERT_TRUE(compiled) << error;
        EXPECT_TRUE(shapes.find(compiled->shape)) << sql;
    }
}

TEST(HelperCandidates, GuestFirstCappedAndPointed) {
    Json many = Json::array();
    for (int i = 1; i <= 60; ++i) many.push_back({{"id", std::to_string(i)}, {"name", "p"}});
    const Json guest = {{"no", 13}, {"lv", 8}};
    const Json rows = helperRows(many, guest, "ゲスト");
    // The guest takes one of the capped places, so fewer of the 60 candidates fit. Stopping here
    // on a wrong size also protects the indexing below.
    ASSERT_EQ(rows.size(), kHelperRowsMax);
    EXPECT_EQ(rows[0], (Json{{"leaderno", 13}, {"leaderlv", 8}, {"id", 0}, {"name", "ゲスト"}}));
    EXPECT_EQ(rows[1]["id"], "1");
    EXPECT_EQ(helperRows(many, Json(), "").size(), kHelperRowsMax);

    const std::map<std::string, bool> log = {{"4", true}};
    // The guest row, with id 0, earns no points, and neither does an id already in the log;
    // otherwise the flag decides between 10 and 5.
    EXPECT_EQ(helperPoints(rows[0], false, log), std::nullopt);
    EXPECT_EQ(helperPoints({{"id", "2"}}, true, log), 10);
    EXPECT_EQ(helperPoints({{"id", "3"}}, false, log), 5);
    EXPECT_EQ(helperPoints({{"id", "4"}}, false, log), std::nullopt);
}

}  // namespace
}  // namespace game
