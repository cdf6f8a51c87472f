/*
 * Runs in-app purchases over a platform store service: it picks the store, loads the products,
 * starts purchases and restores, and passes the outcome to the caller's callbacks. initProduct
 * must come first, since loading and buying both need the ready flag it sets; updateValidProduct
 * then requests the lists that getProduct reads. Results return through transactionCallback, which
 * calls the function kept from the last request and clears the busy flags. The service and button
 * listeners keep a plain pointer to the object, so it must stay in place and outlive them.
 */
#include "core/store_info.h"

#include <algorithm>
#include <utility>

#include "core/text_data.h"

namespace game {

// The order matters: a purchase names its product by position from 1, so moving an entry changes
// what a button buys on the stores that sell straight from this list.
const std::vector<std::string>& productIdentifiers() {
    static const std::vector<std::string> ids = {
        "com.example.tactics.diamond01", "com.example.tactics.diamond02",
        "com.example.tactics.diamond03", "com.example.tactics.diamond04",
        "com.example.tactics.diamond05", "com.example.tactics.diamond06",
        "com.example.tactics.diamond07",
    };
    return ids;
}

StoreInfo::StoreInfo(platform::Store& service, const platform::Device& device,
                     platform::Alerts* alerts)
    : store(device.targetAppStore() == "amazon" ? "amazon" : "platform"),
      appleProductList(productIdentifiers()),
      googleProductList(productIdentifiers()),
      amazonProductList(productIdentifiers()),
      service_(service),
      alerts_(alerts) {}

StoreInfo createStoreInfo(platform::Store& service, const platform::Device& device,
                          platform::Alerts* alerts) {
    return StoreInfo(service, device, alerts);
}

namespace {

platform::StoreTransaction failedTransaction() {
    platform::StoreTransaction t;
    t.state = platform::TransactionState::Failed;
    return t;
}

}  // namespace

std::string ageNoticeMessage(std::string_view lang) {
    return getTextData("store.ageNotice", lang);
}

// Positions count from 1, so 1 reads entry 0. Anything below 1 is refused before the cast, which
// would turn a negative index into a huge one. With `valid` false it reads the identifiers the
// store did not accept.
std::optional<std::string> StoreInfo::getProduct(int i, bool valid) const {
    if (!system_flg || i < 1) return std::nullopt;
    const auto index = static_cast<size_t>(i - 1);
    if (valid) {
        if (index >= validProductList.size()) return std::nullopt;
        return validProductList[index].productIdentifier;
    }
    if (index >= invalidProductList.size()) return std::nullopt;
    return invalidProductList[index];
}

// The callback stays stored, so a restore that brings back several transactions calls it once for
// each.
void StoreInfo::restoreFunction(const std::string& date) {
    if (restore_user_func) restore_user_func(date);
    restore_isProc = false;
}

void StoreInfo::restoreProc(std::function<void(const std::string& date)> onRestored) {
    if (!system_flg) return;
    restore_isProc = true;
    restore_user_func = std::move(onRestored);
    service_.restore();
}

void StoreInfo::purchasedFunction(const platform::StoreTransaction& transaction) {
    if (purchasedFunc) purchasedFunc(transaction);
    purchase_isProc = false;
}

void StoreInfo::cancelledFunction(const platform::StoreTransaction& transaction) {
    if (cancelledFunc) cancelledFunc(transaction);
    purchase_isProc = false;
}

void StoreInfo::missedFunction(const platform::StoreTransaction& transaction) {
    if (missedFunc) missedFunc(transaction);
    purchase_isProc = false;
}

bool StoreInfo::canPurchase() const {
    return serviceReady_ && service_.canMakePurchases();
}

// With system_flg off, no callback is called. If purchases are not possible, onMissed gets a
// made-up failed transaction and then the alert is shown; if the position names no product, only
// onMissed runs. None of these exits sets the busy flag or replaces the stored callbacks.
void StoreInfo::purchaseProc(int i, TransactionFn onPurchased, TransactionFn onCancelled,
                             TransactionFn onMissed) {
    if (!system_flg) return;
    if (!canPurchase()) {
        if (onMissed) onMissed(failedTransaction());
        if (alerts_) alerts_->show(getTextData(17), ageNoticeMessage(), {"OK"}, nullptr);
        return;
    }
    std::optional<std::string> product;
    // These stores sell from the list initProduct chose; elsewhere only products the store has
    // confirmed can be bought. Positions then follow the store's answer: if it lists the third
    // identifier second, i = 2 buys that one.
    if (store == "amazon" || service_.activeStore() == "google") {
        const auto& list = currentProductList.value_or(std::vector<std::string>{});
        if (i >= 1 && static_cast<size_t>(i) <= list.size()) product = list[i - 1];
    } else {
        product = getProduct(i);
    }
    if (!product) {
        if (onMissed) onMissed(failedTransaction());
        return;
    }
    // The flag and callbacks are stored before the request goes out, so an answer arriving during
    // the call already finds them.
    purchase_isProc = true;
    purchasedFunc = std::move(onPurchased);
    cancelledFunc = std::move(onCancelled);
    missedFunc = std::move(onMissed);
    service_.purchase(*product);
}

void StoreInfo::extendPurchaseButtonMethod(platform::DisplayObject& button,
                                           std::shared_ptr<PurchaseButton> steps) {
    // Only the end of a touch starts a purchase. `steps` is shared and read at the press, so a
    // later change to its id or callbacks takes effect.
    button.addTouchListener([this, steps](const platform::TouchEvent& e) {
        if (e.phase != platform::TouchPhase::Ended) return true;
        if (allIsProc()) return true;
        if (steps->start) steps->start();
        purchaseProc(steps->id, steps->success, steps->cancel, steps->miss);
        return true;
    });
}

void StoreInfo::extendRestoreButtonMethod(platform::DisplayObject& button,
                                          std::function<void(const std::string& date)> onRestored) {
    button.addTouchListener([this, onRestored](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Ended && !allIsProc()) restoreProc(onRestored);
        return true;
    });
}

void StoreInfo::initProduct() {
    if (!system_flg) return;
    auto listener = [this](const platform::StoreTransaction& t) { transactionCallback(t); };
    const auto offered = service_.availableStores();
    auto offers = [&offered](const char* name) {
        return std::find(offered.begin(), offered.end(), name) != offered.end();
    };
    if (store == "amazon") {
        // If init fails here, the product list and the ready flag keep their earlier values, and
        // purchaseProc goes by those.
        if (!service_.init("amazon", listener)) return;
        serviceReady_ = true;
        service_.loadProducts({kAmazonSku}, nullptr);
        currentProductList = amazonProductList;
        service_.setCanMakePurchases(true);
        service_.setCanLoadProducts(true);
    } else if (offers("apple")) {
        currentProductList = appleProductList;
        serviceReady_ = service_.init("apple", listener);
    } else if (offers("google")) {
        currentProductList = googleProductList;
        serviceReady_ = service_.init("google", listener);
    }
}

bool StoreInfo::canLoadProducts() const {
    return system_flg && serviceReady_ && service_.canLoadProducts();
}

void StoreInfo::updateValidProduct() {
    if (!canLoadProducts()) return;
    updateValidProduct_isProc = true;
    auto callback = [this](const platform::ProductsEvent& e) { loadProductCallback(e); };
    if (store == "amazon") {
        service_.init("amazon",
                      [this](const platform::StoreTransaction& t) { transactionCallback(t); });
        service_.loadProducts({kAmazonSku}, callback);
        currentProductList = amazonProductList;
        return;
    }
    service_.loadProducts(currentProductList.value_or(std::vector<std::string>{}), callback);
}

void StoreInfo::loadProductCallback(const platform::ProductsEvent& event) {
    // Each answer replaces both lists whole, so the position of a product can shift after a
    // reload.
    validProductList = event.products;
    invalidProductList = event.invalidProducts;
    updateValidProduct_isProc = false;
}

void StoreInfo::transactionFailed() {
    purchase_isProc = false;
    restore_isProc = false;
    updateValidProduct_isProc = false;
}

// A revoked transaction is reported as a cancellation, while a refunded one calls nothing and
// leaves the flags alone. A failure runs the missed callback first, then drops the restore and
// product-load flags as well as the purchase flag.
void StoreInfo::transactionCallback(const platform::StoreTransaction& transaction) {
    using State = platform::TransactionState;
    switch (transaction.state) {
        case State::Purchased:
            purchasedFunction(transaction);
            break;
        case State::Restored:
            restoreFunction(transaction.date);
            break;
        case State::Revoked:
        case State::Cancelled:
            cancelledFunction(transaction);
            break;
        case State::Refunded:
            break;
        case State::Failed:
            missedFunction(transaction);
            transactionFailed();
            break;
    }
    // Reached from each state above, and only after the caller's callback has returned, so a
    // purchase is handed over before the store is told it is finished.
    service_.finishTransaction(transaction);
}

}  // namespace game
