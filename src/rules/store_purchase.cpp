/*
 * Turns a store transaction into a `products` record and a diamond credit, sent together as one
 * paid chain. A tap wired by iapFunc yields a transaction, getIapData sees that the offers are
 * held in IAP_DATA, purchaseRecord matches the two, and iapSuccessFunc runs the chain that
 * purchaseChain builds. Purchases left in the local journal take a second road:
 * adoptStoredPurchases builds their chains itself and passes them to the runner's adopt. Both
 * roads need the offers loaded first, since an empty set matches no product, and PLAYERS loaded
 * for a credit.
 */
#include "rules/store_purchase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/iap_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/diamond_log.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

using platform::Json;

// A column of a server row as a number (rows carry text).
double numberOf(const Json& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return platform::textToNumber(it->get<std::string>()).value_or(0);
    return 0;
}

// Whole numbers are written without a decimal point, so a numeric pid of 12 compares equal to the
// text "12". Null gives empty text, an array or object its JSON dump.
std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) return platform::numberToText(value.get<double>());
    return value.is_null() ? "" : platform::dumpJson(value);
}

// Scans by pid because the map is keyed by the offer's id. The pointer leads into `offers` and is
// good only as long as that map lives; of two offers with one pid, the first met is taken.
const IapOfferRecord* offerOf(const IapOffers& offers, const std::string& pid) {
    for (const auto& [id, offer] : offers) {
        if (offer.pid == pid) return &offer;
    }
    return nullptr;
}

// The handle stays in ui.ALERT while the alert is open. The handler clears it before calling
// `closed`, so a callback that opens another alert does not have its handle wiped afterwards.
void showAlert(View& view, int title, const std::string& message, std::function<void()> closed) {
    Game& g = view.game;
    auto handle = g.alertPresenter.showAlert(getTextData(title), message, {getTextData(25)},
                                             [&g, closed = std::move(closed)](int) {
                                                 g.ui.ALERT.clear();
                                                 if (closed) closed();
                                             });
    g.ui.ALERT.set(handle);
}

}  // namespace

// Anything but an array gives an empty set, and entries that are not objects are skipped. Of two
// rows with the same id the later one stands.
IapOffers parseIapOffers(const Json& rows) {
    IapOffers out;
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        IapOfferRecord offer;
        offer.id = static_cast<int>(numberOf(row, "id"));
        offer.pid = row.contains("pid") ? textOf(row["pid"]) : "";
        // A missing or unreadable event reads as 0 and is lifted to 1, which leaves addQty
        // unchanged. Rounding follows the multiplication: addQty 25 with event 1.5 is 37.5, stored
        // as 38.
        offer.event = std::max(1.0, numberOf(row, "event"));
        offer.addQty =
            static_cast<std::int64_t>(std::llround(numberOf(row, "addQty") * offer.event));
        out[offer.id] = std::move(offer);
    }
    return out;
}

// Only orders whose purchaseState is the number 0 count; a missing state or one given as text adds
// nothing. Two such orders of a 100 diamond offer give 200. A receipt that does not parse or has
// no orders array gives 0, which purchaseChain turns into a record without a credit.
std::int64_t googleReceiptQty(const IapOffers& offers, const std::string& receipt) {
    const auto json = platform::parseJson(receipt);
    if (!json || !json->is_object() || !json->contains("orders")) return 0;
    const Json& orders = (*json)["orders"];
    if (!orders.is_array()) return 0;
    std::int64_t qty = 0;
    for (const auto& order : orders) {
        if (!order.is_object()) continue;
        const auto state = order.find("purchaseState");
        if (state == order.end() || !state->is_number() || state->get<double>() != 0) continue;
        const std::string product = order.contains("productId") ? textOf(order["productId"]) : "";
        for (const auto& [id, offer] : offers) {
            if (offer.pid == product) qty += offer.addQty;
        }
    }
    return qty;
}

// Only builds the row; sending it is left to the caller. A product that no offer names keeps the
// plan's defaults (inappid 0, case -1, qty 0), and callers branch on recordCase before they
// credit.
PurchaseRecordPlan purchaseRecord(const std::string& deviceCase, std::int64_t aid,
                                  std::int64_t created, const IapOffers& offers,
                                  const platform::StoreTransaction& t) {
    PurchaseRecordPlan plan;
    const bool amazon = deviceCase == "amazon";
    const bool google = deviceCase == "Google" || deviceCase == "ausp";
    if (const IapOfferRecord* offer = offerOf(offers, t.productIdentifier)) {
        plan.inappid = offer->id;
        plan.recordCase = 1;
        // For the Google cases the quantity comes from the receipt's orders, not from the matched
        // offer, so a known product can still end with qty 0.
        plan.qty = google ? googleReceiptQty(offers, t.receipt) : offer->addQty;
    }
    std::string pid = t.identifier;
    // Here the row's pid is the receipt's nonce instead of the transaction identifier; a receipt
    // without one leaves the pid empty.
    if (google) {
        const auto receipt = platform::parseJson(t.receipt);
        pid = receipt && receipt->is_object() && receipt->contains("nonce")
                  ? textOf((*receipt)["nonce"])
                  : "";
    }
    // An Amazon row carries the whole transaction as JSON in `sig`; the other cases carry the
    // signature alone.
    const std::string sig =
        amazon ? platform::dumpJson(platform::transactionToJson(t)) : t.signature;
    plan.values = {
        {"mid", aid},        {"pid", pid}, {"inappid", plan.inappid}, {"case", plan.recordCase},
        {"data", t.receipt}, {"sig", sig}, {"created", created}};
    return plan;
}

// A journal that is off, a missing or empty file and unreadable text all give an empty map.
// Entries that transactionFromJson rejects are left out, and adoptStoredPurchases relies on that
// when it dereferences the result unchecked.
std::map<std::string, Json> PurchaseJournal::read() const {
    std::map<std::string, Json> out;
    if (!on_) return out;
    const auto text = files_.dataLoadSys(kFile);
    if (!text || text->empty()) return out;
    const auto json = platform::parseJson(*text);
    if (!json || !json->is_object()) {
        platform::logError("the purchase journal is not readable; it is kept as it is");
        return out;
    }
    for (const auto& [key, value] : json->items()) {
        if (platform::transactionFromJson(value)) out[key] = value;
    }
    return out;
}

// The file is rewritten whole from what read() accepts. An identifier that is not found returns
// before the write, so a file that cannot be read is left untouched.
void PurchaseJournal::remove(const std::string& identifier) {
    if (!on_) return;
    auto entries = read();
    if (entries.erase(identifier) == 0) return;
    Json all = Json::object();
    for (const auto& [key, value] : entries) all[key] = value;
    if (!files_.dataSaveSys(kFile, platform::dumpJson(all), platform::Durability::Synced))
        platform::logError("the purchase journal could not be written");
}

PurchaseJournal purchaseJournal(View& view) {
    return PurchaseJournal(view.game.files, view.game.setting.iapDataCheckFlag);
}

// Adds the credit to PLAYERS at once, before anything is sent, so a caller that may have to undo
// it must note the balance first. The number of steps carries meaning: iapSuccessFunc takes a
// chain of one step as nothing to credit.
PaidChain purchaseChain(PlayState& state, const PurchaseRecordPlan& plan) {
    PaidChain chain{"purchase"};
    chain.steps.push_back(ChainStep::record("products", plan.values));
    if (plan.qty <= 0 || !state.PLAYERS) return chain;
    PlayerRecord& player = *state.PLAYERS;
    // Taken before the addition, because the save step carries both the new balance and the one it
    // was added to.
    const FieldList found = rowValues(player, {"diamond"});
    player.diamond = addedDiamond(player.diamond, plan.qty).value;
    chain.steps.push_back(
        ChainStep::save("players", {{"id", state.AID}}, rowValues(player, {"diamond"}), found));
    return chain;
}

// Offers already held, even an empty set, call onLoaded at once without touching the overlay.
// After a failed load onLoaded is not called, so nothing that must happen in either case may
// depend on it.
void getIapData(View& view, std::function<void()> onLoaded) {
    Game& g = view.game;
    if (g.state.IAP_DATA) {
        if (onLoaded) onLoaded();
        return;
    }
    g.gm().nowLoadingGroup().playFunc();
    g.remote.getDBsql("iap", iapOffersStatement(),
                      [&view, onLoaded = std::move(onLoaded)](const HttpResult& result) {
                          const Reply reply = classifyReply(result);
                          if (reply.kind != ReplyKind::Json) {
                              NetworkErrorMessage(view);
                              return;
                          }
                          view.game.state.IAP_DATA = parseIapOffers(reply.json);
                          // Lowered before onLoaded, since the callback may raise the overlay
                          // again, as iapSuccessFunc does.
                          view.game.gm().nowLoadingGroup().stopFunc();
                          if (onLoaded) onLoaded();
                      });
}

void purchaseFailedAlert(View& view, std::function<void()> onClosed) {
    showAlert(view, 67, getTextData(68), [&view, onClosed = std::move(onClosed)] {
        view.game.gm().nowLoadingGroup().stopFunc();
        if (onClosed) onClosed();
    });
}

void iapSuccessFunc(View& view, const platform::StoreTransaction& transaction,
                    std::function<void()> onCredited, std::function<void()> onRefused) {
    Game& g = view.game;
    const IapOffers offers = g.state.IAP_DATA.value_or(IapOffers{});
    const PurchaseRecordPlan plan =
        purchaseRecord(g.setting.deviceCase, g.state.AID, g.state.TimeMaster, offers, transaction);
    // Neither callback runs on this path.
    if (plan.recordCase != 1) {
        // Nothing is credited: the record only tells the product that no offer names.
        NetworkErrorMessage(view);
        g.remote.saveDB("products", {{"id", ""}}, plan.values, nullptr, false);
        return;
    }
    // Read before purchaseChain raises PLAYERS; read after it, firstRefused would put back the
    // raised balance instead of the old one.
    const std::int64_t before = g.state.PLAYERS ? g.state.PLAYERS->diamond : 0;
    PaidChain chain = purchaseChain(g.state, plan);
    chain.firstRefused = [&view, before, onRefused] {
        platform::logError("a purchase record was not accepted; nothing is credited");
        if (view.game.state.PLAYERS) view.game.state.PLAYERS->diamond = before;
        purchaseFailedAlert(view, onRefused);
    };
    // One step means qty was 0 or less or PLAYERS is not loaded. The record is still sent, and the
    // purchase then ends in the failure alert instead of the completion alert.
    if (chain.steps.size() == 1) {
        chain.effects.push_back([&view, onRefused] {
            platform::logError("a purchase with nothing to credit");
            purchaseFailedAlert(view, onRefused);
        });
    } else {
        chain.bestEffort.push_back(
            diamondLogStep(diamondLogRecord(g, DiamondLogCase::StorePurchase, plan.qty)));
        chain.effects.push_back([&view, qty = plan.qty, onCredited = std::move(onCredited)] {
            Game& game = view.game;
            game.gm().nowLoadingGroup().stopFunc();
            if (game.ui.TimeFnc) redrawHeader(view, HeaderNumber::Diamond);
            showAlert(view, 162, getTextData(163, qty), onCredited);
        });
    }
    // Raised before the run, as every ending lowers it later: the success effect before its alert
    // shows, the failure alert when it closes.
    g.gm().nowLoadingGroup().playFunc();
    g.paidChains.run(std::move(chain));
}

// Fills one shared set of callbacks, used either by the store's own button method or by the
// simulator's touch listener, never by both. Offers count from 1.
void iapFunc(View& view, platform::DisplayObject& button, int i, std::function<void()> onBought) {
    Game& g = view.game;
    auto steps = std::make_shared<PurchaseButton>();
    steps->id = i;
    steps->start = [&g] {
        LoadingOverlay& overlay = g.gm().nowLoadingGroup();
        overlay.playFunc();
        overlay.group()->toFront();
        g.ui.ALERT.setWaiting();
    };
    // The transaction is captured by value because the offers may arrive only after this call has
    // returned and its reference is gone. No onRefused is passed, so a refused record ends with
    // the alert.
    steps->success = [&view, onBought](const platform::StoreTransaction& t) {
        getIapData(view, [&view, t, onBought] { iapSuccessFunc(view, t, onBought, nullptr); });
    };
    steps->cancel = [&view](const platform::StoreTransaction&) {
        showAlert(view, 65, getTextData(66),
                  [&view] { view.game.gm().nowLoadingGroup().stopFunc(); });
    };
    steps->miss = [&view](const platform::StoreTransaction&) {
        purchaseFailedAlert(view, nullptr);
    };
    if (g.isSimulator() && g.setting.debug && !g.store.currentProductList) {
        // A simulator without a store service: each tap makes a purchase of its own.
        button.addTouchListener([&g, steps](const platform::TouchEvent& e) {
            if (e.phase != platform::TouchPhase::Ended || g.store.allIsProc()) return true;
            const auto& list = g.store.amazonProductList;
            // Id 1 buys list[0]; an id of 0 or beyond the list makes no purchase.
            if (steps->id < 1 || static_cast<size_t>(steps->id) > list.size()) return true;
            steps->start();
            platform::StoreTransaction t;
            // A fresh identifier for each tap keeps the simulated purchases apart from one
            // another.
            t.identifier = "sandbox." + platform::secure_random::uuidV4();
            t.productIdentifier = list[static_cast<size_t>(steps->id - 1)];
            t.receipt = "sandbox-receipt:" + t.identifier;
            t.signature = "sandbox-signature";
            steps->success(t);
            return true;
        });
        return;
    }
    g.store.extendPurchaseButtonMethod(button, steps);
}

// With no entries or no PLAYERS, done runs at once and the file stays as it is. If the offers fail
// to load, done is not called, because getIapData then never calls back.
void adoptStoredPurchases(View& view, std::function<void()> done) {
    Game& g = view.game;
    if (purchaseJournal(view).read().empty() || !g.state.PLAYERS) {
        if (done) done();
        return;
    }
    getIapData(view, [&view, done = std::move(done)] {
        Game& game = view.game;
        PurchaseJournal journal = purchaseJournal(view);
        const IapOffers offers = game.state.IAP_DATA.value_or(IapOffers{});
        // Entries never recorded are credited in turn from the balance the server holds now.
        std::int64_t diamond = game.state.PLAYERS->diamond;
        // The loop walks a copy of the entries, so remove() may rewrite the file during it.
        for (const auto& [identifier, entry] : journal.read()) {
            const auto transaction = platform::transactionFromJson(entry);
            const PurchaseRecordPlan plan =
                purchaseRecord(game.setting.deviceCase, game.state.AID, game.state.TimeMaster,
                               offers, *transaction);
            PaidChain chain{"purchase"};
            const FieldList player{{"id", game.state.AID}};
            if (plan.recordCase != 1) {
                game.remote.saveDB("products", {{"id", ""}}, plan.values, nullptr, false);
            } else if (const auto balance = entry.find("balance");
                       balance != entry.end() && balance->is_number_integer()) {
                // The record stands and the credit leaving this balance was sent: it is
                // sent again only while the row holds the balance it was added to.
                const std::int64_t after = balance->get<std::int64_t>();
                // With a stored balance of 620 and a qty of 120, the step saves 620 and expects to
                // find 500.
                chain.steps.push_back(ChainStep::save("players", player, {{"diamond", after}},
                                                      {{"diamond", after - plan.qty}}));
            } else {
                chain.steps.push_back(ChainStep::record("products", plan.values));
                if (plan.qty > 0) {
                    // PLAYERS is not changed here. The running balance makes each credit start
                    // from what the one before it leaves, so the expected values of the chains
                    // follow on from each other.
                    const std::int64_t after = addedDiamond(diamond, plan.qty).value;
                    chain.steps.push_back(ChainStep::save("players", player, {{"diamond", after}},
                                                          {{"diamond", diamond}}));
                    diamond = after;
                }
            }
            // The entry leaves the file only once the runner has taken its chain; removed earlier,
            // a failed adopt would lose a paid purchase. An entry without an offer has an empty
            // chain and is removed directly.
            if (!chain.steps.empty() && !game.paidChains.adopt(chain)) {
                platform::logError("a stored purchase could not be journalled; it is kept");
                continue;
            }
            journal.remove(identifier);
        }
        if (done) done();
    });
}

}  // namespace game
