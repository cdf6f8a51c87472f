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
#include "live_game.h"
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

// Lets one headless game play several accounts in turn and checks friend requests both in the
// message window and in the database row of the pair. SetUp creates two players and a third with
// fifty open requests before the game starts. The helper as switches the game to a player, and has
// to come before send; friendsOf and requestsOf call it themselves. Each helper steps the platform
// until the request has answered, and TearDown removes the rows of the three accounts.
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
            // A pair's row has the lower id in ida, and send names the asker. With full_ = 7 the
            // askers are 701 to 750, so full_ is the lower id in each row.
            live_->db(kSub, "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,0,?)",
                      {Param::ofInteger(full_), Param::ofInteger(full_ * 100 + i),
                       Param::ofInteger(full_ * 100 + i)});
        }

        testing::LiveGame live =
            testing::startLiveGame(*live_, docs_.path(), platform::makeCurlTransport());
        p_ = std::move(live.platform);
        game_ = std::move(live.game);
        view_ = live.view;
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, when there is nothing to undo.
        if (!live_) return;
        // The game ends before its rows are removed, so it can send nothing more about them.
        game_.reset();
        for (auto id : {a_, b_, full_}) {
            live_->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(id)});
            live_->db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?",
                      {Param::ofInteger(id), Param::ofInteger(id)});
        }
    }

    bool until(const std::function<bool()>& done) { return testing::stepUntil(*p_, done); }
    // Plays as this player, with the caches a title entry leaves.
    void as(std::int64_t aid) {
        game_->state.AID = aid;
        game_->httpClient.setDevice(tableserver::testing::deviceOf(aid));
        // friendsOf and requestsOf return these two fields, so a value left by the player before
        // could pass for this one's.
        game_->state.FRIEND.reset();
        game_->state.FRIEND_APP_QTY.reset();
    }
    // The outcome message of a request, once its window is up; closes it.
    std::string send(const std::string& target) {
        bool done = false;
        friendSend(*view_, target, nullptr, [&] { done = true; });
        const auto& front = *game_->gm().front_message();
        // The result isn't checked here: if nothing appears, the text stays empty and the caller's
        // search fails.
        until([&] { return game_->ui.ALERT.any() || !testing::textsIn(front).empty(); });
        p_->stepFrames(20);
        // Read before the touch, which closes the window.
        const std::string text = testing::textsIn(front);
        p_->injectFingerDown(1, 20, 20);
        p_->injectFingerUp(1, 20, 20);
        EXPECT_TRUE(until([&] { return done || game_->ui.ALERT.any(); })) << target;
        return game_->ui.ALERT.any() ? "network alert" : text;
    }
    // Ordered with min and max, so it is the same row whoever asked. With players 12 and 15 and a
    // request by 12 it gives "0,12"; "none" means there is no row.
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
        // -1 tells a count that was never set from a count of zero.
        return game_->state.FRIEND_APP_QTY.value_or(-1);
    }

    LiveServer* live_ = nullptr;
    std::int64_t a_ = 0, b_ = 0, full_ = 0;
    testsupport::TempDir docs_{"friends-server"};
    // Declared before game_, so it is destroyed after it.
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
    // The row is checked after the refused requests too, which must leave it as it was.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        as(s.player);
        EXPECT_NE(send(s.target).find(s.outcome), std::string::npos);
        EXPECT_EQ(pairRow(), s.row);
    }
    EXPECT_EQ(live_->value(kSub, "SELECT COUNT(*) FROM `friends` WHERE `ida`=? AND `idb`=?",
                           {Param::ofInteger(a_), Param::ofInteger(full_)}),
              "0");
    // a asked twice and b asked back, yet the pair has one request, and it counts only for the
    // player who was asked.
    EXPECT_EQ(requestsOf(b_), 1);
    EXPECT_EQ(requestsOf(a_), 0);
    EXPECT_EQ(requestsOf(full_), 50);
    // Friends{} is the empty optional, not an empty list: without friends the field stays unset
    // after the load.
    EXPECT_EQ(friendsOf(a_), Friends{});

    // Accepted on the friends screens.
    live_->db(kSub, "UPDATE `friends` SET `case`=1 WHERE `ida`=? AND `idb`=?",
              {Param::ofInteger(std::min(a_, b_)), Param::ofInteger(std::max(a_, b_))});
    EXPECT_EQ(friendsOf(a_), Friends{{b_}});
    // Reads the list that friendsOf(a_) has just loaded into the state, so it has to come before
    // the call for b_.
    EXPECT_TRUE(checkFriends(game_->state, b_));
    EXPECT_EQ(friendsOf(b_), Friends{{a_}});
    // The accepted row has case 1 and no longer counts as a request.
    EXPECT_EQ(requestsOf(b_), 0);
    as(a_);
    EXPECT_NE(send(b).find(friendSendText(FriendSendOutcome::AlreadyFriends)), std::string::npos);
    EXPECT_EQ(pairRow(), "1," + a);
}

}  // namespace
}  // namespace game
