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

int skillInSlot(const CharaRecord& chara, int slot) {
    return slot == 1 ? chara.skill1 : slot == 2 ? chara.skill2 : 0;
}

}  // namespace

std::int64_t salePrice(const UnitRecord& unit) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    std::int64_t price = chara.rare * 100 + (unit.lv - 1) * chara.rare * 10;
    skillAdjFunc(std::vector<std::string>{"SaleUp"}, chara, [&](int slot, const std::string&) {
        price += static_cast<std::int64_t>(getSkillData(skillInSlot(chara, slot)).record.power);
    });
    return price;
}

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
    const std::int64_t before = s.PLAYERS ? s.PLAYERS->gold : 0;
    const AdderResult gold = addedGold(before, sum);
    if (s.PLAYERS) s.PLAYERS->gold = gold.value;
    chain.steps.push_back(ChainStep::save("players", {{"id", FieldValue(s.AID)}},
                                          {{"gold", FieldValue(gold.value)}},
                                          {{"gold", FieldValue(before)}}));
    return chain;
}

void ModeSale::init(const Post&) {
    enterGrid(GridScreen::Sale, 60, "image/home/title_sale.png");
    marks_ = grid_->newGroup();
}

void ModeSale::play(const platform::FrameEvent&) {
    if (mode == 1) {
        loadUnits();
        picks.clear();
        mode = 2;
    } else if (mode == 2) {
        build();
        mode = 3;
    } else if (mode == 3) {
        mode = 0;
        drawHeader();
    }
}

void ModeSale::build() {
    resetViewB(*headerTexts_);
    grid_->y = dy_;
    picks.clear();
    GridBuild setup;
    setup.screen = GridScreen::Sale;
    setup.sortKey = sortKeyAt(sortCase);
    setup.layer = grid_;
    setup.statusLayer = gm.status_view();
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    const auto lock = game.state.LOCK.value_or(std::map<std::string, bool>{});
    setup.facts = [&parties, &lock](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        f.locked = lock.contains(std::to_string(u.index));
        return f;
    };
    setup.onTap = [this](const GridPiece& p) { tapPiece(p); };
    buildGrid(*this, unitList, setup);
    marks_ = grid_->newGroup();
}

void ModeSale::tapPiece(const GridPiece& p) {
    const auto it = game.state.UNITS.find(std::to_string(p.index));
    if (it == game.state.UNITS.end()) return;
    switch (picks.toggle(p.index, salePrice(it->second), kSaleCap)) {
        case Picks::Toggle::Added:
            markChosen(*this, *marks_, p);
            mode = 3;
            break;
        case Picks::Toggle::Removed:
            unmarkChosen(*marks_, p.index);
            mode = 3;
            break;
        case Picks::Toggle::Refused:
            shakePiece(game.platform.tweens(), p.piece, p.x);
            break;
    }
}

void ModeSale::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*headerTexts_);
    drawUnitCount(*this, *headerTexts_, game.state.UNITS.size());
    double plateRight = 0;  // where the plates' right-hand texts end, inside the plates
    for (const double y : {105.0, 125.0}) {
        auto plate = setImage(env, *headerTexts_, "image/home/number_base.png");
        plate->xScale = plate->yScale = 0.5;
        plate->x = 60 + plate->contentWidth() / 2;
        plate->y = y;
        plateRight = 60 + plate->contentWidth() - kPlateInset;
    }
    const platform::Color qtyColour = picks.qty >= kSaleCap ? kRed : kDarkRed;
    auto put = [&](const std::string& text, double size, platform::Color colour, double x, double y,
                   bool right, const char* name) {
        auto t = drawText(env, text, 0, 0, size, colour, TextStyle::Plain);
        headerTexts_->insert(t);
        t->x = right ? x - t->contentWidth() / 2 : x + t->contentWidth() / 2;
        t->y = y;
        t->name = name;
        return t;
    };
    put("選択", 12, qtyColour, 60 + kPlateInset, 105, false, "");
    put(std::to_string(picks.qty) + "/10", 12, qtyColour, plateRight, 105, true, "qty");
    put("売価", 12, kDarkRed, 60 + kPlateInset, 125, false, "");
    const double goldLeft =
        plateRight - put("Gold", 10, kDarkRed, plateRight, 125, true, "")->contentWidth();
    put(std::to_string(picks.sum), 12, kDarkRed, goldLeft - 2, 125, true, "sum");
    auto ok = setImage(env, *headerTexts_, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = 240;
    ok->y = 115;
    ok->name = "ok";
    if (picks.qty == 0) {
        ok->setFillColor(100, 100, 100);
    } else {
        Push(game, ok, [this](const platform::TapEvent&) { openPopup(); });
    }
    gm.nowLoadingGroup().stopFunc();
}

void ModeSale::openPopup() {
    const DrawEnv env = game.drawEnv();
    popupFrame(*this, *popup_, "image/ui/window_m.png");
    auto text =
        drawText(env, "選択したユニットを\n" + std::to_string(picks.sum) + "Goldで売却します", 0, 0,
                 12, kDarkRed, TextStyle::Plain);
    popup_->insert(text);
    text->x = 160;
    text->y = 170 - text->contentHeight() / 2;
    int i = 0;
    for (std::int64_t index : picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        const int c = i % 5 + 1;
        const int r = i / 5 + 1;
        const double x = 7.0 / 3 * c + 51 * c;
        const double y = 7.0 / 3 * r + 51 * (r - 0.5) + 230 - 51;
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
        popup_->insert(piece);
        piece->x = x;
        piece->y = y;
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        drawLevelLabel(*this, *popup_, "Lv" + std::to_string(it->second.lv), x, y);
        ++i;
    }
    const bool warn = saleWarning(game.state.UNITS, picks.indexList);
    auto question = drawText(env, "本当によろしいですか？", 0, 0, 12, kDarkRed, TextStyle::Plain);
    popup_->insert(question);
    question->x = 160;
    question->y = warn ? 300 : 310;
    if (warn) {
        auto w = drawText(env, "※レア3以上が含まれています", 0, 0, 12, kWarnRed, TextStyle::Plain);
        popup_->insert(w);
        w->x = 160;
        w->y = 320;
        w->name = "warning";
    }
    popupButton(*this, *popup_, "image/ui/ok.png", 160, 350, "popupOk", [this] { commit(); });
    popupButton(*this, *popup_, "image/ui/batsu.png", 295, 120, "popupClose",
                [this] { resetViewB(*popup_); });
}

void ModeSale::commit() {
    if (picks.indexList.empty()) return;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = saleChain(game, picks.indexList, picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    chain.effects.push_back([&g, this, name = viewName()] {
        g.gm().nowLoadingGroup().stopFunc();
        // The screen may have been left while the chain ran.
        if (!g.gm().nowView() || g.gm().nowView()->viewName() != name) return;
        resetViewB(*popup_);
        drawUnitQty(*this);
        dy_ = gridVariant(GridScreen::Sale).top;
        mode = 1;
        g.sound.play("sound/gold.wav");
    });
    game.paidChains.run(std::move(chain));
}

void ModeSale::final() {
    leaveGrid();
    marks_ = nullptr;
    picks.clear();
}

}  // namespace game
