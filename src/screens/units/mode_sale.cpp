/*
 * Sells picked units for gold, with at most kSaleCap in one sale. The grid's steps load the units,
 * build the pieces and draw the header, while tapPiece keeps the picks, their count and their sum
 * up to date. The header's OK button opens the popup, and the popup's OK button calls commit.
 * saleChain changes memory before the chain runs; the chain's effect then asks for a fresh load,
 * which also empties the picks.
 */
#include "screens/units/mode_sale.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/header_numbers.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/skill_data.h"
#include "rules/unit_collection.h"
#include "rules/unit_touch.h"
#include "screens/units/target_grid.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};
constexpr platform::Color kWarnRed{200, 0, 0, 255};
// The plates' texts keep this far from their edges.
constexpr double kPlateInset = 6;

// Slots count from 1, and any other slot gives 0.
int skillInSlot(const CharaRecord& chara, int slot) {
    return slot == 1 ? chara.skill1 : slot == 2 ? chara.skill2 : 0;
}

}  // namespace

// A level 5 unit of rarity 3 is worth 300 + 4 × 30 = 420, and a "SaleUp" skill of power 50 makes
// it 470. The callback receives the slot of a matching skill, from which the skill's power is
// looked up; any fraction of the power is cut off.
std::int64_t salePrice(const UnitRecord& unit) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    std::int64_t price = chara.rare * 100 + (unit.lv - 1) * chara.rare * 10;
    skillAdjFunc(std::vector<std::string>{"SaleUp"}, chara, [&](int slot, const std::string&) {
        price += static_cast<std::int64_t>(getSkillData(skillInSlot(chara, slot)).record.power);
    });
    return price;
}

// Stops at the first unit of rarity 3 or more. Indexes missing from the map are passed over, and
// an empty list gives false.
bool saleWarning(const std::map<std::string, UnitRecord>& units,
                 const std::vector<std::int64_t>& indexes) {
    for (std::int64_t index : indexes) {
        const auto it = units.find(std::to_string(index));
        if (it != units.end() && lookupCharaData(static_cast<int>(it->second.no)).rare >= 3)
            return true;
    }
    return false;
}

PaidChain ModeSale::saleChain(Game& game, const std::vector<std::int64_t>& indexes,
                              std::int64_t sum) {
    PlayState& s = game.state;
    PaidChain chain{"unitSale"};
    chain.steps.push_back(unitsDeleteStep(s.AID, indexes));
    for (std::int64_t index : indexes) s.UNITS.erase(std::to_string(index));
    // The old gold is kept for the save step, which carries the new value first and the old one
    // second. The value from addedGold goes both to memory and to the step, so the two agree.
    const std::int64_t before = s.PLAYERS ? s.PLAYERS->gold : 0;
    const AdderResult gold = addedGold(before, sum);
    if (s.PLAYERS) s.PLAYERS->gold = gold.value;
    chain.steps.push_back(ChainStep::save("players", {{"id", FieldValue(s.AID)}},
                                          {{"gold", FieldValue(gold.value)}},
                                          {{"gold", FieldValue(before)}}));
    return chain;
}

void ModeSale::init(const Post&) {
    beginVisit(now);
    enterGrid(GridScreen::Sale, 60, "image/home/title_sale.png");
    // The marks live inside the grid's layer, so this has to follow enterGrid.
    now->marks = grid->layer->newGroup();
}

// Picks hold indexes and a sum from the previous list. Without clearing them, units just sold
// would still count after the reload.
void ModeSale::loadStep() {
    loadUnits();
    now->picks.clear();
}

// New pieces start unmarked, so the picks are emptied with them; otherwise the header would count
// units that no longer look chosen.
void ModeSale::build() {
    resetViewB(*grid->headerTexts);
    grid->layer->y = grid->dy;
    now->picks.clear();
    GridBuild setup;
    setup.screen = GridScreen::Sale;
    setup.sortKey = sortKeyAt(grid->sortCase);
    setup.layer = grid->layer;
    setup.statusLayer = gm.status_view();
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    const auto lock = game.state.LOCK.value_or(std::map<std::string, bool>{});
    // This refers to two locals, so it must not be called once build has returned. The tap handler
    // captures only the view and may live longer. A unit counts as locked when its index is a key
    // in LOCK.
    setup.facts = [&parties, &lock](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        f.locked = lock.contains(std::to_string(u.index));
        return f;
    };
    setup.onTap = [this](const GridPiece& p) { tapPiece(p); };
    buildGrid(*this, grid->unitList, setup);
    // The old marks belonged to the replaced pieces, so the new ones start with an empty group.
    now->marks = grid->layer->newGroup();
}

// The price is worked out at the tap and handed to the picks, which keep the sum. A refused pick
// changes nothing in the header, so the piece only shakes and no step is set.
void ModeSale::tapPiece(const GridPiece& p) {
    const auto it = game.state.UNITS.find(std::to_string(p.index));
    if (it == game.state.UNITS.end()) return;
    switch (now->picks.toggle(p.index, salePrice(it->second), kSaleCap)) {
        case Picks::Toggle::Added:
            markChosen(*this, *now->marks, p);
            grid->step = GridStep::Header;
            break;
        case Picks::Toggle::Removed:
            unmarkChosen(*now->marks, p.index);
            grid->step = GridStep::Header;
            break;
        case Picks::Toggle::Refused:
            shakePiece(game.platform.tweens(), p.piece, p.x);
            break;
    }
}

void ModeSale::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*grid->headerTexts);
    drawUnitCount(*this, *grid->headerTexts, game.state.UNITS.size());
    double plateRight = 0;  // where the plates' right-hand texts end, inside the plates
    for (const double y : {105.0, 125.0}) {
        auto plate = setImage(env, *grid->headerTexts, "image/home/number_base.png");
        plate->xScale = plate->yScale = 0.5;
        // The x of an image is its centre, so this puts the left edge at 60. A plate 120 wide is
        // centred at 120, and its right-hand texts end at 60 + 120 − 6 = 174.
        plate->x = 60 + plate->contentWidth() / 2;
        plate->y = y;
        plateRight = 60 + plate->contentWidth() - kPlateInset;
    }
    const platform::Color qtyColour = now->picks.qty >= kSaleCap ? kRed : kDarkRed;
    auto put = [&](const std::string& text, double size, platform::Color colour, double x, double y,
                   bool right, const char* name) {
        auto t = drawText(env, text, 0, 0, size, colour, TextStyle::Plain);
        grid->headerTexts->insert(t);
        // Turns an edge into a centre: a text 20 wide that must end at 174 gets x 164, and one
        // that must start at 66 gets x 76.
        t->x = right ? x - t->contentWidth() / 2 : x + t->contentWidth() / 2;
        t->y = y;
        t->name = name;
        return t;
    };
    put(game.text("units.picked"), 12, qtyColour, 60 + kPlateInset, 105, false, "");
    // The 10 is written out here, so it has to be changed together with kSaleCap.
    put(std::to_string(now->picks.qty) + "/10", 12, qtyColour, plateRight, 105, true, "qty");
    put(game.text("sale.price"), 12, kDarkRed, 60 + kPlateInset, 125, false, "");
    // "Gold" is drawn first because its width decides where the sum ends. With the right edge at
    // 174 and a width of 24, the sum ends at 148, leaving a gap of 2.
    const double goldLeft =
        plateRight - put("Gold", 10, kDarkRed, plateRight, 125, true, "")->contentWidth();
    put(std::to_string(now->picks.sum), 12, kDarkRed, goldLeft - 2, 125, true, "sum");
    auto ok = setImage(env, *grid->headerTexts, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = 240;
    ok->y = 115;
    ok->name = "ok";
    // With nothing picked the button is grey and gets no tap handler, so the popup can't be
    // opened.
    if (now->picks.qty == 0) {
        ok->setFillColor(100, 100, 100);
    } else {
        Push(game, ok, [this](const platform::TapEvent&) { openPopup(); });
    }
    gm.nowLoadingGroup().stopFunc();
}

void ModeSale::openPopup() {
    const DrawEnv env = game.drawEnv();
    popupFrame(*this, *grid->popup, "image/ui/window_m.png");
    auto text = drawText(env, game.text("sale.confirm", {std::to_string(now->picks.sum)}), 0, 0, 12,
                         kDarkRed, TextStyle::Plain);
    grid->popup->insert(text);
    text->x = 160;
    text->y = 170 - text->contentHeight() / 2;
    int i = 0;
    for (std::int64_t index : now->picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        // Five pieces to a row, with columns and rows counted from 1 and a gap of 7/3 between
        // cells of 51. The seventh piece (i = 6) falls in column 2, row 2, at about x 106.7 and y
        // 260.2.
        const int c = i % 5 + 1;
        const int r = i / 5 + 1;
        const double x = 7.0 / 3 * c + 51 * c;
        const double y = 7.0 / 3 * r + 51 * (r - 0.5) + 230 - 51;
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
        grid->popup->insert(piece);
        piece->x = x;
        piece->y = y;
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        drawLevelLabel(*this, *grid->popup, "Lv" + std::to_string(it->second.lv), x, y);
        // Counted only for units drawn, so a missing one leaves no empty cell.
        ++i;
    }
    const bool warn = saleWarning(game.state.UNITS, now->picks.indexList);
    auto question = drawText(env, game.text("units.sure"), 0, 0, 12, kDarkRed, TextStyle::Plain);
    grid->popup->insert(question);
    question->x = 160;
    // The question moves up by 10 to make room for the warning below it.
    question->y = warn ? 300 : 310;
    if (warn) {
        auto w = drawText(env, game.text("sale.rareWarning"), 0, 0, 12, kWarnRed, TextStyle::Plain);
        grid->popup->insert(w);
        w->x = 160;
        w->y = 320;
        w->name = "warning";
    }
    popupButton(*this, *grid->popup, "image/ui/ok.png", 160, 350, "popupOk", [this] { commit(); });
    popupButton(*this, *grid->popup, "image/ui/batsu.png", 295, 120, "popupClose",
                [this] { resetViewB(*grid->popup); });
}

// The sale is already done in memory when the chain starts, so the header's gold is redrawn before
// the chain runs. The overlay started here is stopped by the effect.
void ModeSale::commit() {
    if (now->picks.indexList.empty()) return;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = saleChain(game, now->picks.indexList, now->picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    chain.effects.push_back([&g, this] {
        g.gm().nowLoadingGroup().stopFunc();
        // The screen may have been left while the chain ran.
        if (!now) return;
        resetViewB(*grid->popup);
        drawUnitQty(*this);
        // Set before the step, because build copies this offset to the layer.
        grid->dy = gridVariant(GridScreen::Sale).top;
        // A load rather than a build, since the grid's list still holds the sold units.
        grid->step = GridStep::Load;
        g.sound.play("sound/gold.wav");
    });
    game.paidChains.run(std::move(chain));
}

// The visit goes last; an effect that arrives later sees that it is gone and touches neither grid
// nor popup.
void ModeSale::final() {
    leaveGrid();
    now.reset();
}

}  // namespace game
