#include "rules/store_purchase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_world.h"

namespace game {
namespace {

using platform::StoreTransaction;
using platform::TransactionState;
using testing::RulesWorld;

const char* kA = "com.example.tactics.diamond01";
const char* kB = "com.example.tactics.diamond02";

IapOffers sampleOffers() {
    return parseIapOffers(platform::Json::parse(R"([
        {"id":"1","pid":"com.example.tactics.diamond01","event":"0","addQty":"60"},
        {"id":"2","pid":"com.example.tactics.diamond02","event":"3","addQty":"100"}])"));
}

StoreTransaction bought(const std::string& product, const std::string& id = "sandbox.T1") {
    StoreTransaction t;
    t.identifier = id;
    t.productIdentifier = product;
    t.receipt = "sandbox-receipt:" + id;
    t.signature = "sandbox-signature";
    return t;
}

std::string valueOf(const FieldList& values, const std::string& column) {
    for (const auto& [c, v] : values)
        if (c == column) return v.text();
    return "(none)";
}

TEST(StorePurchase, OffersTakeTheirEventAsAMultiplierOfAtLeastOne) {
    const IapOffers offers = sampleOffers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers.at(1).addQty, 60);
    EXPECT_EQ(offers.at(2).addQty, 300);
}

TEST(StorePurchase, RecordFormsFollowTheStoreKind) {
    StoreTransaction google = bought(kB, "GPA.1");
    google.receipt = R"({"nonce":4711,"orders":[{"productId":")" + std::string(kB) +
                     R"(","purchaseState":0},{"productId":")" + kA +
                     R"(","purchaseState":0},{"productId":")" + kA + R"(","purchaseState":1}]})";
    struct Case {
        const char* deviceCase;
        StoreTransaction t;
        const char* pid;
        int inappid, recordCase;
        std::int64_t qty;
        bool sigIsJson;
    } cases[] = {
        {"iOS", bought(kB), "sandbox.T1", 2, 1, 300, false},
        {"amazon", bought(kA), "sandbox.T1", 1, 1, 60, true},
        // The receipt's purchased orders decide the sum: 300 + 60.
        {"Google", google, "4711", 2, 1, 360, false},
        {"ausp", google, "4711", 2, 1, 360, false},
        {"iOS", bought("com.example.other"), "sandbox.T1", 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        const auto plan = purchaseRecord(c.deviceCase, 5, 1800000000, sampleOffers(), c.t);
        SCOPED_TRACE(c.deviceCase);
        EXPECT_EQ(valueOf(plan.values, "mid"), "5");
        EXPECT_EQ(valueOf(plan.values, "pid"), c.pid);
        EXPECT_EQ(plan.inappid, c.inappid);
        EXPECT_EQ(valueOf(plan.values, "case"), std::to_string(c.recordCase));
        EXPECT_EQ(plan.qty, c.qty);
        EXPECT_EQ(valueOf(plan.values, "data"), c.t.receipt);
        const std::string sig = valueOf(plan.values, "sig");
        EXPECT_EQ(sig.rfind("{", 0) == 0, c.sigIsJson) << sig;
        EXPECT_EQ(valueOf(plan.values, "created"), "1800000000");
    }
    EXPECT_EQ(googleReceiptQty(sampleOffers(), "not json"), 0);
}

// The store wrapper over the sandbox store, by transaction state.
TEST(StoreWrapper, EachStateCallsItsStepAndIsFinished) {
    RulesWorld w;
    StoreInfo& store = w.f.game().store;
    store.initProduct();
    struct Case {
        TransactionState state;
        const char* called;
        bool flagsCleared;
    } cases[] = {
        {TransactionState::Purchased, "purchased", false},
        {TransactionState::Cancelled, "cancelled", false},
        {TransactionState::Revoked, "cancelled", false},
        {TransactionState::Failed, "missed", true},
        {TransactionState::Refunded, "", false},
    };
    for (const auto& c : cases) {
        std::string called;
        store.purchasedFunc = [&](const StoreTransaction&) { called = "purchased"; };
        store.cancelledFunc = [&](const StoreTransaction&) { called = "cancelled"; };
        store.missedFunc = [&](const StoreTransaction&) { called = "missed"; };
        store.purchase_isProc = true;
        store.updateValidProduct_isProc = true;
        StoreTransaction t =
            bought(kA, std::string("id-") + platform::transactionStateName(c.state));
        t.state = c.state;
        w.f.p().store().report(t);
        w.settle(2);
        EXPECT_EQ(called, c.called) << platform::transactionStateName(c.state);
        EXPECT_EQ(store.updateValidProduct_isProc, !c.flagsCleared);
        EXPECT_EQ(store.isPurchase(), c.state == TransactionState::Refunded);
        const auto& done = w.f.p().store().finished();
        ASSERT_FALSE(done.empty());
        EXPECT_EQ(done.back(), t.identifier);
    }
}

TEST(StoreWrapper, ProductsAreReadWithinTheLoadedLists) {
    RulesWorld w;
    StoreInfo& store = w.f.game().store;
    store.validProductList = {{kA, "", "", 0, ""}, {kB, "", "", 0, ""}};
    store.invalidProductList = {"x"};
    const struct {
        int i;
        bool valid;
        const char* want;
    } cases[] = {{0, true, nullptr}, {1, true, kA},   {2, true, kB},
                 {3, true, nullptr}, {1, false, "x"}, {2, false, nullptr}};
    for (const auto& c : cases) {
        const auto got = store.getProduct(c.i, c.valid);
        EXPECT_EQ(got.has_value(), c.want != nullptr) << c.i;
        if (got && c.want) {
            EXPECT_EQ(*got, c.want);
        }
    }
}

TEST(StoreWrapper, ARefusingStoreMissesAndShowsTheAgeNotice) {
    RulesWorld w;
    w.f.game().store.initProduct();
    w.f.p().store().setCanMakePurchases(false);
    bool missed = false;
    w.f.game().store.purchaseProc(1, nullptr, nullptr,
                                  [&](const StoreTransaction&) { missed = true; });
    EXPECT_TRUE(missed);
    EXPECT_FALSE(w.f.game().store.allIsProc());
    const auto open = w.f.p().alerts().open();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back().title, kAgeNoticeTitle);
}

// A purchase recorded and credited against scripted server faults: however
// often it is sent again, it is credited once and logged once.
class PurchaseFaults : public ::testing::Test {
  protected:
    PurchaseFaults() {
        w.state().IAP_DATA = sampleOffers();
        w.player().diamond = 100;
        purchaseJournal(w.view).save(bought(kB));
    }
    // One try of the record and its credit, with the replies given.
    void attempt(const std::vector<std::string>& replies) {
        for (const auto& r : replies) {
            if (r == "FAIL") {
                for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i)
                    w.f.http().queueFailure();
            } else {
                w.reply(r);
            }
        }
        w.f.game().ui.ALERT.clear();
        iapSuccessFunc(
            w.view, bought(kB),
            [this](const PurchaseCredit& c) { creditPurchase(w.view, c, [this] { ++closed; }); },
            [this] { ++refused; });
        w.settle(10);
        answerAlerts();
    }
    void answerAlerts() {
        while (!w.f.p().alerts().open().empty()) {
            w.f.p().alerts().answer(1);
            w.settle(2);
        }
    }
    int logs() {
        int n = 0;
        for (const auto& s : w.sent())
            if (s.find("logs") != std::string::npos) ++n;
        return n;
    }
    bool journalled() { return purchaseJournal(w.view).read().count("sandbox.T1") == 1; }

    RulesWorld w;
    int closed = 0, refused = 0;
};

TEST_F(PurchaseFaults, ALostRecordReplyIsRecordedAgainAndCreditedOnce) {
    attempt({"FAIL"});
    EXPECT_TRUE(journalled());
    EXPECT_EQ(w.player().diamond, 100);
    // The server holds the row already and answers the resend "INSERT".
    attempt({"INSERT", "UPDATE", "INSERT"});
    EXPECT_FALSE(journalled());
    EXPECT_EQ(w.player().diamond, 400);
    EXPECT_EQ(logs(), 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(PurchaseFaults, ARefusedRecordEndsThePurchaseWithoutCredit) {
    attempt({"REFUSED"});
    EXPECT_FALSE(journalled());
    EXPECT_EQ(w.player().diamond, 100);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(w.f.game().ui.ALERT.any());
    EXPECT_FALSE(w.overlayShown());
}

TEST_F(PurchaseFaults, AFailedBalanceSaveIsCreditedOnceWhetherOrNotItLanded) {
    for (const bool landed : {false, true}) {
        SCOPED_TRACE(landed ? "landed" : "not landed");
        purchaseJournal(w.view).save(bought(kB));
        w.player().diamond = 100;
        w.sent();
        attempt({"INSERT", "FAIL"});
        EXPECT_TRUE(journalled());
        // The next login reads the balance the server holds.
        w.player().diamond = landed ? 400 : 100;
        if (landed) {
            attempt({"INSERT", "INSERT"});
        } else {
            attempt({"INSERT", "UPDATE", "INSERT"});
        }
        EXPECT_FALSE(journalled());
        EXPECT_EQ(w.player().diamond, 400);
        EXPECT_EQ(logs(), 1);
        EXPECT_EQ(w.f.http().queuedReplies(), 0u);
    }
}

}  // namespace
}  // namespace game
