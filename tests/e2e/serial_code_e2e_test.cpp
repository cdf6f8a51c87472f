// A serial code end to end: two players' games under their drivers try one seeded one-shot
// code; the first receives its gifts, the second is refused, and the rows are read back.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "driven_device.h"

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::kSubex;

// Seeds one code row per test, has each player redeem it through the game's own screens, and
// checks both the screen and the rows. The two devices run in turn against the same `live` server,
// so the order of the redeems decides who gets the gifts.
class SerialCodeE2E : public TwoPlayers {
  protected:
    void SetUp() override {
        TwoPlayers::SetUp();
        if (!live) return;
        // Built from the first player's id, so player 7 would get "E2E7", and teardown can delete
        // exactly this row.
        code = "E2E" + std::to_string(a);
        // The code is valid from an hour ago until a day ahead, so a small clock difference can't
        // put it out of its period.
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        live->db(kSubex,
                 "INSERT INTO `codes` (`code`,`starttime`,`endtime`,`user`,`type`,`gift`) "
                 "VALUES (?,?,?,0,0,?)",
                 {Param::ofText(code), Param::ofInteger(now - 3600), Param::ofInteger(now + 86400),
                  Param::ofText(R"([{"type":"diamond","qty":5}])")});
    }
    void TearDown() override {
        if (live) {
            // Uses are deleted for both ids, whichever of them redeemed, and before the base
            // class's teardown runs.
            for (std::int64_t id : {a, b})
                live->db(kSubex, "DELETE FROM `codeUses` WHERE `id`=?", {Param::ofInteger(id)});
            live->db(kSubex, "DELETE FROM `codes` WHERE `code`=?", {Param::ofText(code)});
        }
        TwoPlayers::TearDown();
    }
    void redeem(Device& d) {
        ASSERT_TRUE(d.load()) << d.game().log();
        ASSERT_TRUE(d.enter("mode_etc_code"));
        // The field is tapped before the text is sent, as `type` names no target.
        ASSERT_TRUE(d.tap("native.textField"));
        ASSERT_TRUE(d.game().send("type " + code));
        ASSERT_TRUE(d.tap("okbutton"));
    }
    // A missing row gives "(none)", which fails a comparison with a readable value.
    std::string diamonds(std::int64_t id) {
        return live
            ->value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?", {Param::ofInteger(id)})
            .value_or("(none)");
    }

    std::string code;
};

TEST_F(SerialCodeE2E, TheFirstPlayerReceivesTheGiftsAndTheSecondIsRefused) {
    Device devA(live, a), devB(live, b);
    redeem(devA);
    ASSERT_TRUE(devA.shows("特典を受け取りました")) << devA.alerts() << devA.game().log();
    EXPECT_TRUE(devA.shows("ダイヤ 5個"));
    // 10 held before plus the gift's 5.
    EXPECT_EQ(diamonds(a), "15");
    // Seeded as 0, the column now holds the id of the player who redeemed the code.
    EXPECT_EQ(
        live->value(kSubex, "SELECT `user` FROM `codes` WHERE `code`=?", {Param::ofText(code)}),
        std::to_string(a));
    devA.closeMessage();
    EXPECT_TRUE(devA.settle([&] { return devA.view() == "mode_etc"; }));

    redeem(devB);
    EXPECT_TRUE(devB.settle([&] {
        return devB.alerts().find("無効なコードです") != std::string::npos;
    })) << devB.alerts();
    // Still 10: a second payout would have made it 15.
    EXPECT_EQ(diamonds(b), "10");
    // The refusal is a native alert, answered by a driver command instead of `closeMessage`.
    ASSERT_TRUE(devB.game().send("alert 1"));
    EXPECT_TRUE(devB.settle([&] { return devB.view() == "mode_etc"; }));
}

}  // namespace
}  // namespace e2e
