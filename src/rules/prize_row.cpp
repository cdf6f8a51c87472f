/*
 * Fills one row of a prize list with either a gold amount or a character, and returns early for
 * gold. The character token carries a tap listener that builds level 1 parameters and shows them
 * as a card in the status layer.
 */
#include "rules/prize_row.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"

namespace game {

void drawPrizeGoods(View& view, platform::Group& row, const TradeOffer& offer, double y) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    // A units offer without a number also takes the gold branch, because the code below
    // dereferences `offer.no`. A missing quantity reads "0Gold".
    if (offer.type != TradeType::units || !offer.no) {
        auto gold = drawText(env, std::to_string(offer.qty.value_or(0)) + "Gold", 0, 0, 12);
        gold->x = 140;
        gold->y = y - 8;
        row.insert(gold);
        placeImage(env, row, "image/item/gold.png", 45, y);
        return;
    }
    const CharaRecord chara = lookupCharaData(*offer.no);
    auto name = drawText(env, chara.name, 0, 0, 12);
    name->x = 140;
    name->y = y - 14;
    row.insert(name);
    for (int s = 0; s < std::min(chara.rare, 5); ++s) {
        auto star = setImage(env, row, "image/home/rare.png");
        star->xScale = star->yScale = 0.5;
        star->x = 92 + s * 14;
        star->y = y + 2;
    }
    auto token = makeCharaPiece(env, UnitType::player, {*offer.no, chara.atb});
    token->name = "token";
    token->x = 45;
    token->y = y;
    row.insert(token);
    // The listener keeps its own copy of the number, since `offer` is only a reference and may be
    // gone by the time of a tap.
    const int no = *offer.no;
    token->addTapListener([&view, no](const platform::TapEvent&) {
        Game& g = view.game;
        const auto params = makeParams(g.platform.random(), UnitType::player,
                                       std::vector<UnitEntry>{{no, 1, std::nullopt}}, 1);
        if (!params) return true;
        auto layer = g.gm().status_view();
        // Emptying the layer first keeps an earlier card from staying under the new one.
        allDelete(*layer);
        makeStatusWindow(view, *params, layer, StatusMode::Result, [layer] { allDelete(*layer); });
        return true;
    });
}

}  // namespace game
