/*
 * Loads the purchase offers and lays a panel over the screen with one row and buy button for each.
 * inappMenu starts the load and drawShop builds the panel when it calls back. inappMenuFlag in the
 * game state is set as the panel is built and cleared by the back button, the first check's
 * callback or a purchase, so a new way out has to clear it too.
 */
#include "rules/diamond_shop.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/iap_first_check.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view.h"
#include "platform/platform.h"
#include "rules/main_hud.h"
#include "rules/store_purchase.h"

namespace game {

namespace {

constexpr double kFirstRowY = 110;
constexpr double kRowStep = 47;

std::string wholeText(double value) {
    return std::to_string(static_cast<std::int64_t>(std::floor(value)));
}

// The banner grows and shrinks for as long as the panel stands.
void pulse(Game& game, const std::shared_ptr<platform::Group>& banner, bool shrink) {
    // The callback holds the banner weakly, so a waiting tween callback does not itself keep it
    // alive.
    std::weak_ptr<platform::Group> weak = banner;
    platform::TweenParams p;
    p.props = {{"xScale", shrink ? 0.95 : 1.0}, {"yScale", shrink ? 0.9 : 1.0}};
    p.time = 300;
    p.onComplete = [&game, weak, shrink] {
        auto b = weak.lock();
        // Each finished tween starts its opposite; the chain ends at the first completion that
        // finds the banner gone or without a parent.
        if (b && b->parent()) pulse(game, b, !shrink);
    };
    // kept: the panel is laid over any screen and removes its own objects.
    game.platform.tweens().to(banner, std::move(p));
}

void closeShop(Game& game, const std::shared_ptr<platform::Group>& panel) {
    // Cleared even when the panel has already gone.
    game.state.inappMenuFlag = false;
    if (panel) panel->removeSelf();
}

void drawShop(View& view, const std::shared_ptr<platform::Group>& parent,
              std::function<void()> onBought) {
    Game& g = view.game;
    const DrawEnv env = g.drawEnv();
    g.state.inappMenuFlag = true;
    auto panel = parent ? parent->newGroup() : g.platform.stage().root()->newGroup();
    panel->name = "inappMenu";
    // Held weakly by the callbacks, since a strong pointer in the panel's own back button would
    // form a cycle.
    std::weak_ptr<platform::Group> weakPanel = panel;
    iapFirstCheck(view, 1, [&g, weakPanel] { closeShop(g, weakPanel.lock()); });

    auto veil = panel->newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 220);
    swallowTouches(*veil);
    // In a screen's own group the HUD's top bar lies over the top of the stage.
    const double headerY = parent && hudBuilt(g) ? kUnderHudHeaderY : 20;
    placeImage(env, *panel, "image/home/title.png", 160, headerY);
    placeImage(env, *panel, "image/home/title_iap_menu.png", 160, headerY);

    // With no offers loaded the panel still opens, with its titles and back button but no rows.
    const IapOffers offers = g.state.IAP_DATA.value_or(IapOffers{});
    const int rows = offerRowCount(offers);
    for (int id = 1; id <= rows; ++id) {
        // This lookup cannot miss: offerRowCount found every id from 1 to rows.
        const IapOfferRecord& offer = offers.at(id);
        // Offer 1 stands at 110 and offer 3 at 110 + 2 * 47 = 204.
        const double y = kFirstRowY + (id - 1) * kRowStep;
        placeImage(env, *panel, "image/home/list.png", 160, y);
        placeImage(env, *panel, "image/ui/icon_diamond.png", 40, y);
        const OfferLabel label = offerLabel(offer, env.langMaster);
        auto qty = drawText(env, label.quantity, 0, 0, label.banner.empty() ? 13 : 12);
        qty->x = 110;
        qty->y = label.banner.empty() ? y : y - 7;
        panel->insert(qty);
        if (!label.banner.empty()) {
            auto banner = drawText(env, label.banner, 0, 0, 10, platform::Color{255, 50, 0, 255},
                                   TextStyle::FullWhite);
            banner->x = 110;
            banner->y = y + 9;
            panel->insert(banner);
            pulse(g, banner, true);
        }
        auto buy = placeImage(env, *panel, "image/ui/button_buy.png", 270, y);
        buy->name = "buy" + std::to_string(id);
        iapFunc(view, *buy, id, [&view, onBought] {
            view.game.state.inappMenuFlag = false;
            if (onBought) onBought();
        });
    }

    auto back = placeImage(env, *panel, "image/ui/button_back.png", 30, headerY);
    back->name = "back";
    Push(g, back, [&g, weakPanel](const platform::TapEvent&) { closeShop(g, weakPanel.lock()); });
}

}  // namespace

OfferLabel offerLabel(const IapOfferRecord& offer, std::string_view lang) {
    // An event of 1 or less is no bonus; returning here also keeps a zero out of the division
    // below.
    if (offer.event <= 1)
        return {getTextData("shop.qty", lang, {std::to_string(offer.addQty)}), ""};
    const std::string event = platform::numberToText(offer.event);
    // The quantity is shown as a base times the event: 300 at event 3 reads as 100 and 3. The base
    // is rounded down, so 100 at event 3 reads as 33.
    return {getTextData("shop.qtyTimes", lang, {wholeText(offer.addQty / offer.event), event}),
            getTextData("shop.event", lang, {event})};
}

int offerRowCount(const IapOffers& offers) {
    // Ids 1, 2 and 4 give 2, as a gap hides what follows it; without id 1 the count is 0.
    int id = 0;
    while (offers.count(id + 1)) ++id;
    return id;
}

void inappMenu(View& view, std::shared_ptr<platform::Group> parent,
               std::function<void()> onBought) {
    // Dropped before loading, so that drawShop cannot list offers left from an earlier opening.
    view.game.state.IAP_DATA.reset();
    getIapData(view, [&view, parent, onBought] { drawShop(view, parent, onBought); });
}

}  // namespace game
