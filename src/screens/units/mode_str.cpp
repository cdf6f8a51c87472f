/*
 * Feeds picked units to one target for experience and plays the result as a gauge in the popup.
 * selectCalc keeps the preview in step with the picks, and openPopup stores the level and
 * experience the gauge starts from. commit writes the final result to memory through
 * strengthenChain before the chain runs, so the gauge is only a replay from those stored values.
 * The chain's effect sends auras from the materials to the target; the first to arrive starts
 * gaugeStep, which repeats itself until finishGauge.
 */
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
// Used both to place the target's piece and as the point the auras fly to, so the two stay
// together.
constexpr platform::Point kPopupTarget{90, 290};
constexpr double kGaugeStepMs = 10;
// A level is split into at most this many steps, so at 10 ms each a whole level fills in about 300
// ms or less.
constexpr int kGaugeSteps = 30;

int expTypeOf(std::int64_t no) {
    return lookupCharaData(static_cast<int>(no)).expType.value_or(0);
}

}  // namespace

// An unknown target gives a chain without steps and no change in memory. Otherwise UNITS holds the
// final level and experience on return, before any step has been run.
PaidChain ModeStr::strengthenChain(Game& game, std::int64_t target,
                                   const std::vector<std::int64_t>& materials, std::int64_t sum) {
    PlayState& s = game.state;
    PaidChain chain{"strengthen"};
    const auto it = s.UNITS.find(std::to_string(target));
    if (it == s.UNITS.end()) return chain;
    std::vector<std::int64_t> fed;
    // Leaves out the target itself and units no longer owned, so neither is deleted nor adds
    // experience.
    for (std::int64_t index : materials)
        if (index != target && s.UNITS.contains(std::to_string(index))) fed.push_back(index);
    // A copy, not a reference: the record is overwritten below, and the update step still needs
    // the old level and experience.
    const UnitRecord before = it->second;
    // Must come before the erase, because the experience is worked out from the materials' records
    // in UNITS.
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

// The post may carry an integer "index" to open with that unit as the target. A missing index or
// one of another type is ignored, and the screen starts without a target.
void ModeStr::init(const Post& post) {
    makeMenu(*this, "set");
    beginVisit(now);
    std::optional<std::int64_t> index;
    if (post.is_object() && post.contains("index") && post["index"].is_number_integer())
        index = post["index"].get<std::int64_t>();
    enterTargetGrid(index, GridScreen::StrTarget, 85, "image/home/title_str.png");
    // The popup's contents live in this group, apart from the frame in grid->popup, so closing has
    // to empty both.
    now->popupTexts = gm.camera()->newGroup();
}

// Refreshes the picks' own totals first, then the experience gained and the level it leads to.
// Without a target both are 0. Call it after each change of picks or target, since the header and
// the popup only read the stored results.
void ModeStr::selectCalc() {
    choice->picks.selectCalc();
    const UnitRecord* t = target();
    if (!t) {
        now->afterLv = 0;
        now->addEXP = 0;
        return;
    }
    now->addEXP = choiceExp(game.state.UNITS, choice->picks.indexList, static_cast<int>(t->no));
    now->afterLv = strengthenLevelUp(*t, now->addEXP).lv;
}

void ModeStr::build() {
    buildTargetGrid(GridScreen::StrTarget, GridScreen::StrMaterial, [](const UnitRecord& u) {
        return u.lv >= getLvCap(u) ? std::string("LvMAX") : "Lv" + std::to_string(u.lv);
    });
    // Runs after the grid is built, so the preview matches the target and the picks as the build
    // leaves them.
    selectCalc();
}

void ModeStr::tapMaterial(const GridPiece& p) {
    const UnitRecord* t = target();
    if (!t || !toggleMaterial(p, strengthenPrice(*t), kStrengthenCap)) return;
    // Has to come before the header is drawn, which reads the new afterLv.
    selectCalc();
    grid->step = GridStep::Header;
}

void ModeStr::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*grid->headerTexts);
    drawUnitCount(*this, *grid->headerTexts, game.state.UNITS.size());
    const UnitRecord* t = target();
    if (!t) {
        putText(env, *grid->headerTexts, game.text("str.pickTarget"), 12, std::nullopt, 160, 120,
                "guide");
        gm.nowLoadingGroup().stopFunc();
        return;
    }
    putText(env, *grid->headerTexts, game.text("str.pickMaterials"), 12, std::nullopt, 160, 95,
            "guide");
    drawTargetPiece();
    // At the piece's bottom: the level's right edge 5 points left of its centre, the level
    // reached with the materials (orange) from 5 points right of it, the small arrow between.
    const NumStyle font{.prefix = "lv_", .spacing = 6, .scale = 0.4, .rgba = {}};
    auto level = grid->headerTexts->newGroup();
    drawNumOld(env, *level, "Lv" + std::to_string(t->lv), 0, 122.5 + 24, NumAlign::Right, font);
    // Moves the group so that its right edge lands on 35 whatever the number of digits: with an
    // xMax of 3 the group goes to 32. An empty group is left alone, as it has no bounds to
    // measure.
    if (level->numChildren() > 0) level->x = 40 - 5 - level->childBounds().xMax;
    NumStyle orange = font;
    orange.rgba = kOrange;
    auto preview = grid->headerTexts->newGroup();
    preview->name = "afterLv";
    drawNumOld(env, *preview, std::to_string(now->afterLv), 0, 122.5 + 24, NumAlign::Right, orange);
    // The same for the left edge at 45: with an xMin of −20 the group goes to 65.
    if (preview->numChildren() > 0) preview->x = 40 + 5 - preview->childBounds().xMin;
    auto arrow = setImage(env, *grid->headerTexts, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.25;
    arrow->x = 40;
    arrow->y = 122.5 + 24;
    // Passes true whatever the number of picks; commit is what turns away an empty list.
    drawPickPlates(kStrengthenCap, true, [this] { openPopup(); });
    gm.nowLoadingGroup().stopFunc();
}

// Draws the popup and also stores the starting values for the gauge. They must be taken here,
// because commit replaces the unit's level and experience before the gauge runs.
void ModeStr::openPopup() {
    const UnitRecord* t = target();
    if (!t) return;
    const DrawEnv env = game.drawEnv();
    popupFrame(*this, *grid->popup, "image/ui/window_l.png");
    resetViewB(*now->popupTexts);
    now->popupPieces.clear();
    putText(env, *now->popupTexts, game.text("str.confirm"), 12, kDarkRed, 160, 100);
    putText(env, *now->popupTexts, game.text("str.cost", {std::to_string(choice->picks.sum)}), 12,
            kDarkRed, 160, 120);
    now->question =
        putText(env, *now->popupTexts, game.text("units.sure"), 12, kDarkRed, 160, 365, "question");
    const int targetNo = static_cast<int>(t->no);
    int i = 0;
    for (std::int64_t index : choice->picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        const platform::Point c = popupPieceCentre(i++, 185);
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
        now->popupTexts->insert(piece);
        piece->x = c.x;
        piece->y = c.y;
        piece->name = "material_" + std::to_string(index);
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        auto label = now->popupTexts->newGroup();
        drawLevelLabel(*this, *label, "Lv" + std::to_string(it->second.lv), c.x, c.y);
        if (checkSameAtb(no, targetNo)) {
            auto bonus = setImage(env, *label, "image/home/exp_bonus.png");
            bonus->xScale = bonus->yScale = 0.5;
            bonus->x = c.x - 15;
            bonus->y = c.y - 15;
        }
        // Stored in pairs, the piece at an even place and its label at the next odd one. commit
        // walks the list two at a time and relies on this order.
        now->popupPieces.push_back(piece);
        now->popupPieces.push_back(label);
    }
    auto targetPiece =
        makeCharaPiece(env, UnitType::player, {targetNo, lookupCharaData(targetNo).atb});
    now->popupTexts->insert(targetPiece);
    targetPiece->x = kPopupTarget.x;
    targetPiece->y = kPopupTarget.y;
    auto arrow = setImage(env, *now->popupTexts, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.5;
    arrow->rotation = 270;
    arrow->x = 90;
    arrow->y = 250;
    auto gain = putText(env, *now->popupTexts, game.text("str.gain", {std::to_string(now->addEXP)}),
                        12, kDarkRed, 0, 250, "addExp");
    gain->x = 110 + gain->contentWidth() / 2;

    now->beforeLv = static_cast<int>(t->lv);
    now->beforeEXP = t->exp;
    // Experience still to be played out; it stays 0 until commit sets it.
    now->exp = 0;
    now->gauge = makeGauge(*now->popupTexts, 150, 10,
                           {platform::Color{0, 0, 0, 255}, platform::Color{0, 0, 0, 255}});
    // The range is kept at 1 or more, so the gauge never gets an empty range if the table gives 0
    // for this level.
    updateGauge(static_cast<double>(now->beforeEXP),
                std::max(1, getExpTable(expTypeOf(t->no), now->beforeLv)), *now->gauge,
                platform::Point{160, 345}, kGaugeFill);
    putText(env, *now->popupTexts, "Lv", 15, std::nullopt, 50, 345);
    lvDraw();
    expDraw(now->beforeEXP, getExpTable(expTypeOf(t->no), now->beforeLv));
    // Kept for finishGauge, which shows these values beside the ones reached.
    const CharaPrams before = setCharaPrams(targetNo, now->beforeLv);
    now->beforeHp = before.hp;
    now->beforeAttack = before.attack;

    // Remembered so that commit can hide the button during the animation and finishGauge can bring
    // it back.
    now->popupOk = popupButton(*this, *now->popupTexts, "image/ui/ok.png", 160, 395, "popupOk",
                               [this] { commit(); });
    popupButton(*this, *now->popupTexts, "image/ui/batsu.png", 295, 70, "popupClose", [this] {
        resetViewB(*grid->popup);
        resetViewB(*now->popupTexts);
        now->popupPieces.clear();
    });
}

// The old text is removed and a new one placed, because its width changes with the digits. The
// left edge stays at 60: a width of 20 gives x 70.
void ModeStr::lvDraw(bool max) {
    now->lvText = del(now->lvText);
    auto t = drawText(game.drawEnv(), max ? std::string("MAX") : std::to_string(now->beforeLv), 0,
                      0, 15, max ? std::optional(kMaxRed) : std::nullopt, TextStyle::Plain);
    now->popupTexts->insert(t);
    t->x = 60 + t->contentWidth() / 2;
    t->y = 345;
    t->name = "lvText";
    now->lvText = t;
}

// Passing 0 and 0 only removes the text, which gaugeStep uses at the cap. A value of 0 with a real
// need is still drawn, as 0/100 for example. The right edge stays at 235.
void ModeStr::expDraw(std::int64_t value, std::int64_t need) {
    now->expText = del(now->expText);
    if (value == 0 && need == 0) return;
    auto t = drawText(game.drawEnv(), std::to_string(value) + "/" + std::to_string(need), 0, 0, 12,
                      kDarkRed, TextStyle::Plain);
    now->popupTexts->insert(t);
    t->x = 235 - t->contentWidth() / 2;
    t->y = 330;
    t->name = "expText";
    now->expText = t;
}

void ModeStr::lvup() {
    ++now->lvups;
    game.sound.play("sound/gard.wav");
    riseAndFade("image/ui/lvup.png", 345, 315, "lvup");
}

void ModeStr::newSkill() {
    ++now->newSkills;
    riseAndFade("image/ui/getskill.png", 290, 285, "newSkill");
}

// The image rises for 1000 ms while the fade waits 700 ms and takes 300 ms, so both end together.
// Only the move removes the image, so a shorter move would cut the fade off.
void ModeStr::riseAndFade(const std::string& image, double y, double toY, const std::string& name) {
    auto img = setImage(game.drawEnv(), *now->popupTexts, image);
    img->xScale = img->yScale = 0.5;
    img->x = 250;
    img->y = y;
    img->name = name;
    platform::TweenParams move;
    move.props = {{"y", toY}};
    move.time = 1000;
    visit().to(img, std::move(move), [](const auto& p) { p->removeSelf(); });
    platform::TweenParams fade;
    fade.props = {{"alpha", 0}};
    fade.time = 300;
    fade.delay = 700;
    visit().to(img, std::move(fade));
}

// Does nothing without a target or picks, during a running animation, or when a picked unit is no
// longer owned. The animating flag is raised before the chain is made, so a second tap can't feed
// the same units again.
void ModeStr::commit() {
    const UnitRecord* t = target();
    if (!t || choice->picks.indexList.empty() || now->animating ||
        !allOwned(game.state.UNITS, choice->picks.indexList))
        return;
    if (now->question) now->question->isVisible = false;
    if (now->popupOk) now->popupOk->isVisible = false;
    const std::int64_t index = t->index;
    // The gauge keeps the character number itself, because reaching the cap drops the target
    // before finishGauge needs it.
    now->gaugeNo = static_cast<int>(t->no);
    // Counted before strengthenChain, which takes the materials out of UNITS.
    now->exp = choiceExp(game.state.UNITS, choice->picks.indexList, now->gaugeNo);
    now->animating = true;
    now->lvups = 0;
    now->newSkills = 0;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = strengthenChain(game, index, choice->picks.indexList, choice->picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    chain.effects.push_back([&g, this, index] {
        g.gm().nowLoadingGroup().stopFunc();
        // The screen may have been left while the chain ran.
        if (!now) return;
        drawUnitQty(*this);
        // The record already holds the new level here, as strengthenChain wrote it before the
        // chain ran.
        if (const UnitRecord* u = target()) saveLeaderOf(g, index, u->no, u->lv);
        const DrawEnv env = g.drawEnv();
        now->veil = del(now->veil);
        auto veil = gm.button_ui()->newRect(160, 240, 320, 480);
        veil->alpha = 0;
        // An object with alpha 0 gets no touches by default, so this is needed for the unseen veil
        // to catch them over the whole screen.
        veil->isHitTestable = true;
        veil->name = "commitVeil";
        veil->addTouchListener([](const platform::TouchEvent&) { return true; });
        // Taps during the animation are swallowed, since closing then would delete the auras and
        // texts still in use. Once it has finished, a tap anywhere closes the popup and removes
        // the veil.
        veil->addTapListener([this](const platform::TapEvent&) {
            if (now->animating) return true;
            game.sound.play("sound/click.wav");
            resetViewB(*grid->popup);
            resetViewB(*now->popupTexts);
            now->popupPieces.clear();
            now->veil = del(now->veil);
            return true;
        });
        now->veil = veil;
        bool aurasSent = false;
        // Comparing i + 1 with the size also covers an empty list without unsigned underflow. The
        // label goes at once, while the piece fades as its aura appears; a piece that is already
        // gone sends no aura.
        for (std::size_t i = 0; i + 1 < now->popupPieces.size(); i += 2) {
            auto piece = now->popupPieces[i];
            now->popupPieces[i + 1] = del(now->popupPieces[i + 1]);
            if (!platform::alive(piece)) continue;
            auto aura = setImage(env, *now->popupTexts, "image/ui/exp_aura.png");
            aura->xScale = aura->yScale = 0.5;
            aura->x = piece->x;
            aura->y = piece->y;
            aura->alpha = 0;
            aura->name = "aura";
            platform::TweenParams out;
            out.props = {{"alpha", 0}};
            out.time = 200;
            visit().to(piece, std::move(out), [](const auto& p) { p->removeSelf(); });
            platform::TweenParams in;
            in.props = {{"alpha", 1}};
            in.time = 200;
            // Only one aura may start the gauge. If each did, several gaugeStep loops would run
            // side by side and spend the same experience. The start comes about 600 ms after the
            // effect: 200 to appear and 400 to fly.
            const bool first = !aurasSent;
            aurasSent = true;
            visit().to(aura, std::move(in), [this, first](const auto& a) {
                platform::TweenParams fly;
                fly.props = {{"x", kPopupTarget.x}, {"y", kPopupTarget.y}};
                fly.time = 400;
                visit().to(a, std::move(fly), [this, first](const auto& p) {
                    p->removeSelf();
                    // The first aura's arrival at the target starts the gauge.
                    if (first) gaugeStep();
                });
            });
        }
        now->popupPieces.clear();
        // Without a piece to send an aura from, the gauge runs at once. The auras live in
        // the popup, which is cleared only after the gauge has finished or with the screen.
        if (!aurasSent) gaugeStep();
        // The grid can be rebuilt while the gauge runs, since selectCalc writes only addEXP and
        // afterLv, and the gauge works from beforeLv, beforeEXP and exp.
        grid->step = GridStep::Build;
    });
    game.paidChains.run(std::move(chain));
}

// Plays one tick and schedules the next, until the cap is reached or the experience is used up.
// Both endings call finishGauge, which must happen once per commit so that the veil can be closed.
void ModeStr::gaugeStep() {
    const auto it =
        game.state.UNITS.find(choice->selectIndex ? std::to_string(*choice->selectIndex) : "");
    const CharaRecord chara = lookupCharaData(now->gaugeNo);
    const std::int64_t limit = it != game.state.UNITS.end() ? it->second.limit : 0;
    // A character with lvmax 40 and a limit of 2 stops at 42. A missing lvmax counts as 0, as does
    // the limit when the unit is not found.
    const int cap = static_cast<int>(chara.lvmax.value_or(0) + limit);
    const int type = chara.expType.value_or(0);
    // Tested before the remaining experience, so a unit that reaches the cap shows MAX even when
    // some experience is left over or none is.
    if (now->beforeLv >= cap) {
        lvDraw(true);
        expDraw(0, 0);
        dropTarget();
        finishGauge();
        return;
    }
    if (now->exp <= 0) {
        grid->step = GridStep::Build;
        finishGauge();
        return;
    }
    std::int64_t need = getExpTable(type, now->beforeLv);
    // One thirtieth of the level's need, rounded up, at least 1 and never more than what is left.
    // A need of 100 gives 4, a need of 20 gives 1, and with only 3 left the step is 3.
    const std::int64_t step = std::min<std::int64_t>(
        std::max<std::int64_t>(1, (need + kGaugeSteps - 1) / kGaugeSteps), now->exp);
    now->exp -= step;
    now->beforeEXP += step;
    if (now->beforeEXP >= need) {
        // What goes past the need is carried over: 98 plus a step of 4 against a need of 100
        // leaves 2 for the next level. The need is then read again for the new level.
        now->beforeEXP -= need;
        ++now->beforeLv;
        lvDraw();
        need = getExpTable(type, now->beforeLv);
        expDraw(0, need);
        lvup();
        // Compares each learning level with the level just reached, so two skills learnt at the
        // same level announce themselves twice.
        for (const int at : {chara.skill1lv, chara.skill2lv, getSpGetLv(now->gaugeNo)})
            if (at == now->beforeLv) newSkill();
    } else {
        expDraw(now->beforeEXP, need);
    }
    // Shows a full gauge at the cap. The tick scheduled below then takes the branch that writes
    // MAX and ends the animation.
    if (now->beforeLv >= cap) now->beforeEXP = need;
    if (now->gauge)
        updateGauge(static_cast<double>(now->beforeEXP),
                    static_cast<double>(std::max<std::int64_t>(1, need)), *now->gauge,
                    platform::Point{160, 345}, kGaugeFill);
    visit().delay(kGaugeStepMs, [this] { gaugeStep(); });
}

// Clearing the flag is what lets the veil's next tap close the popup.
void ModeStr::finishGauge() {
    now->animating = false;
    if (now->popupOk) now->popupOk->isVisible = true;
    const DrawEnv env = game.drawEnv();
    // The target as the gauge left it (reaching the cap drops the choice).
    const CharaPrams reached = setCharaPrams(now->gaugeNo, now->beforeLv);
    const int hp = reached.hp;
    const int attack = reached.attack;
    // Each column starts at its x: the label, the value before, the arrow, the value after.
    auto at = [&](const std::string& text, std::optional<platform::Color> colour, double left,
                  double y, const char* name = "") {
        auto t = putText(env, *now->popupTexts, text, 12, colour, left, y, name);
        // The x of a text is its centre, so half the width is added to keep the column's left
        // edge: a text 20 wide in the column at 130 gets x 140.
        t->x = left + t->contentWidth() / 2;
    };
    auto line = [&](const std::string& label, int before, int after, double y, const char* name) {
        at(label, kDarkRed, 130, y);
        at(std::to_string(before), kDarkRed, 175, y);
        at("→", kDarkRed, 220, y);
        // Red marks a real gain; a value that stayed the same keeps the normal colour.
        at(std::to_string(after), after > before ? kAfterRed : kDarkRed, 235, y, name);
    };
    line("HP", now->beforeHp, hp, 275, "afterHp");
    line(game.text("units.attack"), now->beforeAttack, attack, 290, "afterAttack");
}

// The veil and popupTexts were put in groups outside the grid, so they are deleted here by hand.
// The visit holds the handles to both and therefore goes last.
void ModeStr::final() {
    del(now->veil);
    if (now->popupTexts) allDelete(*now->popupTexts);
    del(now->popupTexts);
    leaveTargetGrid();
    now.reset();
}

}  // namespace game
