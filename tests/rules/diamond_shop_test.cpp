/*
 * Checks the labels of the diamond offers, the number of rows shown, and one purchase from the tap
 * on the panel to the log entry. The purchase test queues the store's outcome and the server's
 * replies before the step that uses them, then lets frames run, so the order of its lines matters.
 */
#include "rules/diamond_shop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/rows/iap_row.h"
#include "core/text_utils.h"
#include "rules/store_purchase.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::RulesWorld;

TEST(DiamondShop, OfferLabelsShowTheBonusEvent) {
    // The quantity shows addQty divided by the event factor, cut to a whole number: 100 with
    // factor 3 gives 33×3. Factor 1 shows the plain amount and no banner.
    const struct {
        double event;
        std::int64_t addQty;
        const char* quantity;
        const char* banner;
    } cases[] = {
        {1, 60, "60個", ""},
        {2, 120, "60×2個", "ダイヤ 2倍 中!!"},
        {3, 100, "33×3個", "ダイヤ 3倍 中!!"},
    };
    for (const auto& c : cases) {
        IapOfferRecord offer;
        offer.event = c.event;
        offer.addQty = c.addQty;
        const OfferLabel label = offerLabel(offer);
        EXPECT_EQ(label.quantity, c.quantity);
        EXPECT_EQ(label.banner, c.banner);
    }
}

TEST(DiamondShop, RowsRunToTheFirstMissingOffer) {
    IapOffers offers;
    // 6 is missing, so counting stops at 5 although offer 7 exists.
    for (int id : {1, 2, 3, 4, 5, 7}) offers[id].id = id;
    EXPECT_EQ(offerRowCount(offers), 5);
    EXPECT_EQ(offerRowCount({}), 0);
}

// The shop over the sandbox store: a purchase is recorded, credited once
// and logged, onBought runs once, and the panel stays.
TEST(DiamondShop, APurchaseIsCreditedOnceAndThePanelStays) {
    RulesWorld w;
    w.f.game().setting.deviceCase = "iOS";
    w.f.game().files.dataSaveSys("paymentCheck1", "OK");
    w.f.game().store.initProduct();
    w.f.game().store.updateValidProduct();
    w.settle(2);
    int bought = 0;
    w.reply(R"([{"id":"1","pid":"com.example.tactics.diamond01","event":"1","addQty":"60"},
               {"id":"2","pid":"com.example.tactics.diamond02","event":"2","addQty":"60"}])");
    inappMenu(w.view, nullptr, [&] { ++bought; });
    w.settle(4);
    EXPECT_TRUE(w.state().inappMenuFlag);
    EXPECT_EQ(w.sent(), std::vector<std::string>{iapOffersStatement()});
    // The outcome and the three replies must be waiting before the tap, which starts the purchase.
    w.f.p().store().queueOutcome(platform::TransactionState::Purchased);
    // The second row's buy button.
    w.reply("INSERT");
    w.reply("UPDATE");
    w.reply("INSERT");
    w.tap(270, 157);
    w.settle(10);
    EXPECT_EQ(w.player().diamond, 220);
    ASSERT_FALSE(w.f.p().alerts().open().empty());
    w.f.p().alerts().answer(1);
    w.settle(2);
    EXPECT_EQ(bought, 1);
    EXPECT_FALSE(w.f.game().ui.ALERT.any());
    EXPECT_TRUE(purchaseJournal(w.view).read().empty());
    // The statement that fetched the offers was read above and does not appear again, so these
    // three belong to the purchase.
    const auto sent = w.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[0].find("products"), std::string::npos);
    EXPECT_NE(sent[2].find("logs"), std::string::npos);
    EXPECT_EQ(w.f.p().store().purchaseRequests().size(), 1u);
}

}  // namespace
}  // namespace game
