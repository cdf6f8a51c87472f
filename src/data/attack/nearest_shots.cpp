// Shots at the nearest opponent in range: the shot is aimed when it leaves and strikes as it
// flies; done follows the end of the shot.
#include <array>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "data/attack/attack_run.h"
#include "data/script_families.h"
#include "screens/battle/script_contract.h"

namespace game {

namespace {

// Not every member has its body yet.
constexpr bool kFinished = false;

enum class Lead { Top, Bottom };

struct Trail {
    std::vector<std::string> images;
    std::vector<platform::TweenParams> tweens;
};

struct SingleShot {
    std::vector<std::string> frames;  // one: an image; more: an endless animation
    int fps;
    double xScale, yScale;  // times the side sign
    Lead lead;
    double step;
    int pierce;
    double hue = 0;  // degrees the image's hue is turned by
    Trail trail = {};
    double exposure = 0;
    double startX = 0;  // times the side sign
};

std::string weaponPath(const std::string& name) {
    return "image/document/weapon/" + name + ".png";
}

platform::TweenParams shrink(double time, double xs, double ys) {
    platform::TweenParams t;
    t.props = {{"xScale", xs}, {"yScale", ys}, {"alpha", 0}};
    t.time = time;
    return t;
}

platform::ObjectPtr makeShot(const AttackRun& r, const SingleShot& spec) {
    platform::ObjectPtr shot;
    if (spec.frames.size() == 1) {
        auto img = r.weapon(*r.unit, spec.frames.front(), spec.startX, 0, 1);
        if (spec.hue != 0) {
            img->setFilter(platform::FilterKind::Hue);
            img->filter.angle = spec.hue;
        } else if (spec.exposure != 0) {
            img->setFilter(platform::FilterKind::Exposure);
            img->filter.exposure = spec.exposure;
        }
        shot = img;
    } else {
        auto a = r.anim(*r.unit, spec.frames, spec.fps, 0, 0, 0, 1);
        r.play(a);
        shot = a;
    }
    shot->xScale = r.s(spec.xScale);
    shot->yScale = r.s(spec.yScale);
    return shot;
}

enum class Aiming { Nearest, NearestOrHidden, Drawn };

// Makes the shot, aims it at the list taken now and flies it; then() at its end. With nobody
// in range the shot makes one step from the unit's point and ends.
void launchAimed(const AttackRun& r, const SingleShot& spec, Aiming aiming,
                 std::function<void()> then) {
    auto shot = makeShot(r, spec);
    UnitList list = r.standing() ? r.screen.checkAttackRange(*r.unit) : UnitList{};
    if (aiming == Aiming::Drawn && !list.empty()) {
        const long long i = r.screen.rng().intIn(1, static_cast<long long>(list.size()));
        list = {list[static_cast<std::size_t>(i - 1)]};
    }
    const NearTarget near = r.screen.getNearTarget(*r.unit, list);
    if (aiming == Aiming::NearestOrHidden && !near.found()) shot->alpha = 0;
    const double a = near.angle * 180 / std::numbers::pi;
    shot->rotation = a + 90 * r.sign + (spec.lead == Lead::Bottom ? 180 : 0);
    if (!spec.trail.images.empty()) {
        std::vector<std::string> paths;
        for (const std::string& i : spec.trail.images) paths.push_back(weaponPath(i));
        r.screen.setLocus(*r.unit, shot, paths, 100, spec.trail.tweens);
    }
    r.screen.linearMovement(*r.unit, shot, spec.pierce, near.distance, near.angle, spec.step,
                            "avoid",
                            [then = std::move(then)](const platform::ObjectPtr&) { then(); });
}

bool singleShot(BattleScreen& g, BattleUnit& u, ActionDone done, const SingleShot& spec) {
    launchAimed(AttackRun(g, u), spec, Aiming::Nearest, std::move(done));
    return true;
}

// Shots at the given times, each aimed afresh; done when every one has ended.
bool volley(BattleScreen& g, BattleUnit& u, ActionDone done, const SingleShot& spec,
            std::vector<double> times, Aiming aiming) {
    AttackRun r(g, u);
    const CountPtr count = countdown(static_cast<int>(times.size()), std::move(done));
    for (const double t : times) {
        const auto fire = [r, spec, aiming, count] {
            launchAimed(r, spec, aiming, [count] { (*count)(); });
        };
        if (t > 0)
            r.at(t, fire);
        else
            fire();
    }
    return true;
}

bool arrowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"4_1"}, 0, 0.5, 0.5, Lead::Top, 15, 1});
}

bool piercingArrowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"4_1"}, 0, 0.5, 0.5, Lead::Top, 15, 2});
}

bool smallArrowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"4_1"}, 0, 0.35, 0.35, Lead::Top, 12, 1});
}

bool spiderShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    std::vector<std::string> frames{"spider_1", "spider_2", "spider_3"};
    frames.insert(frames.end(), 17, "spider_4");
    return singleShot(g, u, std::move(done), {frames, 3, 0.5, 0.5, Lead::Top, 3, 1});
}

bool needleAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"116_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1});
}

bool healBoltAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const double s = sideSign(u);
    return singleShot(g, u, std::move(done),
                      {{"heal_1"},
                       0,
                       0.5,
                       0.25,
                       Lead::Bottom,
                       3,
                       1,
                       220,
                       {{"heal_1"}, {shrink(500, 0.05 * s, 0.025 * s)}}});
}

bool sparkTrail(BattleScreen& g, BattleUnit& u, ActionDone done, double scale, double step,
                std::array<double, 2> ends) {
    const double s = sideSign(u);
    const std::vector<std::string> frames{"172_1", "172_2", "172_3"};
    return singleShot(
        g, u, std::move(done),
        {frames,
         4,
         scale,
         scale,
         Lead::Bottom,
         step,
         1,
         0,
         {frames, {shrink(250, ends[0] * s, ends[0] * s), shrink(500, ends[1] * s, ends[1] * s)}}});
}

bool smallSparkAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return sparkTrail(g, u, std::move(done), 0.25, 2, {0.5, 0.45});
}

bool sparkAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return sparkTrail(g, u, std::move(done), 0.5, 3, {1, 0.75});
}

bool dartAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"259_1"}, 0, 0.35, 0.35, Lead::Top, 10, 1});
}

bool arrowVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"4_1"}, 0, 0.5, 0.5, Lead::Top, 15, 2}, {0, 300},
                  Aiming::NearestOrHidden);
}

bool brightVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SingleShot spec{{"4_1"}, 0, 0.5, 0.5, Lead::Top, 20, 2};
    spec.exposure = 2;
    return volley(g, u, std::move(done), spec, {0, 400, 800}, Aiming::NearestOrHidden);
}

bool dartVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"259_1"}, 0, 0.35, 0.35, Lead::Top, 10, 1}, {0, 300},
                  Aiming::NearestOrHidden);
}

std::vector<double> everyHundredFifty(int n) {
    std::vector<double> times;
    for (int i = 1; i <= n; ++i) times.push_back(150.0 * i);
    return times;
}

bool bladeDrawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"60_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1},
                  everyHundredFifty(2), Aiming::Drawn);
}

bool fourBladeDrawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"60_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1},
                  everyHundredFifty(4), Aiming::Drawn);
}

bool needleDrawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"116_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1},
                  everyHundredFifty(2), Aiming::Drawn);
}

bool fourNeedleDrawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"116_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1},
                  everyHundredFifty(4), Aiming::Drawn);
}

// The bow is drawn and held, then the arrow leaves at 500 from beside the unit.
bool bowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto bow = r.weapon(*r.unit, "25_2", -20, 0, 0.4, -90);
    r.to(bow, {{"x", r.s(15)}, {"y", r.s(-10)}, {"rotation", 0}}, 200);
    r.to(bow, {{"y", r.s(10)}}, 50, 500, platform::Easing::OutExpo);
    r.to(bow, {{"alpha", 0}}, 300, 500);
    r.removeAt(800, bow);
    SingleShot arrow{{"25_1"}, 0, 0.5, 0.5, Lead::Top, 40, 1};
    arrow.startX = 15;
    r.at(500, [r, arrow, done = std::move(done)] { launchAimed(r, arrow, Aiming::Nearest, done); });
    return true;
}

// The orb grows for 500 ms where it stands, then flies to where the target stood at the start
// with its image circling its centre; an impact shows where it ended and done comes at once.
void orb(const AttackRun& r, ActionDone done) {
    const NearTarget near = r.screen.getNearTarget(*r.unit, r.screen.checkAttackRange(*r.unit));
    auto shot = r.group(*r.unit, 0, 0);
    shot->xScale = shot->yScale = 0.75;
    auto inner = shot->newGroup();
    auto img = setImage(r.screen.game.drawEnv(), *inner, weaponPath("5_1"));
    img->y = -10;
    r.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}}, 500);
    r.at(500, [r, shot, inner, img, near, done = std::move(done)] {
        platform::Tweens& tweens = r.screen.game.platform.tweens();
        repeatMotion(tweens, inner, 1000, {{"rotation", 360}});
        repeatMotion(tweens, img, 1000, {{"rotation", -360}});
        r.screen.linearMovement(*r.unit, shot, 1, near.distance, near.angle, 3, "avoid",
                                [r, done](const platform::ObjectPtr& s) {
                                    auto impact =
                                        setImage(r.screen.game.drawEnv(), *r.screen.effectGroup,
                                                 weaponPath("5_2"));
                                    impact->x = r.unit->x + s->x;
                                    impact->y = r.unit->y + s->y;
                                    r.to(impact, {{"alpha", 0}}, 300);
                                    r.removeAt(300, impact);
                                    done();
                                });
    });
}

bool orbAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    orb(AttackRun(g, u), std::move(done));
    return true;
}

// The orb with a flash at its launch, turned toward the target.
bool flashOrbAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const Aim aim = aimAtNearest(r);
    auto flash = g.effectGroup->newGroup();
    flash->x = r.unit->x;
    flash->y = r.unit->y;
    flash->xScale = flash->yScale = 0.1;
    flash->rotation = aim.angle;
    auto img = setImage(g.game.drawEnv(), *flash, weaponPath("5_3"));
    r.to(img, {{"rotation", 720}}, 1000);
    r.to(flash, {{"xScale", 0.5}, {"yScale", 0.2}}, 100);
    r.to(flash, {{"xScale", 1.5}, {"yScale", 0.25}}, 500, 500);
    r.to(flash, {{"alpha", 0}}, 300, 700);
    r.removeAt(1000, flash);
    orb(r, std::move(done));
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.attack.4", flashOrbAttack},
    ScriptInstall{"data.attack.10", arrowAttack},
    ScriptInstall{"data.attack.11", piercingArrowAttack},
    ScriptInstall{"data.attack.12", arrowVolleyAttack},
    ScriptInstall{"data.attack.23", bladeDrawAttack},
    ScriptInstall{"data.attack.24", fourBladeDrawAttack},
    ScriptInstall{"data.attack.25", bowAttack},
    ScriptInstall{"data.attack.70", brightVolleyAttack},
    ScriptInstall{"data.attack.75", smallArrowAttack},
    ScriptInstall{"data.attack.81", arrowAttack},
    ScriptInstall{"data.attack.82", orbAttack},
    ScriptInstall{"data.attack.98", spiderShotAttack},
    ScriptInstall{"data.attack.101", needleAttack},
    ScriptInstall{"data.attack.116", needleAttack},
    ScriptInstall{"data.attack.130", needleDrawAttack},
    ScriptInstall{"data.attack.131", fourNeedleDrawAttack},
    ScriptInstall{"data.attack.140", healBoltAttack},
    ScriptInstall{"data.attack.141", healBoltAttack},
    ScriptInstall{"data.attack.171", smallSparkAttack},
    ScriptInstall{"data.attack.172", sparkAttack},
    ScriptInstall{"data.attack.191", orbAttack},
    ScriptInstall{"data.attack.196", orbAttack},
    ScriptInstall{"data.attack.259", dartAttack},
    ScriptInstall{"data.attack.260", dartVolleyAttack},
};

}  // namespace

const ScriptFamilyTable& nearestShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::NearestShots, kFinished, kInstalls};
    return table;
}

}  // namespace game
