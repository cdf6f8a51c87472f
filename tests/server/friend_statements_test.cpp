// The friends screens' statements and saves in the form the game sends them: what they do to
// the rows of the pair.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/rows/friend_row.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

// Runs the friends statements built by the game's code through the server and then reads the table
// back with queries of its own. The fixture gives each test a fresh player with four rows in
// `friends`, and the tests act as that player or as a stranger. The last test needs no rows and
// stands outside the fixture.
std::string n(long long v) {
    return std::to_string(v);
}

std::string applications(long long aid) {
    return game::friendApplicationsStatement(aid);
}

std::string pairDelete(long long row, long long aid) {
    return game::friendDeleteStatement(row, aid);
}

// Gives the row's id as text, or an empty string when there is none. It looks in one direction
// only, which is enough here because the fixture puts the player in `ida`.
std::string rowOf(LiveServer* s, long long a, long long b) {
    return s
        ->value(kSub, "SELECT `id` FROM `friends` WHERE `ida`=? AND `idb`=?",
                {Param::ofInteger(a), Param::ofInteger(b)})
        .value_or("");
}

class FriendRows : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        s = LiveServer::get(reason);
        if (!s) GTEST_SKIP() << "database not running: " << reason;
        me = freshAccount();
        // Friends with the first, a request from the second, one to the third, and a row of
        // another case with the fourth.
        for (int i = 0; i < 4; ++i) other[i] = freshId();
        // The three arrays share one index: other[1] has case 0 and is its own sender, while
        // other[2] has case 0 with the player as sender.
        const int cases[4] = {1, 0, 0, 2};
        const long long senders[4] = {me, other[1], me, me};
        for (int i = 0; i < 4; ++i)
            s->db(kSub, "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,?,?)",
                  {Param::ofInteger(me), Param::ofInteger(other[i]), Param::ofInteger(cases[i]),
                   Param::ofInteger(senders[i])});
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp skipped, and `s` is still null then.
        if (s) s->db(kSub, "DELETE FROM `friends` WHERE `ida`=?", {Param::ofInteger(me)});
    }
    LiveServer* s = nullptr;
    long long me = 0;
    long long other[4] = {};
};

TEST_F(FriendRows, ApplicationsComeWithTheFriendshipsButNoOtherCase) {
    const auto rows = nlohmann::json::parse(s->sql(kSub, applications(me), me));
    std::set<std::string> partners;
    for (const auto& r : rows) partners.insert(r["idb"].get<std::string>());
    EXPECT_EQ(partners, (std::set<std::string>{n(other[0]), n(other[1]), n(other[2])}));
}

TEST_F(FriendRows, ADeleteRemovesOnlyARowThatNamesThePlayer) {
    const std::string row = rowOf(s, me, other[1]);
    ASSERT_FALSE(row.empty());
    // Another player's delete of this pair's row leaves it.
    const long long stranger = freshAccount();
    // The reply is "null" whether or not a row was removed, so only the lookup after each delete
    // shows what happened.
    EXPECT_EQ(s->sql(kSub, pairDelete(std::stoll(row), stranger), stranger), "null");
    EXPECT_EQ(rowOf(s, me, other[1]), row);
    EXPECT_EQ(s->sql(kSub, pairDelete(std::stoll(row), me), me), "null");
    EXPECT_EQ(rowOf(s, me, other[1]), "");
    EXPECT_FALSE(rowOf(s, me, other[0]).empty());
}

TEST_F(FriendRows, AnAcceptanceChangesItsRowAndMakesNoneWhenTheRowIsGone) {
    const std::string row = rowOf(s, me, other[1]);
    EXPECT_EQ(s->table(kSub, saveText("friends", "`id`=" + row, "case=1"), me), "UPDATE");
    EXPECT_EQ(s->value(kSub, "SELECT `case` FROM `friends` WHERE `id`=?",
                       {Param::ofInteger(std::stoll(row))}),
              "1");
    // Withdrawn before the acceptance arrived: no stray friendship is made.
    ASSERT_EQ(s->sql(kSub, pairDelete(std::stoll(row), me), me), "null");
    const std::string again = s->table(kSub, saveText("friends", "`id`=" + row, "case=1"), me);
    EXPECT_NE(again, "UPDATE");
    EXPECT_NE(again, "INSERT");
    // Counting by the old id shows that the save did not bring the deleted row back under it.
    EXPECT_EQ(s->value(kSub, "SELECT COUNT(*) FROM `friends` WHERE `id`=?",
                       {Param::ofInteger(std::stoll(row))}),
              "0");
}

TEST(FriendProfiles, AnEmptyListAsksForNothingAndGetsNoData) {
    REQUIRE_LIVE_SERVER(s);
    EXPECT_EQ(s->table(kMain, loadText("masters", "all", "", "0", "0", "id DESC")), "NoData");
}

}  // namespace
}  // namespace tableserver::testing
