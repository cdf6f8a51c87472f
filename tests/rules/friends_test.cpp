/*
 * Runs the friend rules against a scripted server: a test queues reply texts, calls a rule, lets
 * frames pass with settle, then compares the request bodies with the expected statements. Replies
 * are used up in request order, so the order of a reply list is also the order in which the rule
 * must ask. The request test follows one typed number through profile, count, pair row and write.
 * The others cover the friend list and request count cached in the world's state, the mark for
 * unseen friends, and a player row with two tap areas.
 */
#include "rules/friends.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/local_files.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::kAid;
using testing::RulesWorld;
using testing::textsIn;

// The pair row of players 5 and 9.
std::string pairRow(int friendCase, int send) {
    // Numbers are quoted, as in the other rows used here, so the rule must read them from text.
    // The row id is fixed at 3, the id that the expected renewal addresses.
    return R"({"id":"3","ida":"5","idb":"9","case":")" + std::to_string(friendCase) +
           R"(","send":")" + std::to_string(send) + R"("})";
}

// The frames between press and release let the touch register, and the 30 after it let the message
// finish closing. Callbacks that wait for the close can be checked only after this returns.
void closeMessage(RulesWorld& w) {
    w.f.p().injectFingerDown(1, 20, 20);
    w.f.frames(2);
    w.f.p().injectFingerUp(1, 20, 20);
    w.f.frames(30);
}

TEST(FriendSend, OutcomesInOrder) {
    // Three different paths report this text: a new row, a renewed row, and a request the other
    // player had already made.
    const std::string sent = friendSendText(FriendSendOutcome::Sent);
    const std::string profile = R"({"id":"9","name":"nine"})";
    // A new row has an empty id and names both players, with the asking player in both ida and
    // send.
    const std::string insert = RulesWorld::saveText(
        "friends", {{"ida", 5}, {"idb", 9}, {"case", 0}, {"send", kAid}}, false, {{"id", ""}});
    // A renewal addresses row 3 and rewrites only case and send; ida and idb stay as they were,
    // even when the other player made the row.
    const std::string renew =
        RulesWorld::saveText("friends", {{"case", 0}, {"send", kAid}}, false, {{"id", 3}});
    // In a pair row, case 1 means friends and case 0 a pending request, with send naming who
    // asked. A count of 49 still lets a request through and 50 stops it. If player 9 asked first,
    // the rule stops after three requests and writes nothing, yet reports success. A row of case 2
    // is overwritten like the player's own old request.
    const struct {
        const char* name;
        std::string typed;
        std::vector<std::string> replies;  // profile, count, pair row, write
        // Shows where the rule stops: 0 means the typed text was turned down before anything was
        // asked of the server.
        std::size_t requests;
        std::string outcome;  // empty: the network alert
        std::string lastSent = {};
    } cases[] = {
        {"a letter", "9a", {}, 0, friendSendText(FriendSendOutcome::NotFound)},
        {"empty", "", {}, 0, friendSendText(FriendSendOutcome::NotFound)},
        {"beyond 64 bits",
         "99999999999999999999",
         {},
         0,
         friendSendText(FriendSendOutcome::NotFound)},
        {"no profile", "9", {"NoData"}, 1, friendSendText(FriendSendOutcome::NotFound)},
        {"profile load fails", "9", {"MISS"}, 1, ""},
        // The count comes first: a full inbox is told even for the player's own number.
        {"self", "5", {R"({"id":"5"})", "0"}, 2, friendSendText(FriendSendOutcome::NotAllowed)},
        {"self with a full inbox",
         "5",
         {R"({"id":"5"})", "50"},
         2,
         friendSendText(FriendSendOutcome::TargetFull)},
        {"already friends",
         "9",
         {profile, "3", pairRow(1, 5)},
         3,
         friendSendText(FriendSendOutcome::AlreadyFriends)},
        {"a friend with a full inbox",
         "9",
         {profile, "50"},
         2,
         friendSendText(FriendSendOutcome::TargetFull)},
        {"count not a number", "9", {profile, "MISS"}, 2, ""},
        {"pair load fails", "9", {profile, "3", "MISS"}, 3, ""},
        {"new request", "9", {profile, "49", "NoData", "INSERT"}, 4, sent, insert},
        {"new request refused", "9", {profile, "0", "NoData", "ERROR: no"}, 4, "", insert},
        {"the other asked first", "9", {profile, "3", pairRow(0, 9)}, 3, sent},
        {"own request again", "9", {profile, "3", pairRow(0, 5), "UPDATE"}, 4, sent, renew},
        {"a row of another case", "9", {profile, "3", pairRow(2, 9), "UPDATE"}, 4, sent, renew},
        {"a failed save is a failure",
         "9",
         {profile, "3", pairRow(0, 5), "ERROR: no"},
         4,
         "",
         renew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        // The layer starts with a child and an offset of 40, so the later checks for no children
        // and y 0 can pass only if the rule cleared and reset it.
        auto layer = w.f.gm().front_ui()->newGroup();
        layer->newRect(0, 0, 10, 10);
        layer->y = 40;
        for (const auto& r : c.replies) w.reply(r);
        int done = 0;
        friendSend(w.view, c.typed, layer, [&] { ++done; });
        w.settle(8);
        // Taking the bodies also empties the world's record of them, so they are kept here for the
        // several checks below.
        const auto bodies = w.sent();
        EXPECT_EQ(bodies.size(), c.requests);
        if (!c.lastSent.empty() && !bodies.empty()) {
            EXPECT_EQ(bodies.back(), c.lastSent);
        }
        // The second request is the inbox count, and it must ask about the typed player: 5 when
        // the player typed their own number, otherwise 9.
        if (c.requests >= 2) {
            const int counted = c.typed == "5" ? 5 : 9;
            EXPECT_NE(bodies[1].find(pendingRequestsFragment(counted)), std::string::npos);
        }
        // Failures need more frames before the alert is up. The layer and callback checks below
        // belong to outcomes told by message, so these cases skip them.
        if (c.outcome.empty()) {
            w.settle(30);
            EXPECT_TRUE(w.networkAlert());
            continue;
        }
        EXPECT_FALSE(w.networkAlert());
        EXPECT_FALSE(w.overlayShown());
        EXPECT_EQ(layer->numChildren(), 0);
        EXPECT_EQ(layer->y, 0);
        EXPECT_NE(w.message().find(c.outcome), std::string::npos);
        // The callback waits for the player to close the message, then runs exactly once. The
        // overlay is down while the message shows and up again afterwards.
        EXPECT_EQ(done, 0);
        closeMessage(w);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(w.overlayShown());
    }
}

TEST(FriendCaches, ListCountAndMarks) {
    RulesWorld w;
    // The list: the other player of each friends row, in reply order.
    w.reply(R"([{"id":"1","ida":"5","idb":"9","case":"1","send":"5"},)"
            R"({"id":"2","ida":"2","idb":"5","case":"1","send":"2"}])");
    // Shared by the list and count calls below, so the expected values add up: 1 after the list,
    // then 3 after two count calls.
    int called = 0;
    getFriend(w.view, [&] { ++called; });
    w.settle();
    EXPECT_EQ(w.sent(), std::vector<std::string>{friendListStatement(kAid)});
    ASSERT_TRUE(w.state().FRIEND);
    // Player 5 is ida in the first row, which gives idb 9, and idb in the second, which gives ida
    // 2.
    EXPECT_EQ(*w.state().FRIEND, (std::vector<std::int64_t>{9, 2}));
    EXPECT_TRUE(checkFriends(w.state(), 2));
    EXPECT_FALSE(checkFriends(w.state(), 5));
    EXPECT_EQ(called, 1);

    // Either reply clears the list loaded before, so player 9 stops being a friend instead of
    // remaining from the old cache.
    for (const char* reply : {"null", "MISS: x"}) {
        SCOPED_TRACE(reply);
        w.reply(reply);
        getFriend(w.view);
        w.settle();
        EXPECT_FALSE(w.state().FRIEND);
        EXPECT_FALSE(checkFriends(w.state(), 9));
        EXPECT_FALSE(checkNewFriendAll(w.f.game()));
    }

    // The count is asked once; a failed count is 0.
    w.sent();
    w.reply(R"x([{"count(*)":"4"}])x");
    friendAppCount(w.view, [&] { ++called; });
    w.settle();
    EXPECT_EQ(w.state().FRIEND_APP_QTY, 4);
    // The count is already held, so the callback runs inside the call, before any frame passes,
    // and no second request goes out.
    friendAppCount(w.view, [&] { ++called; });
    EXPECT_EQ(called, 3);
    EXPECT_EQ(w.sent(), std::vector<std::string>{friendRequestCountStatement(kAid)});
    // Emptying the cached value is what makes the next call ask the server again.
    w.state().FRIEND_APP_QTY.reset();
    w.reply("MISS");
    // A null callback is accepted, and the unreadable reply is stored as 0 instead of leaving the
    // count empty.
    friendAppCount(w.view, nullptr);
    w.settle();
    EXPECT_EQ(w.state().FRIEND_APP_QTY, 0);

    // A transport failure, after the resends, is the network alert.
    for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i) w.f.http().queueFailure();
    // The queued failures cover the first attempt and every resend, one more than kMaxResends, so
    // no attempt can succeed.
    getFriend(w.view);
    w.settle(40);
    EXPECT_TRUE(w.networkAlert());
}

TEST(FriendCaches, NewFriendMark) {
    using Friends = std::optional<std::vector<std::int64_t>>;
    // Without a loaded friend list there is no mark, whatever was seen. With one, a single unseen
    // friend is enough, and an empty or unparsable seen text counts as nobody seen. A seen number
    // that is no longer a friend, such as 9 beside friends {7}, has no effect.
    const struct {
        const char* name;
        Friends friends;
        std::string seen;
        bool mark;
    } cases[] = {
        {"nothing loaded", std::nullopt, "", false},
        {"nothing loaded, a list", std::nullopt, R"({"7":true})", false},
        {"no list yet", Friends{{7}}, "", true},
        {"a friend not seen", Friends{{7, 9}}, R"({"7":true})", true},
        {"every friend seen", Friends{{7}}, R"({"7":true,"9":true})", false},
        {"a broken list", Friends{{7}}, "[7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newFriendMark(c.friends, c.seen), c.mark);
    }
    RulesWorld w;
    w.state().FRIEND = std::vector<std::int64_t>{7, 9};
    // Here the seen list comes from the saved file and the friends from the state. Only the state
    // changes between the two checks: dropping 9 leaves 7, which was seen.
    w.f.game().files.dataSaveSys(kFriendAlertsKey, R"({"7":true})");
    EXPECT_TRUE(checkNewFriendAll(w.f.game()));
    w.state().FRIEND = std::vector<std::int64_t>{7};
    EXPECT_FALSE(checkNewFriendAll(w.f.game()));
}

TEST(OtherPlayerList, RowTapsAndMarks) {
    RulesWorld w;
    auto group = w.f.gm().front_ui()->newGroup();
    group->x = 160;
    group->y = 200;
    // The fields arrive as text and become numbers; the key class fills arenaClass.
    const OtherPlayer player = otherPlayerOf(platform::Json::parse(
        R"({"id":"9","name":"nine","leaderno":"4","leaderlv":"12","lv":"30","class":"7"})"));
    EXPECT_EQ(player.leaderlv, 12);
    EXPECT_EQ(player.arenaClass, 7);
    std::vector<std::string> taps;
    auto base = setOtherPlayerList(
        w.f.game(), *group, player,
        [&](const platform::TapEvent&, const OtherPlayer& p) { taps.push_back("row " + p.name); },
        [&](const platform::TapEvent&, const OtherPlayer& p) {
            taps.push_back("leader " + p.name);
        });
    EXPECT_EQ(base->vars["data"]["id"], "9");
    EXPECT_NE(textsIn(*group).find("nine"), std::string::npos);
    // Taps are in screen coordinates around the group's centre at x 160: 120 to the left hits the
    // leader, 20 to the right hits the rest of the row. Each tap must reach one callback only.
    w.tap(160 - 120, 200);
    w.tap(160 + 20, 200);
    EXPECT_EQ(taps, (std::vector<std::string>{"leader nine", "row nine"}));

    // Without lv and class no marks are drawn.
    auto bare = w.f.gm().front_ui()->newGroup();
    setOtherPlayerList(w.f.game(), *bare, otherPlayerOf(platform::Json::parse(R"({"name":"x"})")));
    EXPECT_LT(bare->numChildren(), group->numChildren());
}

}  // namespace
}  // namespace game
