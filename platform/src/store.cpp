/*
 * Plays the part of an app store for testing, making up transactions without charging anything.
 * init must accept a store name before purchase or restore will act. A purchase is settled by
 * fixed refusals first, then by a queued outcome, then by asking in an alert or by simply
 * succeeding. Results go through deliver, which records them as unfinished and posts them to the
 * listener, so the caller's own call returns first; they stay recorded until finishTransaction.
 */
#include "platform/store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace platform {

namespace {

constexpr std::array<std::pair<TransactionState, const char*>, 6> kStateNames{{
    {TransactionState::Purchased, "purchased"},
    {TransactionState::Restored, "restored"},
    {TransactionState::Revoked, "revoked"},
    {TransactionState::Refunded, "refunded"},
    {TransactionState::Cancelled, "cancelled"},
    {TransactionState::Failed, "failed"},
}};

// The time is given in UTC, with fractions rounded down even before 1970: 1.9 gives
// 1970-01-01T00:00:01Z and -0.5 gives 1969-12-31T23:59:59Z, where a plain cast would give second
// 0.
std::string isoDate(double unixSeconds) {
    const auto t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

const char* transactionStateName(TransactionState state) {
    for (const auto& [s, name] : kStateNames)
        if (s == state) return name;
    // A state not in the table reads as "failed", so the result is never null. The opposite lookup
    // gives nullopt for an unknown name instead.
    return "failed";
}

std::optional<TransactionState> transactionStateFromName(std::string_view name) {
    for (const auto& [s, n] : kStateNames)
        if (name == n) return s;
    return std::nullopt;
}

Json transactionToJson(const StoreTransaction& t) {
    return Json{{"state", transactionStateName(t.state)},
                {"identifier", t.identifier},
                {"productIdentifier", t.productIdentifier},
                {"receipt", t.receipt},
                {"signature", t.signature},
                {"date", t.date}};
}

// The state is the one required field. Another field that is missing or not a string becomes
// empty, while a missing state becomes an empty name, which matches no entry and rejects the whole
// object.
std::optional<StoreTransaction> transactionFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto state = transactionStateFromName(text("state"));
    if (!state) return std::nullopt;
    StoreTransaction t;
    t.state = *state;
    t.identifier = text("identifier");
    t.productIdentifier = text("productIdentifier");
    t.receipt = text("receipt");
    t.signature = text("signature");
    t.date = text("date");
    return t;
}

Store::Store(Platform& platform, Alerts& alerts, const Device& device)
    : platform_(platform), alerts_(alerts), device_(device) {}

Store::~Store() {
    // The alert's callback uses this store, so an open question is withdrawn first.
    if (ask_) alerts_.cancel(ask_);
}

std::vector<std::string> Store::availableStores() const {
    const std::string& target = device_.targetAppStore();
    if (target == "none") return {"apple", "google"};
    return {target};
}

// A refused name leaves the earlier store and listener in place. A later successful call replaces
// both.
bool Store::init(const std::string& storeName, TransactionListener listener) {
    const auto offered = availableStores();
    if (std::find(offered.begin(), offered.end(), storeName) == offered.end()) {
        logWarn("store: \"" + storeName + "\" is not offered on this device");
        return false;
    }
    store_ = storeName;
    listener_ = std::move(listener);
    return true;
}

void Store::setCatalogue(std::vector<StoreProduct> products) {
    catalogue_ = std::move(products);
}

// The pointer leads into catalogue_ and is invalid once setCatalogue replaces it. Null means
// either no catalogue or no such product.
const StoreProduct* Store::product(const std::string& id) const {
    if (!catalogue_) return nullptr;
    auto it = std::find_if(catalogue_->begin(), catalogue_->end(),
                           [&](const StoreProduct& p) { return p.productIdentifier == id; });
    return it == catalogue_->end() ? nullptr : &*it;
}

// Without a catalogue each requested id is answered with a made-up product; an empty catalogue is
// different and makes each id invalid. Found products come in catalogue order, invalid ids in
// request order: with a and b in the catalogue, asking for c, b, a gives products a, b and invalid
// c.
void Store::loadProducts(const std::vector<std::string>& productIds, ProductsCallback callback) {
    ProductsEvent answer;
    if (!canLoadProducts()) {
        answer.invalidProducts = productIds;
    } else if (!catalogue_) {
        for (const auto& id : productIds)
            answer.products.push_back({id, id, "sandbox product", 0, "0"});
    } else {
        for (const auto& p : *catalogue_)
            if (std::find(productIds.begin(), productIds.end(), p.productIdentifier) !=
                productIds.end())
                answer.products.push_back(p);
        for (const auto& id : productIds)
            if (!product(id)) answer.invalidProducts.push_back(id);
    }
    if (!callback) return;
    platform_.postCompletion(guard_.wrap(
        [callback = std::move(callback), answer = std::move(answer)] { callback(answer); }));
}

// Only purchased and restored transactions get a receipt and signature; the others return early
// with identifier, product and date. The receipt's form depends on the store chosen in init, and
// the signature stays empty for "amazon".
StoreTransaction Store::make(TransactionState state, const std::string& productId) {
    StoreTransaction t;
    t.state = state;
    t.identifier = "sandbox." + secure_random::uuidV4();
    t.productIdentifier = productId;
    t.date = isoDate(platform_.clock().unixNow());
    if (state != TransactionState::Purchased && state != TransactionState::Restored) return t;
    if (store_ == "google") {
        Json order{{"orderId", t.identifier},
                   {"productId", productId},
                   {"purchaseState", 0},
                   {"purchaseTime", std::llround(platform_.clock().unixNow() * 1000.0)}};
        const Json receipt{{"nonce", secure_random::intIn(100000000000LL, 999999999999999LL)},
                           {"orders", Json::array({order})}};
        t.receipt = dumpJson(receipt);
    } else {
        t.receipt = "sandbox-receipt:" + t.identifier;
    }
    if (store_ != "amazon") t.signature = "sandbox-signature";
    return t;
}

void Store::deliver(StoreTransaction transaction) {
    // Recorded before posting, so finishTransaction can find it from inside the listener. Failed
    // and cancelled transactions are recorded too, as are those that no listener hears.
    unfinished_.push_back(transaction);
    platform_.postCompletion(guard_.wrap([this, transaction = std::move(transaction)] {
        // The listener is looked up when the posted call runs, so one set by a later init receives
        // it. It is called through a copy because it may call init itself and replace listener_.
        if (!listener_) return;
        TransactionListener fn = listener_;
        fn(transaction);
    }));
}

void Store::purchase(const std::string& productId) {
    if (store_.empty()) {
        logWarn("store: purchase before init");
        return;
    }
    // The request is noted before any refusal, so failed attempts are in the list too.
    requests_.push_back(productId);
    // Refusals come before the queued outcomes and do not use one up. An unknown product fails
    // only when a catalogue is set.
    if (!canPurchase_ || (catalogue_ && !product(productId))) {
        deliver(make(TransactionState::Failed, productId));
        return;
    }
    if (!outcomes_.empty()) {
        const TransactionState state = outcomes_.front();
        outcomes_.pop_front();
        deliver(make(state, productId));
        return;
    }
    if (ask_ && !alerts_.isOpen(ask_)) ask_ = {};  // closed by someone else
    if (!askInStage_ || ask_) {
        // A second purchase while one is being asked about fails, as a store
        // refuses overlapping purchase sheets.
        deliver(make(ask_ ? TransactionState::Failed : TransactionState::Purchased, productId));
        return;
    }
    // With no catalogue, or with an empty title, the id stands in for the name. The title Coins
    // and price 2.00 give: Buy "Coins" for 2.00?
    const StoreProduct* p = product(productId);
    const std::string name = p && !p->title.empty() ? p->title : productId;
    std::string message = "Buy \"" + name + "\"";
    if (p && !p->localizedPrice.empty()) message += " for " + p->localizedPrice;
    message += "?\n(test purchase: nothing is charged)";
    ask_ = alerts_.show(
        "Sandbox store", message, {"Cancel", "Buy"}, guard_.wrap([this, productId](int button) {
            // Cleared before delivering, so the next purchase can ask again. Button 2 is "Buy";
            // any other value counts as a cancel.
            ask_ = {};
            deliver(make(button == 2 ? TransactionState::Purchased : TransactionState::Cancelled,
                         productId));
        }));
}

void Store::restore() {
    if (store_.empty()) {
        logWarn("store: restore before init");
        return;
    }
    // Each entry is copied, so restorable_ keeps its blanks: an entry without an identifier gets a
    // new one on each restore.
    for (auto t : restorable_) {
        t.state = TransactionState::Restored;
        if (t.identifier.empty()) t.identifier = "sandbox." + secure_random::uuidV4();
        if (t.date.empty()) t.date = isoDate(platform_.clock().unixNow());
        deliver(std::move(t));
    }
}

// Delivers a transaction that did not start with purchase, exactly as given; init is not checked.
void Store::report(StoreTransaction transaction) {
    deliver(std::move(transaction));
}

// Removes the first match only. If the same identifier was delivered twice, it takes two calls; an
// unknown one is ignored.
void Store::finishTransaction(const StoreTransaction& transaction) {
    auto it = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const StoreTransaction& t) {
        return t.identifier == transaction.identifier;
    });
    if (it == unfinished_.end()) return;
    finished_.push_back(it->identifier);
    unfinished_.erase(it);
}

}  // namespace platform
