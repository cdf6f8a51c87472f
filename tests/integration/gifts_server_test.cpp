// A gift list with its claim, applied by a headless game against the
// reference server on a real MariaDB: the rows it leaves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "live_player.h"
#include "live_server.h"
#include "rules/gifts.h"
#include "support/temp_dir.h"

namespace game {
namespace {

// Seeds a player and a mail row with flag 1, pays four gifts through addGiftFunc together with the
// step that moves the flag to 2, and then reads the rows the payment leaves. The rows have to
// exist before start, and the checks wait for the summary and the last writes.
class GiftsServer : public testing::LivePlayerTest {
  protected:
    GiftsServer() : LivePlayerTest("gifts-server", {{kSubex, "newsOpen", "mid"}}) {}
};

TEST_F(GiftsServer, TheClaimThenEveryTypePaidOnce) {
    const std::int64_t aid = aid_, mail = tableserver::testing::freshId();
    const std::vector<Param> me = {Param::ofInteger(aid)};
    live_->db(kMain,
              "INSERT INTO `players` (`id`,`gold`,`diamond`,`pt`,`unit`,`unitindex`) "
              "VALUES (?,9999000,100,0,50,41)",
              me);
    live_->db(kSubex, "INSERT INTO `newsOpen` (`mid`,`mailsid`,`flag`) VALUES (?,?,1)",
              {Param::ofInteger(aid), Param::ofInteger(mail)});
    // Repeats the amounts inserted above, so the game and the database start out equal.
    start(
        platform::makeCurlTransport(),
        {.id = std::to_string(aid), .gold = 9999000, .diamond = 100, .unit = 50, .unitindex = 41});
    ASSERT_TRUE(view_);

    std::optional<std::string> summary;
    addGiftFunc(
        *view_,
        R"([{"type":"gold","qty":5000},{"type":"diamond","qty":"10"},{"type":"pt","qty":20},)"
        R"({"type":"unit","no":4}])",
        DiamondLogCase::MailGift, [&](const std::string& text) { summary = text; },
        {ChainStep::save("newsOpen", {{"mid", aid}, {"mailsid", mail}}, {{"flag", 2}},
                         {{"flag", 1}})});
    // Each value is followed by a space, hence the trailing one in the expected texts.
    auto rows = [&](tableserver::testing::Server server, const std::string& sql) {
        std::string out;
        for (const auto& row : live_->db(server, sql, me).rows.values) {
            for (const auto& v : row) out += v.value_or("NULL") + " ";
        }
        return out;
    };
    ASSERT_TRUE(until([&] { return summary.has_value(); }));
    // The summary alone isn't taken as the end: the book entry and the log are waited for as well.
    ASSERT_TRUE(until([&] {
        return rows(kSub, "SELECT `no` FROM `books` WHERE `mid`=?") == "4 " &&
               !rows(kSubex, "SELECT `qty` FROM `logs` WHERE `mid`=?").empty();
    }));
    EXPECT_FALSE(game_->ui.ALERT.any());
    EXPECT_EQ(rows(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?"), "2 ");
    // Gold stops at 9999999, since 9999000 + 5000 would pass it; 100 + 10 diamonds, 0 + 20 pt, and
    // unitindex moves from 41 to 42.
    EXPECT_EQ(rows(kMain, "SELECT `gold`,`diamond`,`pt`,`unitindex` FROM `players` WHERE `id`=?"),
              "9999999 110 20 42 ");
    // The new unit takes index 41, the value unitindex had before the payment.
    EXPECT_EQ(rows(kMain, "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=?"),
              "41 4 1 0 0 ");
    // Of the four gifts only the diamonds leave a log row, with the balance after them.
    EXPECT_EQ(rows(kSubex, "SELECT `qty`,`after`,`case` FROM `logs` WHERE `mid`=?"), "10 110 11 ");
    EXPECT_EQ(game_->paidChains.journaled(), 0u);
}

}  // namespace
}  // namespace game
