/*
 * Changes the player's counters in memory through the rules of rule_formulas and saves some of
 * them to the server. Gold, diamonds and pt share addCurrency, which applies the rule, redraws the
 * header and then saves one column if the rule asks for it; the class follows a similar path
 * without a redraw. Pieces and arena win points change only in memory and send nothing from here.
 * A missing row is logged and changes nothing.
 */
#include "rules/player_resources.h"

#include <string>
#include <utility>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "platform/log.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

// Saves the columns of the player's own row under the overlay; "UPDATE"
// hides it and calls back, anything else is the network alert.
template <typename Record>
void saveOwnRow(View& view, const std::string& table, const Record& record,
                std::initializer_list<std::string_view> columns, bool autoTime,
                ResourceDone callback) {
    Game& g = view.game;
    // The overlay goes up before the request and comes down here only on a confirmed update. On
    // any other reply the alert takes over and the callback does not run. The reply uses the view
    // by reference, so the view must still exist then.
    g.gm().nowLoadingGroup().playFunc();
    g.remote.saveDB(
        table, {{"id", g.state.AID}}, rowValues(record, columns),
        [&view, callback = std::move(callback)](const HttpResult& result) {
            if (classifyReply(result).kind != ReplyKind::Update) {
                NetworkErrorMessage(view);
                return;
            }
            view.game.gm().nowLoadingGroup().stopFunc();
            if (callback) callback();
        },
        autoTime);
}

// The column, the field and the rule must belong to the same currency, or a save would write one
// counter's value into another's column.
struct Currency {
    std::string_view column;
    std::int64_t PlayerRecord::*member;
    AdderResult (*rule)(std::int64_t, std::int64_t);
};

void addCurrency(View& view, const Currency& currency, std::int64_t delta, ResourceDone callback) {
    PlayState& s = view.game.state;
    if (!s.PLAYERS) {
        platform::logError("no player loaded: " + std::string(currency.column) + " not changed");
        return;
    }
    // The new value stands in memory before the server answers, so the header shows it at once.
    const AdderResult r = currency.rule((*s.PLAYERS).*currency.member, delta);
    (*s.PLAYERS).*currency.member = r.value;
    // Gold is redrawn on every change, diamonds only while TimeFnc is set, and pt not at all.
    if (currency.member == &PlayerRecord::gold) {
        redrawHeader(view, HeaderNumber::Gold);
    } else if (currency.member == &PlayerRecord::diamond && view.game.ui.TimeFnc) {
        redrawHeader(view, HeaderNumber::Diamond);
    }
    // The callback means a confirmed save, so it does not run when the rule asks for none.
    if (!r.save) return;
    saveOwnRow(view, "players", *s.PLAYERS, {currency.column}, false, std::move(callback));
}

}  // namespace

void redrawHeader(View& view, HeaderNumber number) {
    // The redraw is a hook that may be unset; then the call does nothing.
    if (view.game.ui.headerRedraw) view.game.ui.headerRedraw(view, number);
}

void addGold(View& view, std::int64_t delta, ResourceDone callback) {
    addCurrency(view, {"gold", &PlayerRecord::gold, addedGold}, delta, std::move(callback));
}

void addDiamond(View& view, std::int64_t delta, ResourceDone callback) {
    addCurrency(view, {"diamond", &PlayerRecord::diamond, addedDiamond}, delta,
                std::move(callback));
}

void addPt(View& view, std::int64_t delta, ResourceDone callback) {
    addCurrency(view, {"pt", &PlayerRecord::pt, addedPt}, delta, std::move(callback));
}

void addPiece(PlayState& state, std::int64_t delta) {
    if (!state.PLAYERS) {
        platform::logError("no player loaded: piece not changed");
        return;
    }
    // The rule takes the current value and the running total together, and both results must be
    // written back as a pair.
    const RunningCount r = addedPiece({state.PLAYERS->piece, state.PLAYERS->piecetotal}, delta);
    state.PLAYERS->piece = r.value;
    state.PLAYERS->piecetotal = r.total;
}

void addWinpt(PlayState& state, std::int64_t delta) {
    if (!state.BATTLES) {
        platform::logError("no arena row loaded: winpt not changed");
        return;
    }
    const RunningCount r = addedWinpt({state.BATTLES->winpt, state.BATTLES->total}, delta);
    state.BATTLES->winpt = r.value;
    state.BATTLES->total = r.total;
}

void classUpFunc(View& view, std::int64_t delta, ResourceDone callback) {
    PlayState& s = view.game.state;
    if (!s.MASTERS) {
        platform::logError("no profile loaded: class not changed");
        return;
    }
    const AdderResult r = classUpValue(s.MASTERS->class_, delta);
    s.MASTERS->class_ = r.value;
    // Here a class that needs no save counts as finished, so the callback runs at once, unlike in
    // addCurrency.
    if (!r.save) {
        if (callback) callback();
        return;
    }
    saveOwnRow(view, "masters", *s.MASTERS, {"class"}, true, std::move(callback));
}

}  // namespace game
