/*
 * Builds the touch controls laid over the battle map and turns taps into party moves, specials and
 * menus. buildControls creates the layers and buttons and starts the pulse of the step buttons;
 * viewUpdate then compares the battle state with the figures last drawn and redraws the counters
 * that differ. The battle phase is the gate: the step, special and pause buttons act only in the
 * stay phase, and the last two change the phase when they act, which shuts the others out until it
 * is stay again. Shared state lives in the screen behind v_, except the special bar's texts, which
 * exist only between enter and leave.
 */
#include "screens/battle/battle_controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/rule_formulas.h"
#include "rules/special_data.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/defeat.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

// Text colour on the pause and confirm windows, paired there with TextStyle::Plain.
const platform::Color kDarkRed{80, 0, 0};

}  // namespace

std::unique_ptr<BattleControls> makeBattleControls(ModeGame& screen) {
    return std::make_unique<BattleControls>(screen);
}

// Starts the visit with an empty text list. setSpButton("set") dereferences the optional
// unchecked, so this must run before it.
void BattleControls::enter() {
    spTexts_.emplace();
}

// Emptying the optional also switches viewUpdate off, since it returns at once without it.
void BattleControls::leave() {
    spTexts_.reset();
}

// Creation order is stacking order: popBGroup comes last so that confirm and option windows cover
// the pause menu in popGroup. The other methods reach these groups through v_.ui(), so this has to
// run before a control is used.
void BattleControls::buildControls() {
    const DrawEnv e = v_.game.drawEnv();
    v_.ui().frontLineGroup = v_.layers().gameGroup->newGroup();
    v_.ui().frontLine =
        halfImage(e, *v_.ui().frontLineGroup, "image/battle/front_line.png", 160, 225);
    v_.ui().frontLineGroup->alpha = 0;
    v_.ui().screenEffectGroup = v_.layers().gameGroup->newGroup();
    v_.ui().wordGroup = v_.layers().gameGroup->newGroup();
    v_.ui().catinGroup = v_.layers().gameGroup->newGroup();
    v_.ui().catinNameGroup = v_.layers().gameGroup->newGroup();
    v_.ui().bottomButtonGroup = v_.layers().gameGroup->newGroup();
    v_.ui().bottomSpButtonGroup = v_.layers().gameGroup->newGroup();
    v_.ui().screenGroup = v_.layers().gameGroup->newGroup();
    v_.ui().popGroup = v_.layers().gameGroup->newGroup();
    v_.ui().popBGroup = v_.layers().gameGroup->newGroup();

    // The move bar: a touch that begins on a button moves the party; touches pass through
    // while a unit is dragged.
    auto base = halfImage(e, *v_.ui().bottomButtonGroup, "image/battle/button_base.png", 160, 0);
    base->addTouchListener([this](const platform::TouchEvent&) { return !v_.state().holding(); });
    // Taps that miss the step buttons but hit the bar end here instead of reaching what lies
    // below.
    base->addTapListener([](const platform::TapEvent&) { return true; });
    const std::pair<const char*, const char*> steps[] = {{"left", "button_step_left"},
                                                         {"front", "button_step_front"},
                                                         {"foot", "button_step_foot"},
                                                         {"right", "button_step_right"}};
    double x = 40;
    for (const auto& [dir, name] : steps) {
        auto b = halfImage(e, *v_.ui().bottomButtonGroup,
                           std::string("image/battle/") + name + ".png", x, 0);
        v_.ui().buttons[name] = b;
        // The button owns this listener, so the listener holds the button weakly; a strong pointer
        // would form a cycle and keep it alive. Direction and name are copied into strings because
        // the listener outlives the loop. Outside the stay phase the touch is still consumed, it
        // just moves nothing.
        b->addTouchListener([this, d = std::string(dir), n = std::string(name),
                             w = std::weak_ptr<platform::Image>(b)](const platform::TouchEvent& t) {
            if (v_.state().holding()) return false;
            if (t.phase == platform::TouchPhase::Began && v_.state().phase == BattlePhase::stay) {
                v_.party().allMove(d);
                if (auto obj = w.lock()) buttonPushEff(obj, n);
            }
            return true;
        });
        x += 80;
    }
    // The bar starts kBarDrop below its resting height and fully transparent. The step buttons'
    // positions are relative to this group, which is why buttonPushEff adds the group's offset.
    v_.ui().bottomButtonGroup->y = ModeGame::kBarY + ModeGame::kBarDrop;
    v_.ui().bottomButtonGroup->alpha = 0;

    // The special bar in the same place.
    auto spBase =
        halfImage(e, *v_.ui().bottomSpButtonGroup, "image/battle/spacial_base.png", 160, 0);
    spBase->addTouchListener([this](const platform::TouchEvent&) { return !v_.state().holding(); });
    spBase->addTapListener([](const platform::TapEvent&) { return true; });
    auto sp = halfImage(e, *v_.ui().bottomSpButtonGroup, "image/battle/button_special.png", 35, 0);
    // The tap is consumed even when tapSpecial refuses to act.
    sp->addTapListener([this](const platform::TapEvent&) {
        tapSpecial();
        return true;
    });
    flashing(v_.game.platform.tweens(), sp);
    v_.ui().bottomSpButtonGroup->y = ModeGame::kBarY;
    v_.ui().bottomSpButtonGroup->isVisible = false;

    // Must follow the loop above: buttonEff looks the four buttons up by name and ends the cycle
    // at the first one it can't find.
    buttonEff();
    buildCounters();
}

void BattleControls::buildCounters() {
    const DrawEnv e = v_.game.drawEnv();
    // Each icon sits 12 units left of the x that viewUpdate gives drawCounter for its figure: gold
    // has its icon at 160 and its number at 172. Move the two together.
    const std::pair<const char*, double> icons[] = {
        {"unit", 20}, {"turn", 90}, {"gold", 160}, {"enemy", 235}};
    for (const auto& [name, x] : icons) {
        halfImage(e, *v_.ui().screenGroup, std::string("image/battle/ui/") + name + ".png", x, 15);
    }
    auto pause = halfImage(e, *v_.ui().screenGroup, "image/home/pause.png", 300, 15);
    v_.ui().buttons["button_pause"] = pause;
    Push(v_.game, pause, [this](const platform::TapEvent&) { openPauseMenu(); });
    v_.ui().screenGroup->alpha = 0;
}

// Every figure has its own group, kept by name, so a redraw drops the old digits whole and leaves
// the other counters alone. On the first call the map entry is still null and there is nothing to
// remove.
void BattleControls::drawCounter(const std::string& name, const std::string& text, double x) {
    auto& g = v_.ui().counters[name];
    if (g) g->removeSelf();
    g = v_.ui().screenGroup->newGroup();
    NumStyle style;
    style.prefix = "lv_";
    style.spacing = 8;
    style.scale = 0.5;
    drawNumOld(v_.game.drawEnv(), *g, text, x, 15, NumAlign::Right, style);
}

// Does nothing outside a visit or before buildControls has made screenGroup. The scratch values
// hold what is on screen, so unchanged figures cost no redraw.
void BattleControls::viewUpdate() {
    if (!spTexts_ || !v_.ui().screenGroup) return;
    if (static_cast<int>(v_.state().getUnit.size()) != v_.scratch().getUnitTmp) {
        v_.scratch().getUnitTmp = static_cast<int>(v_.state().getUnit.size());
        drawCounter("unit", std::to_string(v_.scratch().getUnitTmp), 32);
    }
    // Moves the drawn figure one step towards the real one and tells whether a redraw is needed. A
    // fall is shown at once; a rise covers a thirtieth of the gap per call, rounded up. From 0 to
    // 100 the first step is (100 + 29) / 30 = 4; with a gap of 30 or less it is 1, so the step is
    // never 0 and the figure always arrives.
    const auto countUp = [](long long real, long long& drawn) {
        if (real == drawn) return false;
        if (real < drawn) {
            drawn = real;
        } else {
            drawn += (real - drawn + 29) / 30;
            if (drawn > real) drawn = real;
        }
        return true;
    };
    // countUp needs a long long to write to, while turnTmp is narrower, so the turn goes through a
    // local copy.
    long long t = v_.scratch().turnTmp;
    if (countUp(v_.state().turn, t)) {
        v_.scratch().turnTmp = static_cast<int>(t);
        drawCounter("turn", std::to_string(v_.scratch().turnTmp), 102);
    }
    if (countUp(v_.state().gold, v_.scratch().goldTmp))
        drawCounter("gold", std::to_string(v_.scratch().goldTmp), 172);
    // The count check draws the figure the first time even if the scratch value already matches.
    // The text joins both numbers with an s: 3 of 10 becomes "3s10".
    if (v_.state().enemyQty != v_.scratch().enemyQtyTmp || !v_.ui().counters.count("enemy")) {
        v_.scratch().enemyQtyTmp = v_.state().enemyQty;
        drawCounter("enemy",
                    std::to_string(v_.state().enemyQty) + "s" + std::to_string(v_.state().enemyMax),
                    247);
    }
}

// Adds in long long so the sum can't overflow an int before it is clamped to 0..kGoldMax. A
// negative n takes gold away, stopping at 0. The return value is n as passed, not the change made:
// at kGoldMax, adding 50 leaves the gold as it was and still returns 50.
int BattleControls::addGold(int n) {
    const long long sum = static_cast<long long>(v_.state().gold) + n;
    v_.state().gold = static_cast<int>(std::clamp<long long>(sum, 0, ModeGame::kGoldMax));
    return n;
}

// Lays a copy of the button's picture over it, which grows from scale 0.5 to 0.7 while fading out
// for 400 ms and then removes itself. The name must be that of a png in image/battle.
void BattleControls::buttonPushEff(const platform::ObjectPtr& at, std::string_view name) {
    if (!at || !v_.ui().popGroup) return;
    // The copy lives in popGroup but the button's position is local to its bar, hence the added
    // offset of the bar.
    auto echo = halfImage(
        v_.game.drawEnv(), *v_.ui().popGroup, "image/battle/" + std::string(name) + ".png",
        at->x + v_.ui().bottomButtonGroup->x, at->y + v_.ui().bottomButtonGroup->y);
    platform::TweenParams tp;
    tp.props = {{"xScale", 0.7}, {"yScale", 0.7}, {"alpha", 0}};
    tp.time = 400;
    tp.easing = platform::Easing::OutExpo;
    tp.onComplete = [w = std::weak_ptr<platform::Image>(echo)] {
        if (auto o = w.lock()) o->removeSelf();
    };
    v_.visit().to(echo, tp);
}

// The four tweens start in the same pass, so the buttons pulse together. Only the last one's
// completion schedules the next cycle, giving 300 + 200 + 100 = 600 ms per round. Each call starts
// a chain of its own, so a second call while one runs would make two overlap.
void BattleControls::buttonEff() {
    // One cycle: each step button grows and shrinks back; the next starts 100 ms after the last.
    const char* names[] = {"button_step_left", "button_step_front", "button_step_foot",
                           "button_step_right"};
    for (const char* n : names) {
        auto b = v_.ui().buttons[n];
        // Returning here also skips the right button, whose tween carries the cycle on, so the
        // pulse stops for good once a button is gone.
        if (!b || !b->exists()) return;
        platform::TweenParams grow;
        grow.props = {{"xScale", 0.52}, {"yScale", 0.52}};
        grow.time = 300;
        const bool last = std::string(n) == "button_step_right";
        // Buttons are held weakly across the tweens and checked again at each stage, so a button
        // removed midway ends its pulse quietly.
        grow.onComplete = [this, w = std::weak_ptr<platform::DisplayObject>(b), last] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            platform::TweenParams back;
            back.props = {{"xScale", 0.5}, {"yScale", 0.5}};
            back.time = 200;
            if (last) {
                back.onComplete = [this, w] {
                    auto again = w.lock();
                    if (!again || !again->exists()) return;
                    v_.visit().delay(100, [this] { buttonEff(); });
                };
            }
            v_.visit().to(o, back);
        };
        v_.visit().to(b, grow);
    }
}

// "set" swaps the move bar for the special bar and fills it from the selected unit; any other
// value swaps back. Swapping back leaves the texts in the hidden group, and the next "set" removes
// them before drawing new ones.
void BattleControls::setSpButton(std::string_view kind) {
    if (!v_.ui().bottomSpButtonGroup) return;
    if (kind == "set") {
        v_.ui().bottomSpButtonGroup->isVisible = true;
        v_.ui().bottomButtonGroup->alpha = 0;
        for (auto& o : *spTexts_)
            if (o) o->removeSelf();
        spTexts_->clear();
        // With no unit selected the special bar stays up, but without name, description or close
        // button.
        if (!v_.state().selectObj) return;
        const DrawEnv e = v_.game.drawEnv();
        const SpecialRecord sp = getSpecialData(v_.state().selectObj->special);
        auto name = drawText(e, sp.name, 0, 0, 12);
        v_.ui().bottomSpButtonGroup->insert(name);
        // Long names are shrunk evenly to 165 wide: a width of 220 gives a scale of 0.75. Shorter
        // names keep their size.
        if (name->contentWidth() > 165) name->xScale = name->yScale = 165 / name->contentWidth();
        name->x = 160;
        name->y = -12;
        auto dis = drawText(e, sp.dis, 165, 0, 10);
        v_.ui().bottomSpButtonGroup->insert(dis);
        dis->x = 160;
        dis->y = 8;
        auto close = halfImage(e, *v_.ui().bottomSpButtonGroup, "image/ui/batsu.png", 290, 0);
        close->addTapListener([this](const platform::TapEvent&) {
            // The range picture and cursor are cleared first, because the check needs selectObj,
            // which is nulled just after.
            if (v_.state().selectObj && v_.state().selectObj->rangeImage) {
                v_.party().rangeImageView(nullptr);
                v_.party().setCursor(0, 0);
            }
            v_.state().selectObj = nullptr;
            setSpButton("del");
            return true;
        });
        *spTexts_ = {name, dis, close};
        return;
    }
    v_.ui().bottomSpButtonGroup->isVisible = false;
    v_.ui().bottomButtonGroup->alpha = 1;
}

// Fires only in the stay phase, for a selected unit that has a special and whose sp has reached
// spMax. Any failed check leaves the state untouched.
void BattleControls::tapSpecial() {
    if (v_.state().phase != BattlePhase::stay || !v_.state().selectObj) return;
    if (v_.state().selectObj->special <= 0 ||
        v_.state().selectObj->sp < v_.state().selectObj->spMax)
        return;
    // A special whose module has no body changes nothing.
    const ActionScript* script =
        v_.game.scripts.find(specialModuleName(getSpecialData(v_.state().selectObj->special).file));
    if (!script || !script->func) return;
    // Set before the attack starts, so a second tap, a step button or the pause button finds the
    // phase no longer stay and is ignored.
    v_.state().phase = BattlePhase::event;
    v_.specials().specialAttack(v_.state().selectObj, nullptr);
}

// Arena battles show the class, or 1 without master data; raids read their own record; other
// quests look up stage type, then area. Each lookup is checked, and a missing entry gives an empty
// label.
std::string BattleControls::areaLabel() const {
    const PlayState& st = v_.game.state;
    if (v_.state().questtype == QuestType::battle)
        return getText("battle.label.arenaClass", st.MASTERS ? st.MASTERS->class_ : 1);
    if (v_.state().questtype == QuestType::raid) return fieldText(v_.state().raidData, "areaName");
    if (st.STAGE_MASTERS) {
        const auto k = st.STAGE_MASTERS->find(v_.state().stageType);
        if (k != st.STAGE_MASTERS->end()) {
            const auto a = k->second.find(v_.state().area);
            if (a != k->second.end()) return a->second.view;
        }
    }
    return "";
}

std::string BattleControls::stageLabel() const {
    const PlayState& st = v_.game.state;
    if (v_.state().questtype == QuestType::battle)
        return getText("battle.label.arenaMatch", (st.BATTLES ? st.BATTLES->win : 0) + 1);
    if (v_.state().questtype == QuestType::raid) return fieldText(v_.state().raidData, "stageName");
    if (st.STAGE_MASTERS) {
        const auto k = st.STAGE_MASTERS->find(v_.state().stageType);
        if (k != st.STAGE_MASTERS->end()) {
            const auto a = k->second.find(v_.state().area);
            // Stages count from 1 and the array from 0, so stage 3 reads element 2. The range
            // check keeps stage 0 or one past the end from indexing outside the array.
            if (a != k->second.end() && a->second.stage.is_array() && v_.state().stage >= 1 &&
                v_.state().stage <= static_cast<int>(a->second.stage.size()))
                return fieldText(a->second.stage[v_.state().stage - 1], "name");
        }
    }
    return "";
}

// Call it before drawing a window: children added later lie above the veil and stay tappable,
// while what is below gets no touches.
void BattleControls::veil(platform::Group& layer) {
    auto v = layer.newRect(160, 240, 420, 580);
    v->setFillColor(0, 0, 0, 150);
    swallowTouches(*v);
}

// No empties popBGroup, veil included, and uncovers whatever popGroup shows. Yes only runs onYes
// and leaves the window standing, so the callback decides what comes next.
void BattleControls::confirm(const std::string& title, const std::string& body,
                             std::function<void()> onYes) {
    const DrawEnv e = v_.game.drawEnv();
    veil(*v_.ui().popBGroup);
    halfImage(e, *v_.ui().popBGroup, "image/ui/window_m.png", 160, 240);
    auto t = drawText(e, title, 0, 0, 16, kDarkRed, TextStyle::Plain);
    v_.ui().popBGroup->insert(t);
    t->x = 160;
    t->y = 190;
    auto b = drawText(e, body, 0, 0, 12, kDarkRed, TextStyle::Plain);
    v_.ui().popBGroup->insert(b);
    b->x = 160;
    b->y = 240;
    auto no = halfImage(e, *v_.ui().popBGroup, "image/ui/button_no.png", 110, 290);
    Push(v_.game, no, [this](const platform::TapEvent&) { v_.ui().popBGroup->removeAll(); });
    auto yes = halfImage(e, *v_.ui().popBGroup, "image/ui/button_yes.png", 210, 290);
    Push(v_.game, yes, [onYes = std::move(onYes)](const platform::TapEvent&) { onYes(); });
}

void BattleControls::openPauseMenu() {
    // A held unit holds no cell: a save from this menu would lose it.
    if (v_.state().phase != BattlePhase::stay || v_.state().holding() || v_.state().touchMove)
        return;
    // Leaving stay is what keeps the menu from opening twice and the step and special buttons from
    // acting beneath it. closePauseMenu sets it back.
    v_.state().phase = BattlePhase::pause;
    const DrawEnv e = v_.game.drawEnv();
    veil(*v_.ui().popGroup);
    halfImage(e, *v_.ui().popGroup, "image/ui/window_m.png", 160, 240);
    halfImage(e, *v_.ui().popGroup, "image/battle/areaName.png", 160, 120);
    auto a = drawText(e, areaLabel(), 0, 0, 14);
    v_.ui().popGroup->insert(a);
    a->x = 160;
    a->y = 120;
    halfImage(e, *v_.ui().popGroup, "image/battle/stageName.png", 200, 145);
    auto s = drawText(e, stageLabel(), 0, 0, 10, kDarkRed, TextStyle::Plain);
    v_.ui().popGroup->insert(s);
    s->x = 200;
    s->y = 145;
    const std::pair<const char*, int> lines[] = {{"battle.pause.kills", v_.state().enemyBuster},
                                                 {"battle.pause.turns", v_.state().turn},
                                                 {"battle.pause.fallen", v_.state().deadCount}};
    double y = 180;
    for (const auto& [label, value] : lines) {
        auto l = drawText(e, getText(label), 0, 0, 12, kDarkRed, TextStyle::Plain);
        v_.ui().popGroup->insert(l);
        l->x = 110;
        l->y = y;
        auto v = drawText(e, std::to_string(value), 0, 0, 12, kDarkRed, TextStyle::Plain);
        v_.ui().popGroup->insert(v);
        v->x = 220;
        v->y = y;
        y += 22;
    }
    auto save = halfImage(e, *v_.ui().popGroup, "image/battle/button_save.png", 160, 260);
    // In a raid the save button is greyed but still answers, with a message in place of the save.
    if (v_.state().questtype == QuestType::raid) {
        save->setFillColor(100, 100, 100);
        Push(v_.game, save, [this](const platform::TapEvent&) {
            MessageContent m;
            m.souce = {getText("battle.pause.noSaveInScoreBattle")};
            m.navi = {"4"};
            makeMessage(v_, m);
        });
    } else {
        Push(v_.game, save, [this](const platform::TapEvent&) {
            confirm(getText("battle.pause.save.title"), getText("battle.pause.save.body"), [this] {
                // The loading display goes up before the record is written and comes down in the
                // completion callback, and only then is the title view requested, so the screen
                // isn't left while the save is still running.
                v_.gm.nowLoadingGroup().playFunc();
                v_.suspendRecord().breaksFunc([this] {
                    v_.gm.nowLoadingGroup().stopFunc();
                    v_.gm.requestView(views::mode_title, platform::Json::object());
                });
            });
        });
    }
    auto option = halfImage(e, *v_.ui().popGroup, "image/battle/button_option.png", 160, 305);
    Push(v_.game, option, [this](const platform::TapEvent&) {
        veil(*v_.ui().popBGroup);
        v_.panels().makeOption(*v_.ui().popBGroup, 240);
        auto close =
            halfImage(v_.game.drawEnv(), *v_.ui().popBGroup, "image/ui/batsu.png", 280, 110);
        // Clears only popBGroup, so the pause menu underneath is there again and the phase stays
        // pause.
        Push(v_.game, close, [this](const platform::TapEvent&) { v_.ui().popBGroup->removeAll(); });
    });
    auto giveup = halfImage(e, *v_.ui().popGroup, "image/battle/button_giveup.png", 160, 350);
    Push(v_.game, giveup, [this](const platform::TapEvent&) {
        giveUpConfirm(v_, getText("battle.pause.giveUp.title"),
                      getText("battle.pause.giveUp.body"));
    });
    auto close = halfImage(e, *v_.ui().popGroup, "image/ui/batsu.png", 280, 110);
    Push(v_.game, close, [this](const platform::TapEvent&) { closePauseMenu(); });
}

// Also drops any confirm or option window above the menu. The phase returns to stay only if it is
// still pause, so a phase set by something else in the meantime is kept. The null checks allow a
// call before the layers exist.
void BattleControls::closePauseMenu() {
    if (v_.ui().popGroup) v_.ui().popGroup->removeAll();
    if (v_.ui().popBGroup) v_.ui().popBGroup->removeAll();
    if (v_.state().phase == BattlePhase::pause) v_.state().phase = BattlePhase::stay;
}

}  // namespace game
