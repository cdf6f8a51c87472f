// Friend requests, the friend list and the request count of two players,
// played in turn by one headless game against the reference server on a
// real MariaDB.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../core/kit_test_support.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "live_server.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "rules/friends.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

class Screen : public View {
  public:
    using View::View;
};

class FriendsServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        for (auto* id : {&a_, &b_, &full_}) {
            *id = freshAccount();
            live_->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?)",
                      {Param::ofInteger(*id), Param::ofText("friend" + std::to_string(*id))});
        }
        // Fifty players already asked `full_`.
        for (int i = 1; i <= 50; ++i) {
            live_->db(kSub, "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,0,?)",
                      {Param::ofInteger(full_), Param::ofInteger(full_ * 100 + i),
                       Param::ofInteger(full_ * 100 + i)});
        }

        platform::PlatformConfig config;
        config.resourceDir = std::string(TEST_BINARY_DIR) + "/res";
        config.documentsDir = docs_.path();
        config.audioBackend = platform::AudioBackendChoice::Recording;
        p_ = std::make_unique<platform::Platform>(config);
        p_->http().setTransport(platform::makeCurlTransport());
        SettingOptions o;
        auto host = [&](tableserver::testing::Server s) {
            return "http://127.0.0.1:" + std::to_string(live_->port(s));
        };
        o.hosts.main = host(kMain);
        o.hosts.sub = host(kSub);
        o.hosts.subex = host(kSubex);
        game_ = std::make_unique<Game>(*p_, makeSetting(o));
        game_->registerView("mode_test", [](Game& g) { return std::make_unique<Screen>(g); });
        game_->registerView("mode_title", [](Game& g) { return std::make_unique<Screen>(g); });
        p_->addFrameListener([this](const platform::FrameEvent& e) { game_->gm().play(e); });
        p_->stage().addRuntimeTouchListener(
            [this](const platform::TouchEvent& e) { return game_->gm().touch(e); });
        game_->gm().setView("mode_test");
        p_->stepFrames(20);
        view_ = game_->gm().nowView();
        AppMasterRecord app;
        app.server = defaultServerMap();
        game_->state.APPMASTERS = app;
    }
    void TearDown() override {
        if (!live_) return;
        game_.reset();
        for (auto id : {a_, b_, full_}) {
            live_->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(id)});
            live_->db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?",
                      {Param::ofInteger(id), Param::ofInteger(id)});
        }
    }

    // Steps frames until `done` holds (real replies take real time).
    bool until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            p_->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Plays as this player, with the caches a title entry leaves.
    void as(std::int64_t aid) {
        game_->state.AID = aid;
        game_->state.FRIEND.reset();
        game_->state.FRIEND_APP_QTY.reset();
    }
    // The outcome message of a request, once its window is up; closes it.
    std::string send(const std::string& target) {
        bool done = false;
        friendSend(*view_, target, nullptr, [&] { done = true; });
        const auto& front = *game_->gm().front_message();
        until([&] { return game_->ui.ALERT.any() || !testing::textsIn(front).empty(); });
        p_->stepFrames(20);
        const std::string text = testing::textsIn(front);
        p_->injectFingerDown(1, 20, 20);
        p_->injectFingerUp(1, 20, 20);
        EXPECT_TRUE(until([&] { return done || game_->ui.ALERT.any(); })) << target;
        return game_->ui.ALERT.any() ? "network alert" : text;
    }
    std::string pairRow() {
        return live_
            ->value(
                kSub,
                "SELECT CONCAT_WS(',', `case`, `send`) FROM `friends` WHERE `ida`=? AND `idb`=?",
                {Param::ofInteger(std::min(a_, b_)), Param::ofInteger(std::max(a_, b_))})
            .value_or("none");
    }
    std::optional<std::vector<std::int64_t>> friendsOf(std::int64_t aid) {
        as(aid);
        bool done = false;
        getFriend(*view_, [&] { done = true; });
        EXPECT_TRUE(until([&] { return done; }));
        return game_->state.FRIEND;
    }
    std::int64_t requestsOf(std::int64_t aid) {
        as(aid);
        bool done = false;
        friendAppCount(*view_, [&] { done = true; });
        EXPECT_TRUE(until([&] { return done; }));
        return game_->state.FRIEND_APP_QTY.value_or(-1);
    }

    LiveServer* live_ = nullptr;
    std::int64_t a_ = 0, b_ = 0, full_ = 0;
    testsupport::TempDir docs_{"friends-server"};
    std::unique_ptr<platform::Platform> p_;
    std::unique_ptr<Game> game_;
    View* view_ = nullptr;
};

TEST_F(FriendsServer, RequestsListAndCountOfTwoPlayers) {
    ASSERT_TRUE(view_);
    const std::string a = std::to_string(a_), b = std::to_string(b_);
    using Friends = std::optional<std::vector<std::int64_t>>;
    const std::string sent = friendSendText(FriendSendOutcome::Sent);
    // In order: each step acts on what the steps before it left.
    const struct {
        const char* name;
        std::int64_t player;
        std::string target;
        std::string outcome;
        std::string row;  // the pair's row afterwards: "case,send"
    } steps[] = {
        {"a asks b", a_, b, sent, "0," + a},
        {"a asks again", a_, b, sent, "0," + a},
        {"b asks back: a's request stays", b_, a, sent, "0," + a},
        {"b asks itself", b_, b, friendSendText(FriendSendOutcome::NotAllowed), "0," + a},
        {"no such player", a_, std::to_string(tableserver::testing::freshId()),
         friendSendText(FriendSendOutcome::NotFound), "0," + a},
        {"a player with 50 requests", a_, std::to_string(full_),
         friendSendText(FriendSendOutcome::TargetFull), "0," + a},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        as(s.player);
        EXPECT_NE(send(s.target).find(s.outcome), std::string::npos);
        EXPECT_EQ(pairRow(), s.row);
    }
    EXPECT_EQ(live_->value(kSub, "SELECT COUNT(*) FROM `friends` WHERE `ida`=? AND `idb`=?",
                           {Param::ofInteger(a_), Param::ofInteger(full_)}),
              "0");
    EXPECT_EQ(requestsOf(b_), 1);
    EXPECT_EQ(requestsOf(a_), 0);
    EXPECT_EQ(requestsOf(full_), 50);
    EXPECT_EQ(friendsOf(a_), Friends{});

    // Accepted on the friends screens.
    live_->db(kSub, "UPDATE `friends` SET `case`=1 WHERE `ida`=? AND `idb`=?",
              {Param::ofInteger(std::min(a_, b_)), Param::ofInteger(std::max(a_, b_))});
    EXPECT_EQ(friendsOf(a_), Friends{{b_}});
    EXPECT_TRUE(checkFriends(game_->state, b_));
    EXPECT_EQ(friendsOf(b_), Friends{{a_}});
    EXPECT_EQ(requestsOf(b_), 0);
    as(a_);
    EXPECT_NE(send(b).find(friendSendText(FriendSendOutcome::AlreadyFriends)), std::string::npos);
    EXPECT_EQ(pairRow(), "1," + a);
}

}  // namespace
}  // namespace game
