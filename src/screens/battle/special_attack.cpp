/*
 * Plays a unit's special move from the first darkening to the hand-over of the turn. showSpecial
 * tests whether the move can fire, dims the field, builds the name banner and picks one of the
 * cut-ins. From there control passes through tween and timer callbacks to runScript, which starts
 * the move's own script, and on to finishSpecial, which undoes the dimming and lets the battle go
 * on. A shared SpecialRun travels through these callbacks and holds what the end needs to know.
 * Each link of the chain must lead to the next, or the battle stays halted and dark.
 */
#include "screens/battle/special_attack.h"
#include "screens/battle/battle_drawing.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "core/script_registry.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/special_data.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

using platform::Easing;
using platform::ObjectPtr;
using Weak = std::weak_ptr<platform::DisplayObject>;

constexpr double kFade = 200;
constexpr double kDimmed = 0.25;
constexpr double kBannerWidth = 250;
constexpr double kLineWidth = 300;

// Callbacks hold pointers to objects that may have left the screen in the meantime, so a non-null
// pointer alone is not enough.
bool shown(const ObjectPtr& o) {
    return o && o->exists();
}

// Takes a weak pointer so that a waiting callback does not keep the object alive. It does nothing
// if the object has already gone.
void removeObject(const Weak& w) {
    if (auto o = w.lock(); o && o->exists()) o->removeSelf();
}

// Stretches the image to w x h at (x, y).
void stretch(platform::DisplayObject& img, double x, double y, double w, double h) {
    // An image 640 wide stretched to 320 gets xScale 0.5. A size of zero keeps the scale at 1
    // instead of dividing by zero.
    const double nw = img.contentWidth(), nh = img.contentHeight();
    img.xScale = nw > 0 ? w / nw : 1;
    img.yScale = nh > 0 ? h / nh : 1;
    img.x = x;
    img.y = y;
}

// One special being shown; finish runs once.
struct SpecialRun {
    // A plain reference, so the screen must outlive the run and every callback that still holds
    // it.
    ModeGame& v;
    // Weak, because the unit may disappear while its special is playing. runScript and
    // finishSpecial lock it again before use.
    std::weak_ptr<BattleUnit> unit;
    bool party = false;
    std::function<void()> continuation;
    // Just the units that were really dimmed, so the end brings back these and touches no others.
    std::vector<std::weak_ptr<BattleUnit>> dimmed;
    bool finished = false;
};
using RunPtr = std::shared_ptr<SpecialRun>;

void sideAlpha(const SpecialRun& r, double alpha) {
    for (const auto& w : r.dimmed)
        if (auto u = w.lock(); u && u->exists()) u->alpha = alpha;
}

// Ends the run, either through the callback given to the script or straight from runScript when
// there is nothing to run. The screen is restored at once, while the turn moves on only after the
// banner has faded.
void finishSpecial(const RunPtr& r) {
    ModeGame& v = r->v;
    // A second pass would change the turn or call the continuation twice, so a script that reports
    // its end again is only logged.
    if (r->finished) {
        platform::logWarn("battle: a special move finished twice");
        return;
    }
    r->finished = true;
    if (v.layers().tileBlackGroup)
        v.visit().to(v.layers().tileBlackGroup,
                     tween({{"alpha", 0}}, kFade, Easing::Linear,
                           [w = std::weak_ptr<platform::Group>(v.layers().tileBlackGroup)] {
                               // Hidden only when the fade is over; hiding it earlier would cut
                               // the fade short.
                               if (auto g = w.lock()) g->isVisible = false;
                           }));
    if (v.ui().screenGroup) v.ui().screenGroup->alpha = 1;
    sideAlpha(*r, 1);
    // The gauge is emptied before the hand-over below, so whatever runs next already finds it at
    // zero.
    if (auto u = r->unit.lock()) u->sp = 0;
    // Holds the run by shared pointer, which keeps it alive until the fade is over. For a party
    // unit the phase change takes precedence and a continuation, if given, is not called.
    const auto end = [r] {
        ModeGame& mv = r->v;
        if (mv.ui().catinNameGroup) mv.ui().catinNameGroup->removeAll();
        if (r->party) {
            mv.turns().changeTurn(BattlePhase::stay);
        } else if (r->continuation) {
            r->continuation();
        }
        if (mv.ui().bottomSpButtonGroup) mv.ui().bottomSpButtonGroup->alpha = 1;
    };
    if (v.ui().catinNameGroup) {
        v.visit().to(v.ui().catinNameGroup, tween({{"alpha", 0}}, kFade, Easing::Linear, end));
    } else {
        // Without a banner to fade, the same 200 wait keeps the hand-over later than this call, as
        // in the other branch.
        v.visit().delay(kFade, end);
    }
}

// All the cut-ins end here. Clearing the cut-in group also takes away the flickering line and
// whatever else the cut-in left behind.
void runScript(const RunPtr& r, const ActionScript* script) {
    ModeGame& v = r->v;
    if (v.ui().catinGroup) v.ui().catinGroup->removeAll();
    auto u = r->unit.lock();
    // With no unit or nothing to run, the run is finished directly, so the battle does not wait
    // for a callback that would never come.
    if (!u || !u->exists() || !script || !script->func) {
        finishSpecial(r);
        return;
    }
    // The script decides when the special is over: nothing is restored until it calls this
    // callback.
    script->func(v, *u, [r] { finishSpecial(r); });
}

// The name banner: the text squeezed to 250 px over a base at least twice its width.
void banner(ModeGame& v, const SpecialRecord& sp) {
    // Dereferenced without a test, so the caller must check catinNameGroup first, as showSpecial
    // does.
    platform::Group& g = *v.ui().catinNameGroup;
    const DrawEnv e = v.game.drawEnv();
    // Built while invisible and faded in as a whole at the end. finishSpecial also leaves this
    // group at alpha 0.
    g.alpha = 0;
    auto base = setImage(e, g, "image/battle/special_base_1.png");
    auto text = drawText(e, sp.name, 0, 0, 12, platform::Color{0, 0, 0, 255}, TextStyle::FullWhite);
    g.insert(text);
    const double tw = text->contentWidth();
    // A name 500 wide is scaled by 0.5 on both axes, so it gets lower as well as narrower. Shorter
    // names keep their size.
    if (tw > kBannerWidth) text->xScale = text->yScale = kBannerWidth / tw;
    text->x = 160;
    text->y = 40;
    const double width = std::min(tw, kBannerWidth);
    const double bw = base->contentWidth();
    // With a base 100 wide, a name squeezed to 250 gives 2.5, while a name 150 wide would give 1.5
    // and is raised to 2.
    base->xScale = std::max(2.0, bw > 0 ? width / bw : 2.0);
    base->yScale = 0.5;
    base->x = 160;
    base->y = 40;
    // Half the scaled base, used to put an end piece on each edge: 100 wide at scale 2.5 gives
    // 125, so the pieces stand at x 35 and 285.
    const double half = bw * base->xScale / 2;
    placeImage(e, g, "image/battle/spacial_base_2.png", 160 - half, 40);
    auto right = placeImage(e, g, "image/battle/spacial_base_2.png", 160 + half, 40);
    // The negative scale mirrors the picture, so one image serves both ends.
    right->xScale = -0.5;
    placeImage(e, g, "image/battle/special_base_3.png", 160, 56);
    // The end pieces were added after the text and would otherwise cover it.
    text->toFront();
    v.visit().to(v.ui().catinNameGroup, tween({{"alpha", 1}}, kFade));
}

// The character's special line under the cut-in.
void specialLine(ModeGame& v, const CharaRecord& chara) {
    // Reached from delayed callbacks, so the group is tested again here. A character without a
    // line gets neither bar nor text.
    if (!chara.spWord || !v.ui().catinNameGroup) return;
    platform::Group& g = *v.ui().catinNameGroup;
    auto bar = g.newRect(160, 330, 320, 30);
    bar->setFillColor(0, 0, 0, 150);
    auto text = drawText(v.game.drawEnv(), *chara.spWord, 0, 0, 12,
                         platform::Color{255, 255, 255, 255}, TextStyle::Plain);
    g.insert(text);
    if (text->contentWidth() > kLineWidth)
        text->xScale = text->yScale = kLineWidth / text->contentWidth();
    text->x = 160;
    text->y = 330;
    for (const ObjectPtr& o : {ObjectPtr(bar), ObjectPtr(text)})
        v.visit().to(o, [&] {
            // Each object waits 1600, fades for 400 and removes itself, 2000 in total. If the
            // banner group is cleared sooner, the weak pointer makes the removal harmless.
            auto tp =
                tween({{"alpha", 0}}, 400, Easing::Linear, [w = Weak(o)] { removeObject(w); });
            tp.delay = 1600;
            return tp;
        }());
}

// Copies share the same display objects, so callbacks can capture a CutIn by value and still act
// on what is on the screen.
struct CutIn {
    std::shared_ptr<platform::Group> group;
    ObjectPtr back, line, portrait;
    double k = 1;
};

// Builds the parts that the cut-ins have in common. It needs catinGroup to be present, and leaves
// the placing of back, line and portrait to the caller.
CutIn makeCutIn(ModeGame& v, const BattleUnit& u, const CharaRecord& chara, const char* mask,
                double maskScale, double maskY) {
    const DrawEnv e = v.game.drawEnv();
    CutIn c;
    c.group = v.ui().catinGroup->newGroup();
    // The mask sits on the group, so it crops the background, the line and the portrait together.
    c.group->setMask(mask);
    c.group->maskScaleX = c.group->maskScaleY = maskScale;
    c.group->maskX = 160;
    c.group->maskY = maskY;
    c.back = setImage(e, *c.group, "image/battle/catin/" + std::to_string(chara.atb) + ".png");
    c.line = setImage(e, *c.group, "image/battle/catin/line.png");
    c.portrait =
        setImage(e, *c.group, "image/document/chara_catin/" + std::to_string(u.no) + ".png");
    const double pw = c.portrait->contentWidth();
    // The scale that makes the portrait 440 wide: an image of 880 gives 0.5. The cut-ins use k and
    // 2 * k as their end points.
    c.k = pw > 0 ? 440 / pw : 1;
    c.portrait->alpha = 0;
    c.portrait->setFilter(platform::FilterKind::Contrast);
    c.portrait->filter.contrast = 1.5;
    return c;
}

// Reads the line's current yScale as the base, so the caller must size the line first. A line at
// 0.8 flickers up to 1.6.
void flicker(ModeGame& v, const ObjectPtr& line) {
    const double s = line->yScale;
    // kept: the flicker ends with the line, which the cut-in's end removes
    roopMotion(v.game.platform.tweens(), line, 10, {{{"yScale", 2 * s}}});
}

// Large (lv 50 and above) and framed cut-ins: the portrait shrinks in, then slides out.
void framedCutIn(const RunPtr& r, const BattleUnit& u, const CharaRecord& chara, bool large,
                 const ActionScript* script) {
    ModeGame& v = r->v;
    CutIn c = large ? makeCutIn(v, u, chara, "image/battle/catin/mask2.png", 1.4, 280)
                    : makeCutIn(v, u, chara, "image/battle/catin/mask2.png", 0.5, 240);
    if (large) {
        c.back->xScale = c.back->yScale = 0.75;
        c.back->x = 160;
        c.back->y = 280;
        c.line->xScale = c.line->yScale = 0.8;
        c.line->x = 160;
        c.line->y = 280;
    } else {
        stretch(*c.back, 160, 240, 320, 320);
        stretch(*c.line, 160, 240, 320, 320);
    }
    flicker(v, c.line);
    // Starts at twice its final size and still invisible; the second tween brings it down to k
    // while it appears.
    c.portrait->xScale = c.portrait->yScale = 2 * c.k;
    c.portrait->x = 220;
    c.portrait->y = 240;
    c.group->alpha = 0;
    // Three stages follow each other: 200 for the group, 600 for the portrait and 1000 for the way
    // out, so the script starts after about 1800. The callbacks copy c and chara because this
    // function has returned by then.
    v.visit().to(
        c.group, tween({{"alpha", 1}}, kFade, Easing::Linear, [r, c, chara, script] {
            ModeGame& mv = r->v;
            specialLine(mv, chara);
            // If the portrait has gone there is no tween to wait for, so the chain jumps to the
            // script rather than stopping here.
            if (!shown(c.portrait)) return runScript(r, script);
            mv.visit().to(
                c.portrait,
                tween({{"xScale", c.k}, {"yScale", c.k}, {"alpha", 1}}, 600, Easing::OutExpo,
                      [r, c, script] {
                          ModeGame& v2 = r->v;
                          if (!shown(c.portrait)) return runScript(r, script);
                          // Two tweens run side by side, but only the portrait's has a callback,
                          // so the script starts once.
                          v2.visit().to(c.group, tween({{"alpha", 0}}, 1000, Easing::OutExpo));
                          v2.visit().to(c.portrait,
                                        tween({{"x", 0}, {"alpha", 0}}, 1000, Easing::OutExpo,
                                              [r, script] { runScript(r, script); }));
                      }));
        }));
}

// Rarity 4 and above below level 50: a slanted band, a flash and the portrait sliding in.
void flashCutIn(const RunPtr& r, const BattleUnit& u, const CharaRecord& chara,
                const ActionScript* script) {
    ModeGame& v = r->v;
    const DrawEnv e = v.game.drawEnv();
    auto band = setImage(e, *v.ui().catinGroup, "image/ui/white.png");
    stretch(*band, 160, 257, 320, 1);
    const double bandH = band->contentHeight() > 0 ? 30 / band->contentHeight() : 30;
    // The four path values shift the corners of the band by different amounts, which slants it
    // while it grows.
    v.visit().to(band, tween({{"yScale", bandH},
                              {"path.y1", -114},
                              {"path.y2", 113},
                              {"path.y3", 343},
                              {"path.y4", -461}},
                             400, Easing::InExpo));
    CutIn c = makeCutIn(v, u, chara, "image/battle/catin/mask.png", 0.5, 240);
    // Replaced by a new line in the first timer below, so that the flicker begins with the flash.
    // c.line must not be used after this.
    c.line->removeSelf();
    stretch(*c.back, 160, 240, 320, 320);
    c.back->alpha = 0;
    c.portrait->xScale = c.portrait->yScale = c.k;
    c.portrait->x = 0;
    c.portrait->y = 240;
    auto flash = setImage(e, *v.ui().catinGroup, "image/battle/catin/flash.png");
    stretch(*flash, 160, 240, 320, 320);
    flash->alpha = 0;
    // Only decoration: if the group has gone this timer just stops, and the one at 210 still
    // carries the run on to the script.
    v.visit().delay(200, [r, c, flash] {
        ModeGame& mv = r->v;
        if (shown(flash)) {
            flash->alpha = 1;
            mv.visit().to(flash, tween({{"alpha", 0}}, 200));
        }
        if (!shown(c.group)) return;
        auto line = setImage(mv.game.drawEnv(), *c.group, "image/battle/catin/line.png");
        stretch(*line, 160, 240, 320, 320);
        flicker(mv, line);
    });
    // Set 10 later than the flash, so the new line is already in the group when toFront lifts the
    // portrait above it.
    v.visit().delay(210, [r, c, band, chara, script] {
        ModeGame& mv = r->v;
        specialLine(mv, chara);
        if (!shown(c.portrait)) return runScript(r, script);
        c.portrait->toFront();
        c.portrait->alpha = 0.5;
        mv.visit().to(c.back, tween({{"alpha", 1}}, 200, Easing::OutExpo));
        mv.visit().to(c.portrait,
                      tween({{"x", 220}, {"alpha", 1}}, 600, Easing::OutExpo, [r, c, band, script] {
                          ModeGame& v2 = r->v;
                          if (!shown(c.portrait)) return runScript(r, script);
                          if (shown(band))
                              v2.visit().to(band, tween({{"alpha", 0}}, 300, Easing::OutExpo));
                          v2.visit().to(c.group, tween({{"alpha", 0}}, 1000, Easing::OutExpo));
                          // The portrait doubles in size while its group fades, and the end of
                          // this tween starts the script.
                          v2.visit().to(
                              c.portrait,
                              tween({{"xScale", 2 * c.k}, {"yScale", 2 * c.k}}, 1000,
                                    Easing::OutExpo, [r, script] { runScript(r, script); }));
                      }));
    });
}

// May give null, which runScript takes as nothing to run.
const ActionScript* scriptOf(ModeGame& v, const BattleUnit& unit) {
    return v.game.scripts.find(specialModuleName(getSpecialData(unit.special).file));
}

void showSpecial(ModeGame& v, const UnitPtr& unit, std::function<void()> continuation) {
    auto r = std::make_shared<SpecialRun>(
        SpecialRun{v, unit, unit && unit->isParty(), std::move(continuation), {}, false});
    if (!unit || !unit->exists() || !v.specials().specialFires(*unit)) {
        // Nothing to show: the turn or the action goes on as if the move had ended.
        r->finished = true;
        // This way out leaves the gauge as it is; only finishSpecial empties it.
        if (r->party) {
            v.turns().changeTurn(BattlePhase::stay);
        } else if (r->continuation) {
            r->continuation();
        }
        return;
    }
    v.game.sound.play("sound/special.wav");
    // Clears what an earlier special may have left, so two cut-ins or banners never overlap.
    if (v.ui().catinGroup) v.ui().catinGroup->removeAll();
    if (v.ui().catinNameGroup) v.ui().catinNameGroup->removeAll();
    unit->toFront();
    if (unit->spImage) {
        unit->spImage->removeSelf();
        unit->spImage = nullptr;
    }
    v.party().rangeImageView(nullptr);
    v.party().setCursor(0, 0);
    for (const auto& g : {v.ui().bottomSpButtonGroup, v.ui().bottomButtonGroup, v.ui().screenGroup})
        if (g) g->alpha = 0;
    if (v.layers().tileBlackGroup) {
        // Cancels the map's own offset so that the black cover stays centred at 240: with the map
        // at -100 the group goes to 340.
        v.layers().tileBlackGroup->y =
            240 - (v.layers().mapBaseGroup ? v.layers().mapBaseGroup->y : 0);
        v.layers().tileBlackGroup->isVisible = true;
        v.layers().tileBlackGroup->alpha = 0;
        v.visit().to(v.layers().tileBlackGroup, tween({{"alpha", 1}}, kFade));
    }
    // Only the acting unit's own side is dimmed, and the unit itself is left bright.
    for (const auto& [index, other] : r->party ? v.state().playerData : v.state().enemyData) {
        if (!other || other == unit || !other->exists()) continue;
        other->alpha = kDimmed;
        r->dimmed.push_back(other);
    }
    const ActionScript* script = scriptOf(v, *unit);
    const SpecialRecord sp = getSpecialData(unit->special);
    const CharaRecord chara = getCharaData(v.rng(), unit->no);
    // Without both groups there is nowhere to draw, so the move runs with no banner or cut-in.
    if (!v.ui().catinGroup || !v.ui().catinNameGroup) return runScript(r, script);
    banner(v, sp);
    // Level is tested before rarity: a unit at level 50 with rarity 2 gets the large cut-in. At
    // level 49, rarity 3 gets the small framed one and rarity 4 the flash.
    if (unit->lv >= 50) {
        framedCutIn(r, *unit, chara, true, script);
    } else if (chara.rare <= 3) {
        framedCutIn(r, *unit, chara, false, script);
    } else {
        flashCutIn(r, *unit, chara, script);
    }
}

class StandardSpecials final : public SpecialMoves {
  public:
    explicit StandardSpecials(ModeGame& screen) : v_(screen) {}

    void specialAttack(const UnitPtr& unit, std::function<void()> continuation) override {
        showSpecial(v_, unit, std::move(continuation));
    }
    // showSpecial asks this before it touches the screen, so a special that cannot run causes no
    // darkening.
    bool specialFires(const BattleUnit& unit) override {
        // Zero or less means no special, which is no error and is not logged.
        if (unit.special <= 0) return false;
        const std::string name = specialModuleName(getSpecialData(unit.special).file);
        const ActionScript* s = v_.game.scripts.find(name);
        if (s && s->func) return true;
        // insert reports true only for a name not yet in the set, so repeated questions about the
        // same special do not fill the log.
        if (withoutScript_.insert(name).second)
            platform::logWarn("battle: the special " + name + " has no script and is not fired");
        return false;
    }

  private:
    ModeGame& v_;
    // Module names of specials found without a script, each logged once.
    std::set<std::string> withoutScript_;
};

}  // namespace

// The result keeps a reference to the screen and must not outlive it.
std::unique_ptr<SpecialMoves> makeSpecialMoves(ModeGame& screen) {
    return std::make_unique<StandardSpecials>(screen);
}

}  // namespace game
