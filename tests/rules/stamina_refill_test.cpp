/*
 * Drives the paid stamina refill through its menu with taps, and checks the diamond log on its
 * own. Confirming changes the player in memory at once, sends one save and raises the overlay. The
 * reply then decides the path: success sends the log row and calls the done callback, while a
 * refusal raises the network alert. w.sent() hands over the statements gathered since its last
 * call, so the order of those calls decides what each check sees.
 */
#include "rules/stamina_refill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rows/iap_row.h"
#include "rules/diamond_log.h"
#include "rules/rule_formulas.h"
#include "rules/store_purchase.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::kAid;
using testing::kNow;
using testing::RulesWorld;

std::string logText(std::int64_t qty, std::int64_t after, int logCase) {
    return RulesWorld::saveText(
        "logs",
        {{"mid", kAid}, {"qty", qty}, {"after", after}, {"case", logCase}, {"created", kNow}},
        false, {{"id", ""}});
}

TEST(DiamondLog, EveryCaseWritesOneNewRowWithTheBalanceAfterTheChange) {
    RulesWorld w;
    std::vector<std::string> expected;
    for (int c = 1; c <= 15; ++c) {
        w.player().diamond = 1000 + c;
        // Odd cases gain and even ones spend. diamondLog records the balance as it finds it: c = 4
        // gives qty -4 with after 1004, not 1000.
        const std::int64_t qty = c % 2 ? c : -c;
        diamondLog(w.f.game(), static_cast<DiamondLogCase>(c), qty);
        expected.push_back(logText(qty, 1000 + c, c));
    }
    // The number itself goes into the row's case column, so renumbering the enum would change the
    // meaning of rows already stored.
    EXPECT_EQ(static_cast<int>(DiamondLogCase::StaminaRefill), 5);
    EXPECT_EQ(static_cast<int>(DiamondLogCase::Review), 15);
    w.settle();
    EXPECT_EQ(w.sent(), expected);
    // Nothing waits for it: a failed log changes nothing.
    w.f.http().queueFailure();
    w.settle();
    EXPECT_FALSE(w.networkAlert());
}

class Refill : public ::testing::Test {
  protected:
    Refill() {
        w.state().MASTERS->lv = 16;  // stamina maximum 35
        w.player().power = 10;
        // A marker value: the refill must leave timebase alone, and the success test looks for 77
        // again at its end.
        w.player().timebase = 77;
    }
    void ok() { w.tap(220, 320); }

    RulesWorld w;
    int done = 0;
};

TEST_F(Refill, AtFullStaminaItOnlySaysSo) {
    w.player().power = getPower(16);
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    EXPECT_EQ(w.message(), "体力は満タンですよ!");
    w.tap(160, 240);
    w.settle(30);
    EXPECT_TRUE(w.sent().empty());
    EXPECT_EQ(w.player().diamond, 100);
    EXPECT_EQ(done, 0);
}

TEST_F(Refill, ShortOfDiamondsItOffersTheShop) {
    w.player().diamond = 50;
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    EXPECT_EQ(w.message(), "体力回復 ダイヤ50個\n今すぐ体力を全回復しますか？");
    w.tap(100, 320);
    w.settle(30);

    // The price is 50, so 50 still gets the refill question and 49 is the first balance that gets
    // the shop question.
    w.player().diamond = 49;
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    EXPECT_EQ(w.message(), "体力回復 ダイヤ50個\nダイヤが足りません\n購入しますか？");
    ok();
    w.settle(30);
    // The shop loads its offers; the stamina is not refilled by it.
    EXPECT_EQ(w.sent(), std::vector<std::string>{iapOffersStatement()});
    EXPECT_EQ(w.player().power, 10);
    EXPECT_EQ(done, 0);
}

TEST_F(Refill, NoClosesTheQuestion) {
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    EXPECT_EQ(w.message(), "体力回復 ダイヤ50個\n今すぐ体力を全回復しますか？");
    w.tap(100, 320);
    w.settle(30);
    EXPECT_EQ(w.message(), "");
    EXPECT_TRUE(w.sent().empty());
}

TEST_F(Refill, OneSaveOfStaminaAndDiamondsThenTheLog) {
    w.player().diamond = 50;
    std::vector<HeaderNumber> drawn;
    w.f.game().ui.headerRedraw = [&](View&, HeaderNumber n) { drawn.push_back(n); };
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    w.message();
    ok();
    EXPECT_TRUE(w.overlayShown());
    EXPECT_EQ(w.player().power, 35);
    EXPECT_EQ(w.player().diamond, 0);
    EXPECT_EQ(w.sent(), std::vector<std::string>{
                            RulesWorld::saveText("players", {{"power", 35}, {"diamond", 0}})});
    // The new values are already in memory, but the callback waits for the server's reply.
    EXPECT_EQ(done, 0);
    w.reply("UPDATE");
    w.settle();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(w.overlayShown());
    EXPECT_EQ(drawn, std::vector<HeaderNumber>{HeaderNumber::Power});
    EXPECT_EQ(w.sent(), std::vector<std::string>{logText(-50, 0, 5)});
    EXPECT_EQ(w.message(), "体力が全回復しました！");
    EXPECT_EQ(w.player().timebase, 77);
    EXPECT_EQ(w.f.game().paidChains.journaled(), 0u);
}

TEST_F(Refill, ARefusedSaveIsTheNetworkAlertAndLeavesTheChainForTheNextStart) {
    healPowerMenu(w.view, nullptr, [&] { ++done; });
    w.message();
    ok();
    w.reply("MISS");
    w.settle();
    EXPECT_TRUE(w.networkAlert());
    EXPECT_EQ(done, 0);
    // Takes the save out of the list, so the next check sees only statements sent after the
    // refusal.
    w.sent();
    w.settle(30);
    EXPECT_TRUE(w.sent().empty());  // no log of a refill that did not happen
    EXPECT_EQ(w.f.game().paidChains.journaled(), 1u);
}

}  // namespace
}  // namespace game
