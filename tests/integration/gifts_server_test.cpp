// A gift list with its claim, applied by a headless game against the
// reference server on a real MariaDB: the rows it leaves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "live_game.h"
#include "live_server.h"
#include "rules/gifts.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

TEST(GiftsServer, TheClaimThenEveryTypePaidOnce) {
    std::string reason;
    LiveServer* live = LiveServer::get(reason);
    if (!live) GTEST_SKIP() << "database not running: " << reason;
    const std::int64_t aid = tableserver::testing::freshAccount(), mail = freshId();
    const std::vector<Param> me = {Param::ofInteger(aid)};
    live->db(kMain,
             "INSERT INTO `players` (`id`,`gold`,`diamond`,`pt`,`unit`,`unitindex`) "
             "VALUES (?,9999000,100,0,50,41)",
             me);
    live->db(kSubex, "INSERT INTO `newsOpen` (`mid`,`mailsid`,`flag`) VALUES (?,?,1)",
             {Param::ofInteger(aid), Param::ofInteger(mail)});

    testsupport::TempDir docs{"gifts-server"};
    testing::LiveGame g = testing::startLiveGame(*live, docs.path(), platform::makeCurlTransport());
    ASSERT_TRUE(g.view);
    PlayState& s = g.game->state;
    s.AID = aid;
    g.game->httpClient.setDevice(tableserver::testing::deviceOf(aid));
    s.TimeMaster = 1800000000;
    PlayerRecord player;
    player.id = std::to_string(aid);
    player.gold = 9999000;
    player.diamond = 100;
    player.unit = 50;
    player.unitindex = 41;
    s.PLAYERS = player;

    std::optional<std::string> summary;
    addGiftFunc(
        *g.view,
        R"([{"type":"gold","qty":5000},{"type":"diamond","qty":"10"},{"type":"pt","qty":20},)"
        R"({"type":"unit","no":4}])",
        DiamondLogCase::MailGift, [&](const std::string& text) { summary = text; },
        {ChainStep::save("newsOpen", {{"mid", aid}, {"mailsid", mail}}, {{"flag", 2}},
                         {{"flag", 1}})});
    auto rows = [&](tableserver::testing::Server server, const std::string& sql) {
        std::string out;
        for (const auto& row : live->db(server, sql, me).rows.values) {
            for (const auto& v : row) out += v.value_or("NULL") + " ";
        }
        return out;
    };
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] { return summary.has_value(); }));
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return rows(kSub, "SELECT `no` FROM `books` WHERE `mid`=?") == "4 " &&
               !rows(kSubex, "SELECT `qty` FROM `logs` WHERE `mid`=?").empty();
    }));
    EXPECT_FALSE(g.game->ui.ALERT.any());
    EXPECT_EQ(rows(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?"), "2 ");
    EXPECT_EQ(rows(kMain, "SELECT `gold`,`diamond`,`pt`,`unitindex` FROM `players` WHERE `id`=?"),
              "9999999 110 20 42 ");
    EXPECT_EQ(rows(kMain, "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=?"),
              "41 4 1 0 0 ");
    EXPECT_EQ(rows(kSubex, "SELECT `qty`,`after`,`case` FROM `logs` WHERE `mid`=?"), "10 110 11 ");
    EXPECT_EQ(g.game->paidChains.journaled(), 0u);

    g.game.reset();
    live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
    live->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
    live->db(kSub, "DELETE FROM `books` WHERE `mid`=?", me);
    live->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
    live->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", me);
}

}  // namespace
}  // namespace game
