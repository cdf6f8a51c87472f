#include "screens/battle/mode_game.h"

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

namespace game {
namespace {

constexpr double kBarDrop = 55;
const platform::Color kDarkRed{80, 0, 0};

}  // namespace

ModeGame::ModeGame(Game& g) : ModeGame(g, standardParts) {}

ModeGame::ModeGame(Game& g, const PartsMaker& makeParts)
    : ModeGameFiles(g.files), BattleScreen(g, g.scripts, rangeFiles) {
    parts_ = makeParts(*this);
}

ModeGame::~ModeGame() = default;

void ModeGame::init(const Post& p) {
    // The layers; the loading overlay shows until the field stands.
    mode = 1;
    buildField();
    screen_.emplace();
    state().post = p.is_object() ? p : platform::Json::object();
    for (BattlePart* part : parts_.all()) part->enter();
    gm.nowLoadingGroup().playFunc();
    // What the post names.
    const std::string kind = fieldText(state().post, "questtype");
    state().questtype = parseQuestType(kind).value_or(QuestType::normal);
    if (!kind.empty() && !parseQuestType(kind))
        platform::logWarn("battle: a post of unknown questtype \"" + kind + "\" is a quest stage");
    state().area = fieldInt(state().post, "area");
    state().stage = fieldInt(state().post, "stage");
    if (state().post.contains("raidData") && state().post["raidData"].is_object()) {
        state().raidData = state().post["raidData"];
        state().raidData["areaName"] = fieldText(state().post, "areaName");
        state().raidData["stageName"] = fieldText(state().post, "stageName");
        platform::Json list = platform::Json::array();
        if (state().post.contains("boss")) list.push_back(state().post["boss"]);
        state().raidData["bossData"] = list.dump();
    }
    // The kind of area and what a resume brings.
    if (state().post.contains("area")) state().stageType = getQuestType(state().area);
    if (state().post.contains("enemyUnits") && state().post["enemyUnits"].is_object())
        state().enemyUnits = state().post["enemyUnits"];
    if (state().post.contains("breaksData")) state().breaksData = state().post["breaksData"];
    if (state().post.contains("breaksMap") && state().post["breaksMap"].is_string())
        state().breaksMap = state().post["breaksMap"].get<std::string>();
    // The party slots and the helper slot.
    const PlayState& st = game.state;
    const int partyno = st.MASTERS ? static_cast<int>(st.MASTERS->partyno) : 1;
    const PartySlots* slots = st.PARTY ? st.PARTY->party(partyno) : nullptr;
    for (int i = 1; i <= 5; ++i) {
        const std::string key = slots ? slots->slot(i) : "0";
        long long index = 0;
        try {
            index = std::stoll(key);
        } catch (...) {
            index = 0;
        }
        if (index > 0) state().playerChara[i] = makeParams(rng(), UnitType::player, st.UNITS, key);
    }
    if (state().post.contains("helper") && state().post["helper"].is_object()) {
        state().helper = state().post["helper"];
        const std::vector<UnitEntry> list{{fieldInt(*state().helper, "leaderno"),
                                           fieldInt(*state().helper, "leaderlv", 1), std::nullopt}};
        state().playerChara[6] = makeParams(rng(), UnitType::player, list, 1);
    }
    // The drawn gold starts one off the real one, so the first frame draws its counter.
    scratch().goldTmp = (st.PLAYERS ? st.PLAYERS->gold : 0) - 1;
    buildControls();
    loadStage();
}

void ModeGame::buildControls() {
    const DrawEnv e = env();
    ui().frontLineGroup = layers().gameGroup->newGroup();
    ui().frontLine = halfImage(e, *ui().frontLineGroup, "image/battle/front_line.png", 160, 225);
    ui().frontLineGroup->alpha = 0;
    ui().screenEffectGroup = layers().gameGroup->newGroup();
    ui().wordGroup = layers().gameGroup->newGroup();
    ui().catinGroup = layers().gameGroup->newGroup();
    ui().catinNameGroup = layers().gameGroup->newGroup();
    ui().bottomButtonGroup = layers().gameGroup->newGroup();
    ui().bottomSpButtonGroup = layers().gameGroup->newGroup();
    ui().screenGroup = layers().gameGroup->newGroup();
    ui().popGroup = layers().gameGroup->newGroup();
    ui().popBGroup = layers().gameGroup->newGroup();

    // The move bar: a touch that begins on a button moves the party; touches pass through
    // while a unit is dragged.
    auto base = halfImage(e, *ui().bottomButtonGroup, "image/battle/button_base.png", 160, 0);
    base->addTouchListener([this](const platform::TouchEvent&) { return !state().holding(); });
    base->addTapListener([](const platform::TapEvent&) { return true; });
    const std::pair<const char*, const char*> steps[] = {{"left", "button_step_left"},
                                                         {"front", "button_step_front"},
                                                         {"foot", "button_step_foot"},
                                                         {"right", "button_step_right"}};
    double x = 40;
    for (const auto& [dir, name] : steps) {
        auto b = halfImage(e, *ui().bottomButtonGroup, std::string("image/battle/") + name + ".png",
                           x, 0);
        ui().buttons[name] = b;
        b->addTouchListener([this, d = std::string(dir), n = std::string(name),
                             w = std::weak_ptr<platform::Image>(b)](const platform::TouchEvent& t) {
            if (state().holding()) return false;
            if (t.phase == platform::TouchPhase::Began && state().phase == BattlePhase::stay) {
                party().allMove(d);
                if (auto obj = w.lock()) buttonPushEff(obj, n);
            }
            return true;
        });
        x += 80;
    }
    ui().bottomButtonGroup->y = kBarY + kBarDrop;
    ui().bottomButtonGroup->alpha = 0;

    // The special bar in the same place.
    auto spBase = halfImage(e, *ui().bottomSpButtonGroup, "image/battle/spacial_base.png", 160, 0);
    spBase->addTouchListener([this](const platform::TouchEvent&) { return !state().holding(); });
    spBase->addTapListener([](const platform::TapEvent&) { return true; });
    auto sp = halfImage(e, *ui().bottomSpButtonGroup, "image/battle/button_special.png", 35, 0);
    sp->addTapListener([this](const platform::TapEvent&) {
        tapSpecial();
        return true;
    });
    flashing(game.platform.tweens(), sp);
    ui().bottomSpButtonGroup->y = kBarY;
    ui().bottomSpButtonGroup->isVisible = false;

    buttonEff();
    buildCounters();
}

void ModeGame::buildCounters() {
    const DrawEnv e = env();
    const std::pair<const char*, double> icons[] = {
        {"unit", 20}, {"turn", 90}, {"gold", 160}, {"enemy", 235}};
    for (const auto& [name, x] : icons) {
        halfImage(e, *ui().screenGroup, std::string("image/battle/ui/") + name + ".png", x, 15);
    }
    auto pause = halfImage(e, *ui().screenGroup, "image/home/pause.png", 300, 15);
    ui().buttons["button_pause"] = pause;
    Push(game, pause, [this](const platform::TapEvent&) { openPauseMenu(); });
    ui().screenGroup->alpha = 0;
}

void ModeGame::drawCounter(const std::string& name, const std::string& text, double x) {
    auto& g = ui().counters[name];
    if (g) g->removeSelf();
    g = ui().screenGroup->newGroup();
    NumStyle style;
    style.prefix = "lv_";
    style.spacing = 8;
    style.scale = 0.5;
    drawNumOld(env(), *g, text, x, 15, NumAlign::Right, style);
}

void ModeGame::viewUpdate() {
    if (!screen_ || !ui().screenGroup) return;
    if (static_cast<int>(state().getUnit.size()) != scratch().getUnitTmp) {
        scratch().getUnitTmp = static_cast<int>(state().getUnit.size());
        drawCounter("unit", std::to_string(scratch().getUnitTmp), 32);
    }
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
    long long t = scratch().turnTmp;
    if (countUp(state().turn, t)) {
        scratch().turnTmp = static_cast<int>(t);
        drawCounter("turn", std::to_string(scratch().turnTmp), 102);
    }
    if (countUp(state().gold, scratch().goldTmp))
        drawCounter("gold", std::to_string(scratch().goldTmp), 172);
    if (state().enemyQty != scratch().enemyQtyTmp || !ui().counters.count("enemy")) {
        scratch().enemyQtyTmp = state().enemyQty;
        drawCounter("enemy",
                    std::to_string(state().enemyQty) + "s" + std::to_string(state().enemyMax), 247);
    }
}

int ModeGame::addGold(int n) {
    const long long sum = static_cast<long long>(state().gold) + n;
    state().gold = static_cast<int>(std::clamp<long long>(sum, 0, kGoldMax));
    return n;
}

void ModeGame::buttonPushEff(const platform::ObjectPtr& at, std::string_view name) {
    if (!at || !ui().popGroup) return;
    auto echo = halfImage(env(), *ui().popGroup, "image/battle/" + std::string(name) + ".png",
                          at->x + ui().bottomButtonGroup->x, at->y + ui().bottomButtonGroup->y);
    platform::TweenParams tp;
    tp.props = {{"xScale", 0.7}, {"yScale", 0.7}, {"alpha", 0}};
    tp.time = 400;
    tp.easing = platform::Easing::OutExpo;
    tp.onComplete = [w = std::weak_ptr<platform::Image>(echo)] {
        if (auto o = w.lock()) o->removeSelf();
    };
    visit().to(echo, tp);
}

void ModeGame::buttonEff() {
    // One cycle: each step button grows and shrinks back; the next starts 100 ms after the last.
    const char* names[] = {"button_step_left", "button_step_front", "button_step_foot",
                           "button_step_right"};
    for (const char* n : names) {
        auto b = ui().buttons[n];
        if (!b || !b->exists()) return;
        platform::TweenParams grow;
        grow.props = {{"xScale", 0.52}, {"yScale", 0.52}};
        grow.time = 300;
        const bool last = std::string(n) == "button_step_right";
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
                    visit().delay(100, [this] { buttonEff(); });
                };
            }
            visit().to(o, back);
        };
        visit().to(b, grow);
    }
}

void ModeGame::setSpButton(std::string_view kind) {
    if (!ui().bottomSpButtonGroup) return;
    if (kind == "set") {
        ui().bottomSpButtonGroup->isVisible = true;
        ui().bottomButtonGroup->alpha = 0;
        for (auto& o : screen_->spTexts)
            if (o) o->removeSelf();
        screen_->spTexts.clear();
        if (!state().selectObj) return;
        const DrawEnv e = env();
        const SpecialRecord sp = getSpecialData(state().selectObj->special);
        auto name = drawText(e, sp.name, 0, 0, 12);
        ui().bottomSpButtonGroup->insert(name);
        if (name->contentWidth() > 165) name->xScale = name->yScale = 165 / name->contentWidth();
        name->x = 160;
        name->y = -12;
        auto dis = drawText(e, sp.dis, 165, 0, 10);
        ui().bottomSpButtonGroup->insert(dis);
        dis->x = 160;
        dis->y = 8;
        auto close = halfImage(e, *ui().bottomSpButtonGroup, "image/ui/batsu.png", 290, 0);
        close->addTapListener([this](const platform::TapEvent&) {
            if (state().selectObj && state().selectObj->rangeImage) {
                party().rangeImageView(nullptr);
                party().setCursor(0, 0);
            }
            state().selectObj = nullptr;
            setSpButton("del");
            return true;
        });
        screen_->spTexts = {name, dis, close};
        return;
    }
    ui().bottomSpButtonGroup->isVisible = false;
    ui().bottomButtonGroup->alpha = 1;
}

void ModeGame::tapSpecial() {
    if (state().phase != BattlePhase::stay || !state().selectObj) return;
    if (state().selectObj->special <= 0 || state().selectObj->sp < state().selectObj->spMax) return;
    // A special whose module has no body changes nothing.
    const ActionScript* script =
        game.scripts.find(specialModuleName(getSpecialData(state().selectObj->special).file));
    if (!script || !script->func) return;
    state().phase = BattlePhase::event;
    specials().specialAttack(state().selectObj, nullptr);
}

std::string ModeGame::areaLabel() const {
    const PlayState& st = game.state;
    if (state().questtype == QuestType::battle)
        return getText("battle.label.arenaClass", st.MASTERS ? st.MASTERS->class_ : 1);
    if (state().questtype == QuestType::raid) return fieldText(state().raidData, "areaName");
    if (st.STAGE_MASTERS) {
        const auto k = st.STAGE_MASTERS->find(state().stageType);
        if (k != st.STAGE_MASTERS->end()) {
            const auto a = k->second.find(state().area);
            if (a != k->second.end()) return a->second.view;
        }
    }
    return "";
}

std::string ModeGame::stageLabel() const {
    const PlayState& st = game.state;
    if (state().questtype == QuestType::battle)
        return getText("battle.label.arenaMatch", (st.BATTLES ? st.BATTLES->win : 0) + 1);
    if (state().questtype == QuestType::raid) return fieldText(state().raidData, "stageName");
    if (st.STAGE_MASTERS) {
        const auto k = st.STAGE_MASTERS->find(state().stageType);
        if (k != st.STAGE_MASTERS->end()) {
            const auto a = k->second.find(state().area);
            if (a != k->second.end() && a->second.stage.is_array() && state().stage >= 1 &&
                state().stage <= static_cast<int>(a->second.stage.size()))
                return fieldText(a->second.stage[state().stage - 1], "name");
        }
    }
    return "";
}

void ModeGame::veil(platform::Group& layer) {
    auto v = layer.newRect(160, 240, 420, 580);
    v->setFillColor(0, 0, 0, 150);
    swallowTouches(*v);
}

void ModeGame::confirm(const std::string& title, const std::string& body,
                       std::function<void()> onYes) {
    const DrawEnv e = env();
    veil(*ui().popBGroup);
    halfImage(e, *ui().popBGroup, "image/ui/window_m.png", 160, 240);
    auto t = drawText(e, title, 0, 0, 16, kDarkRed, TextStyle::Plain);
    ui().popBGroup->insert(t);
    t->x = 160;
    t->y = 190;
    auto b = drawText(e, body, 0, 0, 12, kDarkRed, TextStyle::Plain);
    ui().popBGroup->insert(b);
    b->x = 160;
    b->y = 240;
    auto no = halfImage(e, *ui().popBGroup, "image/ui/button_no.png", 110, 290);
    Push(game, no, [this](const platform::TapEvent&) { ui().popBGroup->removeAll(); });
    auto yes = halfImage(e, *ui().popBGroup, "image/ui/button_yes.png", 210, 290);
    Push(game, yes, [onYes = std::move(onYes)](const platform::TapEvent&) { onYes(); });
}

void ModeGame::openPauseMenu() {
    // A held unit holds no cell: a save from this menu would lose it.
    if (state().phase != BattlePhase::stay || state().holding() || state().touchMove) return;
    state().phase = BattlePhase::pause;
    const DrawEnv e = env();
    veil(*ui().popGroup);
    halfImage(e, *ui().popGroup, "image/ui/window_m.png", 160, 240);
    halfImage(e, *ui().popGroup, "image/battle/areaName.png", 160, 120);
    auto a = drawText(e, areaLabel(), 0, 0, 14);
    ui().popGroup->insert(a);
    a->x = 160;
    a->y = 120;
    halfImage(e, *ui().popGroup, "image/battle/stageName.png", 200, 145);
    auto s = drawText(e, stageLabel(), 0, 0, 10, kDarkRed, TextStyle::Plain);
    ui().popGroup->insert(s);
    s->x = 200;
    s->y = 145;
    const std::pair<const char*, int> lines[] = {{"battle.pause.kills", state().enemyBuster},
                                                 {"battle.pause.turns", state().turn},
                                                 {"battle.pause.fallen", state().deadCount}};
    double y = 180;
    for (const auto& [label, value] : lines) {
        auto l = drawText(e, getText(label), 0, 0, 12, kDarkRed, TextStyle::Plain);
        ui().popGroup->insert(l);
        l->x = 110;
        l->y = y;
        auto v = drawText(e, std::to_string(value), 0, 0, 12, kDarkRed, TextStyle::Plain);
        ui().popGroup->insert(v);
        v->x = 220;
        v->y = y;
        y += 22;
    }
    auto save = halfImage(e, *ui().popGroup, "image/battle/button_save.png", 160, 260);
    if (state().questtype == QuestType::raid) {
        save->setFillColor(100, 100, 100);
        Push(game, save, [this](const platform::TapEvent&) {
            MessageContent m;
            m.souce = {getText("battle.pause.noSaveInScoreBattle")};
            m.navi = {"4"};
            makeMessage(*this, m);
        });
    } else {
        Push(game, save, [this](const platform::TapEvent&) {
            confirm(getText("battle.pause.save.title"), getText("battle.pause.save.body"), [this] {
                gm.nowLoadingGroup().playFunc();
                suspendRecord().breaksFunc([this] {
                    gm.nowLoadingGroup().stopFunc();
                    gm.requestView(views::mode_title, platform::Json::object());
                });
            });
        });
    }
    auto option = halfImage(e, *ui().popGroup, "image/battle/button_option.png", 160, 305);
    Push(game, option, [this](const platform::TapEvent&) {
        veil(*ui().popBGroup);
        panels().makeOption(*ui().popBGroup, 240);
        auto close = halfImage(env(), *ui().popBGroup, "image/ui/batsu.png", 280, 110);
        Push(game, close, [this](const platform::TapEvent&) { ui().popBGroup->removeAll(); });
    });
    auto giveup = halfImage(e, *ui().popGroup, "image/battle/button_giveup.png", 160, 350);
    Push(game, giveup, [this](const platform::TapEvent&) {
        giveUpConfirm(*this, getText("battle.pause.giveUp.title"),
                      getText("battle.pause.giveUp.body"));
    });
    auto close = halfImage(e, *ui().popGroup, "image/ui/batsu.png", 280, 110);
    Push(game, close, [this](const platform::TapEvent&) { closePauseMenu(); });
}

void ModeGame::closePauseMenu() {
    if (ui().popGroup) ui().popGroup->removeAll();
    if (ui().popBGroup) ui().popBGroup->removeAll();
    if (state().phase == BattlePhase::pause) state().phase = BattlePhase::stay;
}

void ModeGame::touch(const platform::TouchEvent& e) {
    party().touch(e);
}

void ModeGame::play(const platform::FrameEvent&) {
    if (mode == 1) viewUpdate();
}

void ModeGame::final() {
    for (BattlePart* part : parts_.all()) part->leave();
    screen_.reset();
    dropField();
}

void ModeGame::onSystem(platform::SystemEventType type) {
    if (type == platform::SystemEventType::Resume) game.platform.device().hideStatusBar();
    if (type == platform::SystemEventType::Exit) final();
}

}  // namespace game
