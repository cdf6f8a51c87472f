// The opening's grant against the reference server, broken at each write:
// the next start's resume leaves the starters once, the next serial and the
// default party, as an unbroken grant does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "core/paid_chain.h"
#include "core/play_state.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_server.h"
#include "live_setting.h"
#include "screens/title/starter_grant.h"

namespace game {
namespace {

namespace fs = std::filesystem;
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
    explicit NewPlayer(LiveServer& live) : live_(live), id_(freshId()) {
        live_.db(kMain, "INSERT INTO `players` (`id`,`unitindex`) VALUES (?,1)", me());
        root_ =
            fs::temp_directory_path() / ("starter_grant_" + std::to_string(std::random_device{}()));
        for (const char* d : {"res", "docs", "tmp"}) fs::create_directories(root_ / d);
        disk_ = std::make_unique<platform::Files>(root_ / "res", root_ / "docs", root_ / "tmp");
        files_ = std::make_unique<LocalFiles>(*disk_, false);
        setting_ = testing::liveSetting(live_);
        state.APPMASTERS = testing::liveAppMasters();
        state.AID = id_;
        PlayerRecord p;
        p.id = std::to_string(id_);
        p.unitindex = 1;
        state.PLAYERS = p;
        protocol_ = std::make_unique<RemoteTableProtocol>(http, setting_, state);
        runner =
            std::make_unique<PaidChainRunner>(*protocol_, http, *files_, [this] { ++failures; });
    }
    ~NewPlayer() {
        for (const char* t :
             {"DELETE FROM `players` WHERE `id`=?", "DELETE FROM `units` WHERE `mid`=?",
              "DELETE FROM `parties` WHERE `id`=?"})
            live_.db(kMain, t, me());
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    NewPlayer(const NewPlayer&) = delete;
    NewPlayer& operator=(const NewPlayer&) = delete;

    PaidChain grant() { return starterGrant(state, kPick, true).chain; }
    // The player's rows, free of row ids.
    std::string snapshot() {
        std::string out;
        auto add = [&](const tableserver::DbResult& r) {
            for (const auto& row : r.rows.values) {
                for (const auto& v : row) out += v.value_or("NULL") + " ";
                out += "\n";
            }
        };
        add(live_.db(kMain, "SELECT `unitindex` FROM `players` WHERE `id`=?", me()));
        add(live_.db(kMain,
                     "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=? "
                     "ORDER BY `index`,`no`",
                     me()));
        add(live_.db(kMain, "SELECT `data1` FROM `parties` WHERE `id`=?", me()));
        return out;
    }

    PlayState state;
    testing::DirectHttp direct;
    FaultyHttpClient http{direct};
    std::unique_ptr<PaidChainRunner> runner;
    int failures = 0;

  private:
    std::vector<Param> me() const { return {Param::ofInteger(id_)}; }

    LiveServer& live_;
    std::int64_t id_;
    fs::path root_;
    std::unique_ptr<platform::Files> disk_;
    std::unique_ptr<LocalFiles> files_;
    Setting setting_;
    std::unique_ptr<RemoteTableProtocol> protocol_;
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
