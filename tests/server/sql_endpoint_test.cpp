// The SQL endpoint: every statement the game sends, against real rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "form_codec.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

using nlohmann::json;

// Decimal text, used both to splice ids into statements and to compare with replies, which carry
// numbers as strings.
std::string n(long long v) {
    return std::to_string(v);
}

// Parsing runs with exceptions off, so a malformed reply becomes a failed expectation that prints
// the reply instead of a throw. A select without rows answers null, which is no array and would
// fail here; tests that expect no rows compare the raw text instead.
json rowsOf(const std::string& reply) {
    json j = json::parse(reply, nullptr, false);
    EXPECT_TRUE(j.is_array()) << reply;
    for (const auto& row : j) {
        for (const auto& [k, v] : row.items()) EXPECT_TRUE(v.is_string() || v.is_null()) << k;
    }
    return j;
}

TEST(SqlEndpoint, UnitsAndBooksOfAPlayer) {
    REQUIRE_LIVE_SERVER(s);
    long long aid = freshAccount();
    EXPECT_EQ(s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999", aid),
              "null");
    // One statement inserts three rows with indexes 1, 2 and 3. The `limit` column is left out of
    // the list, so the select below must show its default.
    EXPECT_EQ(s->sql(kMain,
                     "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES "
                     "(NULL," +
                         n(aid) + ",1,13,1,0),(NULL," + n(aid) +
                         ",2,40,5,12),"
                         "(NULL," +
                         n(aid) + ",3,41,1,0)",
                     aid),
              "null");
    json units =
        rowsOf(s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999", aid));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1]["no"], "40");
    EXPECT_EQ(units[1]["limit"], "0");  // not written: the default
    // Each OR term names the player and one index. Removing 1 and 3 must leave exactly the row
    // with index 2, which shows that the terms are neither merged nor cut short.
    EXPECT_EQ(s->sql(kMain,
                     "DELETE FROM `units` WHERE (`mid`=" + n(aid) +
                         " AND `index`=1) OR (`mid`=" + n(aid) + " AND `index`=3)",
                     aid),
              "null");
    json left =
        rowsOf(s->sql(kMain, "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999", aid));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["index"], "2");

    // Books are kept in kSub while units are in kMain, so the cleanup at the end needs one delete
    // for each database.
    EXPECT_EQ(s->sql(kSub,
                     "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL," + n(aid) +
                         ",13),(NULL," + n(aid) + ",40)",
                     aid),
              "null");
    EXPECT_EQ(
        rowsOf(s->sql(kSub, "SELECT * FROM `books` WHERE `mid`=" + n(aid) + " LIMIT 0,9999", aid))
            .size(),
        2u);
    s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(aid)});
    s->db(kSub, "DELETE FROM `books` WHERE `mid`=?", {Param::ofInteger(aid)});
}

TEST(SqlEndpoint, DefaultPartyIsInsertedOrReset) {
    REQUIRE_LIVE_SERVER(s);
    long long aid = freshAccount();
    // The same text is sent twice: the first time it inserts the row, the second time it meets the
    // existing id and takes the update branch.
    std::string upsert = "INSERT INTO `parties` (`id`,`data1`) VALUES (" + n(aid) +
                         ",'0,2,1,3,0') ON DUPLICATE KEY UPDATE `data1`='0,2,1,3,0'";
    EXPECT_EQ(s->sql(kMain, upsert, aid), "null");
    // Changes the row behind the endpoint's back. Without this, a second upsert that did nothing
    // would look the same as one that reset the party.
    s->db(kMain, "UPDATE `parties` SET `data1`='1,0,0,0,0' WHERE `id`=?", {Param::ofInteger(aid)});
    EXPECT_EQ(s->sql(kMain, upsert, aid), "null");
    EXPECT_EQ(
        s->value(kMain, "SELECT `data1` FROM `parties` WHERE `id`=?", {Param::ofInteger(aid)}),
        "0,2,1,3,0");
    // The reset must reuse the row, not add another.
    EXPECT_EQ(
        s->value(kMain, "SELECT COUNT(*) FROM `parties` WHERE `id`=?", {Param::ofInteger(aid)}),
        "1");
    s->db(kMain, "DELETE FROM `parties` WHERE `id`=?", {Param::ofInteger(aid)});
}

TEST(SqlEndpoint, StaminaAndNames) {
    REQUIRE_LIVE_SERVER(s);
    long long a = freshId();
    long long b = freshId();
    s->db(kMain, "INSERT INTO `players` (`id`,`power`,`timebase`) VALUES (?,12,1700000000)",
          {Param::ofInteger(a)});
    json stamina = rowsOf(s->sql(
        kMain, "SELECT `id`,`power`,`timebase` FROM `players` WHERE `id`=" + n(a) + " LIMIT 1"));
    ASSERT_EQ(stamina.size(), 1u);
    // Comparing the whole object also proves that no column beyond the three selected is returned,
    // and that integers arrive as text.
    EXPECT_EQ(stamina[0], (json{{"id", n(a)}, {"power", "12"}, {"timebase", "1700000000"}}));

    // The names hold a multi-byte character, so the later comparison also covers text encoding on
    // the way through the database and the JSON reply.
    s->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?),(?,?)",
          {Param::ofInteger(a), Param::ofText("名A" + n(a)), Param::ofInteger(b),
           Param::ofText("名B" + n(b))});
    json one =
        rowsOf(s->sql(kMain, "SELECT `name` FROM `masters` WHERE `id`=" + n(b) + " LIMIT 1"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["name"], "名B" + n(b));
    json two = rowsOf(s->sql(kMain, "SELECT `id`,`name` FROM `masters` WHERE `id` IN (" + n(a) +
                                        "," + n(b) + ") LIMIT 2"));
    EXPECT_EQ(two.size(), 2u);
    // An id for which no master was inserted gives null, not an empty array.
    EXPECT_EQ(s->sql(kMain, "SELECT `name` FROM `masters` WHERE `id`=" + n(freshId()) + " LIMIT 1"),
              "null");
    s->db(kMain, "DELETE FROM `players` WHERE `id`=?", {Param::ofInteger(a)});
    s->db(kMain, "DELETE FROM `masters` WHERE `id` IN (?,?)",
          {Param::ofInteger(a), Param::ofInteger(b)});
}

TEST(SqlEndpoint, DiamondOffers) {
    REQUIRE_LIVE_SERVER(s);
    json offers =
        rowsOf(s->sql(kMain, "SELECT * FROM `iap` WHERE `id` IN (1,2,3,4,5,6,7) LIMIT 7"));
    ASSERT_EQ(offers.size(), 7u);
    for (const auto& row : offers) EXPECT_FALSE(row["pid"].get<std::string>().empty()) << row;
    // The list cannot reach past the offers.
    EXPECT_EQ(s->sql(kMain, "SELECT * FROM `iap` LIMIT 7").rfind("MISS", 0), 0u);
}

TEST(SqlEndpoint, FriendsListAndRequestCount) {
    REQUIRE_LIVE_SERVER(s);
    long long me = freshAccount();
    long long x = freshId();
    long long y = freshId();
    long long z = freshId();
    // Friends with x and y, a request from z waiting, one sent by me.
    s->db(
        kSub,
        "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,1,?),(?,?,1,?),(?,?,0,?),"
        "(?,?,0,?)",
        {Param::ofInteger(me), Param::ofInteger(x), Param::ofInteger(me), Param::ofInteger(me),
         Param::ofInteger(y), Param::ofInteger(y), Param::ofInteger(me), Param::ofInteger(z),
         Param::ofInteger(z), Param::ofInteger(me), Param::ofInteger(z + 1), Param::ofInteger(me)});
    // In all four rows above the player is `ida`, so both friends come from the first half of the
    // union; the two rows with `case` 0 must stay out of the list.
    json list =
        rowsOf(s->sql(kSub,
                      "SELECT * FROM `friends` WHERE `ida`=" + n(me) +
                          " AND `case`=1 UNION SELECT * FROM `friends` WHERE `idb`=" + n(me) +
                          " AND `case`=1 LIMIT 999",
                      me));
    EXPECT_EQ(list.size(), 2u);
    // Two rows have `case` 0, but one of them was sent by the player, and `send`<> drops it. Only
    // the request from z is left, hence the count of 1. The reply names the column by the
    // expression itself, count(*).
    json count = rowsOf(s->sql(kSub,
                               "SELECT count(*) FROM `friends` WHERE (`ida`=" + n(me) +
                                   " OR `idb`=" + n(me) + ") AND `case`=0 AND `send`<>" + n(me),
                               me));
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0]["count(*)"], "1");
    s->db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?",
          {Param::ofInteger(me), Param::ofInteger(me)});
}

TEST(SqlEndpoint, MailsOfThePlayerAndToEveryone) {
    REQUIRE_LIVE_SERVER(s);
    long long me = freshAccount();
    // Serves as the account's creation time. The two mails to everyone (`mid` -1) are placed 10
    // seconds to either side of it, so just the later one passes the `created`>= test.
    long long created = 1'600'000'000;
    s->db(kSubex,
          "INSERT INTO `mails` (`mid`,`writer`,`data`,`open`,`created`) VALUES (?,5,'hi',0,?),"
          "(-1,0,?,0,?),(-1,0,?,0,?)",
          {Param::ofInteger(me), Param::ofInteger(created), Param::ofText("all" + n(me)),
           Param::ofInteger(created + 10), Param::ofText("old" + n(me)),
           Param::ofInteger(created - 10)});
    std::string statement = "(SELECT * FROM `mails` WHERE `mid`=" + n(me) +
                            " ORDER BY `id` DESC LIMIT 50) UNION ALL (SELECT * FROM `mails` "
                            "WHERE `mid`=-1 AND `open`=0 AND `created`>=" +
                            n(created) + " ORDER BY `id` DESC LIMIT 50)";
    json mails = rowsOf(s->sql(kSubex, statement, me));
    // Flags are used rather than a row count because the second half of the union selects by `mid`
    // -1 and can also return mails that this test did not insert.
    bool own = false, all = false, old = false;
    for (const auto& m : mails) {
        own |= m["mid"] == n(me);
        all |= m["data"] == "all" + n(me);
        old |= m["data"] == "old" + n(me);
    }
    EXPECT_TRUE(own);
    EXPECT_TRUE(all);
    EXPECT_FALSE(old);  // made before the account
    // Mails to everyone carry no player id, so they are found again by their text, which was made
    // unique with the player's id.
    s->db(kSubex, "DELETE FROM `mails` WHERE `mid`=? OR `data` IN (?,?)",
          {Param::ofInteger(me), Param::ofText("all" + n(me)), Param::ofText("old" + n(me))});
}

TEST(SqlEndpoint, AreasAndAFormEncodedStatement) {
    REQUIRE_LIVE_SERVER(s);
    // Nothing is inserted here: the test relies on `stageMasters` already holding rows.
    json areas = rowsOf(
        s->sql(kSub, "SELECT `id`,`data`,`condition`,`advflag` FROM `stageMasters` LIMIT 0,999"));
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(areas[0].size(), 4u);
    // A statement passed through the game's escape arrives whole.
    json encoded = rowsOf(s->sql(
        kSub,
        formEscape("SELECT `id`,`data`,`condition`,`advflag` FROM `stageMasters` LIMIT 0,999")));
    // Equal rows show that the endpoint decoded the escaped backquotes, commas and spaces before
    // parsing.
    EXPECT_EQ(encoded, areas);
}

}  // namespace
}  // namespace tableserver::testing
