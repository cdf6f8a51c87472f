#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/native_ui.h"

namespace platform {

class Platform;
class Device;

enum class TransactionState { Purchased, Restored, Revoked, Refunded, Cancelled, Failed };

// "purchased", "restored", "revoked", "refunded", "cancelled", "failed".
const char* transactionStateName(TransactionState state);
std::optional<TransactionState> transactionStateFromName(std::string_view name);

// One transaction as the store reports it.
struct StoreTransaction {
    TransactionState state = TransactionState::Purchased;
    std::string identifier;         // the store's transaction identifier
    std::string productIdentifier;  // the product bought
    // Google: a JSON text {"nonce", "orders": [{"productId", "purchaseState"}]};
    // the other stores: an opaque text.
    std::string receipt;
    std::string signature;  // Apple and Google
    std::string date;       // when it was bought (a restore keeps the first date); ISO 8601, UTC
};

// The transaction as one JSON object, its state by name; and back
// (nothing when the object lacks a known state).
Json transactionToJson(const StoreTransaction& transaction);
std::optional<StoreTransaction> transactionFromJson(const Json& json);

struct StoreProduct {
    std::string productIdentifier;
    std::string title, description;
    double price = 0;
    std::string localizedPrice;
};

struct ProductsEvent {
    std::vector<StoreProduct> products;        // valid, in the store's order
    std::vector<std::string> invalidProducts;  // asked for but not sold, in the order asked
};

// The app stores' purchase service. No desktop has one, so this is a
// sandbox with the same operations and states: it answers from a catalogue
// (every product asked for is valid until a catalogue is set), asks in-stage
// with a Buy / Cancel alert before a purchase, and reports test receipts.
// Tests script it: the catalogue, whether purchases are allowed, the outcome
// of the next purchase (which then asks nothing) and what a restore finds.
//
// Every answer and transaction reaches its listener in the completions step
// of a frame, one at a time. A transaction stays unfinished until
// finishTransaction() is called with it.
class Store {
  public:
    using TransactionListener = std::function<void(const StoreTransaction&)>;
    using ProductsCallback = std::function<void(const ProductsEvent&)>;

    Store(Platform& platform, Alerts& alerts, const Device& device);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The stores on offer: the device's target store; the simulator, which
    // targets none, offers "apple" and "google".
    std::vector<std::string> availableStores() const;
    // False when the store is not on offer.
    bool init(const std::string& storeName, TransactionListener listener);
    const std::string& activeStore() const { return store_; }

    bool canLoadProducts() const { return !store_.empty() && canLoad_; }
    bool canMakePurchases() const { return !store_.empty() && canPurchase_; }
    // When products cannot be loaded, every one asked for comes back invalid.
    void loadProducts(const std::vector<std::string>& productIds, ProductsCallback callback);
    void purchase(const std::string& productId);
    void restore();
    void finishTransaction(const StoreTransaction& transaction);

    // --- scripting ---
    void setCatalogue(std::vector<StoreProduct> products);
    void setCanLoadProducts(bool on) { canLoad_ = on; }
    void setCanMakePurchases(bool on) { canPurchase_ = on; }
    // The next purchase ends in this state without asking (one per purchase, in order).
    void queueOutcome(TransactionState state) { outcomes_.push_back(state); }
    // What a restore reports (each as "restored").
    void setRestorable(std::vector<StoreTransaction> transactions) {
        restorable_ = std::move(transactions);
    }
    // A transaction the store reports by itself (a refund, a revocation).
    void report(StoreTransaction transaction);
    // Without a queued outcome, false buys at once instead of asking.
    void setAskInStage(bool on) { askInStage_ = on; }

    std::vector<StoreTransaction> unfinished() const { return unfinished_; }
    const std::vector<std::string>& finished() const { return finished_; }  // identifiers
    const std::vector<std::string>& purchaseRequests() const { return requests_; }
    // The open Buy / Cancel alert, if any.
    AlertHandle askAlert() const { return ask_; }

  private:
    StoreTransaction make(TransactionState state, const std::string& productId);
    void deliver(StoreTransaction transaction);
    const StoreProduct* product(const std::string& id) const;

    Platform& platform_;
    Alerts& alerts_;
    const Device& device_;
    std::string store_;
    TransactionListener listener_;
    std::optional<std::vector<StoreProduct>> catalogue_;
    bool canLoad_ = true, canPurchase_ = true, askInStage_ = true;
    std::deque<TransactionState> outcomes_;
    std::vector<StoreTransaction> restorable_, unfinished_;
    std::vector<std::string> finished_, requests_;
    AlertHandle ask_;
    CallbackGuard guard_;  // completions queued for a store that is gone do nothing
};

}  // namespace platform
