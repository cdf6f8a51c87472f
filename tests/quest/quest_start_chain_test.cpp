// The stamina payment of a quest start against the reference server, broken on its way: the
// next start's resume leaves the row an unbroken payment leaves, sending nothing but the same
// values again, so the stamina is paid once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "../integration/direct_http.h"
#include "../integration/live_chain.h"
#include "core/local_files.h"
#include "core/paid_chain.h"
#include "core/remote_table.h"
#include "live_server.h"
#include "rules/rule_formulas.h"
#include "screens/quest/quest_start.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;
using testing::FaultyHttpClient;

constexpr std::int64_t kLevel = 3, kNow = 1800000000, kBase = 5, kCost = 4;

// The saves that reached the server, as sent.
class SaveLog : public HttpClient {
  public:
    explicit SaveLog(HttpClient& server) : server_(server) {}
    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        if (body.find("findCase%40save") != std::string::npos) saves.push_back(body);
        server_.post(url, headers, body, std::move(done));
    }
    std::vector<std::string> saves;

  private:
    HttpClient& server_;
};

// A player of level 3 with the given stamina, a runner over a faulty layer and documents of its
// own.
class Payer {
  public:
    Payer(LiveServer& live, std::int64_t power)
        : live_(live), id_(tableserver::testing::freshAccount()) {
        direct.device = tableserver::testing::deviceOf(id_);
        live_.db(kMain, "INSERT INTO `players` (`id`,`power`,`timebase`) VALUES (?,?,?)",
                 {Param::ofInteger(id_), Param::ofInteger(power), Param::ofInteger(kBase)});
        state.AID = id_;
        state.TimeMaster = kNow;
        MasterRecord m;
        m.lv = kLevel;
        state.MASTERS = m;
        PlayerRecord p;
        p.id = std::to_string(id_);
        p.power = power;
        p.timebase = kBase;
        state.PLAYERS = p;
    }
    ~Payer() { live_.db(kMain, "DELETE FROM `players` WHERE `id`=?", {Param::ofInteger(id_)}); }
    Payer(const Payer&) = delete;
    Payer& operator=(const Payer&) = delete;

    std::string row() {
        return live_
            .value(kMain, "SELECT CONCAT_WS(' ',`power`,`timebase`) FROM `players` WHERE `id`=?",
                   {Param::ofInteger(id_)})
            .value_or("(none)");
    }

    PlayState state;
    testing::DirectHttp direct;
    SaveLog server{direct};
    FaultyHttpClient http{server};

  private:
    LiveServer& live_;
    std::int64_t id_;
    testing::ScratchFiles scratch_{"quest_start"};

  public:
    testing::LiveRunner runner{live_, state, http, scratch_.files(), [] {}};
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
