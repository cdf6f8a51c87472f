#include "screens/units/mode_over_limits.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "rules/unit_touch.h"
#include "screens/units/limit_break_rules.h"
#include "screens/units/unit_update.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};

std::string capLabel(const UnitRecord& u) {
    return "MAX" + std::to_string(getLvCap(u));
}

}  // namespace

PaidChain ModeOverLimits::limitBreakChain(Game& game, std::int64_t target,
                                          const std::vector<std::int64_t>& materials,
                                          std::int64_t sum) {
    PlayState& s = game.state;
    PaidChain chain{"limitBreak"};
    const auto it = s.UNITS.find(std::to_string(target));
    if (it == s.UNITS.end()) return chain;
    std::vector<std::int64_t> used;
    for (std::int64_t index : materials)
        if (index != target && s.UNITS.contains(std::to_string(index))) used.push_back(index);
    const std::int64_t before = it->second.limit;
    chain.steps.push_back(goldPaidStep(s, sum));
    chain.steps.push_back(unitsDeleteStep(s.AID, used));
    for (std::int64_t index : used) s.UNITS.erase(std::to_string(index));
    it->second.limit = before + 1;
    chain.steps.push_back(unitUpdateStep(s.AID, target, {{"limit", FieldValue(before)}},
                                         {{"limit", FieldValue(before + 1)}}));
    return chain;
}

const UnitRecord* ModeOverLimits::target() const {
    if (!selectIndex) return nullptr;
    const auto it = game.state.UNITS.find(std::to_string(*selectIndex));
    return it == game.state.UNITS.end() ? nullptr : &it->second;
}

void ModeOverLimits::init(const Post&) {
    makeMenu(*this, "set");
    selectIndex.reset();
    required = 0;
    enterGrid(GridScreen::OverTarget, 85, "image/home/title_over_limit.png");
    marks_ = grid_->newGroup();
}

void ModeOverLimits::play(const platform::FrameEvent&) {
    if (mode == 1) {
        gm.nowLoadingGroup().playFunc();
        reloadLock(*this);
        mode = 2;
    } else if (mode == 2) {
        build();
        mode = 3;
    } else if (mode == 3) {
        mode = 0;
        drawHeader();
    }
}

void ModeOverLimits::back() {
    if (!selectIndex) {
        GridView::back();
        return;
    }
    dropTarget();
}

void ModeOverLimits::dropTarget() {
    selectIndex.reset();
    required = 0;
    dy_ = gridVariant(GridScreen::OverTarget).top;
    mode = 2;
}

void ModeOverLimits::build() {
    grid_->y = dy_;
    picks.clear();
    const auto& lock = game.state.LOCK ? *game.state.LOCK : reloadLock(*this);
    const std::optional<std::int64_t> chosen = selectIndex;
    unitList = gridUnitList(game.state.UNITS, sortKeyAt(sortCase), lock,
                            [chosen](const UnitRecord& u) { return !chosen || u.index != *chosen; });
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    const UnitRecord* t = target();
    const std::int64_t targetNo = t ? t->no : 0;
    GridBuild setup;
    setup.screen = t ? GridScreen::OverMaterial : GridScreen::OverTarget;
    setup.sortKey = sortKeyAt(sortCase);
    setup.layer = grid_;
    setup.statusLayer = gm.status_view();
    setup.facts = [&parties, &lock, targetNo](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        f.locked = lock.contains(std::to_string(u.index));
        f.atLimitCap = getLvCap(u) >= kLimitBreakTop;
        f.otherChara = u.no != targetNo;
        return f;
    };
    setup.levelText = capLabel;
    setup.onTap = [this](const GridPiece& p) { tapPiece(p); };
    buildGrid(*this, unitList, setup);
    marks_ = grid_->newGroup();
}

void ModeOverLimits::tapPiece(const GridPiece& p) {
    if (!selectIndex) {
        const auto it = game.state.UNITS.find(std::to_string(p.index));
        if (it == game.state.UNITS.end()) return;
        selectIndex = p.index;
        required = limitBreakRequired(static_cast<int>(it->second.no));
        dy_ = gridVariant(GridScreen::OverTarget).top;
        mode = 2;
        return;
    }
    const UnitRecord* t = target();
    if (!t) return;
    switch (picks.toggle(p.index, limitBreakPrice(*t), required)) {
        case Picks::Toggle::Added:
            markChosen(*this, *marks_, p);
            break;
        case Picks::Toggle::Removed:
            unmarkChosen(*marks_, p.index);
            break;
        case Picks::Toggle::Refused:
            shakePiece(game.platform.tweens(), p.piece, p.x);
            return;
    }
    mode = 3;
}

void ModeOverLimits::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*headerTexts_);
    drawUnitCount(*this, *headerTexts_, game.state.UNITS.size());
    auto put = [&](const std::string& text, double size, std::optional<platform::Color> colour,
                   double x, double y, int align, const char* name) {
        auto t = drawText(env, text, 0, 0, size, colour, TextStyle::Plain);
        headerTexts_->insert(t);
        t->x = align < 0 ? x + t->contentWidth() / 2 : align > 0 ? x - t->contentWidth() / 2 : x;
        t->y = y;
        t->name = name;
    };
    const UnitRecord* t = target();
    if (!t) {
        put("Lvの限界を引き上げたいユニットを選択", 12, std::nullopt, 160, 120, 0, "guide");
        gm.nowLoadingGroup().stopFunc();
        return;
    }
    put("素材ユニット選択 (必要数 " + std::to_string(required) + ")", 12, std::nullopt, 160, 95,
        0, "guide");
    const int no = static_cast<int>(t->no);
    auto piece = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
    headerTexts_->insert(piece);
    piece->x = 40;
    piece->y = 122.5;
    piece->name = "target";
    setTouchStatus(*this, piece, gm.status_view(), std::to_string(t->index));
    drawLevelLabel(*this, *headerTexts_, capLabel(*t), 40, 122.5);
    const auto& lock = game.state.LOCK ? *game.state.LOCK : std::map<std::string, bool>{};
    if (lock.contains(std::to_string(t->index))) drawLockKey(*this, *headerTexts_, 40, 122.5);
    auto arrow = setImage(env, *headerTexts_, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.5;
    arrow->x = 87;
    arrow->y = 125;
    for (const double y : {115.0, 135.0}) {
        auto plate = setImage(env, *headerTexts_, "image/home/number_base.png");
        plate->xScale = plate->yScale = 0.5;
        plate->x = 110 + plate->contentWidth() / 2;
        plate->y = y;
    }
    const std::int64_t gold = game.state.PLAYERS ? game.state.PLAYERS->gold : 0;
    const platform::Color qtyColour = picks.qty >= required ? kRed : kDarkRed;
    const platform::Color sumColour = picks.sum > gold ? kRed : kDarkRed;
    put("選択", 12, qtyColour, 116, 115, -1, "");
    put(std::to_string(picks.qty) + "/" + std::to_string(required), 12, qtyColour, 240, 115, 1,
        "qty");
    put("費用", 12, sumColour, 116, 135, -1, "");
    put("Gold", 10, sumColour, 240, 135, 1, "");
    put(std::to_string(picks.sum), 12, sumColour, 215, 135, 1, "sum");
    auto ok = setImage(env, *headerTexts_, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = 275;
    ok->y = 125;
    ok->name = "ok";
    if (picks.qty < required || picks.sum > gold) {
        ok->setFillColor(100, 100, 100);
    } else {
        Push(game, ok, [this](const platform::TapEvent&) { openPopup(); });
    }
    gm.nowLoadingGroup().stopFunc();
}

void ModeOverLimits::openPopup() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*popup_);
    auto veil = popup_->newRect(160, 240, 320, 480);
    veil->setFillColor(0, 0, 0);
    veil->alpha = 150.0 / 255;
    swallowTouches(*veil);
    auto window = setImage(env, *popup_, "image/ui/window_m.png");
    window->xScale = window->yScale = 0.5;
    window->x = 160;
    window->y = 240;
    auto text = drawText(env,
                         "選択したユニットを限界突破素材に使います\n合成費用" +
                             std::to_string(picks.sum) + "Gold 最大レベル+1",
                         0, 0, 12, kDarkRed, TextStyle::Plain);
    popup_->insert(text);
    text->x = 162;
    text->y = 170 - text->contentHeight() / 2;
    int i = 0;
    for (std::int64_t index : picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        const platform::Point c = popupPieceCentre(i++, 230);
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
        popup_->insert(piece);
        piece->x = c.x;
        piece->y = c.y;
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        drawLevelLabel(*this, *popup_, "Lv" + std::to_string(it->second.lv), c.x, c.y);
    }
    auto question = drawText(env, "本当によろしいですか？", 0, 0, 12, kDarkRed, TextStyle::Plain);
    popup_->insert(question);
    question->x = 160;
    question->y = 310;
    auto ok = setImage(env, *popup_, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = 160;
    ok->y = 350;
    ok->name = "popupOk";
    Push(game, ok, [this](const platform::TapEvent&) { commit(); });
    auto close = setImage(env, *popup_, "image/ui/batsu.png");
    close->xScale = close->yScale = 0.5;
    close->x = 295;
    close->y = 120;
    close->name = "popupClose";
    Push(game, close, [this](const platform::TapEvent&) { resetViewB(*popup_); });
}

void ModeOverLimits::commit() {
    const UnitRecord* t = target();
    if (!t || picks.qty < required) return;
    const std::int64_t index = t->index;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = limitBreakChain(game, index, picks.indexList, picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    chain.effects.push_back([&g, this, index, name = viewName()] {
        g.gm().nowLoadingGroup().stopFunc();
        if (!g.gm().nowView() || g.gm().nowView()->viewName() != name) return;
        resetViewB(*popup_);
        drawUnitQty(*this);
        const auto it = g.state.UNITS.find(std::to_string(index));
        if (it != g.state.UNITS.end()) {
            const int cap = getLvCap(it->second);
            MessageContent message;
            message.souce = {lookupCharaData(static_cast<int>(it->second.no)).name +
                             "の最大Lvが\n" + std::to_string(cap) + "になりました!"};
            makeMessage(*this, std::move(message));
            if (cap >= kLimitBreakTop) {
                selectIndex.reset();
                required = 0;
            }
        }
        dy_ = gridVariant(GridScreen::OverTarget).top;
        mode = 2;
    });
    game.paidChains.run(std::move(chain));
}

void ModeOverLimits::final() {
    leaveGrid();
    marks_ = nullptr;
    picks.clear();
    selectIndex.reset();
}

}  // namespace game
