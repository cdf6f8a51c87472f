// The quest screen's helper query as the game builds it: what it picks from the masters rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/rows/master_row.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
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
    const auto reply =
        nlohmann::json::parse(s->sql(kMain, game::helperStatement(now, me, {old, both}, {})));
    std::vector<std::string> ids;
    for (const auto& r : reply) ids.push_back(r["id"].get<std::string>());
    // Newest first; the friend among the recent players once; level 1 and the player left out.
    EXPECT_EQ(ids, (std::vector<std::string>{n(recent), n(both), n(old)}));
    for (const auto& r : rows)
        s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(r.id)});
}

}  // namespace
}  // namespace tableserver::testing
