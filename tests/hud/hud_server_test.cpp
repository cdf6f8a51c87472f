// The HUD over a player whose rows stand on the reference server: the stamina countdown, the
// recovery check's cases and what it saves, and the HUD drawn from the loaded rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../core/kit_test_support.h"
#include "../platform/png_fixtures.h"
#include "core/draw_kit.h"
#include "core/time_utils.h"
#include "hud_world.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/party_view.h"
#include "rules/unit_growth.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::HudWorld;
using testing::wallClock;

struct ServerPlayer {
    std::int64_t lv = 6;  // stamina maximum 25
    std::int64_t power = 10;
    std::int64_t timebase = 0;
    std::int64_t exp = 0;
    std::int64_t gold = 0, diamond = 0, unit = 50;
};

ServerPlayer stamina(std::int64_t power, std::int64_t timebase) {
    ServerPlayer p;
    p.power = power;
    p.timebase = timebase;
    return p;
}

// The player's rows straight into the database; the account number.
std::int64_t insertPlayer(LiveServer& live, const ServerPlayer& p) {
    const std::int64_t aid = freshAccount();
    // Names are unique: the account number makes one.
    live.db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`) VALUES (?,?,?)",
            {Param::ofInteger(aid), Param::ofText("勇者" + std::to_string(aid)),
             Param::ofInteger(p.lv)});
    live.db(kMain,
            "INSERT INTO `players` (`id`,`power`,`timebase`,`exp`,`gold`,`diamond`,`unit`,"
            "`unitindex`) VALUES (?,?,?,?,?,?,?,4)",
            {Param::ofInteger(aid), Param::ofInteger(p.power), Param::ofInteger(p.timebase),
             Param::ofInteger(p.exp), Param::ofInteger(p.gold), Param::ofInteger(p.diamond),
             Param::ofInteger(p.unit)});
    for (int index = 1; index <= 3; ++index)
        live.db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,?,?,?)",
                {Param::ofInteger(aid), Param::ofInteger(index), Param::ofInteger(index + 1),
                 Param::ofInteger(index * 3)});
    live.db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,2,1,3,0')",
            {Param::ofInteger(aid)});
    return aid;
}

std::string column(LiveServer& live, std::int64_t aid, const char* name) {
    return live
        .value(kMain, std::string("SELECT `") + name + "` FROM `players` WHERE `id`=?",
               {Param::ofInteger(aid)})
        .value_or("(none)");
}

// Loads the rows through the game's protocol, each converted by its descriptor.
void loadPlayer(HudWorld& w, std::int64_t aid) {
    auto& state = w.state();
    state.AID = aid;
    w.game().httpClient.setDevice(tableserver::testing::deviceOf(aid));
    RemoteTableProtocol& remote = w.game().remote;
    int waiting = 0;
    auto first = [&](const char* table, auto parse) {
        ++waiting;
        remote.loadDB(table, "first", {{{"id", FieldValue(aid)}}}, [&, parse](const HttpResult& r) {
            --waiting;
            const Reply reply = classifyReply(r);
            ASSERT_EQ(reply.kind, ReplyKind::Json) << table << ": " << r.response;
            parse(reply.json);
        });
    };
    first("masters", [&](const platform::Json& j) { state.MASTERS = parseRow<MasterRecord>(j); });
    first("players", [&](const platform::Json& j) { state.PLAYERS = parseRow<PlayerRecord>(j); });
    first("parties", [&](const platform::Json& j) {
        state.PARTY = partiesFromRecord(*parseRow<PartyRecord>(j), state.PARTY_MAX);
    });
    ++waiting;
    remote.getDBsql("units",
                    "SELECT * FROM `units` WHERE `mid`=" + std::to_string(aid) + " LIMIT 0,999",
                    [&](const HttpResult& r) {
                        --waiting;
                        state.UNITS = unitsFromRows(classifyReply(r).json);
                    });
    for (int i = 0; i < 10 && waiting > 0; ++i) w.frames(1);
    ASSERT_EQ(waiting, 0);
    ASSERT_TRUE(state.MASTERS && state.PLAYERS && state.PARTY);
}

std::string countdownText(HudWorld& w) {
    const std::string t = testing::textOf(w.game().ui.hud.countdown);
    return t == "(none)" ? "" : t;
}

// Frames until the recovery check has answered (the timer runs again) or gave up.
void settle(HudWorld& w) {
    for (int i = 0; i < 20 && !w.game().ui.TimeFnc && !w.game().ui.ALERT.any(); ++i) w.frames(1);
}

class HudServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        world_ = std::make_unique<HudWorld>(live_);
    }
    std::int64_t player(const ServerPlayer& p) {
        const std::int64_t aid = insertPlayer(*live_, p);
        loadPlayer(*world_, aid);
        return aid;
    }

    LiveServer* live_ = nullptr;
    std::unique_ptr<HudWorld> world_;
};

TEST_F(HudServer, CountdownShowsTheTimeToTheNextPointAndFallsEachSecond) {
    const std::int64_t now = wallClock();
    player(stamina(10, now - 100));
    world_->state().TimeMaster = now;
    makeMenu(world_->screen(), "set");
    EXPECT_EQ(countdownText(*world_), "あと04:20");
    ++world_->state().TimeMaster;
    world_->frames(60);
    EXPECT_EQ(countdownText(*world_), "あと04:19");
    EXPECT_FALSE(world_->game().ui.ALERT.any());
}

// Each case: the stamina and time base on the server, the local clock against the wall clock,
// and what the check leaves in memory, on the server and on the screen.
TEST_F(HudServer, RecoveryCheckAppliesThePointsTheServerConfirms) {
    struct Case {
        const char* name;
        std::int64_t power, elapsed, localAhead;
        std::int64_t wantPower, wantMoved;  // the time base's move
        bool saved, countdown;
    };
    const Case cases[] = {
        {"three periods and 40 s", 10, 1120, 0, 13, 1080, true, true},
        {"eight periods, two points to the maximum", 23, 3000, 0, 25, 2880, true, false},
        {"local clock 30 s ahead, no point due", 10, 340, 30, 10, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<HudWorld>(live_);
        const std::int64_t now = wallClock();
        const std::int64_t base = now - c.elapsed;
        const std::int64_t aid = player(stamina(c.power, base));
        world_->state().TimeMaster = now + c.localAhead;
        makeMenu(world_->screen(), "set");
        EXPECT_FALSE(world_->game().ui.TimeFnc) << "the timer waits for the check";
        settle(*world_);
        world_->frames(2);  // the save's answer

        ASSERT_FALSE(world_->game().ui.ALERT.any());
        const PlayerRecord& pl = *world_->state().PLAYERS;
        EXPECT_EQ(pl.power, c.wantPower);
        EXPECT_EQ(pl.timebase, base + c.wantMoved);
        EXPECT_EQ(column(*live_, aid, "power"), std::to_string(c.wantPower));
        EXPECT_EQ(column(*live_, aid, "timebase"), std::to_string(base + c.wantMoved));
        EXPECT_TRUE(world_->game().ui.TimeFnc);
        // The server's clock replaced the local one.
        EXPECT_LE(world_->state().TimeMaster - now, 1);
        const std::int64_t left = kStaminaPeriod - (world_->state().TimeMaster - pl.timebase);
        EXPECT_EQ(countdownText(*world_), c.countdown ? "あと" + makeCountDown(left) : "");
        if (c.countdown) {
            EXPECT_LE(kStaminaPeriod - c.elapsed + c.wantMoved - left, 1);
        }
        bool sentSave = false;
        for (const auto& body : world_->loopback().bodies)
            sentSave = sentSave || (body.find("timebase") != std::string::npos &&
                                    body.find("SELECT") == std::string::npos);
        EXPECT_EQ(sentSave, c.saved);
    }
}

// 990 ms between ticks after a build, 1000 ms after a check: counted over 98.5 s.
TEST_F(HudServer, TimerTicksFasterAfterABuildThanAfterACheck) {
    auto ticks = [&](HudWorld& w) {
        int n = 0;
        std::shared_ptr<platform::DisplayObject> last = w.game().ui.hud.countdown.lock();
        for (int i = 0; i < 5910; ++i) {  // 98.5 s
            w.frames(1);
            auto now = w.game().ui.hud.countdown.lock();
            if (now != last) ++n;
            last = now;
        }
        return n;
    };
    const std::int64_t now = wallClock();
    player(stamina(10, now - 10));
    world_->state().TimeMaster = now;
    makeMenu(world_->screen(), "set");
    EXPECT_EQ(ticks(*world_), 99);

    world_ = std::make_unique<HudWorld>(live_);
    player(stamina(10, wallClock() - 400));
    world_->state().TimeMaster = wallClock();
    makeMenu(world_->screen(), "set");
    settle(*world_);
    ASSERT_TRUE(world_->game().ui.TimeFnc);
    world_->state().TimeMaster = world_->state().PLAYERS->timebase;  // no second check
    EXPECT_EQ(ticks(*world_), 98);
}

TEST_F(HudServer, ALocalClockAMinuteAheadEndsInTheNetworkAlert) {
    const std::int64_t now = wallClock();
    const std::int64_t aid = player(stamina(10, now - 1000));
    world_->state().TimeMaster = now + 61;
    makeMenu(world_->screen(), "set");
    settle(*world_);
    EXPECT_TRUE(world_->game().ui.ALERT.any());
    EXPECT_FALSE(world_->game().ui.TimeFnc);
    EXPECT_EQ(column(*live_, aid, "power"), "10");
}

// A check still waiting when the HUD goes (a battle starts) saves what the server confirmed, but
// starts no timer and draws nothing into the screen without a HUD.
TEST_F(HudServer, ACheckAnsweringAfterTheHudIsRemovedStartsNoTimer) {
    const std::int64_t now = wallClock();
    const std::int64_t aid = player(stamina(10, now - 400));
    world_->state().TimeMaster = now;
    makeMenu(world_->screen(), "set");
    makeMenu(world_->screen(), "del");
    settle(*world_);
    world_->frames(5);
    EXPECT_EQ(world_->state().PLAYERS->power, 11);
    EXPECT_EQ(column(*live_, aid, "power"), "11");
    EXPECT_FALSE(world_->game().ui.TimeFnc);
    EXPECT_EQ(world_->gm().front_ui()->numChildren(), 0);
}

// The HUD built over the current screen from the loaded rows: every header number, both gauges'
// fill in a picture of the stage, the countdown one tick later, and a button's screen asked for.
TEST_F(HudServer, TheHudShowsALoadedPlayer) {
    const std::int64_t now = wallClock();
    const int need = getExpTable(1, 6);
    ServerPlayer rows = stamina(10, now - 100);
    rows.exp = need / 2;
    rows.gold = 12345;
    rows.diamond = 678;
    rows.unit = 2;
    const std::int64_t aid = player(rows);
    world_->state().TimeMaster = now;
    HudWorld& w = *world_;
    makeMenu(w.screen(), "set");

    const auto& hud = w.game().ui.hud;
    const auto text = [](const platform::WeakObject& o) { return testing::textOf(o); };
    EXPECT_EQ(text(hud.players_gold), "12345");
    EXPECT_EQ(text(hud.players_diamond), "678");
    EXPECT_EQ(text(hud.players_units), "3");
    EXPECT_EQ(text(hud.players_unitsB), "/2");
    EXPECT_EQ(text(hud.players_exp), "あと" + std::to_string(need - need / 2));
    EXPECT_EQ(text(hud.players_power), "10/25");
    // Over the capacity: the count in red.
    EXPECT_EQ(testing::textColour(hud.players_units), (platform::Color{255, 0, 0, 255}));
    const std::string all = testing::textOf(w.gm().front_ui());
    EXPECT_NE(all.find(w.state().MASTERS->name), std::string::npos) << all;
    EXPECT_EQ(testing::imagesWithPath(w.gm().front_ui(), "image/font/lv6.png").size(), 1u);

    const auto file =
        std::filesystem::temp_directory_path() / ("hud_" + std::to_string(aid) + ".png");
    ASSERT_TRUE(w.p().renderToPng(file));
    platform::testing::PngPixels png(file);
    ASSERT_TRUE(png.ok());
    const auto isGauge = [&](int x, int y) {
        const SDL_Color c = png.at(x, y);
        return c.r > 200 && c.g > 150 && c.b < 120;
    };
    const auto isCover = [&](int x, int y) {
        const SDL_Color c = png.at(x, y);
        return c.r == 50 && c.g == 50 && c.b == 50;
    };
    // Exp half full: the cover from 152 + 81.5; stamina 40 %: from 152 + 65.2.
    EXPECT_TRUE(isGauge(200, 16));
    EXPECT_TRUE(isCover(250, 16));
    EXPECT_TRUE(isGauge(200, 31));
    EXPECT_TRUE(isCover(230, 31));
    std::filesystem::remove(file);

    ++w.state().TimeMaster;
    w.frames(60);
    EXPECT_EQ(countdownText(w), "あと04:19");

    w.tap(hudButtonX(3), 455);
    ASSERT_TRUE(w.gm().lastAsked());
    EXPECT_EQ(w.gm().lastAsked()->view, views::mode_quest);
    EXPECT_EQ(w.gm().lastAsked()->refused, "not a registered view");
}

// The party strip's commit as the server takes it: the party and its leader in the masters row.
TEST_F(HudServer, ThePartyStripsCommitSavesThePartyAndItsLeader) {
    const std::int64_t aid = player(stamina(25, wallClock()));
    HudWorld& w = *world_;
    w.state().PARTY->party(2)->setSlot(PartySlots::kLeaderSlot, "2");
    auto strip = w.gm().camera()->newGroup();
    PartyCommit commit =
        partyView(w.screen(), 300, strip, w.gm().status_view(), w.state().MASTERS->partyno);
    w.tap(305, 300);
    commit();
    w.frames(3);
    EXPECT_FALSE(w.game().ui.ALERT.any());
    const auto row =
        live_->db(kMain, "SELECT `partyno`,`leaderno`,`leaderlv` FROM `masters` WHERE `id`=?",
                  {Param::ofInteger(aid)});
    ASSERT_EQ(row.rows.values.size(), 1u);
    const auto& v = row.rows.values[0];
    EXPECT_EQ(v[0].value_or(""), "2");
    EXPECT_EQ(v[1].value_or(""), "3");  // unit 2 is character 3 at level 6
    EXPECT_EQ(v[2].value_or(""), "6");
}

}  // namespace
}  // namespace game
