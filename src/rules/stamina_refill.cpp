/*
 * Sells a refill to the level's maximum stamina through message windows. healPowerMenu picks the
 * window from the player's stamina and diamonds, and only an OK on the price question reaches
 * refill. From there staminaRefillChain changes the shared PLAYERS record in memory and returns
 * the matching save, and refill hands that chain to the paid-chain runner with one effect that
 * redraws the header and reports the result.
 */
#include "rules/stamina_refill.h"

#include <string>
#include <utility>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/paid_chain.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/diamond_shop.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

// A message with the guide picture "2".
void notice(View& view, const std::string& text) {
    MessageContent content;
    content.souce = {text};
    content.navi = {"2"};
    makeMessage(view, std::move(content));
}

// OK on the right, No (which only closes) on the left.
void question(View& view, const std::string& text, std::function<void()> onOk) {
    MessageContent content;
    content.souce = {text};
    content.souceImage = {{messageButton("image/ui/ok.png", 220, std::move(onOk)),
                           messageButton("image/ui/button_no.png", 100, [] {})}};
    makeMessage(view, std::move(content));
}

// Building the chain already changes stamina and balance in memory, so it must be built once per
// purchase. The effect holds view by reference, so the view has to outlive the run.
void refill(View& view, std::function<void()> onDone) {
    Game& g = view.game;
    PaidChain chain = staminaRefillChain(g.state);
    g.gm().nowLoadingGroup().playFunc();
    chain.effects.push_back([&view, onDone = std::move(onDone)] {
        Game& game = view.game;
        if (game.ui.TimeFnc) redrawHeader(view, HeaderNumber::Diamond);
        if (onDone) onDone();
        redrawHeader(view, HeaderNumber::Power);
        game.gm().nowLoadingGroup().stopFunc();
        notice(view, game.text("stamina.done"));
        diamondLog(game, DiamondLogCase::StaminaRefill, -kRefillPrice);
    });
    g.paidChains.run(std::move(chain));
}

}  // namespace

PaidChain staminaRefillChain(PlayState& state) {
    PlayerRecord& player = *state.PLAYERS;
    // Read before the two assignments, so found keeps the old values: with 70 diamonds it holds 70
    // while the record goes on to 20, and the save step is given both.
    const FieldList found = rowValues(player, {"power", "diamond"});
    player.power = getPower(state.MASTERS->lv);
    player.diamond = addedDiamond(player.diamond, -kRefillPrice).value;
    // Price and goods are columns of one row: one save, so no failure can
    // leave the stamina given and the diamonds kept.
    PaidChain chain{"healPowerMenu"};
    chain.steps.push_back(ChainStep::save("players", {{"id", state.AID}},
                                          rowValues(player, {"power", "diamond"}), found));
    return chain;
}

void healPowerMenu(View& view, std::shared_ptr<platform::Group> shopParent,
                   std::function<void()> onDone) {
    const PlayState& s = view.game.state;
    if (!s.PLAYERS || !s.MASTERS) {
        platform::logError("stamina refill with no player loaded");
        return;
    }
    // Stamina above the maximum counts as full too; a refill would otherwise lower it to the
    // maximum.
    if (s.PLAYERS->power >= getPower(s.MASTERS->lv)) {
        notice(view, view.game.text("stamina.full"));
        return;
    }
    // Exactly 50 diamonds are enough and leave 0.
    if (s.PLAYERS->diamond < kRefillPrice) {
        question(view, view.game.text("stamina.noDiamonds"),
                 [&view, shopParent = std::move(shopParent), onDone = std::move(onDone)] {
                     inappMenu(view, shopParent, onDone);
                 });
        return;
    }
    question(view, view.game.text("stamina.sure"), [&view, onDone = std::move(onDone)] {
        // The title may have cleared the player meanwhile.
        if (view.game.state.PLAYERS && view.game.state.MASTERS) refill(view, onDone);
    });
}

}  // namespace game
