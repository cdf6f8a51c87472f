/*
 * Gives attack scripts a small kit for timed hits, images, animations and tweens around one acting
 * unit. Delays and tweens made through AttackRun go through the screen's visit scope, so ending
 * the visit cancels what is pending, including a finish() not yet called. Steps are not chained:
 * each takes its own time in milliseconds from the moment of the call, and a script lays out its
 * timeline by choosing those numbers. impactOn shows the pattern in full.
 */
#include "data/attack/attack_run.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/image_load.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/script_contract.h"

namespace game {

namespace {

std::string weaponPath(std::string_view name) {
    return "image/document/weapon/" + std::string(name) + ".png";
}

}  // namespace

// shared_from_this needs a unit already owned by a shared_ptr. The run then shares ownership, so
// delayed callbacks that copy `unit` keep it alive.
AttackRun::AttackRun(BattleScreen& onScreen, BattleUnit& acting)
    : screen(onScreen),
      unit(std::static_pointer_cast<BattleUnit>(acting.shared_from_this())),
      sign(sideSign(acting)) {}

Aim aimAtNearest(const AttackRun& r) {
    Aim aim;
    aim.near =
        r.screen.targets().getNearTarget(*r.unit, r.screen.targets().checkAttackRange(*r.unit));
    // Turns radians into degrees and adds a quarter turn by side. With sign 1, 3π/4 gives 135 + 90
    // = 225, which wraps to -135. A single wrap is enough for raw angles within 540 either way.
    aim.angle = aim.near.angle * 180 / std::numbers::pi + 90 * r.sign;
    if (aim.angle > 180)
        aim.angle -= 360;
    else if (aim.angle < -180)
        aim.angle += 360;
    return aim;
}

void AttackRun::at(double ms, std::function<void()> fn) const {
    screen.visit().delay(ms, std::move(fn));
}

void AttackRun::finish(double ms, ActionDone done) const {
    at(ms, std::move(done));
}

void AttackRun::wholeRange(double ms) const {
    // The range is worked out when the delay fires, so it reflects where the unit stands then, not
    // where it stood when this was scheduled.
    at(ms, [&screen = screen, u = unit] {
        screen.targets().pointaAttackFunc(u, screen.targets().checkAttackRange(*u));
    });
}

// Offsets are written for one side and multiplied by the side's sign: with sign -1, (1, -2)
// becomes (-1, 2). Use screenCells for offsets that must not be turned.
void AttackRun::cells(double ms, std::vector<BattleScreen::Offset> offsets) const {
    for (BattleScreen::Offset& o : offsets) {
        o.x = static_cast<int>(sign) * o.x;
        o.y = static_cast<int>(sign) * o.y;
    }
    screenCells(ms, std::move(offsets));
}

void AttackRun::screenCells(double ms, std::vector<BattleScreen::Offset> offsets) const {
    at(ms, [&screen = screen, u = unit, offsets = std::move(offsets)] {
        screen.targets().listAttackFunc(u, offsets, "avoid");
    });
}

void AttackRun::removeAt(double ms, const platform::ObjectPtr& obj) const {
    at(ms, remover(obj));
}

void AttackRun::restoreUnitAt(double ms) const {
    // The captures are read now, not when the delay fires, so call this before the script moves or
    // scales the unit. The x position is not restored.
    at(ms, [u = unit, y = unit->y, xs = unit->xScale, ys = unit->yScale] {
        u->y = y;
        u->xScale = xs;
        u->yScale = ys;
    });
}

std::shared_ptr<platform::Image> AttackRun::image(platform::Group& parent, std::string_view path,
                                                  double x, double y, double scale,
                                                  double rotation) const {
    auto img = setImage(screen.game.drawEnv(), parent, path);
    img->x = s(x);
    img->y = s(y);
    img->xScale = img->yScale = s(scale);
    img->rotation = rotation;
    return img;
}

std::shared_ptr<platform::Image> AttackRun::weapon(platform::Group& parent, std::string_view name,
                                                   double x, double y, double scale,
                                                   double rotation) const {
    return image(parent, weaponPath(name), x, y, scale, rotation);
}

// Only prepares and inserts the animation; nothing advances it until play() is called. maxFrame is
// taken from the list, so it always matches the frames loaded.
std::shared_ptr<FrameAnim> AttackRun::anim(platform::Group& parent,
                                           const std::vector<std::string>& frames, int fps,
                                           int loop, double x, double y, double scale) const {
    std::vector<std::string> paths;
    paths.reserve(frames.size());
    for (const std::string& f : frames) paths.push_back(weaponPath(f));
    auto a = framereel::newAnim(screen.game.drawEnv(), paths);
    parent.insert(a);
    a->animTimer = 0;
    a->frame = 0;
    a->fps = fps;
    a->loop = loop;
    a->maxFrame = static_cast<int>(frames.size());
    a->x = s(x);
    a->y = s(y);
    a->xScale = a->yScale = s(scale);
    return a;
}

void AttackRun::play(const std::shared_ptr<FrameAnim>& a) const {
    // The ticker runs on the animation itself and stops when it is removed with its layer.
    transSimpleAnimationFunc(screen.game.platform.tweens(), a);
}

std::shared_ptr<FrameAnim> AttackRun::playing(const std::vector<std::string>& frames, int fps,
                                              double scale) const {
    auto a = anim(*unit, frames, fps, 0, 0, 0, 1);
    // Replaces the scale set by anim() with the given value, which therefore does not pass through
    // s(). The parent is the unit itself, so the animation moves with it.
    a->xScale = a->yScale = scale;
    play(a);
    return a;
}

std::shared_ptr<platform::Group> AttackRun::group(platform::Group& parent, double x,
                                                  double y) const {
    auto g = parent.newGroup();
    g->x = s(x);
    g->y = s(y);
    return g;
}

void AttackRun::to(const platform::ObjectPtr& obj, std::map<std::string, double> props, double time,
                   double delay, platform::Easing easing) const {
    screen.visit().to(obj, tween(std::move(props), time, delay, easing));
}

void AttackRun::from(const platform::ObjectPtr& obj, std::map<std::string, double> props,
                     double time, double delay, platform::Easing easing) const {
    screen.visit().from(obj, tween(std::move(props), time, delay, easing));
}

// Returned as a shared pointer so that several callbacks can work on the same count.
CountPtr countdown(int n, ActionDone done) {
    return std::make_shared<Countdown>(Countdown{n, std::move(done)});
}

const std::vector<std::string>& impactFrames() {
    static const std::vector<std::string> frames = [] {
        // Repeated names hold a picture for several steps: 4 + 1 + 1 + 10 = 16 entries, most of
        // them the last picture.
        std::vector<std::string> f(4, "e_b_1");
        f.emplace_back("e_b_2");
        f.emplace_back("e_b_3");
        f.insert(f.end(), 10, "e_b_4");
        return f;
    }();
    return frames;
}

// Timeline from the call: the animation starts at 0, damage is sent at 200, the fade runs from 300
// to 500, and at 500 the animation is removed and `done` is called. Changing one time means
// checking the others.
void impactOn(const AttackRun& r, const std::vector<std::string>& frames, platform::Point at,
              double scale, double rotation, bool grow, UnitPtr target, ActionDone done) {
    auto a = r.anim(*r.screen.layers().effectGroup, frames, 1, 1, 0, 0, 1);
    // Position and scale are set again directly because anim() passes its own through s(), while
    // `at` and `scale` are to be used as given.
    a->x = at.x;
    a->y = at.y;
    a->xScale = a->yScale = scale;
    a->rotation = rotation;
    r.play(a);
    // Without a target only the picture is played, and `done` still comes at 500.
    if (target) {
        r.at(200, [&screen = r.screen, u = r.unit, target = std::move(target)] {
            screen.damageSendFunc(u, target, "avoid");
        });
    }
    if (grow) r.to(a, {{"xScale", 0.75}, {"yScale", 0.75}}, 300);
    r.to(a, {{"alpha", 0}}, 200, 300);
    r.removeAt(500, a);
    r.finish(500, std::move(done));
}

}  // namespace game
