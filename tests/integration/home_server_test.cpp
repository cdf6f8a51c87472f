// The home against the reference server on a real MariaDB: the day's bonus paid once, the
// helper report paid once also when a battle adds points between the read and the reset, a
// reset that finds the row gone paying nothing, and the review reward in one save.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/form_decode.h"
#include "../core/kit_test_support.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "live_game.h"
#include "live_server.h"
#include "screens/title/mode_home.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// 2027-01-01 12:00 in Tokyo.
constexpr std::int64_t kNow = 1798729200 + 12 * 3600;

// The real transport, with a hook that runs before a request leaves.
class HookedTransport : public platform::HttpTransport {
  public:
    // Takes the hook by reference, so a test can set or replace it after the game has started with
    // this transport.
    explicit HookedTransport(std::function<void(const std::string& body)>& hook)
        : inner_(platform::makeCurlTransport()), hook_(hook) {}
    // The hook gets a decoded copy of the body and returns before the request is handed on, so a
    // database change it makes is in place when the server sees the request. The request itself
    // goes out unaltered, and an empty hook is passed over.
    void start(const platform::TransportRequest& r) override {
        if (hook_) hook_(testing::formDecode(r.body));
        inner_->start(r);
    }
    void cancel(std::uint64_t id) override { inner_->cancel(id); }
    std::vector<platform::TransportEvent> poll() override { return inner_->poll(); }

  private:
    std::unique_ptr<platform::HttpTransport> inner_;
    std::function<void(const std::string&)>& hook_;
};

// Plays one account whose last login lies a day before the game's clock, so that the first visit
// to the home counts as a new day. SetUp writes the player to the database and puts the same
// amounts into the game's state. A test then adjusts state, alerts and hook before it calls
// enterHome, and checks the window's text against the rows left behind.
class HomeServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << "database not running: " << reason;
        aid = freshAccount();
        me = {Param::ofInteger(aid)};
        // These amounts are repeated in the PlayerRecord below. The two have to agree, since the
        // game computes from its state while the tests check the table.
        live->db(kMain,
                 "INSERT INTO `players` (`id`,`power`,`gold`,`diamond`,`pt`,`unit`,`unitindex`,"
                 "`login`,`logincount`) VALUES (?,999,1000,5,40,50,2,?,1)",
                 {me[0], Param::ofInteger(kNow - 86400)});
        live->db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`,`modified`) VALUES (?,?,3,1)",
                 {me[0], Param::ofText("家" + std::to_string(aid))});
        // The transport keeps a reference to hook, which is still empty here and is filled by the
        // tests that need it.
        g = testing::startLiveGame(*live, docs.path(), std::make_unique<HookedTransport>(hook));
        g.game->registerView<ModeHome>(ModeHome::kName);
        PlayState& s = g.game->state;
        s.AID = aid;
        g.game->httpClient.setDevice(tableserver::testing::deviceOf(aid));
        s.TimeMaster = kNow;
        PlayerRecord p;
        p.id = std::to_string(aid);
        p.power = 999;
        p.timebase = kNow;
        p.gold = 1000;
        p.diamond = 5;
        p.pt = 40;
        p.unit = 50;
        p.unitindex = 2;
        // One day back with a count of 1: the next visit becomes login day 2.
        p.login = kNow - 86400;
        p.logincount = 1;
        s.PLAYERS = p;
        MasterRecord m;
        m.id = p.id;
        m.lv = 3;
        m.partyno = 1;
        s.MASTERS = m;
        g.game->files.dataSaveSys("msg_home_1", "true");
    }
    void TearDown() override {
        if (!live) return;
        // The game ends first, so no request of its own can touch the rows while they are deleted.
        g.game.reset();
        live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        live->db(kMain, "DELETE FROM `masters` WHERE `id`=?", me);
        live->db(kSubex, "DELETE FROM `alerts` WHERE `id`=?", me);
        live->db(kSubex, "DELETE FROM `logs` WHERE `mid`=?", me);
    }
    // The player's id is bound to the statement, so the SQL needs exactly one placeholder.
    // "(none)" stands for a missing value and can't be mistaken for an empty text.
    std::string cell(tableserver::testing::Server server, const std::string& sql) {
        return live->value(server, sql, me).value_or("(none)");
    }
    void enterHome() {
        g.game->gm().requestView(ModeHome::kName);
        ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
            return g.game->gm().nowView() && g.game->gm().nowView()->viewName() == "mode_home";
        }));
    }
    // Needed between two visits: while the home is still the current view, the wait in enterHome
    // would be met at once.
    void leaveHome() {
        g.game->gm().requestView("mode_test");
        ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
            return g.game->gm().nowView() && g.game->gm().nowView()->viewName() == "mode_test";
        }));
    }
    std::string window() { return testing::textsIn(*g.game->gm().front_message()); }
    // Steps the game until the text appears; false means it never did.
    bool windowShows(const std::string& text) {
        return testing::stepUntil(*g.platform,
                                  [&] { return window().find(text) != std::string::npos; });
    }
    void touchVeil() {
        // The loading overlay swallows touches while a save is in flight (the day's bonus,
        // slower on a busy machine): a touch then would turn no page.
        ASSERT_TRUE(testing::stepUntil(*g.platform,
                                       [&] { return !g.game->gm().nowLoadingGroup().shown(); }));
        g.platform->injectFingerDown(1, 160, 60);
        g.platform->injectFingerUp(1, 160, 60);
        g.platform->stepFrames(30);
    }
    // Writes the account's pending report. SetUp makes no such row, so a test without this call
    // starts with nothing to report.
    void alerts(int helppoint, int battle, std::int64_t battleid) {
        live->db(kSubex,
                 "INSERT INTO `alerts` (`id`,`helppoint`,`battle`,`battleid`) VALUES (?,?,?,?)",
                 {me[0], Param::ofInteger(helppoint), Param::ofInteger(battle),
                  Param::ofInteger(battleid)});
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    std::vector<Param> me;
    testsupport::TempDir docs{"home-server"};
    // Declared before g, so it outlives the transport that refers to it.
    std::function<void(const std::string&)> hook;
    testing::LiveGame g;
};

TEST_F(HomeServer, ANewDayIsPaidOnceWithItsLogAndTheProfileTime) {
    enterHome();
    ASSERT_TRUE(windowShows("ログインボーナス!"));
    EXPECT_NE(window().find("累計ログイン2日ボーナス!"), std::string::npos);
    EXPECT_NE(window().find("次は1日後!"), std::string::npos);
    // Gold goes from 1000 to 4000 and diamonds from 5 to 15, pt stays at 40, and the login time
    // and count move on.
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT_WS(' ',`gold`,`diamond`,`pt`,`login`,`logincount`) "
                   "FROM `players` WHERE `id`=?"),
              "4000 15 40 " + std::to_string(kNow) + " 2");
    // The log is waited for rather than read at once. It holds the 10 diamonds paid and the
    // balance of 15.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kSubex,
                    "SELECT CONCAT_WS(' ',`case`,`qty`,`after`) FROM `logs` "
                    "WHERE `mid`=?") == "2 10 15";
    }));
    EXPECT_EQ(cell(kMain, "SELECT `modified` FROM `masters` WHERE `id`=?"), std::to_string(kNow));
    EXPECT_EQ(g.game->paidChains.journaled(), 0u);
    EXPECT_FALSE(g.game->ui.ALERT.any());

    // Later the same game day: nothing more.
    touchVeil();
    // The home has to be left and entered again for the day check to run a second time.
    leaveHome();
    // Noon plus 11 hours is 23:00 in Tokyo, still the same day.
    g.game->state.TimeMaster = kNow + 11 * 3600;
    enterHome();
    // There is no event to wait for when nothing should happen, so a second bonus is given 60
    // frames to show up.
    g.platform->stepFrames(60);
    EXPECT_EQ(window().find("ログインボーナス!"), std::string::npos);
    EXPECT_EQ(cell(kMain, "SELECT `logincount` FROM `players` WHERE `id`=?"), "2");
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?"), "1");
}

TEST_F(HomeServer, PointsABattleAddsBeforeTheResetArePaidOnce) {
    const std::int64_t other = freshAccount();
    // The report names the opponent, so the other account needs a row with a name.
    live->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?)",
             {Param::ofInteger(other), Param::ofText("闘" + std::to_string(other))});
    alerts(20, 30, other);
    g.game->state.PLAYERS->login = kNow;  // paid today: the visit goes to the report
    bool added = false;
    hook = [&](const std::string& body) {
        // A second device's battle lands between the player's read and reset.
        if (!added && body.find("findCase@save") != std::string::npos &&
            body.find("table@alerts") != std::string::npos) {
            added = true;
            live->db(kSubex, "UPDATE `alerts` SET `helppoint`=`helppoint`+10 WHERE `id`=?", me);
        }
    };
    enterHome();
    ASSERT_TRUE(windowShows("[助っ人＆闘技場報告]"));
    // Without this check the test could pass the wrong way, with the hook never having met its
    // request.
    EXPECT_TRUE(added);
    // The 20 points read at first plus the 10 added by the hook.
    EXPECT_NE(window().find("友情Pt 30"), std::string::npos);
    // The value 30 in battle appears as the third win.
    EXPECT_NE(window().find("闘" + std::to_string(other) + "の闘技場3勝目を阻止"),
              std::string::npos);
    // 40 held, 30 helper points and another 30, the amount in battle, make 100. Paying only the
    // points first read would give 90.
    EXPECT_EQ(cell(kMain, "SELECT `pt` FROM `players` WHERE `id`=?"), "100");
    EXPECT_EQ(g.game->state.PLAYERS->pt, 100);
    EXPECT_EQ(cell(kSubex,
                   "SELECT CONCAT_WS(' ',`helppoint`,`battle`,`battleid`) FROM `alerts` "
                   "WHERE `id`=?"),
              "0 0 0");
    EXPECT_EQ(g.game->paidChains.journaled(), 0u);
    // TearDown clears only the rows of aid, so the second account is removed here.
    live->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(other)});
}

TEST_F(HomeServer, AResetThatFindsTheRowGonePaysNothing) {
    alerts(20, 0, 0);
    g.game->state.PLAYERS->login = kNow;
    // Deletes the row after the game has read it and just before its reset arrives. It needs no
    // flag, as deleting a second time changes nothing.
    hook = [&](const std::string& body) {
        if (body.find("findCase@save") != std::string::npos &&
            body.find("table@alerts") != std::string::npos)
            live->db(kSubex, "DELETE FROM `alerts` WHERE `id`=?", me);
    };
    enterHome();
    // The row's absence shows that the hook has run, so the checks below aren't made too early.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kSubex, "SELECT COUNT(*) FROM `alerts` WHERE `id`=?") == "0";
    }));
    // Leaves time for a wrong payment or window to appear, then waits for the overlay to go,
    // before checking that nothing came.
    g.platform->stepFrames(120);
    testing::stepUntil(*g.platform, [&] { return !g.game->gm().nowLoadingGroup().shown(); });
    EXPECT_EQ(cell(kMain, "SELECT `pt` FROM `players` WHERE `id`=?"), "40");
    EXPECT_EQ(window().find("助っ人報酬"), std::string::npos);
    EXPECT_FALSE(g.game->ui.ALERT.any());
    EXPECT_EQ(g.game->paidChains.journaled(), 0u);
}

TEST_F(HomeServer, AcceptingTheReviewPaysItsDiamondsWithTheAnswerInOneSave) {
    PlayState& s = g.game->state;
    // Marked as paid today, so the day's bonus adds no save of its own to the ones counted below.
    s.PLAYERS->login = kNow;
    s.APPMASTERS->columns["url" + g.game->setting.deviceCase] = "https://store.example/app";
    s.QUESTS["2"] = QuestRecord{};
    std::vector<std::string> saves;
    // Only records: every request that names the players table is kept, whatever else it carries.
    hook = [&](const std::string& body) {
        if (body.find("table@players") != std::string::npos) saves.push_back(body);
    };
    enterHome();
    // The offer opens on its first page, and two touches lead to the last one with the question.
    ASSERT_TRUE(windowShows("チラシ"));
    touchVeil();
    touchVeil();
    ASSERT_NE(window().find("今すぐレビュー"), std::string::npos);
    // The OK button stands right of the centre, below the text.
    const auto ok = testing::imagesWithPath(g.game->gm().front_message(), "image/ui/ok.png");
    ASSERT_EQ(ok.size(), 1u);
    g.platform->injectTap(ok[0]->x, ok[0]->y);
    // 5 diamonds and the reward of 200 give the 205 in the log and in the player's row.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kSubex,
                    "SELECT CONCAT_WS(' ',`case`,`qty`,`after`) FROM `logs` "
                    "WHERE `mid`=?") == "15 200 205";
    }));
    EXPECT_EQ(cell(kMain, "SELECT CONCAT_WS(' ',`review`,`diamond`) FROM `players` WHERE `id`=?"),
              "1 205");
    // Exactly one recorded request, with the answer and the diamonds side by side, shows that
    // neither was saved without the other.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find("review=1;diamond=205"), std::string::npos) << saves[0];
    ASSERT_EQ(g.platform->browser().opened().size(), 1u);
    EXPECT_EQ(g.platform->browser().opened()[0], "https://store.example/app");
}

// One window at a time: the day's bonus is paid while the review offer is open and its window
// follows once the offer closes. Declining once then OK keeps the offer; declining twice ends it.
TEST_F(HomeServer, TheBonusWaitsForTheReviewOfferAndDecliningTwiceEndsIt) {
    PlayState& s = g.game->state;
    s.APPMASTERS->columns["url" + g.game->setting.deviceCase] = "https://store.example/app";
    s.QUESTS["2"] = QuestRecord{};
    // Waits until the front window shows exactly one such image and taps it where it stands, so no
    // position is fixed in the test. The 40 frames afterwards let the window react.
    auto tapImage = [&](const char* path) {
        // A window opens a few frames after the reply that calls it, later on a busy machine.
        ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
            return testing::imagesWithPath(g.game->gm().front_message(), path).size() == 1;
        })) << path;
        const auto found = testing::imagesWithPath(g.game->gm().front_message(), path);
        g.platform->injectTap(found[0]->x, found[0]->y);
        g.platform->stepFrames(40);
    };
    auto toLastPage = [&] {
        ASSERT_TRUE(windowShows("チラシ"));
        touchVeil();
        touchVeil();
    };
    enterHome();
    // An ASSERT inside the lambda leaves only the lambda; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(toLastPage());
    // The count in the table shows that the bonus is paid while the offer is still open, and the
    // next check that its window is held back.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kMain, "SELECT `logincount` FROM `players` WHERE `id`=?") == "2";
    }));
    EXPECT_EQ(window().find("ログインボーナス!"), std::string::npos);
    tapImage("image/ui/button_no.png");
    ASSERT_TRUE(windowShows("今後も表示しますか"));
    tapImage("image/ui/ok.png");
    ASSERT_TRUE(windowShows("ログインボーナス!"));
    // Still 0, so the answer is open and the second visit shows the offer again.
    EXPECT_EQ(cell(kMain, "SELECT `review` FROM `players` WHERE `id`=?"), "0");
    touchVeil();

    leaveHome();
    enterHome();
    ASSERT_NO_FATAL_FAILURE(toLastPage());
    tapImage("image/ui/button_no.png");
    ASSERT_TRUE(windowShows("今後も表示しますか"));
    tapImage("image/ui/button_no.png");
    // Declining for good stores 2, where accepting stores 1.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kMain, "SELECT `review` FROM `players` WHERE `id`=?") == "2";
    }));
    // The home opens anew, without the offer.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return g.game->gm().lastAsked() && g.game->gm().lastAsked()->view == "mode_home" &&
               !g.game->gm().busy();
    }));
    // Gives the offer time to show up, so that its absence below means something.
    g.platform->stepFrames(60);
    EXPECT_EQ(g.game->gm().nowView()->viewName(), "mode_home");
    EXPECT_EQ(window().find("チラシ"), std::string::npos);
    // The single row is the bonus of the first visit: neither the second visit nor the two
    // refusals added another.
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?"), "1");
}

}  // namespace
}  // namespace game
