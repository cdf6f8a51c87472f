// The friends screens over the scripted server: what each read reply draws, the marks of the
// friends seen, the removal, the badges, the acceptance at the limit and the search form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/form_decode.h"
#include "../hud/hud_world.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/message_window.h"
#include "core/text_data.h"
#include "rules/friends.h"
#include "screens/services/friend_lists.h"
#include "screens/services/mode_friend.h"
#include "screens/services/mode_friend_app.h"
#include "screens/services/mode_friend_front.h"
#include "screens/services/mode_friend_out.h"
#include "screens/services/mode_friend_search.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using testing::findNamed;
using testing::HudWorld;
using testing::textsIn;

// Runs the friends screens against replies queued in advance and checks what is drawn, what is
// sent and what is kept. The builders at the top make the server's rows as JSON text, with kMe as
// the player in each pair. FriendWorld opens a screen and hands out the bodies sent since it was
// last asked, so a test can drop the loading requests and look at one action alone. Two pieces of
// state link the screens: the file of friends already seen, and the FRIEND and FRIEND_APP_QTY
// values that the menu's badges read.
constexpr std::int64_t kMe = 5;

// Without a name the profile gets "p" and the id, the same form the tests pass to accept() and
// askDelete().
std::string profile(std::int64_t id, const std::string& name = "") {
    return R"({"id":")" + std::to_string(id) + R"(","name":")" +
           (name.empty() ? "p" + std::to_string(id) : name) +
           R"(","lv":"3","class":"1","leaderno":"13","leaderlv":"5"})";
}
std::string profiles(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + profile(ids[i]);
    return out + "]";
}
// A pair row of the player and `other`.
std::string pairRow(std::int64_t rowId, std::int64_t other, int friendCase, std::int64_t send) {
    // The smaller id goes into ida and the larger into idb, whoever sent the application: with kMe
    // at 5, friend 9 gives 5 and 9, friend 2 gives 2 and 5. Case 1 is a friendship, case 0 an open
    // application, and send holds the sender's id.
    const std::int64_t a = std::min(kMe, other), b = std::max(kMe, other);
    return R"({"id":")" + std::to_string(rowId) + R"(","ida":")" + std::to_string(a) +
           R"(","idb":")" + std::to_string(b) + R"(","case":")" + std::to_string(friendCase) +
           R"(","send":")" + std::to_string(send) + R"("})";
}
std::string rows(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
    return out + "]";
}
std::string friendships(const std::vector<std::int64_t>& others) {
    std::vector<std::string> list;
    // Row ids count up from 100 in list order, so they differ from the players' ids and a mix-up
    // of the two would show.
    for (std::size_t i = 0; i < others.size(); ++i)
        list.push_back(pairRow(static_cast<std::int64_t>(100 + i), others[i], 1, kMe));
    return rows(list);
}

struct FriendWorld {
    FriendWorld() {
        registerServicesScreens(w.game());
        w.addScreen(views::mode_title);
        w.localPlayer(3, 10, 0);  // a limit of 21 friends
        w.state().AID = kMe;
    }
    // The cast is unchecked, so the type given must be the one registered under the name. Replies
    // have to be queued before this call, as the reads start on entry.
    template <class Screen>
    Screen& open(const char* name, int frames = 12) {
        w.enter(name);
        w.frames(frames);
        return *static_cast<Screen*>(w.game().view(name));
    }
    // Bodies sent since the last call, as the server reads them.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        const auto& all = w.fake().sent();
        // The position is kept in seen between calls, so calling sent() and ignoring the result
        // drops what has gone out so far.
        for (; seen < all.size(); ++seen) {
            const std::string& body = all[seen].body;
            out.push_back(body.rfind("sql=", 0) == 0 ? body.substr(4) : testing::formDecode(body));
        }
        return out;
    }
    // Runs 14 frames before it reads, so calling it also moves the game on.
    std::string message() {
        w.frames(14);
        return textsIn(*w.gm().front_message());
    }
    // The touch lands in a corner, away from the buttons. On a plain message it closes it; on a
    // question it must not count as a yes.
    void closeMessage() {
        w.p().injectFingerDown(1, 20, 20);
        w.frames(2);
        w.p().injectFingerUp(1, 20, 20);
        w.frames(30);
    }
    bool networkAlert() { return w.game().ui.ALERT.any(); }
    // A missing file and an empty one both read as "".
    std::string file() { return w.game().files.dataLoadSys(kFriendAlertsKey).value_or(""); }
    void setFile(const std::string& text) { w.game().files.dataSaveSys(kFriendAlertsKey, text); }

    HudWorld w;
    std::size_t seen = 0;
};

// The ids of the rows drawn, top first.
template <class Screen>
std::vector<std::string> drawnRows(const Screen& s, const char* prefix) {
    std::vector<std::string> out;
    // Children whose name does not start with the prefix are passed over. The order of the
    // children is the order drawn, so the result checks sorting as well.
    for (const auto& c : s.scrollGroup()->children()) {
        const std::string n = c->name;
        if (n.rfind(prefix, 0) == 0) out.push_back(n.substr(std::string(prefix).size()));
    }
    return out;
}

// The friend count comes from the pair rows and not from the profiles: two rows with one profile
// draw one friend but count 2. The seen file holds just the friends drawn. A reply of null, a MISS
// or broken JSON is taken as an empty list, without a network alert.
TEST(FriendList, WhatEachReadReplyDraws) {
    const struct {
        const char* name;
        std::string list;
        std::string profiles;  // empty: no profile read
        std::vector<std::string> drawn;
        std::int64_t qty;
        std::string file;
    } cases[] = {
        {"rows", friendships({9, 2}), profiles({9, 2}), {"9", "2"}, 2, R"({"2":true,"9":true})"},
        {"a partner without a profile",
         friendships({9, 2}),
         profiles({9}),
         {"9"},
         2,
         R"({"9":true})"},
        {"no profile at all", friendships({9}), "NoData", {}, 1, "{}"},
        {"null", "null", "", {}, 0, "{}"},
        {"MISS", "MISS: statement not accepted", "", {}, 0, "{}"},
        {"undecodable", "[{\"id\":", "", {}, 0, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FriendWorld f;
        f.w.fake().queueReply(c.list);
        if (!c.profiles.empty()) f.w.fake().queueReply(c.profiles);
        auto& s = f.open<ModeFriend>(views::mode_friend, 20);
        const auto bodies = f.sent();
        // An ASSERT, because bodies[0] is read next. Where the list gave no rows the profile read
        // must not have been sent.
        ASSERT_EQ(bodies.size(), c.profiles.empty() ? 1u : 2u);
        EXPECT_EQ(bodies[0], friendListStatement(kMe));
        EXPECT_EQ(drawnRows(s, "friend_"), c.drawn);
        EXPECT_EQ(s.friendsQty(), c.qty);
        EXPECT_EQ(f.file(), c.file);
        const std::string texts = textsIn(*s.scrollGroup()->parent());
        // 21 is the friend limit that the local player set up in FriendWorld has.
        EXPECT_NE(texts.find(std::to_string(c.qty) + "/21"), std::string::npos) << texts;
        // The "none" text depends on the rows drawn and not on the count, so it also shows in the
        // case with one friend and no profile.
        EXPECT_EQ(texts.find(getTextData("friend.none", "ja")) != std::string::npos,
                  c.drawn.empty());
        EXPECT_FALSE(f.w.gm().nowLoadingGroup().shown());
        EXPECT_FALSE(f.networkAlert());
    }
}

// The first round fails the list read, the second lets the list through and fails the profile
// read.
TEST(FriendList, AFailedReadEndsInTheNetworkAlert) {
    for (int failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        FriendWorld f;
        if (failing == 1) f.w.fake().queueReply(friendships({9}));
        // One failure for the first send and one for each resend; with fewer the request would not
        // be given up.
        for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i) f.w.fake().queueFailure();
        f.open<ModeFriend>(views::mode_friend, 30);
        EXPECT_TRUE(f.networkAlert());
    }
}

// An empty array differs from the null reply above: it decodes as a list, so the profile read
// still goes out, with an empty key and a limit of 0. FRIEND is then set but empty, which is not
// the same as unset.
TEST(FriendList, TheProfileReadOfNoFriendAsksForNothing) {
    FriendWorld f;
    f.w.fake().queueReply("[]");
    f.w.fake().queueReply("NoData");
    f.open<ModeFriend>(views::mode_friend, 20);
    const auto bodies = f.sent();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[1].find("key@&"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[1].find("limit@0&"), std::string::npos) << bodies[1];
    ASSERT_TRUE(f.w.state().FRIEND);
    EXPECT_TRUE(f.w.state().FRIEND->empty());
}

// The 55 ids run from 1000 down to 946. The first 50 are drawn, so the last row is 951, while the
// count still says 55.
TEST(FriendList, FiftyOfMoreProfilesAreDrawnAndNewFriendsMarkedOnce) {
    std::vector<std::int64_t> ids;
    for (std::int64_t i = 0; i < 55; ++i) ids.push_back(1000 - i);
    FriendWorld f;
    // 1000 was seen before and is still a friend; 7 is no longer in the list and must drop out
    // when the file is written again.
    f.setFile(R"({"1000":true,"7":true})");
    f.w.fake().queueReply(friendships(ids));
    f.w.fake().queueReply(profiles(ids));
    auto& s = f.open<ModeFriend>(views::mode_friend, 20);
    const auto drawn = drawnRows(s, "friend_");
    ASSERT_EQ(drawn.size(), 50u);
    EXPECT_EQ(drawn.front(), "1000");
    EXPECT_EQ(drawn.back(), "951");
    EXPECT_EQ(s.friendsQty(), 55);
    // The one seen before has no mark; the others have, and are seen from now on.
    auto rowOf = [&](const std::string& id) { return findNamed(s.scrollGroup(), "friend_" + id); };
    EXPECT_FALSE(findNamed(rowOf("1000"), "new"));
    EXPECT_TRUE(findNamed(rowOf("999"), "new"));
    const auto file = platform::Json::parse(f.file());
    EXPECT_EQ(file.size(), 50u);
    EXPECT_FALSE(file.contains("7"));
    // 950 is the first friend past the 50 drawn, so it is not yet marked as seen.
    EXPECT_FALSE(file.contains("950"));
}

// The reply null means the row is gone. The refusal must raise the network alert, and the checks
// on the redrawn list are skipped for it.
TEST(FriendList, ARemovalDeletesThePairRowAndDrawsTheListAgain) {
    for (const char* reply : {"null", "MISS: the database refused the statement"}) {
        SCOPED_TRACE(reply);
        FriendWorld f;
        f.w.fake().queueReply(rows({pairRow(71, 9, 1, 9), pairRow(72, 2, 1, kMe)}));
        f.w.fake().queueReply(profiles({9, 2}));
        auto& s = f.open<ModeFriend>(views::mode_friend, 20);
        // Drops the two loading requests, so the comparison below sees the removal alone.
        f.sent();
        // The first master is friend 9, whose pair row is 71.
        s.makeFriendStatus(*s.masters()[0]);
        f.w.frames(2);
        auto remove = findNamed(s.popGroup(), "remove");
        ASSERT_TRUE(remove);
        f.w.fake().queueReply(reply);
        // The confirmation, then its OK.
        f.w.tap(ModeFriend::kCardRemoveX, ModeFriend::kCardButtonY);
        ASSERT_TRUE(findNamed(s.statusGroup(), "removeOk"));
        f.w.tap(160, ModeFriend::kConfirmOkY);
        f.w.frames(5);
        // The delete names the pair row, 71, and not the friend's id, 9. It is the one request
        // sent by then.
        EXPECT_EQ(f.sent(), std::vector<std::string>{friendDeleteStatement(71, kMe)});
        if (std::string(reply) != "null") {
            EXPECT_TRUE(f.networkAlert());
            continue;
        }
        EXPECT_FALSE(f.networkAlert());
        EXPECT_EQ(drawnRows(s, "friend_"), std::vector<std::string>{"2"});
        EXPECT_EQ(s.friendsQty(), 1);
        // FRIEND is cleared rather than shortened, so it holds no stale list with the removed
        // friend in it.
        EXPECT_FALSE(f.w.state().FRIEND);
        EXPECT_EQ(s.popGroup()->numChildren(), 0);
        EXPECT_EQ(s.statusGroup()->numChildren(), 0);
        EXPECT_NE(f.message().find(getTextData("friend.removed", "ja")), std::string::npos);
        // The removed friend leaves the seen file too; coming back later, 9 would be marked as new
        // again.
        EXPECT_EQ(f.file(), R"({"2":true})");
    }
}

// The new-friend badge needs a loaded FRIEND list holding an id that the seen file lacks; with no
// list loaded it stays off. The application badge follows a count above 0, whether known at entry
// or fetched.
TEST(FriendFront, BadgesFromTheSeenFileAndTheApplicationCount) {
    const struct {
        const char* name;
        std::optional<std::vector<std::int64_t>> friends;
        std::string seen;
        std::optional<std::int64_t> apps;  // FRIEND_APP_QTY at entry
        // The replies use the raw-string delimiter x because the text count(*)" contains the two
        // characters that would end a plain raw string.
        std::string count;                 // the count's reply; empty: no request
        bool newBadge, appBadge;
    } cases[] = {
        {"nothing loaded", std::nullopt, "", std::nullopt, R"x([{"count(*)":"0"}])x", false, false},
        {"a friend not seen", std::vector<std::int64_t>{9, 2}, R"({"9":true})", 0, "", true, false},
        {"every friend seen", std::vector<std::int64_t>{9}, R"({"9":true})", 3, "", false, true},
        {"applications counted", std::nullopt, "", std::nullopt, R"x([{"count(*)":"2"}])x", false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FriendWorld f;
        // The list, the count and the file are set before the menu is opened, which reads them on
        // entry.
        f.w.state().FRIEND = c.friends;
        f.w.state().FRIEND_APP_QTY = c.apps;
        f.setFile(c.seen);
        if (!c.count.empty()) f.w.fake().queueReply(c.count);
        auto& s = f.open<ModeFriendFront>(views::mode_friend_front);
        // The count is asked for just when FRIEND_APP_QTY is unset; a known 0 or 3 sends nothing.
        EXPECT_EQ(f.sent().size(), c.count.empty() ? 0u : 1u);
        EXPECT_EQ(static_cast<bool>(findNamed(s.entry(1), "alert")), c.newBadge);
        EXPECT_EQ(static_cast<bool>(findNamed(s.entry(3), "alert")), c.appBadge);
        EXPECT_FALSE(findNamed(s.entry(2), "alert"));
    }
}

// The menu is left after two frames, before the delayed reply, and the 40 frames on the home
// screen leave room for it to arrive. The count is still stored for the next visit.
TEST(FriendFront, ACountArrivingAfterTheMenuWasLeftDrawsNothing) {
    FriendWorld f;
    f.w.fake().queueReply(R"x([{"count(*)":"4"}])x", 200, 30);
    f.open<ModeFriendFront>(views::mode_friend_front, 2);
    f.w.enter(views::mode_home);
    f.w.frames(40);
    EXPECT_EQ(f.w.state().FRIEND_APP_QTY, 4);
    EXPECT_FALSE(f.networkAlert());
}

// Applications received from 9, 8 and 7 beside `friendsHeld` friendships.
FriendAppScreen& openReceived(FriendWorld& f, int friendsHeld) {
    // The friendships get row ids from 200 and players from 300; each application's row id is ten
    // times the sender's id, so 9 has row 90. Profiles are queued for the three applicants alone,
    // since the friendships are counted but not drawn.
    std::vector<std::string> list;
    for (int i = 0; i < friendsHeld; ++i) list.push_back(pairRow(200 + i, 300 + i, 1, kMe));
    for (std::int64_t o : {9, 8, 7}) list.push_back(pairRow(o * 10, o, 0, o));
    list.push_back(pairRow(60, 6, 0, kMe));  // sent by the player: not listed here
    f.w.fake().queueReply(rows(list));
    f.w.fake().queueReply(profiles({9, 8, 7}));
    auto& s = f.open<ModeFriendApp>(views::mode_friend_app, 20);
    // Drops the loading requests, so the callers' first sent() starts with their own action.
    f.sent();
    return s;
}

// 20 friendships and one acceptance reach the limit of 21, so the second acceptance must be
// stopped before any request.
TEST(FriendApp, AcceptanceIntoTheLastPlaceThenAtTheLimit) {
    FriendWorld f;
    f.setFile(R"({"300":true})");
    auto& s = openReceived(f, 20);
    EXPECT_EQ(drawnRows(s, "applicant_"), (std::vector<std::string>{"9", "8", "7"}));
    EXPECT_EQ(f.w.state().FRIEND_APP_QTY, 3);
    // Set by hand so that its clearing after the acceptance can be seen.
    f.w.state().FRIEND = std::vector<std::int64_t>{300};
    f.w.fake().queueReply("UPDATE");
    s.accept(9, "p9");
    f.w.frames(4);
    ASSERT_EQ(f.sent().size(), 1u);
    EXPECT_NE(f.message().find(getTextData("friend.becameFriends", "ja", {"p9"})),
              std::string::npos);
    f.closeMessage();
    EXPECT_EQ(s.friendsQty(), 21);
    EXPECT_EQ(drawnRows(s, "applicant_"), (std::vector<std::string>{"8", "7"}));
    EXPECT_EQ(f.w.state().FRIEND_APP_QTY, 2);
    EXPECT_FALSE(f.w.state().FRIEND);
    // The accepted friend goes straight into the seen file, next to those already there, and so
    // will not be marked as new in the list.
    EXPECT_EQ(f.file(), R"({"300":true,"9":true})");
    // The limit reached: nothing is saved and the row stays.
    s.accept(8, "p8");
    f.w.frames(4);
    EXPECT_TRUE(f.sent().empty());
    EXPECT_NE(f.message().find(getTextData("friend.full", "ja")), std::string::npos);
    EXPECT_EQ(drawnRows(s, "applicant_"), (std::vector<std::string>{"8", "7"}));
}

// UPDATE is the answer that counts as accepted. INSERT also reports a write, but not a change to
// the existing row, so it ends in the network alert like the error and the refusal, and the seen
// file stays unwritten.
TEST(FriendApp, AnAcceptanceCountsOnlyWhenTheServerChangedTheRow) {
    for (const char* reply : {"ERROR: no row has that key", "INSERT", "REFUSED"}) {
        SCOPED_TRACE(reply);
        FriendWorld f;
        auto& s = openReceived(f, 0);
        f.w.fake().queueReply(reply);
        s.accept(9, "p9");
        f.w.frames(30);
        EXPECT_TRUE(f.networkAlert());
        EXPECT_EQ(f.file(), "");
        EXPECT_EQ(textsIn(*f.w.gm().front_message())
                      .find(getTextData("friend.becameFriends", "ja", {""})),
                  std::string::npos);
    }
}

// Two refusals in one visit check that nothing is left over from the first question when the
// second is asked. Of three applications one remains, and the friend count is not touched.
TEST(FriendApp, TwoRefusalsInOneVisitAndAQuestionAnsweredNo) {
    FriendWorld f;
    auto& s = openReceived(f, 1);
    // No, then a touch beside the buttons: nothing happens.
    s.askDelete(8, "p8");
    f.w.frames(16);
    f.w.tap(100, 320);
    f.w.frames(20);
    s.askDelete(8, "p8");
    f.w.frames(16);
    f.closeMessage();
    EXPECT_TRUE(f.sent().empty());
    EXPECT_EQ(drawnRows(s, "applicant_").size(), 3u);
    // The last row goes first and then the top one, so the list closes up from both ends and 8 is
    // left.
    for (std::int64_t other : {7, 9}) {
        f.w.fake().queueReply("null");
        s.askDelete(other, "p" + std::to_string(other));
        f.w.frames(16);
        f.w.tap(220, 320);
        f.w.frames(10);
        // Each refusal deletes the applicant's own pair row: 70 for player 7, then 90 for player
        // 9.
        EXPECT_EQ(f.sent(), std::vector<std::string>{friendDeleteStatement(other * 10, kMe)});
        EXPECT_NE(f.message().find("フレンド申請を却下しました"), std::string::npos);
        f.closeMessage();
    }
    EXPECT_EQ(drawnRows(s, "applicant_"), std::vector<std::string>{"8"});
    EXPECT_EQ(f.w.state().FRIEND_APP_QTY, 1);
    EXPECT_EQ(s.friendsQty(), 1);
}

// The three rows are an application sent by the player, one received and a friendship. Just the
// first is listed, and the profile read asks for id 6 alone; the friendship still counts towards
// friendsQty.
TEST(FriendOut, TheSentListShowsOnlyThePlayersOwnApplications) {
    FriendWorld f;
    f.w.fake().queueReply(
        rows({pairRow(60, 6, 0, kMe), pairRow(90, 9, 0, 9), pairRow(70, 7, 1, kMe)}));
    f.w.fake().queueReply(profiles({6}));
    // FRIEND_APP_QTY counts received applications, so this screen must leave the 4 as it is.
    f.w.state().FRIEND_APP_QTY = 4;
    auto& s = f.open<ModeFriendOut>(views::mode_friend_out, 20);
    const auto bodies = f.sent();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], friendApplicationsStatement(kMe));
    EXPECT_NE(bodies[1].find("`id`=6"), std::string::npos) << bodies[1];
    EXPECT_EQ(drawnRows(s, "applicant_"), std::vector<std::string>{"6"});
    EXPECT_TRUE(findNamed(s.scrollGroup(), "withdraw"));
    EXPECT_FALSE(findNamed(s.scrollGroup(), "accept"));
    EXPECT_EQ(f.w.state().FRIEND_APP_QTY, 4);
    EXPECT_EQ(s.friendsQty(), 1);
}

// Ten characters are sent and eleven are not. An empty field sends nothing and shows no message,
// since its button is disabled; a text that is too long keeps the button enabled and is answered
// by a message.
TEST(FriendSearch, TheFormSendsAtMostTenCharacters) {
    const struct {
        std::string typed;
        bool sent;
    } cases[] = {{"", false}, {"1234567890", true}, {"12345678901", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FriendWorld f;
        auto& s = f.open<ModeFriendSearch>(views::mode_friend_search);
        auto& fields = f.w.p().textFields();
        fields.setFocus(s.field());
        if (!c.typed.empty()) fields.type(c.typed);
        f.w.frames(2);
        EXPECT_EQ(s.confirmEnabled(), !c.typed.empty());
        // Queued in each case, so a request sent by mistake would be answered and then show up in
        // bodies.
        f.w.fake().queueReply("NoData");
        f.w.tap(160, ModeFriendSearch::kOkY);
        f.w.frames(10);
        const auto bodies = f.sent();
        if (c.sent) {
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_NE(bodies[0].find("`id`=" + c.typed), std::string::npos) << bodies[0];
            EXPECT_NE(f.message().find(friendSendText(FriendSendOutcome::NotFound)),
                      std::string::npos);
            f.closeMessage();
            f.w.frames(60);
            // The view is looked up again by name, so the checks read the screen as it stands
            // after the message was closed: an empty field, the text group at 0 and no loading
            // overlay.
            auto& again =
                *static_cast<ModeFriendSearch*>(f.w.game().view(views::mode_friend_search));
            EXPECT_EQ(again.typed(), "");
            EXPECT_EQ(again.textGroup()->y, 0);
            EXPECT_FALSE(f.w.gm().nowLoadingGroup().shown());
        } else {
            EXPECT_TRUE(bodies.empty());
            if (!c.typed.empty()) {
                EXPECT_NE(f.message().find(getTextData("friend.searchTooLong", "ja")),
                          std::string::npos);
                // The text that was too long stays in the field, so the player can shorten it.
                EXPECT_EQ(fields.text(s.field()), c.typed);
            }
        }
    }
}

}  // namespace
}  // namespace game
