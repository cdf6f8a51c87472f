// Paid chains against the reference server on a real MariaDB, broken at
// every step: the next start's resume leaves the rows of a chain that
// succeeded, nothing paid or granted twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "core/paid_chain.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_chain.h"
#include "live_server.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;
using testing::ChainCase;
using testing::chainCases;
using testing::ChainIds;
using testing::DirectHttp;
using testing::Fault;
using testing::faultName;
using testing::FaultyHttpClient;

// One fresh player on the server (rows as in the chain cases), a runner over
// a faulty layer and a fresh documents folder.
class ServerWorld {
  public:
    // Gives the account the rows the chain cases act on: a player with known balances and serial,
    // one unit at kSoldIndex, and an opened mail whose gift is not taken (flag 0). The ids are
    // fresh, so worlds don't disturb each other on the shared database.
    explicit ServerWorld(LiveServer& live) : live_(live) {
        ids = {tableserver::testing::freshAccount(), freshId()};
        direct.device = tableserver::testing::deviceOf(ids.player);
        const std::vector<Param> me = {Param::ofInteger(ids.player)};
        live_.db(kMain,
                 "INSERT INTO `players` (`id`,`gold`,`diamond`,`unitindex`) VALUES (?," +
                     std::to_string(testing::kGold) + "," + std::to_string(testing::kDiamond) +
                     "," + std::to_string(testing::kUnitIndex) + ")",
                 me);
        live_.db(kMain,
                 "INSERT INTO `units` (`mid`,`index`,`no`) VALUES (?," +
                     std::to_string(testing::kSoldIndex) + ",4)",
                 me);
        live_.db(kSubex, "INSERT INTO `newsOpen` (`mid`,`mailsid`,`flag`) VALUES (?,?,0)",
                 {Param::ofInteger(ids.player), Param::ofInteger(ids.mail)});
    }
    // Deletes by account and not by row, so units a chain granted go along with the one inserted
    // at the start.
    ~ServerWorld() {
        const std::vector<Param> me = {Param::ofInteger(ids.player)};
        live_.db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        live_.db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live_.db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", me);
    }
    // The runner keeps references to sibling members and its failure callback captures `this`, so
    // a copy would point into the original object.
    ServerWorld(const ServerWorld&) = delete;
    ServerWorld& operator=(const ServerWorld&) = delete;

    bool runChain(PaidChain chain) { return testing::runToEnd(*runner, http, std::move(chain)); }
    // A resume that never reports fails the expectation, then yields a default report so the
    // caller's checks can still run.
    ResumeReport resume() {
        auto report = testing::resumeToEnd(*runner, http);
        EXPECT_TRUE(report);
        return report.value_or(ResumeReport{});
    }
    // The player's rows, free of row ids.
    std::string snapshot() {
        // Leaves out account and mail ids, so the text from two different worlds can be compared
        // directly. The fixed order of the units makes equal sets give equal text, and a unit
        // granted twice shows as an extra line.
        const std::vector<Param> me = {Param::ofInteger(ids.player)};
        return testing::rowsText(live_.db(
                   kMain, "SELECT `gold`,`diamond`,`unitindex` FROM `players` WHERE `id`=?", me)) +
               testing::rowsText(live_.db(kMain,
                                          "SELECT `index`,`no`,`lv`,`exp` FROM `units` WHERE "
                                          "`mid`=? ORDER BY `index`,`no`",
                                          me)) +
               testing::rowsText(
                   live_.db(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=? AND `mailsid`=?",
                            {Param::ofInteger(ids.player), Param::ofInteger(ids.mail)}));
    }

    ChainIds ids;
    DirectHttp direct;
    FaultyHttpClient http{direct};
    int failures = 0;

  private:
    LiveServer& live_;
    PlayState state_;
    testing::ScratchFiles scratch_{"paid_chain_server"};

  public:
    // Has to stay the last member: it is initialised from the ones above, and being destroyed
    // first it never outlives them.
    testing::LiveRunner runner{live_, state_, http, scratch_.files(), [this] { ++failures; }};
};

// The reference result comes from running the case unbroken on its own account, so the expected
// rows aren't written out by hand for each case.
std::string succeededRows(LiveServer& live, const ChainCase& c) {
    ServerWorld clean(live);
    EXPECT_TRUE(clean.runChain(c.make(clean.ids)));
    EXPECT_EQ(clean.failures, 0);
    return clean.snapshot();
}

TEST(PaidChainServer, ResumeFinishesEveryBrokenChainOnce) {
    REQUIRE_LIVE_SERVER(live);
    for (const auto& c : chainCases()) {
        const std::string expected = succeededRows(*live, c);
        {
            // Guards the comparison below: if a chain left the starting rows unchanged, a resume
            // that did nothing would pass as well.
            ServerWorld before(*live);
            ASSERT_NE(before.snapshot(), expected) << c.name << " changes nothing";
        }
        // The empty ids do no harm here, since this chain is only built to count its steps.
        for (std::size_t step = 0; step < c.make({}).steps.size(); ++step) {
            for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
                SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1) + ", " +
                             faultName(fault));
                ServerWorld w(*live);
                const PaidChain chain = c.make(w.ids);
                // After a lost reply the write has landed but the runner can't know it. For a step
                // that is not safe to resend it looks at the server first, finds the write and
                // carries on, so the chain succeeds: no failure call, nothing left to resume. In
                // the other combinations, such as a refused step, the chain stops with one failure
                // call and the resume finishes it.
                const bool confirmedByLoad =
                    fault == Fault::LostReply && !chain.steps[step].resendSafe;
                // The step's index doubles as the index of the write to break, counted from zero.
                w.http.breakWrite(step, fault);
                EXPECT_EQ(w.runChain(chain), confirmedByLoad);
                EXPECT_EQ(w.failures, confirmedByLoad ? 0 : 1);

                w.http.heal();
                const ResumeReport report = w.resume();
                EXPECT_EQ(report.finished, confirmedByLoad ? 0 : 1);
                EXPECT_EQ(report.dropped, 0);
                // Equality rules out both errors at once: a skipped step would leave a value
                // behind, and a repeated payment or grant would overshoot.
                EXPECT_EQ(w.snapshot(), expected);
                EXPECT_EQ(w.runner->journaled(), 0u);
            }
        }
    }
}

// The chain gets one more attempt at the next start. If the step fails there too, the chain is
// dropped from the journal with its earlier steps left applied, and later starts ignore it.
TEST(PaidChainServer, AStepFailingAgainIsNotRetriedAtTheNextStart) {
    REQUIRE_LIVE_SERVER(live);
    for (const auto& c : chainCases()) {
        for (std::size_t step = 0; step < c.make({}).steps.size(); ++step) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1));
            ServerWorld w(*live);
            w.http.breakWrite(step, Fault::Refused);
            EXPECT_FALSE(w.runChain(c.make(w.ids)));
            // Holds whatever the steps before the broken one wrote; with the first step broken
            // these are still the starting rows.
            const std::string broken = w.snapshot();
            // The fault has not been healed yet, so this resume meets it again and gives the chain
            // up.
            EXPECT_EQ(w.resume().dropped, 1);
            EXPECT_EQ(w.snapshot(), broken);

            w.http.heal();
            // Counted after the healing: a retry would now succeed, so an unchanged count shows
            // that nothing was sent, not merely that it failed.
            const std::size_t posts = w.http.posts;
            EXPECT_EQ(w.resume().finished, 0);
            EXPECT_EQ(w.http.posts, posts);
            EXPECT_EQ(w.snapshot(), broken);
        }
    }
}

}  // namespace
}  // namespace game
