// The writes that end a battle: the star lists, the score battle's own table and the arena's
// news board, each taken in the form the game builds and refused when it writes more.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/rows/bulletin_row.h"
#include "core/rows/quest_row.h"
#include "core/rows/raid_score_row.h"
#include "live_server.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// The stage's star list and the next area's empty one.
std::string questsUpsert(long long aid) {
    return game::questsUpsertStatement({{"", n(aid), "4", "3,3,2"}, {"", n(aid), "5", ""}});
}

// The same rows writing their owner too.
std::string questsUpsertWithOwner(long long aid) {
    std::string sql = questsUpsert(aid);
    return sql.replace(sql.rfind("`data`=VALUES(`data`)"), std::string::npos,
                       "`data`=VALUES(`data`),`mid`=VALUES(`mid`)");
}

std::string scoreUpsert(const std::string& table, long long aid, int score) {
    return game::scoreUpsertStatement(table, aid, {0, 1, score, 2, 3, 1});
}

std::string bulletinUpsert(int rows, long long from) {
    std::vector<game::BulletinLine> lines;
    for (int i = 1; i <= rows; ++i) lines.push_back({i, "line " + n(i), from - i});
    return game::bulletinUpsertStatement(lines);
}

bool listed(const std::string& sql) {
    static const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    std::string error;
    const auto compiled = compileStatement(sql, names, error);
    return compiled &&
           compiled->repeats <=
               (shapes.find(compiled->shape) ? shapes.find(compiled->shape)->maxRepeats : 0);
}

TEST(BattleEndStatements, TheGamesFormsAreListedAndWiderOnesAreNot) {
    EXPECT_TRUE(ShapeList(clientStatements()).faults().empty());
    const struct {
        std::string sql;
        bool accepted;
    } cases[] = {
        {questsUpsert(7), true},
        {questsUpsertWithOwner(7), false},
        {scoreUpsert(kScoreTableName, 7, 100), true},
        {game::bulletinReadStatement(), true},
        {bulletinUpsert(10, 1000), true},
        {bulletinUpsert(11, 1000), false},
        {"INSERT INTO `battleBulletin` (`id`,`data`,`modified`) VALUES (1,'a',2) ON DUPLICATE "
         "KEY UPDATE `data`=VALUES(`data`),`id`=VALUES(`id`)",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.sql), c.accepted) << c.sql;
}

TEST(BattleEndStatements, StarListsReplaceOnlyTheirData) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    ASSERT_EQ(s->sql(kSub, questsUpsert(aid), aid), "null");
    ASSERT_EQ(s->sql(kSub, game::questsUpsertStatement({{"", n(aid), "4", "3,3,3"}}), aid), "null");
    const auto rows = nlohmann::json::parse(s->sql(kSub, game::playerQuestsStatement(aid)));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) EXPECT_EQ(r["data"], r["area"] == "4" ? "3,3,3" : "");
    EXPECT_NE(s->sql(kSub, questsUpsertWithOwner(aid), aid), "null");
    s->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", {Param::ofInteger(aid)});
}

TEST(BattleEndStatements, ScoreUpsertGoesOnlyToAScoreTable) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    ASSERT_EQ(s->sql(kMain, scoreUpsert("raidScore1", aid, 100), aid), "null");
    ASSERT_EQ(s->sql(kMain, scoreUpsert("raidScore1", aid, 250), aid), "null");
    EXPECT_EQ(
        s->value(kMain, "SELECT `score` FROM `raidScore1` WHERE `id`=?", {Param::ofInteger(aid)}),
        "250");
    // A table of other columns, a master table, and a table of the same columns that no event
    // names refuse the same statement.
    for (const char* other : {"players", "raidMasters", "raidScoreStray"})
        EXPECT_NE(s->sql(kMain, scoreUpsert(other, aid, 100), aid), "null") << other;
    s->db(kMain, "DELETE FROM `raidScore1` WHERE `id`=?", {Param::ofInteger(aid)});
}

TEST(BattleEndStatements, NewsBoardIsReadAndWrittenInTen) {
    REQUIRE_LIVE_SERVER(s);
    // Dated long ago: lines from the future would outrank every real news line for good.
    ASSERT_EQ(s->sql(kSub, bulletinUpsert(10, 1000000000)), "null");
    const auto rows = nlohmann::json::parse(s->sql(kSub, game::bulletinReadStatement()));
    EXPECT_LE(rows.size(), 10u);
    EXPECT_NE(s->sql(kSub, bulletinUpsert(11, 1000000000)), "null");
}

}  // namespace
}  // namespace tableserver::testing
