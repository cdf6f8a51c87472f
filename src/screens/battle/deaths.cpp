// Downed party units and their revive, killed enemies brought back, and the special gauge.

#include <memory>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/framereel.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/push_button.h"
#include "core/text_data.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

constexpr double kReviveMs = 700;

void showAgain(BattleUnit& unit) {
    if (unit.img) unit.img->alpha = 1;
    if (unit.hpGauge.base) unit.hpGauge.base->alpha = 1;
    if (unit.hpGauge.fill) {
        unit.hpGauge.fill->alpha = 1;
        updateGauge(unit.hp, unit.maxhp, unit.hpGauge);
    }
}

}  // namespace

void ModeGame::addSP(const UnitPtr& unit, double n) {
    if (!unit || !unit->exists() || unit->special <= 0 || unit->sp >= unit->spMax) return;
    unit->sp += n;  // the gain that fills the gauge may carry it past the top
    if (unit->sp >= unit->spMax) {
        spAuraFunc(unit);
        unit->toFront();
    }
}

void ModeGame::spAuraFunc(const UnitPtr& unit) {
    if (!unit || !unit->exists() || !unit->auraGroup) return;
    std::vector<std::string> frames;
    for (int i = 1; i <= 10; ++i)
        frames.push_back("image/battle/aura/" + std::to_string(i) + ".png");
    auto aura = framereel::newAnim(env(), frames);
    unit->auraGroup->insert(aura);
    const double shown = unit->img ? unit->img->contentWidth() : kGrid;
    const double own = aura->contentWidth();
    if (own > 0) aura->xScale = aura->yScale = 1.5 * shown / own;
    aura->fps = 3;
    aura->maxFrame = 10;
    aura->loop = 0;
    transSimpleAnimationFunc(game.platform.tweens(), aura);
    unit->spImage = aura;
}

void ModeGame::playerDeadFunc(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    auto marker = unit->newImage("image/battle/dead.png");
    if (marker->width() > 0) marker->xScale = kGrid / marker->width();
    if (marker->height() > 0) marker->yScale = kGrid / marker->height();
    unit->insertAt(1, marker);
    unit->deadImage = marker;
    if (unit->img) unit->img->alpha = 0;
    if (unit->hpGauge.fill) unit->hpGauge.fill->alpha = 0;
    if (unit->hpGauge.base) unit->hpGauge.base->alpha = 0;
    marker->addTapListener([this, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
        auto u = w.lock();
        if (u && u->exists() && state().phase == BattlePhase::stay) openReviveWindow(u);
        return true;
    });
}

void ModeGame::openReviveWindow(const UnitPtr& unit) {
    if (!ui().popGroup) return;
    state().phase = BattlePhase::pause;
    const DrawEnv e = env();
    auto veil = ui().popGroup->newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 150);
    swallowTouches(*veil);
    halfImage(e, *ui().popGroup, "image/ui/window_s.png", 160, 240);
    halfImage(e, *ui().popGroup, "image/battle/revive/revive.png", 160, 185);
    const CharaRecord chara = lookupCharaData(unit->no);
    const int cost = chara.rare * 100;
    auto text = drawText(e, getText("battle.revive.cost", cost), 0, 0, 12,
                         platform::Color{80, 0, 0, 255}, TextStyle::Plain);
    ui().popGroup->insert(text);
    text->x = 200;
    text->y = 230;
    auto token = makeCharaPiece(e, UnitType::player, {unit->no, chara.atb});
    ui().popGroup->insert(token);
    token->x = 90;
    token->y = 230;
    auto ok = halfImage(e, *ui().popGroup, "image/ui/ok.png", 160, 300);
    ok->name = "revive_ok";
    if (state().gold >= cost) {
        Push(game, ok,
             [this, cost, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
                 controls().addGold(-cost);
                 ui().popGroup->removeAll();
                 reviveFunc(w.lock(), 1, [this] {
                     if (ui().popGroup) ui().popGroup->alpha = 1;
                     state().phase = BattlePhase::stay;
                 });
             });
    } else {
        ok->setFillColor(150, 150, 150, 255);
        ok->addTapListener([](const platform::TapEvent&) { return true; });
    }
    auto close = halfImage(e, *ui().popGroup, "image/ui/batsu.png", 295, 160);
    close->name = "revive_close";
    Push(game, close, [this](const platform::TapEvent&) {
        ui().popGroup->removeAll();
        state().phase = BattlePhase::stay;
    });
}

void ModeGame::reviveEffFunc(double x, double y, std::function<void()> onDone) {
    game.sound.play("sound/revive.wav");
    if (layers().effectGroup) {
        auto ring = setImage(env(), *layers().effectGroup, "image/battle/revive/1.png");
        ring->xScale = ring->yScale = 0.1;
        ring->alpha = 0;
        ring->x = x;
        ring->y = y - 100;
        platform::TweenParams spin;
        spin.props = {{"rotation", 360}};
        spin.time = 900;
        visit().to(ring, spin);
        platform::TweenParams drop;
        drop.props = {{"y", y}, {"alpha", 1}};
        drop.time = 300;
        drop.onComplete = [this, w = platform::WeakObject(ring)] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            platform::TweenParams grow;
            grow.props = {{"xScale", 1}, {"yScale", 1}};
            grow.time = 600;
            visit().to(o, grow);
            platform::TweenParams fade;
            fade.props = {{"alpha", 0}};
            fade.time = 200;
            fade.delay = 400;
            fade.onComplete = [w] {
                if (auto p = w.lock()) p->removeSelf();
            };
            visit().to(o, fade);
        };
        visit().to(ring, drop);
    }
    // The caller's step keeps its time whatever becomes of the picture.
    after(kReviveMs, [onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
}

void ModeGame::reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone) {
    // Only a downed unit comes back; a living one would lose hp.
    if (!unit || !unit->exists() || unit->hp > 0) {
        if (onDone) onDone();
        return;
    }
    reviveEffFunc(
        unit->x, unit->y,
        [this, w = std::weak_ptr<BattleUnit>(unit), hpRate, onDone = std::move(onDone)] {
            auto u = w.lock();
            if (u && u->exists() && u->hp <= 0) {
                u->hp = u->maxhp * hpRate;
                if (u->deadImage) u->deadImage->removeSelf();
                u->deadImage = nullptr;
                showAgain(*u);
                // It always holds a cell again: its own when free and allowed, else the
                // nearest allowed one (a boss's entry empties the cells of downed units).
                const CellPos at = cellOf(*u);
                MapCell* c = cell(at);
                if (c && c->obj == u && at.row < state().bottomLine) {
                    // still its own
                } else {
                    targets().pointaDelete(u->id());
                    if (c && displacement().allowedCell(*u, at.col, at.row)) {
                        c->obj = u;
                    } else if (!displacement().relocate(u, at.col, at.row, std::nullopt)) {
                        platform::logWarn("battle: a revived unit finds no free cell");
                    }
                }
            }
            if (onDone) onDone();
        });
}

bool ModeGame::enemyRevive(const std::string& which, double hpRate, std::function<void()> onDone) {
    std::vector<int> chosen;
    for (const auto& [key, entry] : state().enemyKillList) {
        if (entry.y < state().bottomLine - kWindowDepth || entry.y > state().bottomLine - 1)
            continue;
        const MapCell* c = cell(entry.x, entry.y);
        if (!c || c->obj) continue;
        chosen.push_back(key);
        if (which != "all") break;
    }
    if (chosen.empty()) return false;
    auto left = std::make_shared<std::size_t>(chosen.size());
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    for (int key : chosen) {
        const KillEntry entry = state().enemyKillList[key];
        const MapCell* c = cell(entry.x, entry.y);
        reviveEffFunc(c->x, c->y, [this, key, entry, hpRate, left, done] {
            MapCell* at = cell(entry.x, entry.y);
            // Another unit may have entered the cell meanwhile: the entry then stays.
            if (at && !at->obj && state().enemyKillList.count(key)) {
                if (UnitPtr u = units().enemyCharaSet(entry.dataNo, entry.x, entry.y,
                                                      state().enemyDataIndex)) {
                    ++state().enemyDataIndex;
                    u->hp = u->maxhp * hpRate;
                    showAgain(*u);
                    ++state().enemyQty;
                    state().enemyKillList.erase(key);
                }
            }
            if (--*left == 0 && *done) (*done)();
        });
    }
    return true;
}

}  // namespace game
