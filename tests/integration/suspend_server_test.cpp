// The battle's suspend record and its paid continue against the reference server, through the
// real battle screen: a full field is saved (a body far above 8 KB), read back and rebuilt equal;
// the continue's diamonds are paid once even when the save breaks and the next start resumes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "breaking_transport.h"
#include "core/paid_chain.h"
#include "core/view_names.h"
#include "live_game.h"
#include "platform/json.h"
#include "screens/battle/defeat.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/suspend_resume.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using platform::Json;
using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// Plays battles on the real battle screen against a live database and compares what the screen
// holds with what the rows hold. Each test gets a new account, and battle() gives the game the
// same AID and the same 80 diamonds that SetUp() wrote for it, so both sides start out equal. A
// test calls battle() first, then places its units, then starts a save or a continue and steps
// frames until the answer shows on the screen or in a row.
class SuspendServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << "database not running: " << reason;
        aid = freshAccount();
        // The list for statements whose one placeholder is the account number. value() binds it
        // too, so SQL passed there needs exactly one placeholder.
        me = {Param::ofInteger(aid)};
        live->db(kMain, "INSERT INTO `players` (`id`,`diamond`,`unitindex`) VALUES (?,80,2)", me);
        live->db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`,`modified`) VALUES (?,?,20,1)",
                 {me[0], Param::ofText("中断" + std::to_string(aid))});
    }
    void TearDown() override {
        // GoogleTest runs TearDown() even after SetUp() skipped, and then there is no server to
        // ask.
        if (!live) return;
        live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        live->db(kMain, "DELETE FROM `masters` WHERE `id`=?", me);
        live->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
        live->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", me);
    }
    // A battle screen of a game whose player is the test's.
    ModeGame& battle(testing::LiveGame& g) {
        g.game->registerView<ModeGame>(views::mode_game);
        auto* v = static_cast<ModeGame*>(g.game->view(views::mode_game));
        g.game->state.AID = aid;
        g.game->httpClient.setDevice(tableserver::testing::deviceOf(aid));
        g.game->state.PLAYERS.emplace();
        g.game->state.PLAYERS->diamond = 80;
        g.game->state.MASTERS.emplace();
        g.game->state.MASTERS->lv = 20;
        v->init(Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}});
        g.platform->stepFrames(200);
        // Set only after init() and its frames, so the units placed later use these values
        // whatever init() left. The keys 1 and 2 are the first argument of playerCharaSet() and
        // enemyCharaSet() in the tests.
        UnitParams p;
        p.no = 15;
        p.lv = 10;
        p.hp = 120;
        p.attack = 30;
        p.speed = 7;
        v->state().playerChara[1] = p;
        v->state().playerChara[2] = p;
        v->state().enemyChara[1] = p;
        v->state().stageParams.block = "1";
        return *v;
    }
    // An absent value reads as "(none)", so it cannot pass for the empty text that the reset check
    // waits for.
    std::string value(tableserver::testing::Server s, const std::string& sql) {
        return live->value(s, sql, me).value_or("(none)");
    }

    LiveServer* live = nullptr;
    long long aid = 0;
    std::vector<Param> me;
    // One folder for the whole test: the second game of the rebuild test starts on the documents
    // the first one left.
    testsupport::TempDir docs{"suspend-server"};
};

TEST_F(SuspendServer, AFullFieldIsSavedAndRebuiltEqual) {
    auto t = std::make_unique<testing::BreakingTransport>();
    testing::LiveGame g = testing::startLiveGame(*live, docs.path(), std::move(t));
    ModeGame& v = battle(g);
    std::string map;
    // The remainder is 3 for r = 3, 10, 17 and 24, so four lines of the map text carry a "b" and
    // the other 26 are empty.
    for (int r = 1; r <= 30; ++r) map += r % 7 == 3 ? "0b0000\n" : "000000\n";
    // The field that init() built has to go before stageSetting() lays out the new map, or its
    // units and blocks would mix with the test's.
    v.layers().charaGroup->removeAll();
    v.state().playerData.clear();
    v.state().enemyData.clear();
    v.state().blockData.clear();
    v.state().stageParams.map = map;
    v.map().stageSetting();
    int index = 1;
    // Enemies take the free cells of rows 1 to 27, at most 27 x 6 = 162 of them, which is what
    // makes the record large. index moves on only when a unit is placed, so the numbers have no
    // gaps.
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 6; ++col)
            if (!v.cell(col, row)->obj && row < 28) v.units().enemyCharaSet(1, col, row, index++);
    v.units().playerCharaSet(1, 1, 29);
    v.units().playerCharaSet(2, 2, 29);
    v.state().enemyUnits = Json{{"11", {{"mid", 7}, {"no", 5}, {"lv", 10}, {"key", 1}}}};
    v.state().turn = 5;
    // Taken with no frame stepped before breaksFunc(), so it describes the same moment as the
    // record being sent.
    const Json saved = suspendData(v);
    bool done = false;
    v.suspendRecord().breaksFunc([&done] { done = true; });
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&done] { return done; }));
    // Guards the test itself: with a smaller field the comparisons below would pass without trying
    // a large body.
    ASSERT_GT(saved.dump().size(), 8192u);

    const auto data =
        platform::parseJson(value(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"));
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, saved);
    const std::string stored = value(kSubex, "SELECT `map` FROM `breaks` WHERE `id`=?");
    EXPECT_EQ(stored, mapToRecord(v.state().mapMasterData));
    EXPECT_EQ(platform::parseJson(value(kSubex, "SELECT `battleenemy` FROM `breaks` WHERE `id`=?")),
              v.state().enemyUnits);

    // A fresh screen from what the title reads back.
    testing::LiveGame g2 =
        testing::startLiveGame(*live, docs.path(), std::make_unique<testing::BreakingTransport>());
    ModeGame& w = battle(g2);
    // battle() has built a field of its own here too; it is emptied so that what is compared comes
    // from the record.
    w.layers().charaGroup->removeAll();
    w.state().playerData.clear();
    w.state().enemyData.clear();
    w.state().blockData.clear();
    // restoreSuspended() works from these two values, so they are set before the call.
    w.state().breaksData = *data;
    w.state().breaksMap = stored;
    restoreSuspended(w);
    g2.platform->stepFrames(60);
    EXPECT_EQ(suspendData(w), saved);

    // The reset empties all three values.
    w.suspendRecord().breaksReset();
    // The reset is answered some frames later, so the row is polled. The other two columns are
    // then read without waiting, so they must be emptied no later than the map.
    ASSERT_TRUE(testing::stepUntil(*g2.platform, [this] {
        return value(kSubex, "SELECT `map` FROM `breaks` WHERE `id`=?").empty();
    }));
    EXPECT_EQ(value(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"), "");
    EXPECT_EQ(value(kSubex, "SELECT `battleenemy` FROM `breaks` WHERE `id`=?"), "");
}

TEST_F(SuspendServer, ABrokenContinueIsPaidOnceByTheNextStart) {
    auto t = std::make_unique<testing::BreakingTransport>();
    // Ownership moves into the game on the next line; this pointer stays usable only as long as g
    // lives.
    testing::BreakingTransport* transport = t.get();
    testing::LiveGame g = testing::startLiveGame(*live, docs.path(), std::move(t));
    ModeGame& v = battle(g);
    v.units().playerCharaSet(1, 1, v.state().bottomLine - 2);
    // The only unit on the field is put at 0 hp, so the game over is called with nobody left
    // standing.
    v.state().playerData.at(1)->hp = 0;
    v.outcome().gameoverFunc();
    // The diamonds' save never reaches the server.
    transport->breaks = [](const std::string& body) {
        // Breaks each request whose body mentions players and lets the others through.
        return body.find("players") != std::string::npos;
    };
    continueTapped(v);
    // Waits for five broken requests, so the save has been tried repeatedly before the unpaid
    // state is checked.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [transport] { return transport->broken >= 5; }));
    g.platform->stepFrames(10);
    EXPECT_EQ(value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "80");
    EXPECT_EQ(v.state().phase, BattlePhase::gameover) << "no party without the payment";
    EXPECT_EQ(g.game->paidChains.journaled(), 1u);

    // The next start finishes the chain: 30 left, once.
    transport->breaks = nullptr;
    bool resumed = false;
    // The same game plays the next start: with the transport whole again, resume() picks up the
    // journaled chain. The price is 50, so 80 becomes 30.
    g.game->paidChains.resume([&resumed](const ResumeReport&) { resumed = true; });
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&resumed] { return resumed; }));
    EXPECT_EQ(value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "30");
    EXPECT_EQ(g.game->paidChains.journaled(), 0u);
    // The journal is empty now. A second payment would show as a balance other than 30 after these
    // frames.
    g.game->paidChains.resume([](const ResumeReport&) {});
    g.platform->stepFrames(30);
    EXPECT_EQ(value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "30");
}

TEST_F(SuspendServer, AContinueSavesTheDiamondsLogsThemAndSetsThePartyUp) {
    testing::LiveGame g =
        testing::startLiveGame(*live, docs.path(), std::make_unique<testing::BreakingTransport>());
    ModeGame& v = battle(g);
    v.units().playerCharaSet(1, 1, v.state().bottomLine - 2);
    v.state().playerData.at(1)->hp = 0;
    v.outcome().gameoverFunc();
    continueTapped(v);
    // One unit stood before the continue, so a size of 2 means the party was set up anew. The
    // diamonds are read right after it, so the payment has to be stored by then.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&v] { return v.state().playerData.size() == 2; }));
    EXPECT_EQ(value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "30");
    // The log may land after the party appears, so its row is polled instead of read once.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [this] {
        return value(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1";
    }));
}

}  // namespace
}  // namespace game
