#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/iap_offer.h"
#include "platform/display.h"

namespace game {

class View;

// The diamond shop: a panel over the current screen listing the offers,
// opened after the offers are loaded.
// `parent` receives the panel (nothing: the stage). onBought runs after each
// credited purchase, once its completion alert is closed.
void inappMenu(View& view, std::shared_ptr<platform::Group> parent, std::function<void()> onBought);

// The texts of an offer's row: its quantity label and, for a bonus event,
// the banner (empty otherwise).
struct OfferLabel {
    std::string quantity;
    std::string banner;
};
OfferLabel offerLabel(const IapOfferRecord& offer, std::string_view lang = "ja");

// The offer ids shown: 1, 2, ... up to the first id the offers lack.
int offerRowCount(const IapOffers& offers);

}  // namespace game
