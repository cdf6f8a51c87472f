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
#include "live_player.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "rules/stamina_refill.h"
#include "rules/unit_collection.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using testing::BreakingTransport;

// Starts each test with the same player in the database and in memory, and reads tables back as
// text so a whole result is compared in one string.
class PlayerRows : public testing::LivePlayerTest {
  protected:
    PlayerRows() : LivePlayerTest("player-rows") {}
    void SetUp() override {
        LivePlayerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself when there is no server.
        if (!live_) return;
        live_->db(kMain,
                  "INSERT INTO `players` (`id`,`power`,`timebase`,`diamond`,`unit`,`unitindex`) "
                  "VALUES (?,10,77,50,50,41)",
                  {Param::ofInteger(aid_)});
        auto transport = std::make_unique<BreakingTransport>();
        transport_ = transport.get();
        // Repeats the inserted row: the game works from this record, and a difference would show
        // up as a wrong row later.
        start(std::move(transport), {.id = std::to_string(aid_),
                                     .power = 10,
                                     .timebase = 77,
                                     .diamond = 50,
                                     .unit = 50,
                                     .unitindex = 41});
        MasterRecord master;
        master.lv = 16;
        game_->state.MASTERS = master;
    }

    // Binds the account as the only parameter, so `sql` must have exactly one placeholder.
    std::string rows(tableserver::testing::Server s, const std::string& sql) {
        return testing::rowsText(live_->db(s, sql, {Param::ofInteger(aid_)}));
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
    // Two of the three units share number 10, so the book should gain two entries while three
    // units are added. The last one sets only its number, which checks the defaults.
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

    BreakingTransport* transport_ = nullptr;
};

// Serials start at the player's unitindex of 41, in list order. Each value is followed by a space,
// the last one too, as rowsText writes it.
constexpr const char* kAddedUnits = "41 10 5 0 0 \n42 4 10 7 2 \n43 10 1 0 0 \n";

TEST_F(PlayerRows, AddedUnitsAreReadBackWithTheirSerialAndBook) {
    ASSERT_TRUE(view_);
    auto list = entries();
    bool done = false;
    addUnit(*view_, list, [&] { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    // The book is waited for separately, since its rows may land after the callback has run.
    ASSERT_TRUE(until([&] { return books() == "4 \n10 \n"; })) << books();
    EXPECT_EQ(units(), kAddedUnits);
    // Three units took serials 41 to 43, so the next free one is 44; the other columns stay as
    // they were.
    EXPECT_EQ(player(), "10 77 50 44 \n");
    EXPECT_FALSE(game_->ui.ALERT.any());
}

TEST_F(PlayerRows, AFailedInsertSavesNoSerialAndTheNextStartFinishesItOnce) {
    ASSERT_TRUE(view_);
    // rfind with position 0 matches only at the start of the body, so just the unit insert breaks,
    // while loads and other writes still reach the server.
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
    // `report` still holds the first resume's 1, so waiting for 0 also proves that a new report
    // has arrived. The units then have to be unchanged.
    game_->paidChains.resume([&](const ResumeReport& r) { report = r; });
    ASSERT_TRUE(until([&] { return report->finished == 0; }));
    EXPECT_EQ(units(), kAddedUnits);
}

TEST_F(PlayerRows, TheRefillSavesStaminaAndDiamondsTogetherThenLogsIt) {
    ASSERT_TRUE(view_);
    bool done = false;
    healPowerMenu(*view_, nullptr, [&] { done = true; });
    // The tap goes to a fixed point on the stage, so the menu needs these frames to be up before
    // it.
    p_->stepFrames(14);
    p_->injectTap(220, 320);
    ASSERT_TRUE(until([&] { return done; }));
    // One read shows both sides of the trade: power from 10 to 35 and diamonds from 50 to 0, with
    // timebase and serial untouched.
    EXPECT_EQ(player(), "35 77 0 41 \n");
    const char* log =
        "SELECT `qty`,`after`,`case`,`created` FROM `logs` WHERE `mid`=? ORDER BY `id`";
    // The log may be written after the callback, so an empty result means "not yet" and is asked
    // for again.
    ASSERT_TRUE(until([&] { return !rows(kSubex, log).empty(); }));
    // The 50 diamonds spent are logged as -50 with 0 left, stamped with the fixture's fixed clock.
    EXPECT_EQ(rows(kSubex, log), "-50 0 5 1800000000 \n");
}

}  // namespace
}  // namespace game
