/*
 * Holds back a fight until a check passes, then goes on through the caller's callback. The time
 * check needs a server reply, so its callback runs later and the view must still exist by then.
 * The party check uses only the state already loaded and answers within the call.
 */
#include "rules/fight_checks.h"

#include <optional>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "platform/log.h"
#include "rules/party_rules.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

void checkRaidWindow(View& view, std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                     std::function<void(bool)> callback) {
    view.game.remote.getDBtime(
        [&view, start, end, callback = std::move(callback)](const HttpResult& result) {
            const std::optional<std::int64_t> serverTime = readWhole(classifyReply(result));
            PlayState& s = view.game.state;
            const RaidTimeDecision d = checkRaidTimeDecision(serverTime, s.TimeMaster, start, end);
            if (d.networkError) {
                NetworkErrorMessage(view);
                return;
            }
            // Stored before the callback runs, so that whatever it starts sees the server's time;
            // on the alert path the old value stays.
            s.TimeMaster = d.timeMaster;
            if (callback) callback(d.open);
        });
}

}  // namespace

void checkRaidTime(View& view, std::int64_t start, std::int64_t end,
                   std::function<void(bool)> callback) {
    checkRaidWindow(view, start, end, std::move(callback));
}

void checkRaidTime(View& view, std::string_view start, std::string_view end,
                   std::function<void(bool)> callback) {
    checkRaidWindow(view, raidTimeBound(start), raidTimeBound(end), std::move(callback));
}

void partyCheckFunc(View& view, std::function<void()> onReady) {
    const PlayState& s = view.game.state;
    // Both records are read below; without them no window opens and onReady does not run.
    if (!s.PLAYERS || !s.MASTERS) {
        platform::logError("party check with no player loaded");
        return;
    }
    // Null when no party is loaded, so partyCheckDecision has to accept null.
    const PartySlots* inUse =
        s.PARTY ? s.PARTY->party(static_cast<int>(s.MASTERS->partyno)) : nullptr;
    const PartyCheck outcome = partyCheckDecision(inUse, s.UNITS, s.MASTERS->lv, s.PLAYERS->unit);
    // Empty when the party passes. The screen name is copied into the tap handler below, because
    // this local is gone by the time OK is tapped.
    const std::optional<PartyCheckOffer> offer = partyCheckOffer(outcome, s.LangMaster);
    if (!offer) {
        if (onReady) onReady();
        return;
    }
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.props = {{"x", 160}, {"y", 320}};
    // The button itself plays the click.
    ok.tapFunc = [&view, screen = std::string(offer->view)] { view.gm.setView(screen); };
    MessageContent content;
    content.souce = {offer->message};
    content.souceImage = {{std::move(ok)}};
    makeMessage(view, std::move(content));
}

}  // namespace game
