// The quest screen's helper query in the forms the game sends: listed for any number of friends,
// and what it picks from the masters rows.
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

// The recent players less the player, then the friends, cut to 20 plus one per friend (30 at
// most).
std::string helpers(long long since, long long aid, const std::vector<long long>& friends) {
    std::string sql = "(SELECT * FROM `masters` WHERE `modified`>=" + n(since) +
                      " AND `lv`>1 AND `id`<>" + n(aid) + " ORDER BY `modified` DESC LIMIT 10)";
    if (!friends.empty()) {
        sql += " UNION (SELECT * FROM `masters` WHERE `id` IN (";
        for (std::size_t i = 0; i < friends.size(); ++i) sql += (i ? "," : "") + n(friends[i]);
        sql += "))";
    }
    const std::size_t limit = std::min<std::size_t>(20 + friends.size(), 30);
    return sql + " ORDER BY `modified` DESC LIMIT " + n(static_cast<long long>(limit));
}

TEST(HelperStatements, AreListedAloneAndWithAnyNumberOfFriends) {
    const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    for (std::size_t count : {0u, 1u, 3u, 25u, 50u}) {
        std::vector<long long> friends;
        for (std::size_t i = 0; i < count; ++i) friends.push_back(100 + static_cast<long long>(i));
        const std::string sql = helpers(1000, 7, friends);
        std::string error;
        const auto compiled = compileStatement(sql, names, error);
        ASSERT_TRUE(compiled) << sql << ": " << error;
        const auto* accepted = shapes.find(compiled->shape);
        ASSERT_TRUE(accepted) << sql;
        EXPECT_LE(compiled->repeats, accepted->maxRepeats) << count;
    }
}

TEST(HelperStatements, PickRecentPlayersAndFriendsOnce) {
    REQUIRE_LIVE_SERVER(s);
    // Times beyond every other test's rows, so that this player's recent set is its own.
    const long long now = 4000000000LL + freshId() * 100000;
    const long long me = freshId(), recent = freshId(), low = freshId(), old = freshId(),
                    both = freshId();
    struct Row {
        long long id, lv, modified;
    };
    const std::vector<Row> rows = {{me, 5, now},
                                   {recent, 3, now - 10},
                                   {low, 1, now - 20},
                                   {old, 4, now - 90000},
                                   {both, 2, now - 30}};
    for (const auto& r : rows)
        s->db(kMain,
              "INSERT INTO `masters` (`id`,`name`,`lv`,`modified`,`created`) VALUES (?,?,?,?,0)",
              {Param::ofInteger(r.id), Param::ofText("h" + n(r.id)), Param::ofInteger(r.lv),
               Param::ofInteger(r.modified)});
    const auto reply = nlohmann::json::parse(s->sql(kMain, helpers(now - 86400, me, {old, both})));
    std::vector<std::string> ids;
    for (const auto& r : reply) ids.push_back(r["id"].get<std::string>());
    // Newest first; the friend among the recent players once; level 1 and the player left out.
    EXPECT_EQ(ids, (std::vector<std::string>{n(recent), n(both), n(old)}));
    for (const auto& r : rows)
        s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(r.id)});
}

}  // namespace
}  // namespace tableserver::testing
