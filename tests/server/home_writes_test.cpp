// The table endpoint takes the home's writes: the reset of the `alerts` row keyed by the values
// the player read (which matches nothing, and makes nothing, once a battle added more), the day's
// bonus and the review answer in one save of the player's row, and the profile's time.
#include <gtest/gtest.h>

#include <string>

#include "live_server.h"

namespace tableserver::testing {
namespace {

bool refused(const std::string& reply) {
    return reply.rfind("ERROR:", 0) == 0 || reply == "REFUSED";
}

TEST(HomeWrites, TheAlertsResetMatchesOnlyTheValuesRead) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    const std::string id = std::to_string(aid);
    const Param me = Param::ofInteger(aid);
    auto row = [&] {
        return s
            ->value(kSubex,
                    "SELECT CONCAT_WS(' ',`helppoint`,`battle`,`battleid`) FROM `alerts` "
                    "WHERE `id`=?",
                    {me})
            .value_or("(none)");
    };
    const std::string zeros = "helppoint=0;battle=0;battleid=0";
    auto keyed = [&](const std::string& h, const std::string& b, const std::string& by) {
        return "`id`=" + id + " AND `helppoint`=" + h + " AND `battle`=" + b +
               " AND `battleid`=" + by;
    };

    // No row: the reset makes none.
    EXPECT_TRUE(refused(s->table(kSubex, saveText("alerts", keyed("20", "30", "9"), zeros), aid)));
    EXPECT_EQ(row(), "(none)");

    s->db(kSubex, "INSERT INTO `alerts` (`id`,`helppoint`,`battle`,`battleid`) VALUES (?,30,30,9)",
          {me});
    // A battle added 10 after the player read 20: the reset matches nothing and wipes nothing.
    EXPECT_TRUE(refused(s->table(kSubex, saveText("alerts", keyed("20", "30", "9"), zeros), aid)));
    EXPECT_EQ(row(), "30 30 9");
    // Read again, the reset takes what was read.
    EXPECT_EQ(s->table(kSubex, saveText("alerts", keyed("30", "30", "9"), zeros), aid), "UPDATE");
    EXPECT_EQ(row(), "0 0 0");
    // Other keys over the row's values stay refused.
    EXPECT_TRUE(refused(s->table(kSubex, saveText("alerts", "`helppoint`=0", zeros), aid)));
    s->db(kSubex, "DELETE FROM `alerts` WHERE `id`=?", {me});
}

TEST(HomeWrites, BonusReviewAndProfileTimeSavesUpdateTheirRows) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    const std::string key = "`id`=" + std::to_string(aid);
    const Param me = Param::ofInteger(aid);
    s->db(kMain, "INSERT INTO `players` (`id`,`gold`,`diamond`) VALUES (?,10,20)", {me});
    s->db(kMain, "INSERT INTO `masters` (`id`,`name`,`modified`) VALUES (?,?,1)",
          {me, Param::ofText("home" + std::to_string(aid))});

    EXPECT_EQ(s->table(kMain,
                       saveText("players", key,
                                "gold=3010;pt=100;diamond=20;login=1800000000;logincount=1"),
                       aid),
              "UPDATE");
    EXPECT_EQ(s->table(kMain, saveText("players", key, "review=1;diamond=220"), aid), "UPDATE");
    EXPECT_EQ(s->value(kMain,
                       "SELECT CONCAT_WS(' ',`gold`,`pt`,`diamond`,`login`,`logincount`,`review`) "
                       "FROM `players` WHERE `id`=?",
                       {me}),
              "3010 100 220 1800000000 1 1");
    EXPECT_EQ(s->table(kMain, saveText("masters", key, "modified=1800000000"), aid), "UPDATE");
    EXPECT_EQ(s->value(kMain, "SELECT `modified` FROM `masters` WHERE `id`=?", {me}), "1800000000");
    s->db(kMain, "DELETE FROM `players` WHERE `id`=?", {me});
    s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {me});
}

}  // namespace
}  // namespace tableserver::testing
