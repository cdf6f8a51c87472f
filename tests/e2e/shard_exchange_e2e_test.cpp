// The shard exchange end to end: the game under its driver against a tableserver on the test
// database trades shards for gold and for a unit from the seeded shop row; the player's rows
// are read back from the database.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "player_e2e.h"

namespace e2e {
namespace {

class ShardExchangeE2E : public PlayerE2E {
  protected:
    Columns seed() const override {
        return {{"gold", number(1000)}, {"unit", number(50)},   {"unitindex", number(2)},
                {"power", number(10)},  {"piece", number(100)}, {"piecetotal", number(110)}};
    }
    void SetUp() override {
        PlayerE2E::SetUp();
        if (!live) return;
        // The keeper's scenes were seen on this device.
        for (const char* key : {"msg_piece_trade", "msg_piece_trade_1"})
            std::ofstream(docs.path() / key) << "true";
    }
    void trade(const std::string& button) {
        tapNamed(button);
        game->send("step 30");
        game->send("tap 220 320");  // yes
    }
};

TEST_F(ShardExchangeE2E, ShardsBuyGoldThenAUnitAndTheServerHoldsBoth) {
    enter("mode_etc_piece", "{}", "trade_2");
    if (HasFatalFailure()) return;
    EXPECT_FALSE(shows("trade_4")) << "its total of 100 is above the 10 used";

    trade("trade_2");  // 10000 gold for 50 shards
    settle([&] { return cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?") == "11000"; });
    EXPECT_EQ(cell(kMain,
                   "SELECT CONCAT(`piece`,' ',`piecetotal`,' ',`gold`) FROM `players` "
                   "WHERE `id`=?"),
              "50 110 11000");
    // 60 used now list the offers of total 50: the keeper says so; a touch closes it.
    settle([&] { return shows("trade_5"); });
    game->send("step 30");
    game->send("tap 160 240");
    game->send("step 30");

    trade("trade_5");  // a unit of character 230 for 5 shards
    settle([&] { return cell(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?") == "2"; });
    settle([&] { return cell(kMain, "SELECT `unitindex` FROM `players` WHERE `id`=?") == "3"; });
    EXPECT_EQ(cell(kMain, "SELECT CONCAT(`no`,' ',`lv`) FROM `units` WHERE `mid`=? AND `index`=2"),
              "230 1");
    EXPECT_EQ(cell(kMain, "SELECT CONCAT(`piece`,' ',`unitindex`) FROM `players` WHERE `id`=?"),
              "45 3");
}

}  // namespace
}  // namespace e2e
