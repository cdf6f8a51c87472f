// The opening's grant against the reference server, broken at each write:
// the next start's resume leaves the starters once, the next serial and the
// default party, as an unbroken grant does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "chain_account.h"
#include "core/paid_chain.h"
#include "core/play_state.h"
#include "core/settings.h"
#include "live_server.h"
#include "screens/title/starter_grant.h"

namespace game {
namespace {

using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;

constexpr std::int64_t kPick = 10;

// A new player with no units and no parties row.
class NewPlayer : public testing::ChainAccount {
  public:
    explicit NewPlayer(LiveServer& live)
        : ChainAccount(
              live, "starter_grant",
              {{kMain, "players", "id"}, {kMain, "units", "mid"}, {kMain, "parties", "id"}}) {
        live_.db(kMain, "INSERT INTO `players` (`id`,`unitindex`) VALUES (?,1)", me());
        state.PLAYERS = PlayerRecord{.id = std::to_string(id()), .unitindex = 1};
    }

    PaidChain grant() { return starterGrant(state, kPick, true).chain; }
    // The player's rows, free of row ids.
    std::string snapshot() {
        return testing::rowsText(
                   live_.db(kMain, "SELECT `unitindex` FROM `players` WHERE `id`=?", me())) +
               testing::rowsText(live_.db(kMain,
                                          "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` "
                                          "WHERE `mid`=? ORDER BY `index`,`no`",
                                          me())) +
               testing::rowsText(
                   live_.db(kMain, "SELECT `data1` FROM `parties` WHERE `id`=?", me()));
    }
};

TEST(StarterGrantServer, ABrokenGrantIsFinishedOnceAtTheNextStart) {
    REQUIRE_LIVE_SERVER(live);
    const std::string expected = "4 \n1 10 5 0 0 \n2 15 10 0 0 \n3 13 10 0 0 \n0,2,1,3,0 \n";
    {
        NewPlayer clean(*live);
        EXPECT_TRUE(testing::runToEnd(*clean.runner, clean.http, clean.grant()));
        EXPECT_EQ(clean.snapshot(), expected);
    }
    const std::size_t steps = 3;  // the units, the serial, the party
    for (std::size_t step = 0; step < steps; ++step) {
        for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
            SCOPED_TRACE("write " + std::to_string(step + 1) + ", " + faultName(fault));
            NewPlayer p(*live);
            const PaidChain chain = p.grant();
            ASSERT_EQ(chain.steps.size(), steps);
            testing::expectBrokenThenResumed(
                *p.runner, p.http, chain, step, fault, [&p] { return p.snapshot(); }, expected);
        }
    }
}

}  // namespace
}  // namespace game
