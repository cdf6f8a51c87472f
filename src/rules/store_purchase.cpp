#include "rules/store_purchase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/remote_table.h"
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

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) return platform::numberToText(value.get<double>());
    return value.is_null() ? "" : platform::dumpJson(value);
}

const IapOfferRecord* offerOf(const IapOffers& offers, const std::string& pid) {
    for (const auto& [id, offer] : offers) {
        if (offer.pid == pid) return &offer;
    }
    return nullptr;
}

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

std::string iapOffersStatement() {
    return "SELECT * FROM `iap` WHERE `id` IN (1,2,3,4,5,6,7) LIMIT 7";
}

IapOffers parseIapOffers(const Json& rows) {
    IapOffers out;
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        IapOfferRecord offer;
        offer.id = static_cast<int>(numberOf(row, "id"));
        offer.pid = row.contains("pid") ? textOf(row["pid"]) : "";
        offer.event = std::max(1.0, numberOf(row, "event"));
        offer.addQty =
            static_cast<std::int64_t>(std::llround(numberOf(row, "addQty") * offer.event));
        out[offer.id] = std::move(offer);
    }
    return out;
}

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

PurchaseRecordPlan purchaseRecord(const std::string& deviceCase, std::int64_t aid,
                                  std::int64_t created, const IapOffers& offers,
                                  const platform::StoreTransaction& t) {
    PurchaseRecordPlan plan;
    const bool amazon = deviceCase == "amazon";
    const bool google = deviceCase == "Google" || deviceCase == "ausp";
    if (const IapOfferRecord* offer = offerOf(offers, t.productIdentifier)) {
        plan.inappid = offer->id;
        plan.recordCase = 1;
        plan.qty = google ? googleReceiptQty(offers, t.receipt) : offer->addQty;
    }
    std::string pid = t.identifier;
    if (google) {
        const auto receipt = platform::parseJson(t.receipt);
        pid = receipt && receipt->is_object() && receipt->contains("nonce")
                  ? textOf((*receipt)["nonce"])
                  : "";
    }
    const std::string sig =
        amazon ? platform::dumpJson(platform::transactionToJson(t)) : t.signature;
    plan.values = {
        {"mid", aid},        {"pid", pid}, {"inappid", plan.inappid}, {"case", plan.recordCase},
        {"data", t.receipt}, {"sig", sig}, {"created", created}};
    return plan;
}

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

void PurchaseJournal::write(const std::map<std::string, Json>& entries) {
    Json all = Json::object();
    for (const auto& [key, value] : entries) all[key] = value;
    if (!files_.dataSaveSys(kFile, platform::dumpJson(all))) {
        platform::logError("the purchase journal could not be written");
    }
}

void PurchaseJournal::save(const platform::StoreTransaction& transaction) {
    if (!on_) return;
    auto entries = read();
    entries[transaction.identifier] = platform::transactionToJson(transaction);
    write(entries);
}

void PurchaseJournal::markCredit(const std::string& identifier, std::int64_t balance) {
    if (!on_) return;
    auto entries = read();
    const auto it = entries.find(identifier);
    if (it == entries.end()) return;
    it->second["balance"] = balance;
    write(entries);
}

void PurchaseJournal::remove(const std::string& identifier) {
    if (!on_) return;
    auto entries = read();
    if (entries.erase(identifier) == 0) return;
    write(entries);
}

PurchaseJournal purchaseJournal(View& view) {
    return PurchaseJournal(view.game.files, view.game.setting.iapDataCheckFlag);
}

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

void iapSuccessFunc(View& view, const platform::StoreTransaction& transaction, CreditStep endFunc,
                    std::function<void()> onRefused) {
    Game& g = view.game;
    const IapOffers offers = g.state.IAP_DATA.value_or(IapOffers{});
    PurchaseRecordPlan plan =
        purchaseRecord(g.setting.deviceCase, g.state.AID, g.state.TimeMaster, offers, transaction);
    const std::string identifier = transaction.identifier;
    if (plan.recordCase != 1) {
        NetworkErrorMessage(view);
        g.remote.saveDB(
            "products", {{"id", ""}}, plan.values,
            [&view, identifier](const HttpResult& result) {
                if (classifyReply(result).kind != ReplyKind::TransportError) {
                    purchaseJournal(view).remove(identifier);
                }
            },
            false);
        return;
    }
    std::optional<std::int64_t> balance;
    const auto entries = purchaseJournal(view).read();
    if (const auto it = entries.find(identifier);
        it != entries.end() && it->second.contains("balance")) {
        balance = it->second["balance"].get<std::int64_t>();
    }
    g.remote.saveDB(
        "products", {{"id", ""}}, plan.values,
        [&view, identifier, qty = plan.qty, balance, endFunc = std::move(endFunc),
         onRefused = std::move(onRefused)](const HttpResult& result) {
            const ReplyKind kind = classifyReply(result).kind;
            if (kind == ReplyKind::TransportError) {
                NetworkErrorMessage(view);
                return;
            }
            if (kind != ReplyKind::Insert || qty <= 0) {
                platform::logError("a purchase record was not accepted; nothing is credited");
                purchaseJournal(view).remove(identifier);
                purchaseFailedAlert(view, onRefused);
                return;
            }
            if (endFunc) endFunc(PurchaseCredit{qty, identifier, balance});
        },
        false);
}

void creditPurchase(View& view, const PurchaseCredit& credit, std::function<void()> onClosed) {
    Game& g = view.game;
    auto finish = [&view, credit, onClosed = std::move(onClosed)] {
        purchaseJournal(view).remove(credit.identifier);
        diamondLog(view.game, DiamondLogCase::StorePurchase, credit.qty);
        showAlert(view, 162, getTextData(163, credit.qty), onClosed);
    };
    if (!g.state.PLAYERS) {
        platform::logError("no player loaded: the purchase is kept for the next opening");
        NetworkErrorMessage(view);
        return;
    }
    // An earlier try saved this balance and lost the answer: credited already.
    if (credit.balance && g.state.PLAYERS->diamond == *credit.balance) {
        finish();
        return;
    }
    const std::int64_t after = addedDiamond(g.state.PLAYERS->diamond, credit.qty).value;
    purchaseJournal(view).markCredit(credit.identifier, after);
    addDiamond(view, credit.qty, std::move(finish));
}

void iapFunc(View& view, platform::DisplayObject& button, int i, CreditStep onCredited) {
    Game& g = view.game;
    auto steps = std::make_shared<PurchaseButton>();
    steps->id = i;
    steps->start = [&g] {
        LoadingOverlay& overlay = g.gm().nowLoadingGroup();
        overlay.playFunc();
        overlay.group()->toFront();
        g.ui.ALERT.setWaiting();
    };
    steps->success = [&view, onCredited](const platform::StoreTransaction& t) {
        purchaseJournal(view).save(t);
        getIapData(view, [&view, t, onCredited] { iapSuccessFunc(view, t, onCredited, nullptr); });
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
            if (steps->id < 1 || static_cast<size_t>(steps->id) > list.size()) return true;
            steps->start();
            platform::StoreTransaction t;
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

namespace {

struct Replay : std::enable_shared_from_this<Replay> {
    View& view;
    std::map<std::string, Json> entries;
    std::function<void()> onDone;
    Replay(View& v, std::map<std::string, Json> e, std::function<void()> done)
        : view(v), entries(std::move(e)), onDone(std::move(done)) {}

    void step() {
        LoadingOverlay& overlay = view.game.gm().nowLoadingGroup();
        if (entries.empty()) {
            overlay.stopFunc();
            if (onDone) onDone();
            return;
        }
        const auto first = entries.begin();
        const auto transaction = platform::transactionFromJson(first->second);
        const std::string key = first->first;
        entries.erase(first);
        if (!transaction) return step();
        overlay.playFunc();
        auto self = shared_from_this();
        auto next = [self] { self->step(); };
        iapSuccessFunc(
            view, *transaction,
            [self, next](const PurchaseCredit& credit) {
                creditPurchase(self->view, credit, [self, next] {
                    self->view.game.gm().nowLoadingGroup().playFunc();
                    next();
                });
            },
            next);
    }
};

}  // namespace

void iapDataCheck(View& view, std::function<void()> onDone) {
    PurchaseJournal journal = purchaseJournal(view);
    auto entries = journal.read();
    if (!journal.on() || entries.empty()) {
        if (onDone) onDone();
        return;
    }
    auto replay = std::make_shared<Replay>(view, std::move(entries), std::move(onDone));
    MessageContent content;
    content.souce = {"未完了の決済処理を行います"};
    makeMessage(view, std::move(content), std::nullopt, [replay] {
        replay->view.game.gm().nowLoadingGroup().playFunc();
        getIapData(replay->view, [replay] { replay->step(); });
    });
}

}  // namespace game
