#pragma once

// The road of a store purchase: the diamond offers, the purchase record in
// `products`, the credit and the journal of purchases paid but not yet
// answered by the server (local file "idata").

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/field_value.h"
#include "core/iap_offer.h"
#include "core/local_files.h"
#include "platform/display.h"
#include "platform/json.h"
#include "platform/store.h"

namespace game {

class View;

// The SQL of the offers: rows 1 to 7.
std::string iapOffersStatement();
// The offers of the server's rows; `event` of 1 or less is 1.
IapOffers parseIapOffers(const platform::Json& rows);

// The diamonds of a Google receipt: the offers of every purchased order.
std::int64_t googleReceiptQty(const IapOffers& offers, const std::string& receipt);

// The `products` row of a bought transaction and what it credits.
struct PurchaseRecordPlan {
    FieldList values;
    int inappid = 0;
    int recordCase = -1;  // 1 credited, -1 no offer names the product
    std::int64_t qty = 0;
};
PurchaseRecordPlan purchaseRecord(const std::string& deviceCase, std::int64_t aid,
                                  std::int64_t created, const IapOffers& offers,
                                  const platform::StoreTransaction& transaction);

// The journal: transaction identifier -> transaction, each kept until its
// purchase ends. An entry may carry the balance its credit leaves, so that a
// credit whose save landed without its reply is not paid twice.
class PurchaseJournal {
  public:
    static constexpr const char* kFile = "idata";
    PurchaseJournal(LocalFiles& files, bool on) : files_(files), on_(on) {}

    bool on() const { return on_; }
    std::map<std::string, platform::Json> read() const;
    void save(const platform::StoreTransaction& transaction);
    void markCredit(const std::string& identifier, std::int64_t balance);
    void remove(const std::string& identifier);

  private:
    void write(const std::map<std::string, platform::Json>& entries);
    LocalFiles& files_;
    bool on_;
};

PurchaseJournal purchaseJournal(View& view);

// A confirmed record's credit: its quantity and its journal key.
struct PurchaseCredit {
    std::int64_t qty = 0;
    std::string identifier;
    // The balance this credit leaves when an earlier try saved it.
    std::optional<std::int64_t> balance;
};
using CreditStep = std::function<void(const PurchaseCredit&)>;

// Loads the offers when they are not held, then calls onLoaded; a failed
// load ends in the network alert.
void getIapData(View& view, std::function<void()> onLoaded);

// Records the transaction. "INSERT" with diamonds to credit calls endFunc;
// a transport failure is the network alert (the entry stays); any other
// reply, or nothing to credit, ends the purchase with the failure alert and
// then calls onRefused.
void iapSuccessFunc(View& view, const platform::StoreTransaction& transaction, CreditStep endFunc,
                    std::function<void()> onRefused);

// Adds the diamonds; once saved the entry leaves the journal, the log is
// written and the completion alert shows; closing it calls onClosed.
void creditPurchase(View& view, const PurchaseCredit& credit, std::function<void()> onClosed);

// Makes `button` the buy button of offer i; onCredited gets each confirmed
// record's credit.
void iapFunc(View& view, platform::DisplayObject& button, int i, CreditStep onCredited);

// Records again every purchase of the journal, one at a time, then onDone.
void iapDataCheck(View& view, std::function<void()> onDone);

// The failure alert (texts 67, 68): ALERT cleared and the overlay hidden
// when it closes, then onClosed.
void purchaseFailedAlert(View& view, std::function<void()> onClosed);

}  // namespace game
