// The table endpoint takes the main HUD's saves: the stamina recovery's two columns of the
// player's row and the party strip's party and leader with the automatic time.
#include <gtest/gtest.h>

#include <string>

#include "live_server.h"

namespace tableserver::testing {
namespace {

TEST(HudWrites, StaminaAndPartySavesUpdateTheirRows) {
    REQUIRE_LIVE_SERVER(s);
    const long long aid = freshAccount();
    const std::string key = "`id`=" + std::to_string(aid);
    s->db(kMain, "INSERT INTO `players` (`id`,`power`,`timebase`) VALUES (?,10,1700000000)",
          {Param::ofInteger(aid)});
    const DbResult made =
        s->db(kMain, "INSERT INTO `masters` (`id`,`name`,`modified`) VALUES (?,?,1)",
              {Param::ofInteger(aid), Param::ofText("hud" + std::to_string(aid))});
    ASSERT_TRUE(made.ok) << made.error;

    EXPECT_EQ(s->table(kMain, saveText("players", key, "power=13;timebase=1700001080"), aid),
              "UPDATE");
    EXPECT_EQ(s->value(kMain, "SELECT CONCAT(`power`,' ',`timebase`) FROM `players` WHERE `id`=?",
                       {Param::ofInteger(aid)}),
              "13 1700001080");

    EXPECT_EQ(
        s->table(kMain, saveText("masters", key, "partyno=2;leaderno=40;leaderlv=12", true), aid),
        "UPDATE");
    EXPECT_EQ(s->value(kMain,
                       "SELECT CONCAT(`partyno`,' ',`leaderno`,' ',`leaderlv`,' ',`modified`>1) "
                       "FROM `masters` WHERE `id`=?",
                       {Param::ofInteger(aid)}),
              "2 40 12 1");
}

}  // namespace
}  // namespace tableserver::testing
