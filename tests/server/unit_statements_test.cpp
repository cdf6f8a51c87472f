// The statements of the unit collection as the game builds them, applied whole by the SQL
// endpoint.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/rows/unit_row.h"
#include "live_server.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

// Sends the unit statements made by the game's builders to the SQL endpoint and checks which rows
// of units are left or changed. Each test inserts units for a fresh account, deletes or updates
// them by their index, and reads them back with playerUnitsStatement as JSON rows of texts. A
// write that was applied answers "null". The rows are deleted at the end straight in the database.
std::string n(long long v) {
    return std::to_string(v);
}

// After the account number a record holds index, no, lv, exp and limit, in that order. The second
// one is thus index 42 with no 15, lv 10, exp 7 and limit 2.
std::string unitsInsert(long long aid) {
    return game::unitsInsertStatement(
        aid, {{0, aid, 41, 10, 5, 0, 0}, {0, aid, 42, 15, 10, 7, 2}, {0, aid, 43, 10, 1, 0, 1}});
}

TEST(UnitStatements, UnitsKeepTheirLimitBreaksAndGoByIndex) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    ASSERT_EQ(s->sql(kMain, unitsInsert(aid), aid), "null");
    ASSERT_EQ(s->sql(kMain, game::unitsDeleteStatement(aid, {41, 43}), aid), "null");
    const auto rows = nlohmann::json::parse(s->sql(kMain, game::playerUnitsStatement(aid)));
    ASSERT_EQ(rows.size(), 1u);
    // 41 and 43 were deleted, so 42 remains. Its limit of 2 differs from the 0 and 1 of the
    // others, so values from a wrong row would show.
    EXPECT_EQ(rows[0]["index"], "42");
    EXPECT_EQ(rows[0]["limit"], "2");
    EXPECT_EQ(rows[0]["exp"], "7");
    s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(aid)});
}

// A sale of ten units: one OR term per unit in one statement.
std::string unitsDeleteTen(long long aid) {
    // Gives the indexes 101 to 110.
    std::vector<std::int64_t> indexes;
    for (int i = 1; i <= 10; ++i) indexes.push_back(100 + i);
    return game::unitsDeleteStatement(aid, indexes);
}

TEST(UnitStatements, TenUnitsGoInOneDelete) {
    std::string error;
    PermissiveResolver names;
    // This half needs no server: the statement must compile, and its shape must be in the list of
    // client statements. The account number 7 is just a filler.
    const auto compiled = compileStatement(unitsDeleteTen(7), names, error);
    ASSERT_TRUE(compiled) << error;
    EXPECT_TRUE(ShapeList(clientStatements()).find(compiled->shape));

    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    std::vector<game::UnitRecord> twelve;
    // Makes 101 to 112, two more than the delete names, so exactly 111 and 112 must stay.
    for (int i = 1; i <= 12; ++i) twelve.push_back({0, aid, 100 + i, 13, 1, 0, 0});
    ASSERT_EQ(s->sql(kMain, game::unitsInsertStatement(aid, twelve), aid), "null");
    ASSERT_EQ(s->sql(kMain, unitsDeleteTen(aid), aid), "null");
    const auto rows = nlohmann::json::parse(s->sql(kMain, game::playerUnitsStatement(aid)));
    // A set, because the order of the rows does not matter here.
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
    ASSERT_EQ(s->sql(kMain,
                     game::unitsInsertStatement(
                         aid, {{0, aid, 5, 13, 3, 40, 0}, {0, aid, 6, 13, 3, 40, 0}}),
                     aid),
              "null");
    // The same index 5 under another account, to show that an update also goes by mid.
    ASSERT_EQ(
        s->sql(kMain, game::unitsInsertStatement(other, {{0, other, 5, 13, 3, 40, 0}}), other),
        "null");
    const std::string where = " WHERE `mid`=" + n(aid) + " AND `index`=5 LIMIT 1";
    struct Case {
        std::string sql;
        const char* row;  // no, lv, exp, limit of unit 5 afterwards
    };
    // The cases build on each other and must keep their order: exp 12 from the first is still
    // there in the second, and limit 2 from the second is still there in the third.
    const std::vector<Case> cases{
        {game::unitUpdateStatement(aid, 5, {{"lv", 7}, {"exp", 12}}), "13 7 12 0"},
        {game::unitUpdateStatement(aid, 5, {{"limit", 2}}), "13 7 12 2"},
        {game::unitUpdateStatement(aid, 5, {{"lv", 1}, {"no", 14}, {"exp", 0}}), "14 1 0 2"},
    };
    // Joins no, lv, exp and limit of one unit into a text such as "13 3 40 0", or gives "(none)"
    // if the player has no such index.
    auto unit = [&](long long mid, int index) {
        const auto rows = nlohmann::json::parse(s->sql(kMain, game::playerUnitsStatement(mid)));
        for (const auto& r : rows)
            if (r["index"] == std::to_string(index))
                return r["no"].get<std::string>() + " " + r["lv"].get<std::string>() + " " +
                       r["exp"].get<std::string>() + " " + r["limit"].get<std::string>();
        return std::string("(none)");
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->sql(kMain, c.sql, aid), "null") << c.sql;
        EXPECT_EQ(unit(aid, 5), c.row) << c.sql;
    }
    EXPECT_EQ(unit(aid, 6), "13 3 40 0");
    EXPECT_EQ(unit(other, 5), "13 3 40 0");
    // The first sets mid, a column the updates may not change, the second lacks the row limit, and
    // the third lacks the index. Each must be answered with MISS.
    for (const std::string& refused :
         {"UPDATE `units` SET `mid`=1" + where,
          "UPDATE `units` SET `lv`=9,`exp`=0 WHERE `mid`=" + n(aid) + " AND `index`=5",
          "UPDATE `units` SET `lv`=9 WHERE `mid`=" + n(aid) + " LIMIT 1"})
        EXPECT_NE(s->sql(kMain, refused, aid).find("MISS"), std::string::npos) << refused;
    // Still the state after the last case, so none of the refused statements wrote its lv of 9.
    EXPECT_EQ(unit(aid, 5), "14 1 0 2");
    for (long long mid : {aid, other})
        s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(mid)});
}

}  // namespace
}  // namespace tableserver::testing
