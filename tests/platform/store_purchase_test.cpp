#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/json.h"
#include "platform/native_ui.h"
#include "platform/platform.h"
#include "platform/store.h"

namespace platform {
namespace {

class StorePurchaseTest : public ::testing::Test {
  protected:
    explicit StorePurchaseTest(const char* target = "ios") : device({target, "", "", "ja", "JP"}) {}

    void SetUp() override {
        ASSERT_TRUE(store.init(store.availableStores().front(), [this](const StoreTransaction& t) {
            got.push_back(t);
            store.finishTransaction(t);
        }));
    }

    Platform p;
    NativeOverlay overlay{p};
    Alerts alerts{p, overlay};
    Device device;
    Store store{p, alerts, device};
    std::vector<StoreTransaction> got;
};

TEST_F(StorePurchaseTest, ProductsComeBackValidInStoreOrderAndInvalid) {
    store.setCatalogue({{"jp.game.dia3", "300 diamonds", "", 3000, "¥3,000"},
                        {"jp.game.dia1", "10 diamonds", "", 120, "¥120"},
                        {"jp.game.dia2", "60 diamonds", "", 600, "¥600"}});
    std::optional<ProductsEvent> answer;
    store.loadProducts({"jp.game.dia1", "jp.game.dia2", "jp.game.dia3", "jp.game.gone"},
                       [&](const ProductsEvent& e) { answer = e; });
    EXPECT_FALSE(answer);
    p.stepFrame();
    ASSERT_TRUE(answer);
    std::vector<std::string> ids;
    for (const auto& prod : answer->products) ids.push_back(prod.productIdentifier);
    EXPECT_EQ(ids, (std::vector<std::string>{"jp.game.dia3", "jp.game.dia1", "jp.game.dia2"}));
    EXPECT_EQ(answer->invalidProducts, std::vector<std::string>{"jp.game.gone"});
}

TEST_F(StorePurchaseTest, WithoutACatalogueEveryProductIsValid) {
    std::optional<ProductsEvent> answer;
    store.loadProducts({"b", "a"}, [&](const ProductsEvent& e) { answer = e; });
    p.stepFrame();
    ASSERT_EQ(answer->products.size(), 2u);
    EXPECT_EQ(answer->products[0].productIdentifier, "b");
    EXPECT_TRUE(answer->invalidProducts.empty());

    store.setCanLoadProducts(false);
    EXPECT_FALSE(store.canLoadProducts());
    store.loadProducts({"b"}, [&](const ProductsEvent& e) { answer = e; });
    p.stepFrame();
    EXPECT_TRUE(answer->products.empty());
    EXPECT_EQ(answer->invalidProducts, std::vector<std::string>{"b"});
}

TEST_F(StorePurchaseTest, ScriptedOutcomesReachTheListener) {
    for (auto state :
         {TransactionState::Purchased, TransactionState::Cancelled, TransactionState::Failed,
          TransactionState::Revoked, TransactionState::Refunded}) {
        SCOPED_TRACE(transactionStateName(state));
        got.clear();
        store.queueOutcome(state);
        store.purchase("jp.game.dia1");
        EXPECT_TRUE(alerts.open().empty()) << "a scripted outcome asks nothing";
        EXPECT_TRUE(got.empty());
        p.stepFrame();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].state, state);
        EXPECT_EQ(got[0].productIdentifier, "jp.game.dia1");
        EXPECT_FALSE(got[0].identifier.empty());
        EXPECT_EQ(got[0].receipt.empty(), state != TransactionState::Purchased);
    }
    EXPECT_TRUE(store.unfinished().empty());
    EXPECT_EQ(store.finished().size(), 5u);
}

TEST_F(StorePurchaseTest, TheSandboxAsksInStage) {
    struct Case {
        int button;
        TransactionState state;
    };
    for (const Case c :
         {Case{2, TransactionState::Purchased}, Case{1, TransactionState::Cancelled}}) {
        got.clear();
        store.purchase("jp.game.dia2");
        ASSERT_EQ(alerts.open().size(), 1u);
        EXPECT_EQ(alerts.open()[0].buttons, (std::vector<std::string>{"Cancel", "Buy"}));
        EXPECT_EQ(alerts.open()[0].handle, store.askAlert());
        ASSERT_TRUE(alerts.answer(c.button));
        p.stepFrames(2);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].state, c.state);
        EXPECT_FALSE(store.askAlert());
    }
}

TEST_F(StorePurchaseTest, RefusedOrUnknownPurchasesFail) {
    store.setCatalogue({{"jp.game.dia1", "10 diamonds", "", 120, "¥120"}});
    store.purchase("jp.game.nothing");
    store.setCanMakePurchases(false);
    EXPECT_FALSE(store.canMakePurchases());
    store.purchase("jp.game.dia1");
    p.stepFrame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].state, TransactionState::Failed);
    EXPECT_EQ(got[1].state, TransactionState::Failed);
    EXPECT_EQ(store.purchaseRequests(),
              (std::vector<std::string>{"jp.game.nothing", "jp.game.dia1"}));
}

TEST_F(StorePurchaseTest, RestoreReportsEarlierPurchases) {
    StoreTransaction earlier;
    earlier.identifier = "1000000123";
    earlier.productIdentifier = "jp.game.pack";
    earlier.date = "2023-04-01T09:00:00Z";
    store.setRestorable({earlier});
    store.restore();
    p.stepFrame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, TransactionState::Restored);
    EXPECT_EQ(got[0].identifier, "1000000123");
    EXPECT_EQ(got[0].date, "2023-04-01T09:00:00Z");
}

TEST_F(StorePurchaseTest, TransactionsStayUnfinishedUntilFinished) {
    Store other(p, alerts, device);
    std::vector<StoreTransaction> seen;
    ASSERT_TRUE(other.init("apple", [&](const StoreTransaction& t) { seen.push_back(t); }));
    other.queueOutcome(TransactionState::Purchased);
    other.purchase("x");
    p.stepFrame();
    ASSERT_EQ(other.unfinished().size(), 1u);
    other.finishTransaction(seen.at(0));
    EXPECT_TRUE(other.unfinished().empty());
    EXPECT_EQ(other.finished(), std::vector<std::string>{seen[0].identifier});
}

TEST_F(StorePurchaseTest, TransactionsRoundTripThroughJson) {
    StoreTransaction t;
    t.state = TransactionState::Refunded;
    t.identifier = "id-1";
    t.productIdentifier = "jp.game.dia1";
    t.receipt = "r";
    t.signature = "s";
    t.date = "2024-01-01T00:00:00Z";
    const Json j = transactionToJson(t);
    EXPECT_EQ(j["state"], "refunded");
    const auto back = transactionFromJson(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->state, t.state);
    EXPECT_EQ(back->identifier, t.identifier);
    EXPECT_EQ(back->receipt, t.receipt);
    EXPECT_EQ(back->date, t.date);
    EXPECT_FALSE(transactionFromJson(Json{{"state", "pending"}}));
    EXPECT_FALSE(transactionFromJson(Json::array()));
}

class GoogleStoreTest : public StorePurchaseTest {
  protected:
    GoogleStoreTest() : StorePurchaseTest("android") {}
};

TEST_F(GoogleStoreTest, OffersOnlyItsStoreAndReportsAJsonReceipt) {
    EXPECT_EQ(store.availableStores(), std::vector<std::string>{"google"});
    EXPECT_FALSE(Store(p, alerts, device).init("apple", nullptr));
    store.queueOutcome(TransactionState::Purchased);
    store.purchase("jp.game.dia4");
    p.stepFrame();
    ASSERT_EQ(got.size(), 1u);
    const auto receipt = parseJson(got[0].receipt);
    ASSERT_TRUE(receipt);
    EXPECT_TRUE((*receipt)["nonce"].is_number_integer());
    ASSERT_EQ((*receipt)["orders"].size(), 1u);
    EXPECT_EQ((*receipt)["orders"][0]["productId"], "jp.game.dia4");
    EXPECT_EQ((*receipt)["orders"][0]["purchaseState"], 0);
    EXPECT_FALSE(got[0].signature.empty());
}

TEST(StoreOffersTest, TheSimulatorOffersAppleAndGoogle) {
    Platform p;
    NativeOverlay overlay{p};
    Alerts alerts{p, overlay};
    Device device;
    Store store(p, alerts, device);
    EXPECT_EQ(store.availableStores(), (std::vector<std::string>{"apple", "google"}));
    EXPECT_FALSE(store.canMakePurchases()) << "nothing before init";
    store.purchase("x");
    p.stepFrame();
    EXPECT_TRUE(store.purchaseRequests().empty());
}

}  // namespace
}  // namespace platform
