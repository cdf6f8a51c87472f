/*
 * Builds a modal list frame and the gift rows that go into it. open() hides the screen behind and
 * creates the parts, clearList() readies the list for dragging, and append() stacks rows downwards
 * using bottom_ as the running edge. close() takes the parts away and shows the screen again. The
 * list calls do nothing while no frame is open, and giftRow() returns a detached row for the
 * caller to append.
 */
#include "screens/quest/score_overlay.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/push_button.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/gifts.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"
#include "screens/quest/quest_kit.h"

namespace game {

using platform::Json;

void ScoreOverlay::open(platform::Group& parent, const std::string& title,
                        std::function<void()> onBack) {
    // close() makes the screen visible again, so the hiding has to come after it.
    close();
    if (auto screen = screen_.lock()) screen->isVisible = false;
    const DrawEnv env = view_.game.drawEnv();
    veil_ = parent.newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                           platform::kStageWidth + 40, platform::kStageHeight + 40);
    veil_->setFillColor(0, 0, 0, 220);
    veil_->name = "overlayVeil";
    swallowTouches(*veil_);
    touch_ = parent.newGroup();
    list_ = parent.newGroup();
    list_->name = "overlayList";
    header_ = parent.newGroup();
    header_->name = "overlayHeader";
    label_ = parent.newGroup();
    auto window = setImage(env, *header_, "image/home/top_window.png");
    // A picture without width keeps its own scale, which avoids a division by zero.
    if (window->width() > 0)
        window->xScale = window->yScale = platform::kStageWidth / window->width();
    window->x = platform::kStageWidth / 2;
    window->y = kHeaderY;
    swallowTouches(*window);
    auto heading = drawText(env, title, 0, 0, 14, std::nullopt, TextStyle::Full);
    heading->x = platform::kStageWidth / 2;
    heading->y = kHeaderY - 14;
    heading->name = "overlayTitle";
    header_->insert(heading);
    auto back = placeImage(env, *header_, "image/ui/button_back.png", 30, kHeaderY - 14);
    back->name = "overlayBack";
    // The frame is closed before onBack runs, so the callback finds the screen visible again and
    // may open another overlay.
    Push(view_.game, back, [this, onBack = std::move(onBack)](const platform::TapEvent&) {
        close();
        if (onBack) onBack();
    });
    // Comes last because it needs both list_ and touch_ to set up the dragging.
    clearList();
}

void ScoreOverlay::close() {
    // The loop goes over the addresses of the members, so that the result of del() lands in the
    // member itself and not in a copy.
    for (auto* g : {&touch_, &list_, &header_, &label_}) {
        if (*g) allDelete(**g);
        *g = del(*g);
    }
    veil_ = del(veil_);
    if (auto screen = screen_.lock()) screen->isVisible = true;
}

// Call this before filling the list anew. Without the reset of bottom_, the next row would be
// placed below rows that are gone.
void ScoreOverlay::clearList() {
    if (!list_) return;
    resetView({list_.get(), touch_.get()});
    list_->y = kListTop;
    bottom_ = 0;
    setScrollLimits(*list_, kListTop, kListBottom);
    setScrollFunc(view_.game, touch_, list_);
}

// Rows are placed by their centre, so half the scaled height goes on each side. Two rows 60 high
// with a gap of 8 get y 38 and y 106, and bottom_ moves from 0 to 68 and then to 136.
void ScoreOverlay::append(const std::shared_ptr<platform::DisplayObject>& row, double gap) {
    if (!list_) return;
    list_->insert(row);
    double h = row->height() * row->yScale;
    // A row that reports no height is given 60, so that the next one does not land on top of it.
    if (h <= 0) h = 60;
    // An x of 0 is read as not set and becomes the stage centre; any other x is kept.
    row->x = row->x == 0 ? platform::kStageWidth / 2 : row->x;
    row->y = bottom_ + gap + h / 2;
    bottom_ = row->y + h / 2;
}

// bottom_ stays as it was, so a row appended afterwards would not make room for this text. Clear
// the list before adding rows.
void ScoreOverlay::showEmpty(const std::string& text) {
    if (!list_) return;
    auto t = drawText(view_.game.drawEnv(), text, 0, 0, 13);
    t->name = "overlayEmpty";
    t->x = platform::kStageWidth / 2;
    t->y = 40;
    list_->insert(t);
}

void ScoreOverlay::setLabel(const std::string& text) {
    if (!label_) return;
    allDelete(*label_);
    if (text.empty()) return;
    auto t = drawText(view_.game.drawEnv(), text, 0, 0, 11, std::nullopt, TextStyle::Full);
    t->name = "overlayLabel";
    t->x = platform::kStageWidth / 2;
    t->y = kHeaderY + 10;  // inside the header window (to kHeaderY + 20)
    label_->insert(t);
}

namespace {

struct GiftLook {
    std::string text;
    std::string picture;
};

// `no` is written only for a unit, and the caller uses a value above 0 to choose between a unit
// piece and a picture. That is why a unit returns no picture path.
GiftLook lookOf(const Json& gift, bool rankList, int& no, const Game& game) {
    // Read as text: a type that is none is one of no gift (value() would throw on it).
    const std::string type = keyText(gift, "type");
    const std::string qty = std::to_string(quest::numberIn(gift, "qty", 0));
    // A unit shows under the trade lists' name too.
    switch (type == "units" ? GiftType::unit : giftTypeOf(type)) {
        case GiftType::unit:
            no = static_cast<int>(quest::numberIn(gift, "no", 0));
            return {lookupCharaData(no).name, ""};
        case GiftType::gold:
            return {qty + "Gold", "image/item/gold.png"};
        case GiftType::diamond:
            return {game.text("gift.diamonds", {qty}), "image/ui/icon_diamond.png"};
        case GiftType::pt:
            return {game.text("gift.points", {qty}),
                    rankList ? "image/ui/icon_present_a.png" : "image/ui/icon_pt.png"};
        case GiftType::other:
            break;
    }
    // The type is part of the log key, so each unknown type is reported separately, and once.
    platform::Log::get().once(
        platform::LogLevel::Warn, "score:gifttype:" + type,
        "score battle: a gift of unknown type \"" + type + "\" is shown blank");
    return {"", "image/ui/white.png"};
}

}  // namespace

std::shared_ptr<platform::Group> giftRow(View& view, const Json& gift, bool rankList) {
    Game& g = view.game;
    const DrawEnv env = g.drawEnv();
    auto row = newDetachedGroup(env);
    row->name = "giftRow";
    placeImage(env, *row, "image/home/list_b.png", 0, 0)->name = "giftRowBase";
    // kTextX is the middle of both the text and the star line. Stars are 12 apart, so three of
    // them stand at -32, -20 and -8.
    constexpr double kPictureX = -115, kTextX = -20;
    int no = 0;
    const GiftLook look = lookOf(gift, rankList, no, g);
    if (no > 0) {
        const CharaRecord chara = lookupCharaData(no);
        auto piece = makeCharaPiece(env, UnitType::player, {no, chara.atb});
        piece->x = kPictureX;
        piece->name = "giftUnit";
        row->insert(piece);
        // The handler outlives this call: it keeps `no` by value but `view` by reference, so the
        // view must live as long as the row.
        Push(g, piece, [&view, no](const platform::TapEvent&) {
            const auto params = makeParams(view.game.platform.random(), UnitType::player,
                                           std::vector<UnitEntry>{{no, 1, std::nullopt}}, 1);
            // Without parameters for the unit there is no card to show, and the tap does nothing.
            if (!params) return;
            makeStatusWindow(view, *params, view.gm.status_view(), StatusMode::Result,
                             [&view] { allDelete(*view.gm.status_view()); });
        });
        // One star per rarity step, as the prize corner and the card show it, centred above
        // the name.
        for (int s = 1; s <= chara.rare; ++s)
            placeImage(env, *row, "image/home/rare.png", kTextX + 12 * (s - (chara.rare + 1) / 2.0),
                       -14)
                ->name = "giftStar";
    } else {
        auto picture = setImage(env, *row, look.picture);
        // The height follows the width: a picture 102 wide is drawn at half size. One without
        // width is left unscaled.
        if (picture->width() > 0) picture->xScale = picture->yScale = 51 / picture->width();
        picture->x = kPictureX;
        picture->name = "giftPicture";
    }
    auto text = drawText(env, look.text, 0, 0, 12);
    text->x = kTextX;
    // A unit's name moves down to 6, leaving the space above it to the stars at -14.
    text->y = no > 0 ? 6 : 0;
    text->name = "giftText";
    row->insert(text);
    return row;
}

}  // namespace game
