// The statements of the unit collection in the form the game writes them:
// listed, and applied whole by the SQL endpoint.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "live_server.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

std::string unitsInsert(long long aid) {
    return "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES (NULL," +
           n(aid) + ",41,10,5,0,0),(NULL," + n(aid) + ",42,15,10,7,2),(NULL," + n(aid) +
           ",43,10,1,0,1)";
}

std::string unitsDelete(long long aid) {
    return "DELETE FROM `units` WHERE (`mid`=" + n(aid) + " AND `index`=41) OR (`mid`=" + n(aid) +
           " AND `index`=43)";
}

TEST(UnitStatements, EveryFormTheCollectionSendsIsListed) {
    const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    for (const std::string& sql :
         {unitsInsert(7), unitsDelete(7),
          std::string("INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL,7,10),(NULL,7,15)")}) {
        std::string error;
        const auto compiled = compileStatement(sql, names, error);
        ASSERT_TRUE(compiled) << sql << ": " << error;
        EXPECT_TRUE(shapes.find(compiled->shape)) << sql;
    }
}

TEST(UnitStatements, UnitsKeepTheirLimitBreaksAndGoByIndex) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    ASSERT_EQ(s->sql(kMain, unitsInsert(aid), aid), "null");
    ASSERT_EQ(s->sql(kMain, unitsDelete(aid), aid), "null");
    const auto rows = nlohmann::json::parse(
        s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["index"], "42");
    EXPECT_EQ(rows[0]["limit"], "2");
    EXPECT_EQ(rows[0]["exp"], "7");
    s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(aid)});
}

// A sale of ten units: one OR term per unit in one statement.
std::string unitsDeleteTen(long long aid) {
    std::string sql = "DELETE FROM `units` WHERE ";
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) sql += " OR ";
        sql += "(`mid`=" + n(aid) + " AND `index`=" + n(100 + i) + ")";
    }
    return sql;
}

TEST(UnitStatements, TenUnitsGoInOneDelete) {
    std::string error;
    PermissiveResolver names;
    const auto compiled = compileStatement(unitsDeleteTen(7), names, error);
    ASSERT_TRUE(compiled) << error;
    EXPECT_TRUE(ShapeList(clientStatements()).find(compiled->shape));

    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    std::string insert = "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES ";
    for (int i = 1; i <= 12; ++i)
        insert += std::string(i > 1 ? "," : "") + "(NULL," + n(aid) + "," + n(100 + i) + ",13,1,0)";
    ASSERT_EQ(s->sql(kMain, insert, aid), "null");
    ASSERT_EQ(s->sql(kMain, unitsDeleteTen(aid), aid), "null");
    const auto rows = nlohmann::json::parse(
        s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999"));
    std::set<std::string> left;
    for (const auto& row : rows) left.insert(row["index"].get<std::string>());
    EXPECT_EQ(left, (std::set<std::string>{"111", "112"}));
    s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(aid)});
}

// The in-place updates change one row of the player and nothing of another player's unit with
// the same index; other columns or a missing row limit are refused.
TEST(UnitStatements, InPlaceUpdatesTouchOneRowOfThePlayer) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    const long long other = freshAccount();
    const std::string insert =
        "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES ";
    ASSERT_EQ(
        s->sql(kMain,
               insert + "(NULL," + n(aid) + ",5,13,3,40,0),(NULL," + n(aid) + ",6,13,3,40,0)", aid),
        "null");
    ASSERT_EQ(s->sql(kMain, insert + "(NULL," + n(other) + ",5,13,3,40,0)", other), "null");
    const std::string where = " WHERE `mid`=" + n(aid) + " AND `index`=5 LIMIT 1";
    struct Case {
        std::string sql;
        const char* row;  // no, lv, exp, limit of unit 5 afterwards
    };
    const std::vector<Case> cases{
        {"UPDATE `units` SET `lv`=7,`exp`=12" + where, "13 7 12 0"},
        {"UPDATE `units` SET `limit`=2" + where, "13 7 12 2"},
        {"UPDATE `units` SET `lv`=1,`no`=14,`exp`=0" + where, "14 1 0 2"},
    };
    const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    auto unit = [&](long long mid, int index) {
        const auto rows = nlohmann::json::parse(
            s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(mid) + " LIMIT 0,999"));
        for (const auto& r : rows)
            if (r["index"] == std::to_string(index))
                return r["no"].get<std::string>() + " " + r["lv"].get<std::string>() + " " +
                       r["exp"].get<std::string>() + " " + r["limit"].get<std::string>();
        return std::string("(none)");
    };
    for (const Case& c : cases) {
        std::string error;
        const auto compiled = compileStatement(c.sql, names, error);
        ASSERT_TRUE(compiled) << c.sql << ": " << error;
        EXPECT_TRUE(shapes.find(compiled->shape)) << c.sql;
        EXPECT_EQ(s->sql(kMain, c.sql, aid), "null") << c.sql;
        EXPECT_EQ(unit(aid, 5), c.row) << c.sql;
    }
    EXPECT_EQ(unit(aid, 6), "13 3 40 0");
    EXPECT_EQ(unit(other, 5), "13 3 40 0");
    for (const std::string& refused :
         {"UPDATE `units` SET `mid`=1" + where,
          "UPDATE `units` SET `lv`=9,`exp`=0 WHERE `mid`=" + n(aid) + " AND `index`=5",
          "UPDATE `units` SET `lv`=9 WHERE `mid`=" + n(aid) + " LIMIT 1"})
        EXPECT_NE(s->sql(kMain, refused, aid).find("MISS"), std::string::npos) << refused;
    EXPECT_EQ(unit(aid, 5), "14 1 0 2");
    for (long long mid : {aid, other})
        s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(mid)});
}

}  // namespace
}  // namespace tableserver::testing
