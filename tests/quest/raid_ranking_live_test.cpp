// The ranking's statements through the reference server on MariaDB, on a score table that only
// this test fills (no event names it).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/rows/master_row.h"
#include "core/rows/raid_score_row.h"
#include "core/text_utils.h"
#include "live_server.h"
#include "screens/quest/raid_rules.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;

constexpr const char* kTable = "raidScoreRanking";

struct Ranked {
    std::int64_t id, score, rank;
    bool operator==(const Ranked&) const = default;
};

std::vector<Ranked> ranked(const std::string& reply) {
    std::vector<Ranked> out;
    const auto rows = nlohmann::json::parse(reply, nullptr, false);
    if (!rows.is_array()) return out;
    for (const auto& r : rows)
        out.push_back({std::stoll(r["id"].get<std::string>()),
                       std::stoll(r["score"].get<std::string>()),
                       std::stoll(r["rank"].get<std::string>())});
    return out;
}

void fill(LiveServer& s, const std::vector<std::pair<std::int64_t, std::int64_t>>& rows) {
    s.db(kMain, std::string("DELETE FROM `") + kTable + "`");
    for (const auto& [id, score] : rows)
        s.db(kMain, std::string("INSERT INTO `") + kTable + "` (`id`,`score`) VALUES (?,?)",
             {Param::ofInteger(id), Param::ofInteger(score)});
}

// One test: the table is this program's alone, and its cases run in turn.
TEST(RaidRankingLive, RanksPagesAndTheRowsAroundAPlayer) {
    REQUIRE_LIVE_SERVER(s);
    const auto sql = [&](const std::string& statement) { return s->sql(kMain, escape(statement)); };

    // Equal scores share a rank; the next takes the rank after all of them; 0 is never listed.
    fill(*s, {{1, 900}, {2, 800}, {3, 800}, {4, 700}, {5, 0}, {6, 0}});
    EXPECT_EQ(ranked(sql(rankingTopStatement(kTable, 0))),
              (std::vector<Ranked>{{1, 900, 1}, {3, 800, 2}, {2, 800, 2}, {4, 700, 4}}));
    EXPECT_EQ(sql(rankingTopStatement(kTable, 20)), "null");
    EXPECT_EQ(ranked(sql(rankingAroundStatement(kTable, 800))),
              (std::vector<Ranked>{{1, 900, 1}, {3, 800, 2}, {2, 800, 2}, {4, 700, 4}}));

    // 100 distinct scores: pages of 20 by offset, and 21 rows around rank 50.
    std::vector<std::pair<std::int64_t, std::int64_t>> hundred;
    for (int k = 1; k <= 100; ++k) hundred.push_back({k, 10 * k});
    fill(*s, hundred);
    for (std::int64_t offset : {0, 20, 40, 80}) {
        const auto page = ranked(sql(rankingTopStatement(kTable, offset)));
        ASSERT_EQ(page.size(), 20u) << offset;
        EXPECT_EQ(page.front().rank, offset + 1) << offset;
        EXPECT_EQ(page.back().rank, offset + 20) << offset;
    }
    const auto around = ranked(sql(rankingAroundStatement(kTable, 510)));
    ASSERT_EQ(around.size(), 21u);
    EXPECT_EQ(around.front(), (Ranked{61, 610, 40}));
    EXPECT_EQ(around[10], (Ranked{51, 510, 50}));
    EXPECT_EQ(around.back(), (Ranked{41, 410, 60}));

    // The profiles of a page, and the statements refused on a table that is no score table.
    const std::int64_t a = tableserver::testing::freshAccount();
    const std::int64_t b = tableserver::testing::freshAccount();
    s->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?),(?,?)",
          {Param::ofInteger(a), Param::ofText("ranked" + std::to_string(a)), Param::ofInteger(b),
           Param::ofText("ranked" + std::to_string(b))});
    const auto profiles = nlohmann::json::parse(sql(profilesStatement({a, b, 999999999999})));
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0]["name"].get<std::string>().rfind("ranked", 0), 0u);
    for (const char* other : {"players", "masters"}) {
        EXPECT_NE(sql(rankingTopStatement(other, 0)).find("MISS"), std::string::npos) << other;
        EXPECT_NE(s->sql(kMain, escape(scoreRefreshStatement(other, a, {1, 1})), a).find("MISS"),
                  std::string::npos);
    }

    // The refresh writes the pair and leaves the rest of the row.
    fill(*s, {{a, 300}});
    s->db(kMain, std::string("UPDATE `") + kTable + "` SET `win`=4 WHERE `id`=?",
          {Param::ofInteger(a)});
    // Each player writes its own row.
    ASSERT_EQ(s->sql(kMain, escape(scoreRefreshStatement(kTable, a, {2, 5})), a), "null");
    ASSERT_EQ(s->sql(kMain, escape(scoreRefreshStatement(kTable, b, {1, 2})), b), "null");
    EXPECT_EQ(s->value(kMain,
                       std::string("SELECT CONCAT_WS(' ',`win`,`score`,`next`,`nextLv`) FROM `") +
                           kTable + "` WHERE `id`=?",
                       {Param::ofInteger(a)}),
              "4 300 2 5");
    EXPECT_EQ(s->value(kMain,
                       std::string("SELECT CONCAT_WS(' ',`win`,`score`,`next`,`nextLv`) FROM `") +
                           kTable + "` WHERE `id`=?",
                       {Param::ofInteger(b)}),
              "0 0 1 2");
    s->db(kMain, "DELETE FROM `masters` WHERE `id` IN (?,?)",
          {Param::ofInteger(a), Param::ofInteger(b)});
    fill(*s, {});
}

}  // namespace
}  // namespace game
