// The opening's grant against the reference server, broken at each write:
// the next start's resume leaves the starters once, the next serial and the
// default party, as an unbroken grant does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "core/paid_chain.h"
#include "core/play_state.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_chain.h"
#include "live_server.h"
#include "screens/title/starter_grant.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;
using testing::FaultyHttpClient;

constexpr std::int64_t kPick = 10;

// A new player with no units and no parties row, a runner over a faulty
// layer and a fresh documents folder.
class NewPlayer {
  public:
    explicit NewPlayer(LiveServer& live) : live_(live), id_(tableserver::testing::freshAccount()) {
        direct.device = tableserver::testing::deviceOf(id_);
        live_.db(kMain, "INSERT INTO `players` (`id`,`unitindex`) VALUES (?,1)", me());
        state.AID = id_;
        PlayerRecord p;
        p.id = std::to_string(id_);
        p.unitindex = 1;
        state.PLAYERS = p;
    }
    ~NewPlayer() {
        for (const char* t :
             {"DELETE FROM `players` WHERE `id`=?", "DELETE FROM `units` WHERE `mid`=?",
              "DELETE FROM `parties` WHERE `id`=?"})
            live_.db(kMain, t, me());
    }
    NewPlayer(const NewPlayer&) = delete;
    NewPlayer& operator=(const NewPlayer&) = delete;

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

    PlayState state;
    testing::DirectHttp direct;
    FaultyHttpClient http{direct};
    int failures = 0;

  private:
    std::vector<Param> me() const { return {Param::ofInteger(id_)}; }

    LiveServer& live_;
    std::int64_t id_;
    testing::ScratchFiles scratch_{"starter_grant"};

  public:
    testing::LiveRunner runner{live_, state, http, scratch_.files(), [this] { ++failures; }};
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
