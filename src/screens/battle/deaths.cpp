/*
 * Lays a tappable marker over a downed unit, brings downed units and killed enemies back, and
 * starts the aura when a special gauge fills. A tap on the marker opens the revive window only in
 * the stay phase; the window sets pause, and closing it or finishing the paid revive sets stay
 * again. Both ways of reviving run through reviveEffFunc, whose callback comes after a delay, so
 * each looks up its unit or cell again before changing anything.
 */
#include "screens/battle/deaths.h"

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

// The delay from the start of the effect to the callback. At 700 ms the ring has landed (300) and
// waited 400 more, so the unit reappears just as the ring starts to fade.
constexpr double kReviveMs = 700;

// Undoes the hiding done in playerDeadFunc. Set hp before calling it, because the gauge is redrawn
// from the current value.
void showAgain(BattleUnit& unit) {
    if (unit.img) unit.img->alpha = 1;
    if (unit.hpGauge.base) unit.hpGauge.base->alpha = 1;
    if (unit.hpGauge.fill) {
        unit.hpGauge.fill->alpha = 1;
        updateGauge(unit.hp, unit.maxhp, unit.hpGauge);
    }
}

}  // namespace

std::unique_ptr<Deaths> makeDeaths(ModeGame& screen) {
    return std::make_unique<Deaths>(screen);
}

// A full gauge takes no more, so the aura starts once per filling: with spMax 100, a gain of 25 at
// 90 gives 115 and the aura, and the next call returns at once.
void Deaths::addSP(const UnitPtr& unit, double n) {
    if (!unit || !unit->exists() || unit->special <= 0 || unit->sp >= unit->spMax) return;
    unit->sp += n;  // the gain that fills the gauge may carry it past the top
    if (unit->sp >= unit->spMax) {
        spAuraFunc(unit);
        unit->toFront();
    }
}

void Deaths::spAuraFunc(const UnitPtr& unit) {
    if (!unit || !unit->exists() || !unit->auraGroup) return;
    std::vector<std::string> frames;
    for (int i = 1; i <= 10; ++i)
        frames.push_back("image/battle/aura/" + std::to_string(i) + ".png");
    auto aura = framereel::newAnim(v_.game.drawEnv(), frames);
    unit->auraGroup->insert(aura);
    const double shown = unit->img ? unit->img->contentWidth() : kGrid;
    const double own = aura->contentWidth();
    // Makes the aura one and a half times as wide as the unit's picture: shown 60 and own 120 give
    // a scale of 0.75. An image without width keeps its scale, which avoids a division by zero.
    if (own > 0) aura->xScale = aura->yScale = 1.5 * shown / own;
    aura->fps = 3;
    aura->maxFrame = 10;
    aura->loop = 0;
    transSimpleAnimationFunc(v_.game.platform.tweens(), aura);
    unit->spImage = aura;
}

void Deaths::playerDeadFunc(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    auto marker = unit->newImage("image/battle/dead.png");
    // Each axis is fitted to kGrid separately, so the marker fills a square whatever the
    // proportions of its image.
    if (marker->width() > 0) marker->xScale = kGrid / marker->width();
    if (marker->height() > 0) marker->yScale = kGrid / marker->height();
    unit->insertAt(1, marker);
    unit->deadImage = marker;
    if (unit->img) unit->img->alpha = 0;
    if (unit->hpGauge.fill) unit->hpGauge.fill->alpha = 0;
    if (unit->hpGauge.base) unit->hpGauge.base->alpha = 0;
    // The unit holds the marker and the marker holds this listener, so a strong pointer here would
    // form a cycle and keep the unit alive.
    marker->addTapListener([this, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
        auto u = w.lock();
        if (u && u->exists() && v_.state().phase == BattlePhase::stay) openReviveWindow(u);
        return true;
    });
}

void Deaths::openReviveWindow(const UnitPtr& unit) {
    if (!v_.ui().popGroup) return;
    // Leaving the stay phase keeps marker taps from opening a second window over this one.
    v_.state().phase = BattlePhase::pause;
    const DrawEnv e = v_.game.drawEnv();
    auto veil = v_.ui().popGroup->newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 150);
    swallowTouches(*veil);
    halfImage(e, *v_.ui().popGroup, "image/ui/window_s.png", 160, 240);
    halfImage(e, *v_.ui().popGroup, "image/battle/revive/revive.png", 160, 185);
    const CharaRecord chara = lookupCharaData(unit->no);
    // A rare value of 3 costs 300 gold.
    const int cost = chara.rare * 100;
    auto text = drawText(e, getText("battle.revive.cost", cost), 0, 0, 12,
                         platform::Color{80, 0, 0, 255}, TextStyle::Plain);
    v_.ui().popGroup->insert(text);
    text->x = 200;
    text->y = 230;
    auto token = makeCharaPiece(e, UnitType::player, {unit->no, chara.atb});
    v_.ui().popGroup->insert(token);
    token->x = 90;
    token->y = 230;
    auto ok = halfImage(e, *v_.ui().popGroup, "image/ui/ok.png", 160, 300);
    ok->name = "revive_ok";
    if (v_.state().gold >= cost) {
        Push(v_.game, ok,
             [this, cost, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
                 // The gold goes first and the window is emptied, while the phase stays at pause
                 // during the effect. reviveFunc calls back even if the unit has gone, so the
                 // battle does not remain paused.
                 v_.controls().addGold(-cost);
                 v_.ui().popGroup->removeAll();
                 reviveFunc(w.lock(), 1, [this] {
                     if (v_.ui().popGroup) v_.ui().popGroup->alpha = 1;
                     v_.state().phase = BattlePhase::stay;
                 });
             });
    } else {
        ok->setFillColor(150, 150, 150, 255);
        ok->addTapListener([](const platform::TapEvent&) { return true; });
    }
    auto close = halfImage(e, *v_.ui().popGroup, "image/ui/batsu.png", 295, 160);
    close->name = "revive_close";
    Push(v_.game, close, [this](const platform::TapEvent&) {
        v_.ui().popGroup->removeAll();
        v_.state().phase = BattlePhase::stay;
    });
}

void Deaths::reviveEffFunc(double x, double y, std::function<void()> onDone) {
    v_.game.sound.play("sound/revive.wav");
    if (v_.layers().effectGroup) {
        auto ring =
            setImage(v_.game.drawEnv(), *v_.layers().effectGroup, "image/battle/revive/1.png");
        ring->xScale = ring->yScale = 0.1;
        ring->alpha = 0;
        ring->x = x;
        // The ring starts 100 above the point and drops for 300 ms, then grows for 600. Its fade
        // waits 400 and lasts 200, so growth, fade and the 900 ms spin end together.
        ring->y = y - 100;
        platform::TweenParams spin;
        spin.props = {{"rotation", 360}};
        spin.time = 900;
        v_.visit().to(ring, spin);
        platform::TweenParams drop;
        drop.props = {{"y", y}, {"alpha", 1}};
        drop.time = 300;
        drop.onComplete = [this, w = platform::WeakObject(ring)] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            platform::TweenParams grow;
            grow.props = {{"xScale", 1}, {"yScale", 1}};
            grow.time = 600;
            v_.visit().to(o, grow);
            platform::TweenParams fade;
            fade.props = {{"alpha", 0}};
            fade.time = 200;
            fade.delay = 400;
            fade.onComplete = [w] {
                if (auto p = w.lock()) p->removeSelf();
            };
            v_.visit().to(o, fade);
        };
        v_.visit().to(ring, drop);
    }
    // The caller's step keeps its time whatever becomes of the picture.
    v_.visit().delay(kReviveMs, [onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
}

// onDone runs on every path: at once when there is nothing to revive, otherwise after the effect.
// hp is tested again then, so of two overlapping revives only the first applies. hpRate must be
// above zero, or the unit loses its marker while still without hp; 0.5 of a maxhp of 240 gives
// 120.
void Deaths::reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone) {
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
                const CellPos at = v_.cellOf(*u);
                MapCell* c = v_.cell(at);
                if (c && c->obj == u && at.row < v_.state().bottomLine) {
                    // still its own
                } else {
                    v_.targets().pointaDelete(u->id());
                    if (c && v_.displacement().allowedCell(*u, at.col, at.row)) {
                        // With no allowed cell here, relocate searches from the same position. If
                        // that fails too, the unit keeps its restored hp, a warning is logged and
                        // onDone still follows.
                        c->obj = u;
                    } else if (!v_.displacement().relocate(u, at.col, at.row, std::nullopt)) {
                        platform::logWarn("battle: a revived unit finds no free cell");
                    }
                }
            }
            if (onDone) onDone();
        });
}

// Any word but "all" takes the first fitting entry in list order. True means only that effects
// have started; a cell filled in the meantime can still prevent a return.
bool Deaths::enemyRevive(const std::string& which, double hpRate, std::function<void()> onDone) {
    std::vector<int> chosen;
    for (const auto& [key, entry] : v_.state().enemyKillList) {
        // With bottomLine 20 and kWindowDepth 8, rows 12 to 19 qualify.
        if (entry.y < v_.state().bottomLine - kWindowDepth || entry.y > v_.state().bottomLine - 1)
            continue;
        const MapCell* c = v_.cell(entry.x, entry.y);
        if (!c || c->obj) continue;
        chosen.push_back(key);
        if (which != "all") break;
    }
    if (chosen.empty()) return false;
    // The callbacks share one counter and one onDone, so the last effect to finish makes the
    // single call.
    auto left = std::make_shared<std::size_t>(chosen.size());
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    for (int key : chosen) {
        // Copied because the callback runs later and erases the list's own entry.
        const KillEntry entry = v_.state().enemyKillList[key];
        const MapCell* c = v_.cell(entry.x, entry.y);
        reviveEffFunc(c->x, c->y, [this, key, entry, hpRate, left, done] {
            MapCell* at = v_.cell(entry.x, entry.y);
            // Another unit may have entered the cell meanwhile: the entry then stays.
            if (at && !at->obj && v_.state().enemyKillList.count(key)) {
                if (UnitPtr u = v_.units().enemyCharaSet(entry.dataNo, entry.x, entry.y,
                                                         v_.state().enemyDataIndex)) {
                    // The index advances only when a unit was really made; after a failure the
                    // entry stays in the list for a later call.
                    ++v_.state().enemyDataIndex;
                    u->hp = u->maxhp * hpRate;
                    showAgain(*u);
                    ++v_.state().enemyQty;
                    v_.state().enemyKillList.erase(key);
                }
            }
            // Counted outside the checks, so an enemy that could not return does not hold back
            // onDone.
            if (--*left == 0 && *done) (*done)();
        });
    }
    return true;
}

}  // namespace game
