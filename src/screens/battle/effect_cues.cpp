/*
 * Plays the sounds, pictures and particles that show what happened to a unit. Apart from the miss,
 * each cue gets a group inside the unit through newCue, so it moves with the unit and replaces a
 * running cue of its kind. The motions and delays run on the screen's visit, and callbacks hold
 * their objects weakly because a newer cue may have removed them. Particle descriptions are loaded
 * on first use and kept by path.
 */
#include "screens/battle/effect_cues.h"

#include <array>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

using platform::Easing;

}  // namespace

std::unique_ptr<EffectCues> makeEffectCues(ModeGame& screen) {
    return std::make_unique<EffectCues>(screen);
}

// The member pointer chooses which slot of the unit is used. The slot keeps its group after the
// cue has ended, until the next cue of the kind replaces it.
std::shared_ptr<platform::Group> EffectCues::newCue(
    BattleUnit& unit, std::shared_ptr<platform::Group> BattleUnit::*field) {
    auto& slot = unit.*field;
    if (slot) slot->removeSelf();
    slot = unit.newGroup();
    return slot;
}

std::shared_ptr<platform::Emitter> EffectCues::cueEmitter(platform::Group& group,
                                                          const std::string& pex) {
    // The lookup creates an empty entry. A failed load leaves it empty, so the next cue tries
    // again; the caller gets null and shows its pictures without particles.
    auto& params = emitters_[pex];
    if (!params) {
        auto loaded =
            platform::EmitterParams::load(v_.game.platform.files(), v_.game.platform.images(), pex);
        if (!loaded) {
            platform::logWarn("battle: the particle description " + pex + " cannot be read");
            return nullptr;
        }
        params = std::make_shared<const platform::EmitterParams>(std::move(*loaded));
    }
    return group.newEmitter(*params);
}

void EffectCues::healEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    v_.game.sound.play("sound/heal.wav");
    auto cue = newCue(*unit, &BattleUnit::healEffect);
    if (auto e = cueEmitter(*cue, "image/particle/heal1/particle.pex")) {
        e->y = 10;
        // Full for 500 ms, then faded over 500, which ends together with the cue's removal at 1000
        // ms.
        auto fade = tween({{"alpha", 0}}, 500, 500);
        fade.onComplete = remover(e);
        v_.visit().to(e, fade);
    }
    for (int i = 1; i <= 3; ++i) {
        auto ring = setImage(v_.game.drawEnv(), *cue,
                             "image/document/weapon/heal_" + std::to_string(i) + ".png");
        ring->xScale = ring->yScale = 0.1;
        ring->alpha = 0;
        // The second ring takes 900 ms and the others 800. A ring of 800 fades in until 480, fades
        // out from 640 and is removed at 800.
        const double t = i == 2 ? 900 : 800;
        v_.visit().to(ring, tween({{"alpha", 1}}, 0.6 * t));
        v_.visit().to(ring, tween({{"alpha", 0}}, 0.2 * t, 0.8 * t));
        auto grow = tween({{"xScale", 0.6}, {"yScale", 0.6}}, t, 0,
                          i == 2 ? Easing::InOutQuad : Easing::Linear);
        grow.onComplete = remover(ring);
        v_.visit().to(ring, grow);
    }
    const std::weak_ptr<platform::Group> weak = cue;
    // Four bursts of sparks. Each spark lives 200 ms, so the last burst is over at 800, before the
    // group goes at 1000.
    for (double start : {0.0, 200.0, 400.0, 600.0}) {
        v_.visit().delay(start, [this, weak] {
            auto g = weak.lock();
            if (!g || !g->exists()) return;
            const long long count = v_.rng().intIn(6, 12);
            for (long long k = 0; k < count; ++k) {
                auto spark = setImage(v_.game.drawEnv(), *g, "image/battle/clear/4.png");
                spark->xScale = spark->yScale = 0.1 * static_cast<double>(v_.rng().intIn(1, 3));
                spark->x = static_cast<double>(v_.rng().intIn(-30, 30));
                spark->y = static_cast<double>(v_.rng().intIn(-30, 30));
                spark->alpha = 0;
                v_.visit().to(spark, tween({{"alpha", 1}}, 40));
                // Starts at 160, so the fade-out ends just as the rise does and the spark is
                // removed.
                v_.visit().to(spark, tween({{"alpha", 0}}, 40, 160));
                auto rise = tween({{"y", spark->y - 10}}, 200);
                rise.onComplete = remover(spark);
                v_.visit().to(spark, rise);
            }
        });
    }
    v_.visit().delay(1000, [weak] {
        if (auto g = weak.lock()) g->removeSelf();
    });
}

// Turns five mirrored pairs of pictures, a central mark and particles as one group. The pictures
// are done at 800 ms; the group stays until 1000 for the particles to fade.
void EffectCues::supportEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    auto cue = newCue(*unit, &BattleUnit::supportEffect);
    v_.game.sound.play("sound/skill.wav");
    if (auto e = cueEmitter(*cue, "image/particle/AttackSupport1/particle.pex")) {
        const platform::WeakObject w = e;
        v_.visit().delay(800, [this, w] {
            auto o = std::static_pointer_cast<platform::Emitter>(w.lock());
            if (!o || !o->exists()) return;
            // Stops the emitter first, so that the last 200 ms only fade what is already there.
            o->stop();
            auto fade = tween({{"alpha", 0}}, 200);
            fade.onComplete = remover(o);
            v_.visit().to(o, fade);
        });
    }
    for (int i = 1; i <= 5; ++i) {
        auto pair = cue->newGroup();
        auto lower = setImage(v_.game.drawEnv(), *pair, "image/document/weapon/support_1.png");
        lower->xScale = 0.5;
        // The negative scale flips the picture, making it the mirror image of the upper one.
        lower->yScale = -0.5;
        // A quarter of the height is half of the drawn size: a picture 100 high is drawn 50 high
        // and sits 25 off the middle, so the two halves meet there.
        lower->y = lower->height() / 4;
        auto upper = setImage(v_.game.drawEnv(), *pair, "image/document/weapon/support_1.png");
        upper->xScale = upper->yScale = 0.5;
        upper->y = -upper->height() / 4;
        // All pairs start on top of each other and fan out to 40, 80, 120, 160 and 200 degrees
        // within the cue, which turns as well.
        v_.visit().to(pair, tween({{"rotation", 40.0 * i}}, 800));
    }
    auto mark = setImage(v_.game.drawEnv(), *cue, "image/document/weapon/support_2.png");
    mark->xScale = mark->yScale = 0.5;
    // The whole cue, its particles too, fades in, turns and grows as one.
    cue->alpha = 0;
    cue->xScale = cue->yScale = 0.1;
    cue->rotation = 90;
    v_.visit().to(cue, tween({{"alpha", 1}}, 480));
    v_.visit().to(cue, tween({{"alpha", 0}}, 160, 640));
    v_.visit().to(cue, tween({{"xScale", 0.8}, {"yScale", 0.8}, {"rotation", 180}}, 800));
    // Gone once the particles' own fade has ended.
    const std::weak_ptr<platform::Group> weak = cue;
    v_.visit().delay(1000, [weak] {
        if (auto g = weak.lock()) g->removeSelf();
    });
}

void EffectCues::supportSkillEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    auto cue = newCue(*unit, &BattleUnit::supportSkillEffect);
    auto img = setImage(v_.game.drawEnv(), *cue, "image/battle/skill_2.png");
    img->xScale = img->yScale = 0.3;
    // Invisible from 450 ms, shortly before the growth ends at 500 and takes the whole cue away.
    v_.visit().to(img, tween({{"alpha", 0}}, 200, 250));
    auto grow = tween({{"xScale", 0.55}, {"yScale", 0.55}}, 500);
    grow.onComplete = remover(cue);
    v_.visit().to(img, grow);
}

// The shield jumps past its final size to 0.6 in 100 ms, settles at 0.5 by 200 and fades between
// 300 and 500.
void EffectCues::shieldSkillEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    v_.game.sound.play("sound/gard.wav");
    auto cue = newCue(*unit, &BattleUnit::shieldSkillEffect);
    auto img = setImage(v_.game.drawEnv(), *cue, "image/battle/shield.png");
    img->xScale = img->yScale = 0.3;
    img->alpha = 0;
    auto pop = tween({{"xScale", 0.6}, {"yScale", 0.6}, {"alpha", 1}}, 100);
    pop.onComplete = [this, w = platform::WeakObject(img)] {
        auto o = w.lock();
        if (!o || !o->exists()) return;
        v_.visit().to(o, tween({{"xScale", 0.5}, {"yScale", 0.5}}, 100));
        // It stays, invisible, until the next shield cue replaces the group.
        v_.visit().to(o, tween({{"alpha", 0}}, 200, 200));
    };
    v_.visit().to(img, pop);
}

// Slides in from the right in 200 ms, rests for 200 and leaves to the left in another 200. Only x
// moves; y stays at 15.
void EffectCues::skillEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists()) return;
    auto cue = newCue(*unit, &BattleUnit::skillEffect);
    auto img = setImage(v_.game.drawEnv(), *cue, "image/battle/skill_1.png");
    img->xScale = img->yScale = 0.35;
    img->x = img->y = 15;
    img->alpha = 0;
    auto in = tween({{"x", 0}, {"alpha", 1}}, 200, 0, Easing::OutExpo);
    in.onComplete = [this, w = platform::WeakObject(img), cue = std::weak_ptr(cue)] {
        auto o = w.lock();
        if (!o || !o->exists()) return;
        auto out = tween({{"x", -15}, {"alpha", 0}}, 200, 200, Easing::InExpo);
        // The cue is held weakly here, as a newer skill cue may have replaced it within those 600
        // ms.
        out.onComplete = [cue] {
            if (auto g = cue.lock()) g->removeSelf();
        };
        v_.visit().to(o, out);
    };
    v_.visit().to(img, in);
}

// Drawn in the screen's effectGroup and not inside the unit, so it stays where the unit was. It
// uses no slot, so misses in quick succession can overlap.
void EffectCues::missEffect(const UnitPtr& unit) {
    if (!unit || !unit->exists() || !v_.layers().effectGroup) return;
    auto img = setImage(v_.game.drawEnv(), *v_.layers().effectGroup, "image/battle/miss.png");
    img->xScale = img->yScale = 0.5;
    img->x = unit->x;
    img->y = unit->y;
    auto rise = tween({{"y", unit->y - 10}}, 500);
    rise.onComplete = remover(img);
    v_.visit().to(img, rise);
}

}  // namespace game
