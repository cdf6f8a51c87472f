#include "core/store_info.h"

#include <algorithm>

namespace game {

const std::vector<std::string>& productIdentifiers() {
    static const std::vector<std::string> ids = {
        "com.example.tactics.diamond01", "com.example.tactics.diamond02",
        "com.example.tactics.diamond03", "com.example.tactics.diamond04",
        "com.example.tactics.diamond05", "com.example.tactics.diamond06",
        "com.example.tactics.diamond07",
    };
    return ids;
}

StoreInfo::StoreInfo(platform::Store& service, const platform::Device& device)
    : store(device.targetAppStore() == "amazon" ? "amazon" : "platform"),
      appleProductList(productIdentifiers()),
      googleProductList(productIdentifiers()),
      amazonProductList(productIdentifiers()),
      service_(service) {}

StoreInfo createStoreInfo(platform::Store& service, const platform::Device& device) {
    return StoreInfo(service, device);
}

void StoreInfo::initProduct() {
    if (!system_flg) return;
    auto listener = [this](const platform::StoreTransaction& t) { transactionCallback(t); };
    const auto offered = service_.availableStores();
    auto offers = [&offered](const char* name) {
        return std::find(offered.begin(), offered.end(), name) != offered.end();
    };
    if (store == "amazon") {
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
    validProductList = event.products;
    invalidProductList = event.invalidProducts;
    updateValidProduct_isProc = false;
}

void StoreInfo::transactionFailed() {
    purchase_isProc = false;
    restore_isProc = false;
    updateValidProduct_isProc = false;
}

void StoreInfo::transactionCallback(const platform::StoreTransaction& transaction) {
    using State = platform::TransactionState;
    auto call = [this, &transaction](std::function<void(const platform::StoreTransaction&)> fn) {
        if (fn) fn(transaction);
        purchase_isProc = false;
    };
    switch (transaction.state) {
        case State::Purchased:
            call(purchasedFunc);
            break;
        case State::Restored:
            if (restore_user_func) restore_user_func(transaction.date);
            restore_isProc = false;
            break;
        case State::Revoked:
        case State::Cancelled:
            call(cancelledFunc);
            break;
        case State::Refunded:
            break;
        case State::Failed:
            call(missedFunc);
            transactionFailed();
            break;
    }
    service_.finishTransaction(transaction);
}

}  // namespace game
