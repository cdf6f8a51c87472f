/*
 * Turns the scrolling stage into the boss fight. enterBossFight holds input with the event phase,
 * empties the field of ordinary enemies, takes in the gold, and then starts the party's walk, the
 * map's scroll and the warning show, which share one length. The end of the scroll calls lineUp,
 * which writes the party into its cells, and startWords follows after a short delay. Its call to
 * changeTurn is what gives input back, so each branch of that chain has to reach it.
 */
#include "screens/battle/boss_entry.h"
#include "screens/battle/battle_drawing.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "screens/battle/battle_grid.h"
#include "screens/battle/field_items.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

using platform::Easing;

// The length of the walk, the slide and the warning show.
constexpr double kEntryMs = 2200;
// Party units stand on this row in the column of their slot number, so slot 3 ends at column 3,
// row 7.
constexpr int kPartyRow = 7;
// The scroll in enterBossFight and the bottomLine set by lineUp must both use this row, because
// the screen shake takes its rest position from bottomLine.
constexpr int kBossBottomLine = 9;
constexpr double kWordsDelay = 500;
constexpr double kWordsHold = 1200;
constexpr int kStripCopies = 8;
constexpr int kBars = 11;
constexpr double kScreenW = 320;
constexpr double kScreenH = 480;

// Tolerates an object that is already gone, since it runs at the end of tweens that may outlive
// what they move.
void removeObject(const std::weak_ptr<platform::DisplayObject>& w) {
    if (auto o = w.lock(); o && o->exists()) o->removeSelf();
}

// Enemies still on the field leave without counting as defeated; the boss is kept.
UnitPtr clearField(ModeGame& v) {
    UnitPtr boss;
    std::vector<int> gone;
    for (const auto& [index, unit] : v.state().enemyData) {
        if (!unit) continue;
        if (unit->type == UnitType::boss) {
            boss = unit;
            continue;
        }
        if (unit->type != UnitType::enemy || !unit->exists() || unit->hp <= 0) continue;
        // With no hp the unit no longer counts as living while it fades, and strikes on it are
        // ignored. enemyQty goes down, but enemyBuster does not.
        unit->hp = 0;
        --v.state().enemyQty;
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= v.rows(); ++row)
                if (MapCell* c = v.cell(col, row); c && c->obj == unit) c->obj = nullptr;
        v.visit().to(
            unit, tween({{"alpha", 0}}, 200, Easing::Linear,
                        [w = std::weak_ptr<platform::DisplayObject>(unit)] { removeObject(w); }));
        // The indices are gathered first because erasing from the map inside its own loop would
        // invalidate the iterator.
        gone.push_back(index);
    }
    for (int index : gone) v.state().enemyData.erase(index);
    // Rows above the loaded ones never spawn once the field stops scrolling: what they would
    // have brought no longer counts, or the stage could never be cleared.
    for (int row = 1; row < v.state().loadedLine && row <= v.rows(); ++row)
        for (int col = 1; col <= kGridColumns; ++col)
            if (const MapCell* c = v.cell(col, row); c && v.map().countsAsEnemyAt(c->dataNo, row)) {
                --v.state().enemyQty;
                --v.state().enemyMax;
            }
    return boss;
}

// Each pile is handed to getGold as if the player had just touched it. Piles with nothing in them
// are passed over and stay in the list.
void collectGold(ModeGame& v) {
    std::vector<int> taken;
    for (const auto& [index, pile] : v.state().goldData) {
        if (!pile || pile->qty <= 0) continue;
        v.items().getGold(pile, platform::TouchPhase::Began);
        taken.push_back(index);
    }
    for (int index : taken) v.state().goldData.erase(index);
}

void lowerMoveBar(ModeGame& v) {
    v.party().setCursor(0, 0);
    if (v.ui().bottomButtonGroup) {
        // The bar slides 50 below its place and is made transparent only at the end, so the
        // movement stays visible.
        v.visit().to(v.ui().bottomButtonGroup,
                     tween({{"y", ModeGame::kBarY + 50}}, 100, Easing::Linear,
                           [w = std::weak_ptr<platform::Group>(v.ui().bottomButtonGroup)] {
                               if (auto g = w.lock()) g->alpha = 0;
                           }));
    }
    if (auto it = v.ui().buttons.find("button_pause"); it != v.ui().buttons.end() && it->second)
        it->second->isVisible = true;
}

// This moves only the picture: the cells keep their old occupants until lineUp. Fallen units stay
// where they are.
void walkParty(ModeGame& v) {
    for (const auto& [slot, unit] : v.state().playerData) {
        if (!unit || unit->hp <= 0) continue;
        const MapCell* target = v.cell(slot, kPartyRow);
        if (!target) continue;
        v.party().setStep(unit);
        v.visit().to(unit, tween({{"x", target->x}, {"y", target->y}}, kEntryMs, Easing::Linear,
                                 [&v, w = std::weak_ptr<BattleUnit>(unit)] {
                                     if (auto u = w.lock(); u && u->exists()) v.party().stopStep(u);
                                 }));
    }
}

// Both ways out lead to the stay phase: at once when there is no boss or no start word, otherwise
// when wordViewFunc reports back after 1200 ms of hold and 300 ms of fade.
void startWords(ModeGame& v, const UnitPtr& boss) {
    if (boss && boss->exists()) {
        const CharaRecord c = getCharaData(v.rng(), boss->no);
        if (c.startWord && !c.startWord->empty()) {
            const auto& list = *c.startWord;
            const auto pick =
                static_cast<std::size_t>(v.rng().intIn(0, static_cast<long long>(list.size()) - 1));
            // One line is already picked, so the list holds a single entry. The boss is not locked
            // while it speaks.
            v.damage().wordViewFunc({list[pick]}, boss, kWordsHold, false,
                                    [&v] { v.turns().changeTurn(BattlePhase::stay); });
            return;
        }
    }
    v.turns().changeTurn(BattlePhase::stay);
}

// The party's final cells: every cell of a party unit given up, then row 7 by slot.
void lineUp(ModeGame& v, const UnitPtr& boss) {
    // All party cells are emptied before the first unit is placed. Otherwise slot 1 could find a
    // comrade still entered in its target cell and push it aside.
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= v.rows(); ++row)
            if (MapCell* c = v.cell(col, row); c && c->obj && c->obj->isParty()) c->obj = nullptr;
    for (const auto& [slot, unit] : v.state().playerData) {
        if (!unit || unit->hp <= 0 || !unit->exists()) continue;
        // A slide target left from the last input phase would no longer fit the new cell.
        unit->nextX.reset();
        unit->nextY.reset();
        if (!v.placeUnit(unit, slot, kPartyRow))
            platform::logWarn("battle: party unit " + std::to_string(slot) +
                              " found no cell at the boss entry");
    }
    v.state().bottomLine = kBossBottomLine;
    // The boss is held weakly during the wait; if it is gone by then, startWords gets null and
    // goes straight on to the input phase.
    v.visit().delay(kWordsDelay,
                    [&v, w = std::weak_ptr<BattleUnit>(boss)] { startWords(v, w.lock()); });
}

// Eight copies of the strip image side by side, the whole scaled to twice the screen's width.
std::shared_ptr<platform::Group> warningStrip(ModeGame& v, platform::Group& layer, bool lower) {
    auto strip = layer.newGroup();
    double w = 0, h = 0;
    for (int i = 0; i < kStripCopies; ++i) {
        auto img = placeImage(v.game.drawEnv(), *strip, "image/battle/warning/warning.png", 0, 0);
        // Half the natural size is the pitch of the copies. With a picture 160 wide w is 80, the
        // eight copies span 640, and the scale comes out as 1.
        w = img->naturalWidth() * 0.5;
        h = img->naturalHeight() * 0.5;
        img->x = w * (i + 0.5);
        img->y = h / 2;
    }
    const double scale = w > 0 ? 2 * kScreenW / (w * kStripCopies) : 1;
    strip->xScale = strip->yScale = scale;
    // The strip is two screens wide and slides by one, the lower from 0 to -320 and the upper the
    // other way, so no gap shows at either edge.
    strip->x = lower ? 0 : -kScreenW;
    strip->y = lower ? kScreenH - h * scale : 0;
    strip->alpha = 0;
    return strip;
}

// Six steps of a sixth of kEntryMs each, about 367 ms: even steps fade in and odd ones fade out,
// which gives three flashes. Step 6 removes the strip just as its slide ends.
void blink(ModeGame& v, const std::shared_ptr<platform::Group>& strip, int step) {
    if (step >= 6) {
        removeObject(strip);
        return;
    }
    v.visit().to(strip, tween({{"alpha", step % 2 == 0 ? 1.0 : 0.0}}, kEntryMs / 6, Easing::Linear,
                              [&v, w = std::weak_ptr<platform::Group>(strip), step] {
                                  if (auto s = w.lock(); s && s->exists()) blink(v, s, step + 1);
                              }));
}

// Red bars from the bottom up; the ones nearest the middle leave first.
void redBars(ModeGame& v, const std::shared_ptr<platform::Group>& layer) {
    for (int i = 1; i <= kBars; ++i) {
        auto bar = layer->newRect(kScreenW / 2, kScreenH - kGrid * (i - 0.5), kScreenW, kGrid);
        bar->setFillColor(204, 0, 0);
        // The black sheet is opaque when the bars are made; behind it they come into view as it
        // fades.
        bar->toBack();
        // Bars 1 to 5 wait 400, 300, 200, 100 and 0 ms, bars 6 to 11 wait 100 to 600 ms.
        const double wait = i <= 5 ? 100.0 * (5 - i) : 100.0 * (i - 5);
        // The x is the bar's centre, so 480 and -160 put a bar 320 wide just past the right or
        // left edge.
        const double outX = i <= 5 ? 480 : -160;
        v.visit().delay(wait, [&v, w = std::weak_ptr<platform::DisplayObject>(bar), outX] {
            auto b = w.lock();
            if (!b || !b->exists()) return;
            v.visit().to(b, tween({{"x", outX}}, 800, Easing::Linear, [w] { removeObject(w); }));
        });
    }
}

void caption(ModeGame& v, const std::shared_ptr<platform::Group>& layer) {
    const DrawEnv e = v.game.drawEnv();
    auto band = placeImage(e, *layer, "image/battle/warning/boss_base.png", -100, 280);
    band->toBack();
    v.visit().to(band,
                 tween({{"x", 420}}, 800, Easing::OutInCubic,
                       [w = std::weak_ptr<platform::DisplayObject>(band)] { removeObject(w); }));
    // The word drops in for 200 ms, stands for 300 and sinks away in 300, together the 800 ms that
    // the band takes to cross.
    auto word = placeImage(e, *layer, "image/battle/warning/boss.png", 160, 140);
    word->alpha = 0;
    v.visit().to(word, tween({{"y", 280}, {"alpha", 1}}, 200, Easing::Linear,
                             [&v, w = std::weak_ptr<platform::DisplayObject>(word)] {
                                 v.visit().delay(300, [&v, w] {
                                     auto o = w.lock();
                                     if (!o || !o->exists()) return;
                                     v.visit().to(
                                         o, tween({{"y", 320}, {"alpha", 0}}, 300, Easing::Linear,
                                                  [w] { removeObject(w); }));
                                 });
                             }));
}

// Without the effect layer there is no show, and the entry still goes on, because nothing in the
// chain to lineUp waits for it.
void warningShow(ModeGame& v) {
    auto layer = v.ui().screenEffectGroup;
    if (!layer) return;
    auto lower = warningStrip(v, *layer, true);
    blink(v, lower, 0);
    v.visit().to(lower, tween({{"x", -kScreenW}}, kEntryMs));
    auto upper = warningStrip(v, *layer, false);
    blink(v, upper, 0);
    v.visit().to(upper, tween({{"x", 0}}, kEntryMs));

    auto black = layer->newRect(kScreenW / 2, kScreenH / 2, kScreenW, kScreenH);
    black->setFillColor(0, 0, 0);
    black->alpha = 0;
    // The sheet waits 220 ms, darkens for 220 and clears over 440. The last red bar leaves at 440
    // + 600 + 800 = 1840 ms, before the caption starts at 2200.
    v.visit().delay(kEntryMs * 0.1, [&v, layer, w = std::weak_ptr<platform::DisplayObject>(black)] {
        auto b = w.lock();
        if (!b || !b->exists()) return;
        v.visit().to(b, tween({{"alpha", 1}}, kEntryMs * 0.1, Easing::Linear, [&v, layer, w] {
                         redBars(v, layer);
                         auto b2 = w.lock();
                         if (!b2 || !b2->exists()) return;
                         v.visit().to(b2, tween({{"alpha", 0}}, kEntryMs * 0.2, Easing::Linear,
                                                [w] { removeObject(w); }));
                     }));
    });
    v.visit().delay(kEntryMs, [&v, layer] { caption(v, layer); });
}

void enterBossFight(ModeGame& v) {
    v.state().phase = BattlePhase::event;
    const UnitPtr boss = clearField(v);
    collectGold(v);
    lowerMoveBar(v);
    walkParty(v);
    // The scroll's completion drives lineUp. With no map group a delay of the same length takes
    // its place, or the battle would stay in the event phase.
    if (v.layers().mapBaseGroup) {
        v.visit().to(v.layers().mapBaseGroup,
                     tween({{"y", mapScrollY(kBossBottomLine)}}, kEntryMs, Easing::Linear,
                           [&v, w = std::weak_ptr<BattleUnit>(boss)] { lineUp(v, w.lock()); }));
    } else {
        v.visit().delay(kEntryMs,
                        [&v, w = std::weak_ptr<BattleUnit>(boss)] { lineUp(v, w.lock()); });
    }
    warningShow(v);
}

// Holds the screen by reference, so the screen has to outlive it.
class StandardBossEntry final : public BossEntry {
  public:
    explicit StandardBossEntry(ModeGame& screen) : v_(screen) {}
    void bossInitFnc() override { enterBossFight(v_); }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<BossEntry> makeBossEntry(ModeGame& screen) {
    return std::make_unique<StandardBossEntry>(screen);
}

}  // namespace game
