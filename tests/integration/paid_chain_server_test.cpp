// Paid chains against the reference server on a real MariaDB, broken at
// every step: the next start's resume leaves the rows of a chain that
// succeeded, nothing paid or granted twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "core/paid_chain.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_server.h"
#include "live_setting.h"

namespace game {
namespace {

namespace fs = std::filesystem;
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
    explicit ServerWorld(LiveServer& live) : live_(live) {
        ids = {freshId(), freshId()};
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

        root_ = fs::temp_directory_path() /
                ("paid_chain_server_" + std::to_string(std::random_device{}()));
        for (const char* d : {"res", "docs", "tmp"}) fs::create_directories(root_ / d);
        disk_ = std::make_unique<platform::Files>(root_ / "res", root_ / "docs", root_ / "tmp");
        files_ = std::make_unique<LocalFiles>(*disk_, false);

        setting_ = testing::liveSetting(live_);
        state_.APPMASTERS = testing::liveAppMasters();
        protocol_ = std::make_unique<RemoteTableProtocol>(http, setting_, state_);
        runner =
            std::make_unique<PaidChainRunner>(*protocol_, http, *files_, [this] { ++failures; });
    }
    ~ServerWorld() {
        const std::vector<Param> me = {Param::ofInteger(ids.player)};
        live_.db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        live_.db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live_.db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", me);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    ServerWorld(const ServerWorld&) = delete;
    ServerWorld& operator=(const ServerWorld&) = delete;

    bool runChain(PaidChain chain) { return testing::runToEnd(*runner, http, std::move(chain)); }
    ResumeReport resume() {
        auto report = testing::resumeToEnd(*runner, http);
        EXPECT_TRUE(report);
        return report.value_or(ResumeReport{});
    }
    // The player's rows, free of row ids.
    std::string snapshot() {
        std::string out;
        auto add = [&](const tableserver::DbResult& r) {
            for (const auto& row : r.rows.values) {
                for (const auto& v : row) out += v.value_or("NULL") + " ";
                out += "\n";
            }
        };
        const std::vector<Param> me = {Param::ofInteger(ids.player)};
        add(live_.db(kMain, "SELECT `gold`,`diamond`,`unitindex` FROM `players` WHERE `id`=?", me));
        add(live_.db(
            kMain,
            "SELECT `index`,`no`,`lv`,`exp` FROM `units` WHERE `mid`=? ORDER BY `index`,`no`", me));
        add(live_.db(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=? AND `mailsid`=?",
                     {Param::ofInteger(ids.player), Param::ofInteger(ids.mail)}));
        return out;
    }

    ChainIds ids;
    DirectHttp direct;
    FaultyHttpClient http{direct};
    std::unique_ptr<PaidChainRunner> runner;
    int failures = 0;

  private:
    LiveServer& live_;
    fs::path root_;
    std::unique_ptr<platform::Files> disk_;
    std::unique_ptr<LocalFiles> files_;
    Setting setting_;
    PlayState state_;
    std::unique_ptr<RemoteTableProtocol> protocol_;
};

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
            ServerWorld before(*live);
            ASSERT_NE(before.snapshot(), expected) << c.name << " changes nothing";
        }
        for (std::size_t step = 0; step < c.make({}).steps.size(); ++step) {
            for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
                SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1) + ", " +
                             faultName(fault));
                ServerWorld w(*live);
                const PaidChain chain = c.make(w.ids);
                const bool confirmedByLoad =
                    fault == Fault::LostReply && !chain.steps[step].resendSafe;
                w.http.breakWrite(step, fault);
                EXPECT_EQ(w.runChain(chain), confirmedByLoad);
                EXPECT_EQ(w.failures, confirmedByLoad ? 0 : 1);

                w.http.heal();
                const ResumeReport report = w.resume();
                EXPECT_EQ(report.finished, confirmedByLoad ? 0 : 1);
                EXPECT_EQ(report.dropped, 0);
                EXPECT_EQ(w.snapshot(), expected);
                EXPECT_EQ(w.runner->journaled(), 0u);
            }
        }
    }
}

TEST(PaidChainServer, AStepFailingAgainIsNotRetriedAtTheNextStart) {
    REQUIRE_LIVE_SERVER(live);
    for (const auto& c : chainCases()) {
        for (std::size_t step = 0; step < c.make({}).steps.size(); ++step) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1));
            ServerWorld w(*live);
            w.http.breakWrite(step, Fault::Refused);
            EXPECT_FALSE(w.runChain(c.make(w.ids)));
            const std::string broken = w.snapshot();
            EXPECT_EQ(w.resume().dropped, 1);
            EXPECT_EQ(w.snapshot(), broken);

            w.http.heal();
            const std::size_t posts = w.http.posts;
            EXPECT_EQ(w.resume().finished, 0);
            EXPECT_EQ(w.http.posts, posts);
            EXPECT_EQ(w.snapshot(), broken);
        }
    }
}

}  // namespace
}  // namespace game
