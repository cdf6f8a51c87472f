#pragma once

// The road of a store purchase: the diamond offers, the purchase record in
// `products` and the credit, one paid chain.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/field_value.h"
#include "core/iap_offer.h"
#include "core/local_files.h"
#include "core/paid_chain.h"
#include "core/play_state.h"
#include "platform/display.h"
#include "platform/json.h"
#include "platform/store.h"

namespace game {

class View;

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

// The local file "idata" of earlier versions: transaction identifier -> transaction, each a
// purchase paid and not yet recorded, or (with the balance its credit leaves) recorded and
// not yet known to be credited. Purchases now go through the paid-chain runner's journal;
// the entries left are handed to it once (adoptStoredPurchases).
class PurchaseJournal {
  public:
    static constexpr const char* kFile = "idata";
    PurchaseJournal(LocalFiles& files, bool on) : files_(files), on_(on) {}

    bool on() const { return on_; }
    std::map<std::string, platform::Json> read() const;
    void remove(const std::string& identifier);

  private:
    LocalFiles& files_;
    bool on_;
};

PurchaseJournal purchaseJournal(View& view);

// A credited purchase as one chain: its record in `products` (answered as the first when
// the server has it already), then the diamonds, taken into PLAYERS here. A plan with nothing
// to credit gives the record alone.
PaidChain purchaseChain(PlayState& state, const PurchaseRecordPlan& plan);

// Loads the offers when they are not held, then calls onLoaded; a failed
// load ends in the network alert.
void getIapData(View& view, std::function<void()> onLoaded);

// Records the transaction and credits it through the paid-chain runner. Once both stand the
// diamond log is written and the completion alert shows; closing it calls onCredited. A
// record the server refuses, or nothing to credit, ends the purchase with the failure alert,
// then onRefused. A transport failure is the network alert; the next start finishes the chain.
// A product no offer names is the network alert at once and a record of case -1.
void iapSuccessFunc(View& view, const platform::StoreTransaction& transaction,
                    std::function<void()> onCredited, std::function<void()> onRefused);

// Makes `button` the buy button of offer i; onBought runs once a purchase is credited and its
// alert closed.
void iapFunc(View& view, platform::DisplayObject& button, int i, std::function<void()> onBought);

// Hands the purchases left in "idata" by an earlier version to the paid-chain runner's journal
// (for the resume that follows) and empties the file, then calls done. Needs PLAYERS as the
// server holds them; loads the offers when there is an entry.
void adoptStoredPurchases(View& view, std::function<void()> done);

// The failure alert (texts 67, 68): ALERT cleared and the overlay hidden
// when it closes, then onClosed.
void purchaseFailedAlert(View& view, std::function<void()> onClosed);

}  // namespace game
