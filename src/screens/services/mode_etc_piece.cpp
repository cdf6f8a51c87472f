/*
 * Runs the shop where held shards buy gold or a unit. After init builds the layers, play() carries
 * out one pending step per frame: Load fetches the shop row, and its reply either closes the shop
 * with a message or asks for List. A tap on a row leads through trade(), which puts the question,
 * to exchange(), which changes the player record at once and hands the rest to a paid chain. The
 * chain's effect redraws the numbers and asks for List again, so the rows match the shards left.
 * The visit's fields live in now, and network replies are guarded by the visit.
 */
#include "screens/services/mode_etc_piece.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/story_player.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/adv_data.h"
#include "rules/chara_data.h"
#include "rules/header_numbers.h"
#include "rules/player_resources.h"
#include "rules/prize_row.h"
#include "rules/rule_formulas.h"
#include "rules/status_card.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "screens/services/etc_frame.h"
#include "screens/services/service_kit.h"
#include "screens/services/shard_exchange.h"

namespace game {

namespace {

// The shard counter stands in the header right of its title plate (to x 235): a plate 80
// points wide, the label above it.
constexpr double kCounterX = 277, kCounterY = kEtcFrameY + 8, kCounterWidth = 80;

}  // namespace

void ModeEtcPiece::init(const Post&) {
    beginVisit(now);
    const DrawEnv env = game.drawEnv();
    now->gameGroup = gm.camera()->newGroup();
    now->gameGroup->name = "etc_piece";
    auto black = now->gameGroup->newRect(160, 240, 420, 580);
    black->setFillColor(0, 0, 0);
    swallowTouches(*black);
    auto back = setImage(env, *now->gameGroup, "image/home/trade_back.png");
    back->x = 160;
    back->y = 240;
    // An image without width is left unscaled, which avoids a division by zero.
    if (back->width() > 0) {
        back->xScale = platform::kStageWidth / back->width();
        back->yScale = platform::kStageHeight / back->height();
    }
    back->setFillColor(100, 100, 100);
    now->touchGroup = now->gameGroup->newGroup();
    now->scrollGroup = now->gameGroup->newGroup();
    now->scrollGroup->name = "scrollGroup";
    // Made after scrollGroup, so the frame and the counter stand over rows that scroll up beneath
    // them.
    auto top = now->gameGroup->newGroup();
    drawEtcFrame(*this, *top, "image/home/title_etc_piece.png");
    auto base = placeImage(env, *top, "image/home/number_base.png", kCounterX, kCounterY);
    if (base->width() > 0) base->xScale = kCounterWidth / base->width();
    auto label = drawText(env, game.text("piece.held"), 0, 0, 9);
    label->x = kCounterX;
    label->y = kCounterY - base->contentHeight() / 2 - 6;
    top->insert(label);
    auto icon = setImage(env, *top, "image/battle/piece.png");
    icon->xScale = icon->yScale = 0.4;
    // Puts the icon's left edge 4 points inside the plate: the plate begins at 277 - 40 = 237, so
    // the icon begins at 241 whatever its width.
    icon->x = kCounterX - kCounterWidth / 2 + 4 + icon->contentWidth() / 2;
    icon->y = kCounterY;
    now->pieceGroup = top->newGroup();
    now->pieceGroup->name = "piece";

    gm.nowLoadingGroup().stopFunc();
    // Rows are placed relative to this group, so a row at y 40 first appears at stage y 140.
    now->scrollGroup->y = kTy;
    setScrollLimits(*now->scrollGroup, kTy, kEy);
    setScrollFunc(game, now->touchGroup, now->scrollGroup);
}

void ModeEtcPiece::play(const platform::FrameEvent&) {
    const Step step = now->step;
    // Cleared before the step runs, so a step asked for by load() or its reply is kept for a later
    // frame and not wiped out here.
    now->step = Step::Idle;
    if (step == Step::Load) load();
    if (step == Step::List) drawList();
}

// Shards used in all, not those held: this total decides which offers are listed, while the held
// number decides which can be bought. Without a player record it is 0.
std::int64_t ModeEtcPiece::getUseTotal() const {
    return game.state.PLAYERS ? shardsUsed(*game.state.PLAYERS) : 0;
}

void ModeEtcPiece::drawPiece() {
    allDelete(*now->pieceGroup);
    const std::int64_t piece = game.state.PLAYERS ? game.state.PLAYERS->piece : 0;
    auto number = drawText(game.drawEnv(), std::to_string(piece), 0, 0, 12);
    number->name = "pieceNumber";
    // Right-aligns the number 6 points inside the plate. The right edge is 277 + 40 - 6 = 311, so
    // a number 20 points wide is centred at 301.
    number->x = kCounterX + kCounterWidth / 2 - 6 - number->contentWidth() / 2;
    number->y = kCounterY;
    now->pieceGroup->insert(number);
}

// Plays the scene of a key unless its flag is stored. The key "piece_trade" uses the flag
// "msg_piece_trade", and any non-empty value counts as shown.
void ModeEtcPiece::advFunc(const std::string& key) {
    const std::string file = "msg_" + key;
    if (!game.files.dataLoadSys(file).value_or("").empty()) return;
    // Marked before it plays: a scene cut short is not shown again.
    game.files.dataSaveSys(file, "true");
    makeADV(*this, getAdvData(key, game.state), nullptr, [] {});
}

void ModeEtcPiece::listUpdateMessage() {
    MessageContent content;
    content.souce = {game.text("piece.newGoods")};
    makeMessage(*this, std::move(content));
}

void ModeEtcPiece::load() {
    gm.nowLoadingGroup().playFunc();
    // The guard ties the reply to this visit, since loaded() writes to now, which final() drops.
    game.remote.loadDB("pieceMasters", "first", LoadParams{{{"id", 1}}},
                       visit().guard([this](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind != ReplyKind::Json || !reply.json.is_object()) {
                               // The step stays Idle after a failed load, so no list is drawn from
                               // missing offers.
                               NetworkErrorMessage(*this);
                               return;
                           }
                           loaded(reply.json);
                       }));
}

void ModeEtcPiece::loaded(const platform::Json& row) {
    const std::string data = keyText(row, "data");
    // An empty data column means no offers and is not passed to the parser.
    now->pieceTradeData =
        data.empty() ? std::vector<TradeOffer>{} : readShardOffers(platform::parseJsonValue(data));
    // A row without a whole number in open counts as closed, the same as 0. No List step is set
    // here, so the player gets the message and then returns to the other menu.
    if (keyWhole(row, "open").value_or(0) == 0) {
        gm.nowLoadingGroup().stopFunc();
        MessageContent content;
        content.souce = {game.text("piece.maintenance")};
        content.souceImage = {{messageButton("image/ui/ok.png", 160, [] {})}};
        makeMessage(*this, std::move(content), std::nullopt,
                    visit().guard([this] { backToEtc(*this); }));
        return;
    }
    now->step = Step::List;
    advFunc("piece_trade");
}

void ModeEtcPiece::drawList() {
    allDelete(*now->scrollGroup);
    drawPiece();
    // Returns to the kept scroll position: kTy on the first draw, later the place where the list
    // stood when an exchange finished.
    now->scrollGroup->y = now->Dy;
    const auto listed = listedShardOffers(now->pieceTradeData, getUseTotal());
    int k = 0;
    for (const TradeOffer& offer : listed) drawRow(offer, ++k);
    setScrollLimits(*now->scrollGroup, kTy, kEy);
    if (listed.empty()) {
        auto none = drawText(game.drawEnv(), game.text("piece.noGoods"), 0, 0, 12);
        none->name = "noGoods";
        none->x = 160;
        // Half the height of the list window, counted from the group: (420 - 100) / 2 = 160, which
        // is stage y 260 while the group stands at 100.
        none->y = (kEy - kTy) / 2;
        now->scrollGroup->insert(none);
    } else {
        const std::size_t n = listed.size();
        // A count of 0 means no offers were listed yet in this visit, so the first filled list
        // only sets the mark. If 3 offers were listed and an exchange raises the used total so
        // that 5 are, the message appears.
        if (now->oldListQty == 0) now->oldListQty = n;
        if (now->oldListQty < n && getUseTotal() > 1) listUpdateMessage();
        now->oldListQty = n;
    }
    gm.nowLoadingGroup().stopFunc();
}

void ModeEtcPiece::drawRow(const TradeOffer& offer, int k) {
    const DrawEnv env = game.drawEnv();
    // k counts from 1, which gives rows at 40, 110, 180 and so on inside the scroll group.
    const double y = 40 + (k - 1) * kRowStep;
    auto row = now->scrollGroup->newGroup();
    row->name = "offer_" + std::to_string(offer.i);
    placeImage(env, *row, "image/home/list_b.png", 160, y);
    drawPrizeGoods(*this, *row, offer, y);
    auto price = drawText(env, game.text("piece.price", {std::to_string(offer.pt)}), 0, 0, 11);
    price->x = 140;
    price->y = y + 18;
    row->insert(price);
    auto tradeButton = placeImage(env, *row, "image/battle_area/button_trade.png", 270, y);
    tradeButton->name = "trade_" + std::to_string(offer.i);
    const std::int64_t held = game.state.PLAYERS ? game.state.PLAYERS->piece : 0;
    // An offer that costs more than the shards held keeps a grey button without a listener. A
    // price equal to the shards held can still be paid.
    if (offer.pt > held) {
        tradeButton->setFillColor(100, 100, 100);
        return;
    }
    tradeButton->addTapListener([this, offer](const platform::TapEvent&) {
        trade(offer);
        return true;
    });
}

void ModeEtcPiece::trade(const TradeOffer& offer) {
    // Tested again because this method is public and can be called without the button, and the
    // shards may have changed since the row was drawn.
    if (!game.state.PLAYERS || offer.pt > game.state.PLAYERS->piece) return;
    game.sound.play("sound/click.wav");
    const std::string name = offer.no ? lookupCharaData(*offer.no).name : "";
    say(*this, exchangeQuestion(offer, name, game.state.PLAYERS->piece, game.state.LangMaster),
        {messageButton("image/ui/button_yes.png", 220, [this, offer] { exchange(offer); }),
         messageButton("image/ui/button_no.png", 100, [] {})});
}

// Takes the price and gives the goods in the local state first, then builds the chain from the
// record before and after. The price is tested once more because the question stood open in
// between.
void ModeEtcPiece::exchange(const TradeOffer& offer) {
    PlayState& s = game.state;
    if (!s.PLAYERS || offer.pt > s.PLAYERS->piece) return;
    gm.nowLoadingGroup().playFunc();
    // Must be copied before addPiece changes the record, or the chain would get the same shard
    // count twice.
    const PlayerRecord before = *s.PLAYERS;
    addPiece(s, -offer.pt);
    TakenUnits taken;
    if (offer.type == TradeType::gold) {
        s.PLAYERS->gold = addedGold(before.gold, offer.qty.value_or(0)).value;
    } else {
        // Any type but gold is given as one unit at level 1, so such an offer must carry a value
        // in no.
        std::vector<UnitRecord> list(1);
        list[0].no = *offer.no;
        list[0].lv = 1;
        taken = takeUnits(s, list);
    }
    PaidChain chain = shardExchangeChain(s.AID, before, *s.PLAYERS, offer, taken.units);
    const bool unit = offer.type != TradeType::gold;
    chain.effects.push_back([this, &g = game, unit, newBooks = taken.newBooks] {
        // The books are added whichever view is current. The rest touches now and the drawn
        // groups, so it runs only while this view is the current one.
        if (unit) addBooks(g, newBooks);
        if (g.gm().nowView() != this) return;
        // Kept before the redraw, so drawList() puts the player back at the same row.
        now->Dy = now->scrollGroup->y;
        drawPiece();
        if (unit) {
            drawUnitQty(*this);
        } else {
            redrawHeader(*this, HeaderNumber::Gold);
        }
        g.gm().nowLoadingGroup().stopFunc();
        // The rows must be drawn anew: fewer shards may turn buttons grey, and a higher used total
        // may list more offers.
        now->step = Step::List;
        g.sound.play("sound/piece.wav");
        advFunc("piece_trade_1");
    });
    game.paidChains.run(std::move(chain));
}

void ModeEtcPiece::final() {
    // The status view belongs to gm and not to gameGroup, so it is emptied separately.
    allDelete(*gm.status_view());
    del(now->gameGroup);
    now.reset();
}

}  // namespace game
