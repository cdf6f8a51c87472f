#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/display.h"
#include "platform/native_ui.h"
#include "platform/store.h"

namespace game {

// The seven store product identifiers, in offer order (product i is row i
// of table `iap`); the three stores sell the same seven.
const std::vector<std::string>& productIdentifiers();
// The one SKU the Amazon service is asked for at start (the answer is not used).
inline constexpr const char* kAmazonSku = "com.example.tactics.sku";

// A buy button as the wrapper binds it: its offer number and the steps of a
// purchase started from it.
struct PurchaseButton {
    int id = 0;
    std::function<void(const platform::StoreTransaction&)> success, cancel, miss;
    std::function<void()> start;
};

// The store wrapper: the purchase service in use, the product lists and
// the busy flags of a product load, a restore and a purchase. One per run.
class StoreInfo {
  public:
    // `alerts` shows the age notice of a store that refuses purchases.
    StoreInfo(platform::Store& service, const platform::Device& device,
              platform::Alerts* alerts = nullptr);
    StoreInfo(const StoreInfo&) = delete;
    StoreInfo& operator=(const StoreInfo&) = delete;

    // Chooses the product list of the store in use and initialises the
    // purchase service with the transaction listener; nothing when no store
    // is on offer.
    void initProduct();
    // Starts loading the chosen products when the service can load them;
    // the answer fills the valid and invalid lists.
    void updateValidProduct();
    bool isUpdateValidProduct() const { return updateValidProduct_isProc; }

    // Entry i (from 1) of the valid or the invalid list of the last load;
    // nothing before a load or outside 1 to the list's size.
    std::optional<std::string> getProduct(int i, bool valid = true) const;

    void restoreFunction(const std::string& date);
    void restoreProc(std::function<void(const std::string& date)> onRestored);
    bool isRestoreProc() const { return restore_isProc; }

    void purchasedFunction(const platform::StoreTransaction& transaction);
    void cancelledFunction(const platform::StoreTransaction& transaction);
    void missedFunction(const platform::StoreTransaction& transaction);
    using TransactionFn = std::function<void(const platform::StoreTransaction&)>;
    // Buys product i of the store in use. A store that refuses purchases
    // calls onMissed and shows the age notice; no flag is set then. An Apple
    // product the load did not return valid is a miss too: there is nothing
    // to buy.
    void purchaseProc(int i, TransactionFn onPurchased, TransactionFn onCancelled,
                      TransactionFn onMissed);
    bool isPurchase() const { return purchase_isProc; }
    bool canPurchase() const;
    // Binds a buy button: a touch ending on it starts its purchase unless
    // the wrapper is busy. Steps given replace the button's.
    void extendPurchaseButtonMethod(platform::DisplayObject& button,
                                    std::shared_ptr<PurchaseButton> steps);
    // Binds a restore button (no screen has one).
    void extendRestoreButtonMethod(platform::DisplayObject& button,
                                   std::function<void(const std::string& date)> onRestored);

    // The purchase service's one listener: acts on the state, then finishes
    // the transaction at the store in every case.
    void transactionCallback(const platform::StoreTransaction& transaction);
    void loadProductCallback(const platform::ProductsEvent& event);
    // Clears the three busy flags.
    void transactionFailed();
    bool allIsProc() const {
        return purchase_isProc || restore_isProc || updateValidProduct_isProc;
    }

    // "amazon" for an Amazon build, else "platform" (Apple or Google).
    std::string store;
    bool debug_mode = false;
    // False switches the wrapper off.
    bool system_flg = true;
    std::vector<std::string> appleProductList, googleProductList, amazonProductList;
    // Nothing until initProduct has chosen one.
    std::optional<std::vector<std::string>> currentProductList;
    // What the last product load returned, in its order.
    std::vector<platform::StoreProduct> validProductList;
    std::vector<std::string> invalidProductList;
    bool updateValidProduct_isProc = false;
    bool restore_isProc = false;
    bool purchase_isProc = false;
    // The callbacks of the running purchase and restore (the shop sets them).
    std::function<void(const platform::StoreTransaction&)> purchasedFunc, cancelledFunc, missedFunc;
    std::function<void(const std::string& date)> restore_user_func;

  private:
    bool canLoadProducts() const;

    platform::Store& service_;
    platform::Alerts* alerts_ = nullptr;
    bool serviceReady_ = false;
};

StoreInfo createStoreInfo(platform::Store& service, const platform::Device& device,
                          platform::Alerts* alerts = nullptr);

// The notice shown beside the failure alert when the store refuses purchases (its title is
// the common notice title, getTextData(17)).
std::string ageNoticeMessage(std::string_view lang = "ja");

}  // namespace game
