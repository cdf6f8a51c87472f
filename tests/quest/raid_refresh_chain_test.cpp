// The enemy refresh against the reference server, broken at each of its two writes: the next
// start's resume finishes it with the same values, so the diamonds are paid once and the pair
// written once, whether the player's score row stood before or not.
#include <gtest/gtest.h>

#include <string>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "../integration/chain_account.h"
#include "live_server.h"
#include "screens/quest/raid_refresh.h"

namespace game {
namespace {

using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;

// The score battles' table of the tests' databases; each case's player has a row of its own.
constexpr const char* kTable = "raidScore1";

class Refresher : public testing::ChainAccount {
  public:
    Refresher(LiveServer& live, bool hasRow)
        : ChainAccount(live, "raid_refresh", {{kMain, "players", "id"}, {kMain, kTable, "id"}}) {
        live_.db(kMain, "INSERT INTO `players` (`id`,`diamond`) VALUES (?,25)", me());
        state.PLAYERS = PlayerRecord{.id = std::to_string(id()), .diamond = 25};
        RaidScoreRecord r;
        if (hasRow) {
            live_.db(kMain,
                     std::string("INSERT INTO `") + kTable +
                         "` (`id`,`win`,`score`,`next`,`nextLv`) VALUES (?,3,70,2,4)",
                     me());
            r = {id(), 3, 70, 0, 2, 4};
        }
        state.RAIDS = r;
    }

    // diamonds, then win, score, next and nextLv of the score row.
    std::string rows() {
        return value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?") + " " +
               value(kMain,
                     std::string("SELECT CONCAT_WS(' ',`win`,`score`,`next`,`nextLv`) FROM `") +
                         kTable + "` WHERE `id`=?");
    }
};

TEST(RaidRefreshChain, ABrokenRefreshIsFinishedOnceWithTheSameValues) {
    REQUIRE_LIVE_SERVER(live);
    const RaidPair pair{1, 3};
    for (bool hasRow : {true, false}) {
        const std::string expected = hasRow ? "15 3 70 1 3" : "15 0 0 1 3";
        {
            Refresher clean(*live, hasRow);
            EXPECT_TRUE(testing::runToEnd(*clean.runner, clean.http,
                                          raidRefreshChain(clean.state, kTable, pair)));
            EXPECT_EQ(clean.rows(), expected);
        }
        for (std::size_t step : {0u, 1u}) {
            for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
                SCOPED_TRACE(std::string(hasRow ? "a row" : "no row") + ", write " +
                             std::to_string(step) + ", " + faultName(fault));
                Refresher r(*live, hasRow);
                const PaidChain chain = raidRefreshChain(r.state, kTable, pair);
                ASSERT_EQ(chain.steps.size(), 2u);
                EXPECT_EQ(r.state.PLAYERS->diamond, 15);
                testing::expectBrokenThenResumed(
                    *r.runner, r.http, chain, step, fault, [&r] { return r.rows(); }, expected);
            }
        }
    }
}

}  // namespace
}  // namespace game
