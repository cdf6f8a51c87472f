/*
 * Follows a store purchase from its transaction to the credited balance. The first tests check the
 * parts: offers, the record built from a transaction, and the store wrapper that passes each state
 * to its callback. The fault tests then run whole purchases through the paid-chain runner with
 * scripted replies, and resume whatever is left in the journal as the next start would. Replies
 * are used up in the order they are queued, so each list has to match the requests of the run
 * exactly.
 */
#include "rules/store_purchase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_data.h"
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

// Receipt and identifier come from the same id, so two purchases differ only if the caller gives
// them different ids.
StoreTransaction bought(const std::string& product, const std::string& id = "sandbox.T1") {
    StoreTransaction t;
    t.identifier = id;
    t.productIdentifier = product;
    t.receipt = "sandbox-receipt:" + id;
    t.signature = "sandbox-signature";
    return t;
}

// The marker for a missing column differs from an empty text, so a failed comparison shows which
// of the two it was.
std::string valueOf(const FieldList& values, const std::string& column) {
    for (const auto& [c, v] : values)
        if (c == column) return v.text();
    return "(none)";
}

TEST(StorePurchase, OffersTakeTheirEventAsAMultiplierOfAtLeastOne) {
    const IapOffers offers = sampleOffers();
    ASSERT_EQ(offers.size(), 2u);
    // Offers are keyed by their id. Event 0 counts as 1, giving 60 x 1 = 60; event 3 gives 100 x 3
    // = 300.
    EXPECT_EQ(offers.at(1).addQty, 60);
    EXPECT_EQ(offers.at(2).addQty, 300);
}

TEST(StorePurchase, RecordFormsFollowTheStoreKind) {
    StoreTransaction google = bought(kB, "GPA.1");
    // Only orders with purchaseState 0 count. The kB order brings 300 and the first kA order 60,
    // while the second kA order has state 1 and brings nothing, so the sum is 360. The nonce
    // becomes the record's pid in place of the transaction identifier.
    google.receipt = R"({"nonce":4711,"orders":[{"productId":")" + std::string(kB) +
                     R"(","purchaseState":0},{"productId":")" + kA +
                     R"(","purchaseState":0},{"productId":")" + kA + R"(","purchaseState":1}]})";
    // The product of the transaction decides inappid, even where the receipt decides the quantity.
    // A product that is not on offer still gets a record, with inappid 0, case -1 and quantity 0.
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
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // signature begins with a brace.
        EXPECT_EQ(sig.rfind("{", 0) == 0, c.sigIsJson) << sig;
        EXPECT_EQ(valueOf(plan.values, "created"), "1800000000");
    }
    // A receipt that cannot be parsed is worth 0 and does not throw.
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
        // Both flags are raised before each state to see what it clears. A failure clears both, a
        // purchase, cancellation or revocation only the purchase flag, and a refund neither.
        store.purchase_isProc = true;
        store.updateValidProduct_isProc = true;
        // The state's name makes every identifier different, so the last finished entry cannot be
        // one left by an earlier pass.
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
        // A refund calls none of the three callbacks, yet its transaction is finished like the
        // others.
        EXPECT_EQ(done.back(), t.identifier);
    }
}

TEST(StoreWrapper, ProductsAreReadWithinTheLoadedLists) {
    RulesWorld w;
    StoreInfo& store = w.f.game().store;
    // Positions start at 1: with two valid products, 1 and 2 are found, while 0 and 3 give
    // nothing.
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
    // No frame runs in between, so the refusal must call the missed callback before purchaseProc
    // returns, and must leave no process flag set.
    EXPECT_TRUE(missed);
    EXPECT_FALSE(w.f.game().store.allIsProc());
    const auto open = w.f.p().alerts().open();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back().title, getTextData(17));
}

// A purchase recorded and credited through the paid-chain runner against scripted server
// faults: whichever reply is lost, the next start's resume credits it once.
class PurchaseFaults : public ::testing::Test {
  protected:
    PurchaseFaults() {
        w.state().IAP_DATA = sampleOffers();
        w.player().diamond = 100;
    }
    void queue(const std::vector<std::string>& replies) {
        for (const auto& r : replies) {
            if (r == "FAIL") {
                // One lost reply means the first send and each allowed resend all fail. With fewer
                // failures a resend would get through and the step would not be lost.
                for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i)
                    w.f.http().queueFailure();
            } else {
                w.reply(r);
            }
        }
    }
    void purchase(const std::vector<std::string>& replies) {
        queue(replies);
        // A test may run several purchases, and alert state left by the one before must not carry
        // over.
        w.f.game().ui.ALERT.clear();
        iapSuccessFunc(
            w.view, bought(kB), [this] { ++closed; }, [this] { ++refused; });
        w.settle(10);
        answerAlerts();
    }
    // The next start, with the balance the server holds.
    std::optional<ResumeReport> resume(std::int64_t diamond,
                                       const std::vector<std::string>& replies) {
        w.player().diamond = diamond;
        queue(replies);
        // Stays empty if the resume does not report in time, so the tests assert on it before
        // reading the counts.
        std::optional<ResumeReport> out;
        w.f.game().paidChains.resume([&](const ResumeReport& r) { out = r; });
        w.settle(10);
        answerAlerts();
        return out;
    }
    void answerAlerts() {
        // Answering one alert may open the next, so this goes on until none is left.
        while (!w.f.p().alerts().open().empty()) {
            w.f.p().alerts().answer(1);
            w.settle(2);
        }
    }
    // Saves of the player's balance sent since the last call, by the value they leave.
    std::vector<std::string> credits() {
        std::vector<std::string> out;
        for (const auto& s : w.sent()) {
            // Reads and record saves are passed over. They are gone afterwards all the same,
            // because w.sent() has handed them out.
            if (s.rfind("findCase@save&table@players&", 0) != 0) continue;
            const auto at = s.find("values@diamond=");
            if (at == std::string::npos) continue;
            const auto from = at + std::string_view("values@diamond=").size();
            // Takes the digits after the equals sign. If they run to the end of the statement, the
            // search finds no end and substr takes all the rest.
            out.push_back(s.substr(from, s.find_first_not_of("0123456789", from) - from));
        }
        return out;
    }
    std::size_t journaled() { return w.f.game().paidChains.journaled(); }

    RulesWorld w;
    int closed = 0, refused = 0;
};

TEST_F(PurchaseFaults, ARecordWithoutReplyIsFinishedAtTheNextStart) {
    // Silence is not a refusal: the server may hold the record, so the chain stays in the journal
    // and the closing callback is not called.
    purchase({"FAIL"});
    EXPECT_EQ(journaled(), 1u);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(credits().empty());
    // The server answers a record it holds already as the first time.
    const auto report =
        resume(100, {"INSERT", R"({"diamond":"100"})", R"({"diamond":"100"})", "UPDATE"});
    // The four replies answer the repeated record, two reads of the balance and the save that adds
    // the diamonds.
    ASSERT_TRUE(report);
    EXPECT_EQ(report->finished, 1);
    EXPECT_EQ(journaled(), 0u);
}

TEST_F(PurchaseFaults, ARefusedRecordEndsThePurchaseWithoutCredit) {
    // Here the server did answer, so there is nothing to try again: the chain leaves the journal
    // and only the refused callback runs.
    purchase({"REFUSED"});
    EXPECT_EQ(journaled(), 0u);
    EXPECT_EQ(w.player().diamond, 100);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(credits().empty());
    EXPECT_FALSE(w.f.game().ui.ALERT.any());
    EXPECT_FALSE(w.overlayShown());
}

TEST_F(PurchaseFaults, ABalanceSaveWithoutReplyIsCreditedOnceWhetherOrNotItLanded) {
    for (const bool landed : {false, true}) {
        SCOPED_TRACE(landed ? "landed" : "not landed");
        w.player().diamond = 100;
        purchase({"INSERT", "FAIL"});
        // Each resend carries the balance to reach, 100 + 300 = 400, and not the amount to add.
        // Landing twice therefore leaves the same result.
        EXPECT_EQ(credits(), std::vector<std::string>(RemoteTableProtocol::kMaxResends + 1, "400"));
        EXPECT_EQ(journaled(), 1u);
        const std::string held = landed ? R"({"diamond":"400"})" : R"({"diamond":"100"})";
        // The record was confirmed: only the balance is looked at again.
        const auto report = landed ? resume(400, {held}) : resume(100, {held, held, "UPDATE"});
        ASSERT_TRUE(report);
        EXPECT_EQ(report->finished, 1);
        // If the server already holds 400, one read settles it and nothing is sent. If it still
        // holds 100, a second read and one save of 400 follow.
        EXPECT_EQ(credits(), landed ? std::vector<std::string>{} : std::vector<std::string>{"400"});
        EXPECT_EQ(journaled(), 0u);
        // No reply may be left over, which proves that the resume made exactly the expected number
        // of requests.
        EXPECT_EQ(w.f.http().queuedReplies(), 0u);
    }
}

// An earlier version kept purchases in "idata": one never recorded (T1, 300 diamonds), one
// recorded whose credit of 60 leaving 160 landed without its reply (T2). The player holds 160.
TEST_F(PurchaseFaults, AnEarlierVersionsStoredPurchasesAreCreditedOnce) {
    platform::Json stored = platform::Json::object();
    stored["sandbox.T1"] = platform::transactionToJson(bought(kB, "sandbox.T1"));
    stored["sandbox.T2"] = platform::transactionToJson(bought(kA, "sandbox.T2"));
    // The balance field marks a purchase whose record was confirmed and holds the value its credit
    // was to leave. T1 has none, so its record is sent first.
    stored["sandbox.T2"]["balance"] = 160;
    ASSERT_TRUE(w.f.game().files.dataSaveSys(PurchaseJournal::kFile, stored.dump()));
    w.player().diamond = 160;
    bool adopted = false;
    adoptStoredPurchases(w.view, [&] { adopted = true; });
    w.settle(2);
    ASSERT_TRUE(adopted);
    // Adoption moves the purchases: the old file is emptied and both are now chains in the
    // journal. If they stayed in both places, the next start would adopt them again.
    EXPECT_TRUE(purchaseJournal(w.view).read().empty());
    EXPECT_EQ(journaled(), 2u);
    // T1: its record, then 160 -> 460; T2 finds 460, neither the 100 it was added to nor its
    // 160, and is given up.
    const auto report = resume(160, {"INSERT", R"({"diamond":"160"})", R"({"diamond":"160"})",
                                     "UPDATE", R"({"diamond":"460"})", R"({"diamond":"460"})"});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->finished, 1);
    EXPECT_EQ(report->dropped, 1);
    EXPECT_EQ(credits(), std::vector<std::string>{"460"});
    EXPECT_EQ(journaled(), 0u);

    // With the file off nothing is read.
    w.f.game().setting.iapDataCheckFlag = false;
    // The same two purchases are put back, so a journal count of 0 shows the setting at work and
    // not an empty file.
    ASSERT_TRUE(w.f.game().files.dataSaveSys(PurchaseJournal::kFile, stored.dump()));
    adoptStoredPurchases(w.view, [] {});
    EXPECT_EQ(journaled(), 0u);
}

}  // namespace
}  // namespace game
