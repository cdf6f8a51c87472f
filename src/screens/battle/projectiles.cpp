/*
 * Moves sprites by timers that re-arm themselves: shots that advance in a straight line and strike
 * opponents in the cells they cross, and moving sprites that shed fading images. Both linear entry
 * points meet in launchShot, which puts the state of one flight in a shared Flight; flightStep
 * then repeats until the hits or the distance run out, or the shot or its unit is gone. The trail
 * and the spray each build an emit function and hand it to shotStep, which calls it once per
 * period while sprite and layer exist. Remaining hits and the launch position travel in the shot's
 * own vars.
 */
#include "screens/battle/projectiles.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "platform/log.h"
#include "platform/random.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

constexpr double kStepMs = 10;

}  // namespace

// State shared by the timer callbacks of one flight; the waiting callback keeps it alive. The unit
// is held weakly so that a flight does not prolong its life, the shot strongly so that onEnd can
// still receive it after it has left the display. The mode is an owned string because the caller's
// view need not outlive the call.
struct Projectiles::Flight {
    std::weak_ptr<BattleUnit> unit;
    UnitType unitType = UnitType::player;
    platform::ObjectPtr shot;
    double distanceLeft = 0;
    double stepX = 0, stepY = 0, step = 0;
    std::string mode;
    std::optional<int> atb;  // absent: the unit's own attribute through damageSendFunc
    ShotEnd onEnd;
};

void Projectiles::linearMovement(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce,
                                 double distance, double angle, double step,
                                 std::string_view strikeMode, ShotEnd onEnd) {
    launchShot(unit, shot, pierce, distance, angle, step, strikeMode, std::nullopt,
               std::move(onEnd));
}

void Projectiles::linearMovementAtb(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce,
                                    double distance, double angle, double step,
                                    std::string_view strikeMode, int atb, ShotEnd onEnd) {
    launchShot(unit, shot, pierce, distance, angle, step, strikeMode, atb, std::move(onEnd));
}

void Projectiles::launchShot(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce,
                             double distance, double angle, double step,
                             std::string_view strikeMode, std::optional<int> atb, ShotEnd onEnd) {
    // Without a shot nothing is launched, and onEnd does not come either.
    if (!shot) return;
    auto f = std::make_shared<Flight>();
    f->unit = std::static_pointer_cast<BattleUnit>(unit.shared_from_this());
    f->unitType = unit.type;
    f->shot = shot;
    f->distanceLeft = distance;
    // A step of 0 or less would never arrive; the caller must give one above 0.
    f->step = step > 0 ? step : 1;
    // The angle is in radians, as std::cos and std::sin take it; at 0 the shot moves along x
    // alone.
    f->stepX = f->step * std::cos(angle);
    f->stepY = f->step * std::sin(angle);
    f->mode = std::string(strikeMode);
    f->atb = atb;
    f->onEnd = std::move(onEnd);
    // flightStep moves and checks a cell before it looks at hp, so even a pierce of 0 flies one
    // step.
    shot->vars["hp"] = pierce;
    // Starts empty at each launch, so a sprite launched again can strike the same opponents again.
    shot->vars["hitIndex"] = platform::Json::object();
    // The unit's position is fixed at launch; each step adds the shot's own offset to it to find
    // the cell below.
    shot->vars["masterX"] = unit.x;
    shot->vars["masterY"] = unit.y;
    v_.after(kStepMs, [this, f] { flightStep(f); });
}

void Projectiles::flightStep(const std::shared_ptr<Flight>& f) {
    platform::DisplayObject& shot = *f->shot;
    const UnitPtr unit = f->unit.lock();
    // onEnd runs before the removal, so a callback on a normal end finds the shot still in place,
    // for example to put an effect there.
    const auto end = [&] {
        if (f->onEnd) f->onEnd(f->shot);
        f->shot->removeSelf();
    };
    // A shot that went with its unit's group ends; a felled unit's shot flies on and strikes.
    if (!shot.exists() || !unit) {
        end();
        return;
    }
    shot.x += f->stepX;
    shot.y += f->stepY;
    const double mx = shot.vars.value("masterX", 0.0) + shot.x;
    const double my = shot.vars.value("masterY", 0.0) + shot.y;
    const CellPos at = v_.calcXY(mx, my);
    // Where there is no cell, nothing is struck but the flight goes on and still uses up distance.
    if (const MapCell* c = v_.cell(at)) {
        // A strong copy, so the target outlives a strike that clears its cell.
        const UnitPtr target = c->obj;
        if (target && target->type != f->unitType && target->hp > 0) {
            const std::string key =
                std::string(to_string(target->type)) + "_" + std::to_string(target->index);
            platform::Json& hits = shot.vars["hitIndex"];
            // A shot can spend several steps over one cell, so each opponent is marked on its
            // first strike. With a pierce of 2, the first foe takes hp to 1, further steps over it
            // change nothing, and a second foe takes it to 0 and ends the flight.
            if (!hits.contains(key)) {
                hits[key] = true;
                shot.vars["hp"] = shot.vars.value("hp", 0) - 1;
                if (f->atb) {
                    // The two damage calls take attacker and target in opposite order. Here the
                    // attack is rounded up first, 12.3 to 13.
                    v_.damageFunc(target, unit, std::ceil(unit->attack), *f->atb, f->mode);
                } else {
                    v_.damageSendFunc(unit, target, f->mode);
                }
            }
        }
    }
    // The check follows the move, so the last step may overshoot: distance 100 with step 8 takes
    // 13 steps and covers 104. The shot's existence is tested again because a strike may have
    // removed it.
    f->distanceLeft -= f->step;
    if (shot.vars.value("hp", 0) <= 0 || f->distanceLeft <= 0 || !shot.exists()) {
        end();
        return;
    }
    v_.after(kStepMs, [this, f] { flightStep(f); });
}

void Projectiles::shotStep(const std::weak_ptr<platform::DisplayObject>& sprite,
                           const std::weak_ptr<platform::Group>& group,
                           const std::function<void(const platform::DisplayObject&)>& emit,
                           double period) {
    // A one-shot timer armed anew after each emission, so the first image comes one period after
    // the start. The exists() checks matter besides the locks, since a removed object may still be
    // referenced elsewhere.
    v_.after(period, [this, sprite, group, emit, period] {
        const auto s = sprite.lock();
        const auto g = group.lock();
        if (!s || !s->exists() || !g || !g->exists()) return;
        emit(*s);
        shotStep(sprite, group, emit, period);
    });
}

void Projectiles::setLocus(platform::Group& group, const platform::ObjectPtr& sprite,
                           std::vector<std::string> images, double period,
                           std::vector<platform::TweenParams> tweens) {
    if (!sprite || images.empty() || tweens.empty()) return;
    // The names are copied into vars before the list is moved into emit below.
    sprite->vars["imageName"] = images;
    sprite->vars["trans"] = static_cast<int>(tweens.size());
    auto g = std::static_pointer_cast<platform::Group>(group.shared_from_this());
    const auto emit = [this, g, images = std::move(images),
                       tweens = std::move(tweens)](const platform::DisplayObject& s) {
        const auto pick = [this](std::size_t n) {
            return static_cast<std::size_t>(v_.rng().intIn(0, static_cast<long long>(n) - 1));
        };
        auto copy = setImage(v_.game.drawEnv(), *g, images[pick(images.size())]);
        copy->x = s.x;
        copy->y = s.y;
        copy->xScale = s.xScale;
        copy->yScale = s.yScale;
        copy->rotation = s.rotation;
        // A copy of the description, so that clearing onComplete leaves the stored list as it was;
        // a callback left in would run once for every after-image.
        platform::TweenParams tp = tweens[pick(tweens.size())];
        tp.onComplete = nullptr;
        // Removal waits for the delay as well: delay 100 and time 400 remove the image after 500
        // ms.
        const double life = tp.delay + tp.time;
        v_.visit().to(copy, tp);
        v_.after(life, [w = std::weak_ptr<platform::Image>(copy)] {
            if (auto o = w.lock(); o && o->exists()) o->removeSelf();
        });
    };
    // A trail keeps going only while its sprite and its layer exist.
    sprite->vars["locus"] = true;
    shotStep(sprite, g, emit, period);
}

void Projectiles::setParticle(platform::Group& group, const platform::ObjectPtr& sprite,
                              std::vector<std::string> images, double period, double life,
                              std::vector<int> spread, int rotation, double scale) {
    if (!sprite || images.empty()) return;
    sprite->vars["particleImageName"] = images;
    auto g = std::static_pointer_cast<platform::Group>(group.shared_from_this());
    // Any list without exactly four entries falls back to its first: {12} becomes {-12, 12, -12,
    // 12}, and an empty list becomes four zeros, a spray without drift.
    if (spread.size() != 4)
        spread = {-(spread.empty() ? 0 : spread[0]), spread.empty() ? 0 : spread[0],
                  -(spread.empty() ? 0 : spread[0]), spread.empty() ? 0 : spread[0]};
    const auto emit = [this, g, images = std::move(images), life, spread, rotation,
                       scale](const platform::DisplayObject& s) {
        platform::Random& r = v_.rng();
        auto p = setImage(v_.game.drawEnv(), *g,
                          images[static_cast<std::size_t>(
                              r.intIn(0, static_cast<long long>(images.size()) - 1))]);
        p->x = s.x;
        p->y = s.y;
        p->xScale = p->yScale = scale;
        // Rotation must be 0 or more to keep both ranges in order: 30 starts a particle between 0
        // and 30 and turns it to a value between -30 and 30.
        p->rotation = static_cast<double>(r.intIn(0, rotation));
        p->alpha = 0.8;
        platform::TweenParams tp;
        tp.props = {{"x", s.x + static_cast<double>(r.intIn(spread[0], spread[1]))},
                    {"y", s.y + static_cast<double>(r.intIn(spread[2], spread[3]))},
                    {"rotation", static_cast<double>(r.intIn(-rotation, rotation))},
                    {"alpha", 0}};
        tp.time = life;
        v_.visit().to(p, tp);
        v_.after(life, [w = std::weak_ptr<platform::Image>(p)] {
            if (auto o = w.lock(); o && o->exists()) o->removeSelf();
        });
    };
    sprite->vars["setParticleFunc"] = true;
    shotStep(sprite, g, emit, period);
}

}  // namespace game
