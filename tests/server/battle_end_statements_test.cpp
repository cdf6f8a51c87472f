// The writes that end a battle: the star lists, the score battle's own table and the arena's
// news board, each listed in the form the game sends and refused when it writes more.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "live_server.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

std::string questsUpsert(long long aid, const std::string& update = "`data`=VALUES(`data`)") {
    return "INSERT INTO `quests` (`id`,`mid`,`area`,`data`) VALUES (NULL," + n(aid) +
           ",4,'3,3,2'),(NULL," + n(aid) + ",5,'') ON DUPLICATE KEY UPDATE " + update;
}

std::string scoreUpsert(const std::string& table, long long aid, int score) {
    return "INSERT INTO `" + table + "` (`id`,`win`,`score`,`gift`,`next`,`nextLv`) VALUES (" +
           n(aid) + ",1," + n(score) +
           ",2,3,1) ON DUPLICATE KEY UPDATE `win`=VALUES(`win`),`score`=VALUES(`score`),"
           "`gift`=VALUES(`gift`),`next`=VALUES(`next`),`nextLv`=VALUES(`nextLv`)";
}

std::string bulletinUpsert(int rows, long long from) {
    std::string sql = "INSERT INTO `battleBulletin` (`id`,`data`,`modified`) VALUES ";
    for (int i = 1; i <= rows; ++i)
        sql += std::string(i > 1 ? "," : "") + "(" + n(i) + ",'line " + n(i) + "'," + n(from - i) +
               ")";
    return sql + " ON DUPLICATE KEY UPDATE `data`=VALUES(`data`),`modified`=VALUES(`modified`)";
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
        {questsUpsert(7, "`data`=VALUES(`data`),`mid`=VALUES(`mid`)"), false},
        {scoreUpsert(kScoreTableName, 7, 100), true},
        {"SELECT * FROM `battleBulletin` LIMIT 0,99", true},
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
    ASSERT_EQ(s->sql(kSub,
                     "INSERT INTO `quests` (`id`,`mid`,`area`,`data`) VALUES (NULL," + n(aid) +
                         ",4,'3,3,3') ON DUPLICATE KEY UPDATE `data`=VALUES(`data`)",
                     aid),
              "null");
    const auto rows = nlohmann::json::parse(
        s->sql(kSub, "SELECT * FROM `quests` WHERE `mid`=" + n(aid) + " LIMIT 0,9999"));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) EXPECT_EQ(r["data"], r["area"] == "4" ? "3,3,3" : "");
    EXPECT_NE(s->sql(kSub, questsUpsert(aid, "`data`=VALUES(`data`),`mid`=VALUES(`mid`)"), aid),
              "null");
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
    const auto rows =
        nlohmann::json::parse(s->sql(kSub, "SELECT * FROM `battleBulletin` LIMIT 0,99"));
    EXPECT_LE(rows.size(), 10u);
    EXPECT_NE(s->sql(kSub, bulletinUpsert(11, 1000000000)), "null");
}

}  // namespace
}  // namespace tableserver::testing
