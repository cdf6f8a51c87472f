// The statements of the unit collection in the form the game writes them:
// listed, and applied whole by the SQL endpoint.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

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
    const long long aid = freshId();
    ASSERT_EQ(s->sql(kMain, unitsInsert(aid)), "null");
    ASSERT_EQ(s->sql(kMain, unitsDelete(aid)), "null");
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
    const long long aid = freshId();
    std::string insert = "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES ";
    for (int i = 1; i <= 12; ++i)
        insert += std::string(i > 1 ? "," : "") + "(NULL," + n(aid) + "," + n(100 + i) + ",13,1,0)";
    ASSERT_EQ(s->sql(kMain, insert), "null");
    ASSERT_EQ(s->sql(kMain, unitsDeleteTen(aid)), "null");
    const auto rows = nlohmann::json::parse(
        s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999"));
    std::set<std::string> left;
    for (const auto& row : rows) left.insert(row["index"].get<std::string>());
    EXPECT_EQ(left, (std::set<std::string>{"111", "112"}));
    s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(aid)});
}

}  // namespace
}  // namespace tableserver::testing
