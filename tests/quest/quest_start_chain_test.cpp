// The stamina payment of a quest start against the reference server, broken on its way: the
// next start's resume leaves the row an unbroken payment leaves, sending nothing but the same
// values again, so the stamina is paid once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "../integration/chain_account.h"
#include "core/local_files.h"
#include "core/paid_chain.h"
#include "core/remote_table.h"
#include "live_server.h"
#include "rules/rule_formulas.h"
#include "screens/quest/quest_start.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;

constexpr std::int64_t kLevel = 3, kNow = 1800000000, kBase = 5, kCost = 4;

// A player of level 3 with the given stamina.
class Payer : public testing::ChainAccount {
  public:
    Payer(LiveServer& live, std::int64_t power)
        : ChainAccount(live, "quest_start", {{kMain, "players", "id"}}) {
        live_.db(kMain, "INSERT INTO `players` (`id`,`power`,`timebase`) VALUES (?,?,?)",
                 {me()[0], Param::ofInteger(power), Param::ofInteger(kBase)});
        state.TimeMaster = kNow;
        MasterRecord m;
        m.lv = kLevel;
        state.MASTERS = m;
        state.PLAYERS = PlayerRecord{.id = std::to_string(id()), .power = power, .timebase = kBase};
    }

    std::string row() {
        return value(kMain, "SELECT CONCAT_WS(' ',`power`,`timebase`) FROM `players` WHERE `id`=?");
    }
};

TEST(QuestStartChain, ABrokenPaymentIsFinishedOnceWithTheSameValues) {
    REQUIRE_LIVE_SERVER(live);
    const std::int64_t full = getPower(kLevel);
    struct Case {
        std::int64_t power;
        std::string expected;  // power and timebase once paid
    };
    const Case cases[] = {
        {full, std::to_string(full - kCost) + " " + std::to_string(kNow)},
        {full - 1, std::to_string(full - 1 - kCost) + " " + std::to_string(kBase)},
    };
    for (const Case& c : cases) {
        {
            Payer clean(*live, c.power);
            EXPECT_TRUE(
                testing::runToEnd(*clean.runner, clean.http, questStartChain(clean.state, kCost)));
            EXPECT_EQ(clean.row(), c.expected);
        }
        for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
            SCOPED_TRACE(std::to_string(c.power) + ", " + faultName(fault));
            Payer p(*live, c.power);
            const PaidChain chain = questStartChain(p.state, kCost);
            ASSERT_EQ(chain.steps.size(), 1u);
            testing::expectBrokenThenResumed(
                *p.runner, p.http, chain, 0, fault, [&p] { return p.row(); }, c.expected);
            // Whatever reached the server carried the one payment's values.
            ASSERT_FALSE(p.server.saves.empty());
            for (const std::string& save : p.server.saves) EXPECT_EQ(save, p.server.saves[0]);
        }
    }
}

}  // namespace
}  // namespace game
