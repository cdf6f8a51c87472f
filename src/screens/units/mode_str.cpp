#include "screens/units/mode_str.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "rules/chara_data.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "rules/unit_touch.h"
#include "screens/units/strengthen_rules.h"
#include "screens/units/unit_update.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kOrange{255, 100, 0, 255};
constexpr platform::Color kMaxRed{255, 100, 100, 255};
constexpr platform::Color kGaugeFill{255, 200, 0, 255};
constexpr platform::Color kAfterRed{255, 50, 50, 255};
constexpr platform::Point kPopupTarget{90, 290};
constexpr double kGaugeStepMs = 10;
constexpr int kGaugeSteps = 30;

int expTypeOf(std::int64_t no) {
    return lookupCharaData(static_cast<int>(no)).expType.value_or(0);
}

}  // namespace

PaidChain ModeStr::strengthenChain(Game& game, std::int64_t target,
                                   const std::vector<std::int64_t>& materials, std::int64_t sum) {
    PlayState& s = game.state;
    PaidChain chain{"strengthen"};
    const auto it = s.UNITS.find(std::to_string(target));
    if (it == s.UNITS.end()) return chain;
    std::vector<std::int64_t> fed;
    for (std::int64_t index : materials)
        if (index != target && s.UNITS.contains(std::to_string(index))) fed.push_back(index);
    const UnitRecord before = it->second;
    const std::int64_t added = choiceExp(s.UNITS, fed, static_cast<int>(before.no));
    chain.steps.push_back(goldPaidStep(s, sum));
    chain.steps.push_back(unitsDeleteStep(s.AID, fed));
    for (std::int64_t index : fed) s.UNITS.erase(std::to_string(index));
    const LevelProgress after = strengthenLevelUp(before, added);
    it->second.lv = after.lv;
    it->second.exp = after.exp;
    chain.steps.push_back(unitUpdateStep(
        s.AID, target, {{"lv", FieldValue(before.lv)}, {"exp", FieldValue(before.exp)}},
        {{"lv", FieldValue(after.lv)}, {"exp", FieldValue(after.exp)}}));
    return chain;
}

void ModeStr::init(const Post& post) {
    makeMenu(*this, "set");
    selectIndex.reset();
    if (post.is_object() && post.contains("index") && post["index"].is_number_integer())
        selectIndex = post["index"].get<std::int64_t>();
    if (!target()) selectIndex.reset();
    enterGrid(GridScreen::StrTarget, 85, "image/home/title_str.png");
    marks_ = grid_->newGroup();
    popupTexts_ = gm.camera()->newGroup();
}

void ModeStr::selectCalc() {
    picks.selectCalc();
    const UnitRecord* t = target();
    if (!t) {
        afterLv = 0;
        addEXP = 0;
        return;
    }
    addEXP = choiceExp(game.state.UNITS, picks.indexList, static_cast<int>(t->no));
    afterLv = strengthenLevelUp(*t, addEXP).lv;
}

void ModeStr::build() {
    buildTargetGrid(GridScreen::StrTarget, GridScreen::StrMaterial, [](const UnitRecord& u) {
        return u.lv >= getLvCap(u) ? std::string("LvMAX") : "Lv" + std::to_string(u.lv);
    });
    selectCalc();
}

void ModeStr::tapMaterial(const GridPiece& p) {
    const UnitRecord* t = target();
    if (!t || !toggleMaterial(p, strengthenPrice(*t), kStrengthenCap)) return;
    selectCalc();
    mode = 3;
}

void ModeStr::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*headerTexts_);
    drawUnitCount(*this, *headerTexts_, game.state.UNITS.size());
    const UnitRecord* t = target();
    if (!t) {
        putText(env, *headerTexts_, "強化したいユニットを選択", 12, std::nullopt, 160, 120,
                "guide");
        gm.nowLoadingGroup().stopFunc();
        return;
    }
    putText(env, *headerTexts_, "素材にしたいユニットを選択", 12, std::nullopt, 160, 95, "guide");
    drawTargetPiece();
    // At the piece's bottom: the level's right edge 5 points left of its centre, the level
    // reached with the materials (orange) from 5 points right of it, the small arrow between.
    const NumStyle font{.prefix = "lv_", .spacing = 6, .scale = 0.4, .rgba = {}};
    auto level = headerTexts_->newGroup();
    drawNumOld(env, *level, "Lv" + std::to_string(t->lv), 0, 122.5 + 24, NumAlign::Right, font);
    if (level->numChildren() > 0) level->x = 40 - 5 - level->childBounds().xMax;
    NumStyle orange = font;
    orange.rgba = kOrange;
    auto preview = headerTexts_->newGroup();
    preview->name = "afterLv";
    drawNumOld(env, *preview, std::to_string(afterLv), 0, 122.5 + 24, NumAlign::Right, orange);
    if (preview->numChildren() > 0) preview->x = 40 + 5 - preview->childBounds().xMin;
    auto arrow = setImage(env, *headerTexts_, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.25;
    arrow->x = 40;
    arrow->y = 122.5 + 24;
    drawPickPlates(kStrengthenCap, true, [this] { openPopup(); });
    gm.nowLoadingGroup().stopFunc();
}

void ModeStr::openPopup() {
    const UnitRecord* t = target();
    if (!t) return;
    const DrawEnv env = game.drawEnv();
    popupFrame(*this, *popup_, "image/ui/window_l.png");
    resetViewB(*popupTexts_);
    popupPieces_.clear();
    putText(env, *popupTexts_, "選択したユニットを強化素材に使います", 12, kDarkRed, 160, 100);
    putText(env, *popupTexts_, "強化費用" + std::to_string(picks.sum) + "Gold", 12, kDarkRed, 160,
            120);
    question_ =
        putText(env, *popupTexts_, "本当によろしいですか？", 12, kDarkRed, 160, 365, "question");
    const int targetNo = static_cast<int>(t->no);
    int i = 0;
    for (std::int64_t index : picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        const platform::Point c = popupPieceCentre(i++, 185);
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
        popupTexts_->insert(piece);
        piece->x = c.x;
        piece->y = c.y;
        piece->name = "material_" + std::to_string(index);
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        auto label = popupTexts_->newGroup();
        drawLevelLabel(*this, *label, "Lv" + std::to_string(it->second.lv), c.x, c.y);
        if (checkSameAtb(no, targetNo)) {
            auto bonus = setImage(env, *label, "image/home/exp_bonus.png");
            bonus->xScale = bonus->yScale = 0.5;
            bonus->x = c.x - 15;
            bonus->y = c.y - 15;
        }
        popupPieces_.push_back(piece);
        popupPieces_.push_back(label);
    }
    auto targetPiece = makeCharaPiece(env, "player", {targetNo, lookupCharaData(targetNo).atb});
    popupTexts_->insert(targetPiece);
    targetPiece->x = kPopupTarget.x;
    targetPiece->y = kPopupTarget.y;
    auto arrow = setImage(env, *popupTexts_, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.5;
    arrow->rotation = 270;
    arrow->x = 90;
    arrow->y = 250;
    auto gain = putText(env, *popupTexts_, "獲得EXP " + std::to_string(addEXP), 12, kDarkRed, 0,
                        250, "addExp");
    gain->x = 110 + gain->contentWidth() / 2;

    beforeLv = static_cast<int>(t->lv);
    beforeEXP = t->exp;
    exp = 0;
    gauge_ = makeGauge(*popupTexts_, 150, 10,
                       {platform::Color{0, 0, 0, 255}, platform::Color{0, 0, 0, 255}});
    updateGauge(static_cast<double>(beforeEXP),
                std::max(1, getExpTable(expTypeOf(t->no), beforeLv)), *gauge_,
                platform::Point{160, 345}, kGaugeFill);
    putText(env, *popupTexts_, "Lv", 15, std::nullopt, 50, 345);
    lvDraw();
    expDraw(beforeEXP, getExpTable(expTypeOf(t->no), beforeLv));
    const CharaPrams before = setCharaPrams(targetNo, beforeLv);
    beforeHp_ = before.hp;
    beforeAttack_ = before.attack;

    popupOk_ = popupButton(*this, *popupTexts_, "image/ui/ok.png", 160, 395, "popupOk",
                           [this] { commit(); });
    popupButton(*this, *popupTexts_, "image/ui/batsu.png", 295, 70, "popupClose", [this] {
        resetViewB(*popup_);
        resetViewB(*popupTexts_);
        popupPieces_.clear();
    });
}

void ModeStr::lvDraw(bool max) {
    lvText_ = del(lvText_);
    auto t = drawText(game.drawEnv(), max ? std::string("MAX") : std::to_string(beforeLv), 0, 0, 15,
                      max ? std::optional(kMaxRed) : std::nullopt, TextStyle::Plain);
    popupTexts_->insert(t);
    t->x = 60 + t->contentWidth() / 2;
    t->y = 345;
    t->name = "lvText";
    lvText_ = t;
}

void ModeStr::expDraw(std::int64_t value, std::int64_t need) {
    expText_ = del(expText_);
    if (value == 0 && need == 0) return;
    auto t = drawText(game.drawEnv(), std::to_string(value) + "/" + std::to_string(need), 0, 0, 12,
                      kDarkRed, TextStyle::Plain);
    popupTexts_->insert(t);
    t->x = 235 - t->contentWidth() / 2;
    t->y = 330;
    t->name = "expText";
    expText_ = t;
}

void ModeStr::lvup() {
    ++lvups;
    game.sound.play("sound/gard.wav");
    riseAndFade("image/ui/lvup.png", 345, 315, "lvup");
}

void ModeStr::newSkill() {
    ++newSkills;
    riseAndFade("image/ui/getskill.png", 290, 285, "newSkill");
}

void ModeStr::riseAndFade(const std::string& image, double y, double toY, const std::string& name) {
    auto img = setImage(game.drawEnv(), *popupTexts_, image);
    img->xScale = img->yScale = 0.5;
    img->x = 250;
    img->y = y;
    img->name = name;
    std::weak_ptr<platform::DisplayObject> weak = img;
    platform::TweenParams move;
    move.props = {{"y", toY}};
    move.time = 1000;
    move.onComplete = [weak] {
        if (auto p = weak.lock()) p->removeSelf();
    };
    visit().to(img, std::move(move));
    platform::TweenParams fade;
    fade.props = {{"alpha", 0}};
    fade.time = 300;
    fade.delay = 700;
    visit().to(img, std::move(fade));
}

void ModeStr::commit() {
    const UnitRecord* t = target();
    if (!t || picks.indexList.empty() || animating || !allOwned(game.state.UNITS, picks.indexList))
        return;
    if (question_) question_->isVisible = false;
    if (popupOk_) popupOk_->isVisible = false;
    const std::int64_t index = t->index;
    gaugeNo_ = static_cast<int>(t->no);
    exp = choiceExp(game.state.UNITS, picks.indexList, gaugeNo_);
    animating = true;
    lvups = 0;
    newSkills = 0;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = strengthenChain(game, index, picks.indexList, picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    chain.effects.push_back([&g, this, index, name = viewName()] {
        g.gm().nowLoadingGroup().stopFunc();
        // The screen may have been left while the chain ran.
        if (!g.gm().nowView() || g.gm().nowView()->viewName() != name) return;
        drawUnitQty(*this);
        if (const UnitRecord* u = target()) saveLeaderOf(g, index, u->no, u->lv);
        const DrawEnv env = g.drawEnv();
        veil_ = del(veil_);
        auto veil = gm.button_ui()->newRect(160, 240, 320, 480);
        veil->alpha = 0;
        veil->isHitTestable = true;
        veil->name = "commitVeil";
        veil->addTouchListener([](const platform::TouchEvent&) { return true; });
        veil->addTapListener([this](const platform::TapEvent&) {
            if (animating) return true;
            game.sound.play("sound/click.wav");
            resetViewB(*popup_);
            resetViewB(*popupTexts_);
            popupPieces_.clear();
            veil_ = del(veil_);
            return true;
        });
        veil_ = veil;
        bool aurasSent = false;
        for (std::size_t i = 0; i + 1 < popupPieces_.size(); i += 2) {
            auto piece = popupPieces_[i];
            popupPieces_[i + 1] = del(popupPieces_[i + 1]);
            if (!platform::alive(piece)) continue;
            auto aura = setImage(env, *popupTexts_, "image/ui/exp_aura.png");
            aura->xScale = aura->yScale = 0.5;
            aura->x = piece->x;
            aura->y = piece->y;
            aura->alpha = 0;
            aura->name = "aura";
            platform::TweenParams out;
            out.props = {{"alpha", 0}};
            out.time = 200;
            std::weak_ptr<platform::DisplayObject> weakPiece = piece;
            out.onComplete = [weakPiece] {
                if (auto p = weakPiece.lock()) p->removeSelf();
            };
            visit().to(piece, std::move(out));
            std::weak_ptr<platform::DisplayObject> weakAura = aura;
            platform::TweenParams in;
            in.props = {{"alpha", 1}};
            in.time = 200;
            const bool first = !aurasSent;
            aurasSent = true;
            in.onComplete = [this, weakAura, first] {
                auto a = weakAura.lock();
                if (!a) return;
                platform::TweenParams fly;
                fly.props = {{"x", kPopupTarget.x}, {"y", kPopupTarget.y}};
                fly.time = 400;
                fly.onComplete = [this, weakAura, first] {
                    if (auto p = weakAura.lock()) p->removeSelf();
                    // The first aura's arrival at the target starts the gauge.
                    if (first) gaugeStep();
                };
                visit().to(a, std::move(fly));
            };
            visit().to(aura, std::move(in));
        }
        popupPieces_.clear();
        // Without a piece to send an aura from, the gauge runs at once. The auras live in
        // the popup, which is cleared only after the gauge has finished or with the screen.
        if (!aurasSent) gaugeStep();
        mode = 2;
    });
    game.paidChains.run(std::move(chain));
}

void ModeStr::gaugeStep() {
    const auto it = game.state.UNITS.find(selectIndex ? std::to_string(*selectIndex) : "");
    const CharaRecord chara = lookupCharaData(gaugeNo_);
    const std::int64_t limit = it != game.state.UNITS.end() ? it->second.limit : 0;
    const int cap = static_cast<int>(chara.lvmax.value_or(0) + limit);
    const int type = chara.expType.value_or(0);
    if (beforeLv >= cap) {
        lvDraw(true);
        expDraw(0, 0);
        dropTarget();
        finishGauge();
        return;
    }
    if (exp <= 0) {
        mode = 2;
        finishGauge();
        return;
    }
    std::int64_t need = getExpTable(type, beforeLv);
    const std::int64_t step = std::min<std::int64_t>(
        std::max<std::int64_t>(1, (need + kGaugeSteps - 1) / kGaugeSteps), exp);
    exp -= step;
    beforeEXP += step;
    if (beforeEXP >= need) {
        beforeEXP -= need;
        ++beforeLv;
        lvDraw();
        need = getExpTable(type, beforeLv);
        expDraw(0, need);
        lvup();
        for (const int at : {chara.skill1lv, chara.skill2lv, getSpGetLv(gaugeNo_)})
            if (at == beforeLv) newSkill();
    } else {
        expDraw(beforeEXP, need);
    }
    if (beforeLv >= cap) beforeEXP = need;
    if (gauge_)
        updateGauge(static_cast<double>(beforeEXP),
                    static_cast<double>(std::max<std::int64_t>(1, need)), *gauge_,
                    platform::Point{160, 345}, kGaugeFill);
    visit().delay(kGaugeStepMs, [this] { gaugeStep(); });
}

void ModeStr::finishGauge() {
    animating = false;
    if (popupOk_) popupOk_->isVisible = true;
    const DrawEnv env = game.drawEnv();
    // The target as the gauge left it (reaching the cap drops the choice).
    const CharaPrams now = setCharaPrams(gaugeNo_, beforeLv);
    const int hp = now.hp;
    const int attack = now.attack;
    // Each column starts at its x: the label, the value before, the arrow, the value after.
    auto at = [&](const std::string& text, std::optional<platform::Color> colour, double left,
                  double y, const char* name = "") {
        auto t = putText(env, *popupTexts_, text, 12, colour, left, y, name);
        t->x = left + t->contentWidth() / 2;
    };
    auto line = [&](const char* label, int before, int after, double y, const char* name) {
        at(label, kDarkRed, 130, y);
        at(std::to_string(before), kDarkRed, 175, y);
        at("→", kDarkRed, 220, y);
        at(std::to_string(after), after > before ? kAfterRed : kDarkRed, 235, y, name);
    };
    line("HP", beforeHp_, hp, 275, "afterHp");
    line("攻撃力", beforeAttack_, attack, 290, "afterAttack");
}

void ModeStr::final() {
    veil_ = del(veil_);
    if (popupTexts_) allDelete(*popupTexts_);
    popupTexts_ = del(popupTexts_);
    leaveGrid();
    marks_ = nullptr;
    selectIndex.reset();
    popupPieces_.clear();
    gauge_.reset();
    lvText_ = expText_ = popupOk_ = question_ = nullptr;
    picks.clear();
    animating = false;
}

}  // namespace game
