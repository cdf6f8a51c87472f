// A write sent again after its reply was lost (by the transport, or by the
// game's own resends): the row it makes stands once, and the repeat is
// answered as the first write was, so that the device goes on.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "live_server.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

TEST(RepeatedInserts, ANewRowSentAgainStandsOnce) {
    REQUIRE_LIVE_SERVER(s);
    const long long a = freshAccount();
    const long long b = freshAccount();
    const std::string now = n(static_cast<long long>(std::time(nullptr)));
    const std::string device = "REPEAT-" + n(freshId());
    const struct {
        Server server;
        const char* table;
        std::string values;
        std::string count;
    } cases[] = {

        {kSub, "quests", "mid=" + n(a) + ";area=7",
         "SELECT COUNT(*) FROM `quests` WHERE `mid`=" + n(a)},
        {kSub, "friends", "ida=" + n(a) + ";idb=" + n(b) + ";case=0;send=" + n(a),
         "SELECT COUNT(*) FROM `friends` WHERE `ida`=" + n(a)},
        {kSubex, "mails", "mid=" + n(b) + ";writer=" + n(a) + ";data=hello;open=0;created=" + now,
         "SELECT COUNT(*) FROM `mails` WHERE `writer`=" + n(a)},
        {kSubex, "logs", "mid=" + n(a) + ";qty=5;after=10;case=1;created=" + now,
         "SELECT COUNT(*) FROM `logs` WHERE `mid`=" + n(a)},
        {kSub, "gachaLogs", "mid=" + n(a) + ";case=1;data=1,2,3;created=" + now,
         "SELECT COUNT(*) FROM `gachaLogs` WHERE `mid`=" + n(a)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        for (int send = 0; send < 2; ++send) {
            EXPECT_EQ(s->table(c.server, saveText(c.table, "`id`=", c.values), a), "INSERT")
                << send;
        }
        EXPECT_EQ(s->value(c.server, c.count), "1");
    }
    // The account of a device made again.
    for (int send = 0; send < 2; ++send) {
        EXPECT_EQ(s->tableFrom(kMain, saveText("ids", "`id`=", "oudid=" + device), device),
                  "INSERT");
    }
    EXPECT_EQ(
        s->value(kMain, "SELECT COUNT(*) FROM `ids` WHERE `oudid`=?", {Param::ofText(device)}),
        "1");
    // Another mail in the same second is a mail of its own.
    EXPECT_EQ(
        s->table(kSubex,
                 saveText("mails", "`id`=",
                          "mid=" + n(b) + ";writer=" + n(a) + ";data=again;open=0;created=" + now),
                 a),
        "INSERT");
    EXPECT_EQ(s->value(kSubex, "SELECT COUNT(*) FROM `mails` WHERE `writer`=" + n(a)), "2");
}

TEST(RepeatedInserts, ARowMadeByItsIdSentAgainLeavesTheRowAsItStands) {
    REQUIRE_LIVE_SERVER(s);
    const long long mine = freshAccount();
    const std::string me = n(mine);
    const std::string make = saveText("players", "`id`=" + me, "gold=0;unitindex=1;unit=50;exp=0");
    ASSERT_EQ(s->table(kMain, make, mine), "INSERT");
    ASSERT_EQ(s->table(kMain, saveText("players", "`id`=" + me, "gold=500"), mine), "UPDATE");
    EXPECT_EQ(s->table(kMain, make, mine), "INSERT");
    EXPECT_EQ(s->value(kMain, "SELECT `gold` FROM `players` WHERE `id`=" + me), "500");
}

TEST(RepeatedInserts, AUnitInsertSentAgainGivesNoUnitTwice) {
    REQUIRE_LIVE_SERVER(s);
    const long long mine = freshAccount();
    const std::string me = n(mine);
    const std::string units =
        "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL," + me +
        ",2,10,1,0),(NULL," + me + ",3,15,1,0)";
    EXPECT_EQ(s->sql(kMain, units, mine), "null");
    EXPECT_EQ(s->sql(kMain, units, mine), "null");
    // Another unit under a serial that stands is no repeat: refused, nothing changes.
    const std::string other =
        "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL," + me +
        ",3,99,1,0)";
    EXPECT_NE(s->sql(kMain, other, mine).find("MISS"), std::string::npos);
    EXPECT_EQ(s->value(kMain,
                       "SELECT GROUP_CONCAT(`no` ORDER BY `index`) FROM `units` WHERE `mid`=" + me),
              "10,15");

    // The characters met: one listed already, one new.
    EXPECT_EQ(
        s->sql(kSub, "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL," + me + ",10)", mine),
        "null");
    EXPECT_EQ(s->sql(kSub,
                     "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL," + me + ",10),(NULL," +
                         me + ",15)",
                     mine),
              "null");
    EXPECT_EQ(
        s->value(kSub, "SELECT GROUP_CONCAT(`no` ORDER BY `no`) FROM `books` WHERE `mid`=" + me),
        "10,15");

    // A player's first serial code use row.
    for (int send = 0; send < 2; ++send) {
        EXPECT_EQ(s->sql(kSubex, "INSERT INTO `codeUses` (`id`) VALUES (" + me + ")", mine),
                  "null");
    }
}

}  // namespace
}  // namespace tableserver::testing
