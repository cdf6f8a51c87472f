// Units, the stamina refill and the diamond log of a game running headless
// against the reference server on a real MariaDB: the rows they leave.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "breaking_transport.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "live_game.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "rules/stamina_refill.h"
#include "rules/unit_collection.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;
using testing::BreakingTransport;

class PlayerRows : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        aid_ = tableserver::testing::freshAccount();
        live_->db(kMain,
                  "INSERT INTO `players` (`id`,`power`,`timebase`,`diamond`,`unit`,`unitindex`) "
                  "VALUES (?,10,77,50,50,41)",
                  {Param::ofInteger(aid_)});

        auto transport = std::make_unique<BreakingTransport>();
        transport_ = transport.get();
        testing::LiveGame live = testing::startLiveGame(*live_, docs_.path(), std::move(transport));
        p_ = std::move(live.platform);
        game_ = std::move(live.game);
        view_ = live.view;

        PlayState& s = game_->state;
        s.AID = aid_;
        game_->httpClient.setDevice(tableserver::testing::deviceOf(aid_));
        s.TimeMaster = 1800000000;
        PlayerRecord player;
        player.id = std::to_string(aid_);
        player.power = 10;
        player.timebase = 77;
        player.diamond = 50;
        player.unit = 50;
        player.unitindex = 41;
        s.PLAYERS = player;
        MasterRecord master;
        master.lv = 16;
        s.MASTERS = master;
    }
    void TearDown() override {
        if (!live_) return;
        game_.reset();
        const std::vector<Param> me = {Param::ofInteger(aid_)};
        live_->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        live_->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live_->db(kSub, "DELETE FROM `books` WHERE `mid`=?", me);
        live_->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
    }

    bool until(const std::function<bool()>& done) { return testing::stepUntil(*p_, done); }
    std::string rows(tableserver::testing::Server s, const std::string& sql) {
        std::string out;
        for (const auto& row : live_->db(s, sql, {Param::ofInteger(aid_)}).rows.values) {
            for (const auto& v : row) out += v.value_or("NULL") + " ";
            out += "\n";
        }
        return out;
    }
    std::string units() {
        return rows(kMain,
                    "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=? ORDER BY "
                    "`index`");
    }
    std::string player() {
        return rows(kMain,
                    "SELECT `power`,`timebase`,`diamond`,`unitindex` FROM `players` WHERE `id`=?");
    }
    std::string books() {
        return rows(kSub, "SELECT `no` FROM `books` WHERE `mid`=? ORDER BY `no`");
    }
    std::vector<UnitRecord> entries() {
        UnitRecord a, b, c;
        a.no = 10;
        a.lv = 5;
        b.no = 4;
        b.lv = 10;
        b.exp = 7;
        b.limit = 2;
        c.no = 10;
        return {a, b, c};
    }

    LiveServer* live_ = nullptr;
    std::int64_t aid_ = 0;
    testsupport::TempDir docs_{"player-rows"};
    std::unique_ptr<platform::Platform> p_;
    BreakingTransport* transport_ = nullptr;
    std::unique_ptr<Game> game_;
    View* view_ = nullptr;
};

constexpr const char* kAddedUnits = "41 10 5 0 0 \n42 4 10 7 2 \n43 10 1 0 0 \n";

TEST_F(PlayerRows, AddedUnitsAreReadBackWithTheirSerialAndBook) {
    ASSERT_TRUE(view_);
    auto list = entries();
    bool done = false;
    addUnit(*view_, list, [&] { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    ASSERT_TRUE(until([&] { return books() == "4 \n10 \n"; })) << books();
    EXPECT_EQ(units(), kAddedUnits);
    EXPECT_EQ(player(), "10 77 50 44 \n");
    EXPECT_FALSE(game_->ui.ALERT.any());
}

TEST_F(PlayerRows, AFailedInsertSavesNoSerialAndTheNextStartFinishesItOnce) {
    ASSERT_TRUE(view_);
    transport_->breaks = [](const std::string& body) {
        return body.rfind("sql=INSERT INTO `units`", 0) == 0;
    };
    auto list = entries();
    bool done = false;
    addUnit(*view_, list, [&] { done = true; });
    ASSERT_TRUE(until([&] { return game_->ui.ALERT.any(); }));
    EXPECT_GT(transport_->broken, 1);  // resent after a load showed it had not landed
    EXPECT_FALSE(done);
    EXPECT_EQ(units(), "");
    EXPECT_EQ(player(), "10 77 50 41 \n");  // the serial is not used up

    transport_->breaks = nullptr;
    std::optional<ResumeReport> report;
    game_->paidChains.resume([&](const ResumeReport& r) { report = r; });
    ASSERT_TRUE(until([&] { return report.has_value(); }));
    EXPECT_EQ(report->finished, 1);
    EXPECT_EQ(units(), kAddedUnits);
    EXPECT_EQ(player(), "10 77 50 44 \n");
    game_->paidChains.resume([&](const ResumeReport& r) { report = r; });
    ASSERT_TRUE(until([&] { return report->finished == 0; }));
    EXPECT_EQ(units(), kAddedUnits);
}

TEST_F(PlayerRows, TheRefillSavesStaminaAndDiamondsTogetherThenLogsIt) {
    ASSERT_TRUE(view_);
    bool done = false;
    healPowerMenu(*view_, nullptr, [&] { done = true; });
    p_->stepFrames(14);
    p_->injectTap(220, 320);
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(player(), "35 77 0 41 \n");
    const char* log =
        "SELECT `qty`,`after`,`case`,`created` FROM `logs` WHERE `mid`=? ORDER BY `id`";
    ASSERT_TRUE(until([&] { return !rows(kSubex, log).empty(); }));
    EXPECT_EQ(rows(kSubex, log), "-50 0 5 1800000000 \n");
}

}  // namespace
}  // namespace game
