// A diamond summon end to end: the game under its driver against a tableserver on the test
// database pays, draws and writes the unit, plays the cut-scene to its cards and returns to
// the same summon; the rows are read back from the database. A sandbox purchase likewise.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <string>

#include "player_e2e.h"

namespace e2e {
namespace {

class SummonE2E : public PlayerE2E {
  protected:
    void SetUp() override {
        PlayerE2E::SetUp();
        if (live) std::ofstream(docs.path() / "msg_gacha_front_1") << "true";
    }
};

TEST_F(SummonE2E, ADiamondPullIsPaidWrittenRevealedAndReturnsToTheSameSummon) {
    enter("mode_gacha_front", "{\"case\": 1}", "pull1");
    if (HasFatalFailure()) return;

    game->send("tap 90 340");  // one pull
    game->send("step 30");
    game->send("tap 220 320");  // yes
    settle([&] { return view() == "mode_gacha_play"; });
    settle([&] { return view() == "mode_gacha_play"; });
    ASSERT_EQ(view(), "mode_gacha_play") << game->log();

    // The server holds the payment and the unit before the cut-scene plays.
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "0");
    EXPECT_EQ(cell(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?"), "2");
    const std::string drawn = cell(kMain, "SELECT `no` FROM `units` WHERE `mid`=? AND `index`=2");
    EXPECT_EQ(cell(kMain, "SELECT `lv` FROM `units` WHERE `mid`=? AND `index`=2"), "10");
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`case`,' ',`qty`,' ',`after`) FROM `logs` WHERE `mid`=?"),
              "9 -300 0");
    settle([&] { return cell(kSub, "SELECT COUNT(*) FROM `gachaLogs` WHERE `mid`=?") == "1"; });
    EXPECT_NE(cell(kSub, "SELECT `data` FROM `gachaLogs` WHERE `mid`=?").find(drawn),
              std::string::npos);

    // The reveal, about 1.9 s after the screen's first frame.
    settle([&] { return shows("best"); });
    ASSERT_TRUE(shows("best"));
    game->send("step 20");
    const auto png = docs.path() / "reveal.png";
    ASSERT_TRUE(game->send("png " + png.string()));
    SDL_Surface* shot = IMG_Load(png.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    SDL_FreeSurface(shot);

    // A tap opens the card; its close button goes back to the summon pulled.
    game->send("tap 160 460");
    game->send("step 20");
    ASSERT_TRUE(shows("cardControls"));
    game->send("tap 295 25");
    settle([&] { return view() == "mode_gacha_front"; });
    EXPECT_EQ(view(), "mode_gacha_front");
    const auto state = game->send("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["state"]["asked"]["post"]["case"], 1) << state->dump();
}

TEST_F(SummonE2E, BuyingOfferThreeInTheSandboxStoreRecordsAndCreditsIt) {
    std::ofstream(docs.path() / "paymentCheck1") << "OK";
    enter("mode_gacha_front", "{\"case\": 1}", "pull1");
    if (HasFatalFailure()) return;
    game->send("tap 280 70");  // the diamond shop
    settle([&] { return shows("buy3"); });
    const auto scene = game->send("scene");
    ASSERT_TRUE(scene);
    const auto buy = find((*scene)["scene"], "buy3");
    ASSERT_TRUE(buy) << game->send("state").value_or(Json()).dump() << game->log();
    game->send("tap " + std::to_string(buy->x) + " " + std::to_string(buy->y));
    settle([&] {
        const auto a = game->send("alerts");
        return a && !(*a)["alerts"].empty();
    });
    const auto alerts = game->send("alerts");
    ASSERT_TRUE(alerts);
    ASSERT_FALSE((*alerts)["alerts"].empty()) << game->log();
    ASSERT_EQ((*alerts)["alerts"][0]["buttons"][1], "Buy") << alerts->dump();
    game->send("alert 2");
    settle([&] { return cell(kMain, "SELECT COUNT(*) FROM `products` WHERE `mid`=?") == "1"; });
    const std::string qty =
        live->value(kMain, "SELECT `addQty` FROM `iap` WHERE `id`=3").value_or("");
    settle([&] {
        return cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?") ==
               std::to_string(300 + std::stoll(qty.empty() ? "0" : qty));
    });
    EXPECT_EQ(cell(kMain, "SELECT CONCAT(`inappid`,' ',`case`) FROM `products` WHERE `mid`=?"),
              "3 1");
    EXPECT_EQ(cell(kMain, "SELECT LEFT(`pid`, 8) FROM `products` WHERE `mid`=?"), "sandbox.");
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"),
              std::to_string(300 + std::stoll(qty)));
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`case`,' ',`qty`) FROM `logs` WHERE `mid`=?"),
              "1 " + qty);
    // The credit's ending alert, and nothing left in a journal.
    settle([&] {
        const auto a = game->send("alerts");
        return a && !(*a)["alerts"].empty();
    });
    const auto credited = game->send("alerts");
    ASSERT_TRUE(credited);
    ASSERT_FALSE((*credited)["alerts"].empty());
    const auto state = game->send("state");
    ASSERT_TRUE(state);
    for (const char* file : {"idata", "paidchains"}) {
        std::ifstream journal(docs.path() / file);
        std::string text;
        std::getline(journal, text);
        EXPECT_TRUE(text.empty() || text == "[]" || text == "{}") << file << ": " << text;
    }
}

}  // namespace
}  // namespace e2e
