// Shots at the nearest opponent in range: the shot is aimed when it leaves and strikes as it
// flies; done follows the end of the shot.
#include <array>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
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

bool singleShot(BattleScreen& g, BattleUnit& u, ActionDone done, const SingleShot& spec) {
    AttackRun r(g, u);
    platform::ObjectPtr shot;
    if (spec.frames.size() == 1) {
        auto img = r.weapon(*r.unit, spec.frames.front(), 0, 0, 1);
        if (spec.hue != 0) {
            img->setFilter(platform::FilterKind::Hue);
            img->filter.angle = spec.hue;
        }
        shot = img;
    } else {
        auto a = r.anim(*r.unit, spec.frames, spec.fps, 0, 0, 0, 1);
        r.play(a);
        shot = a;
    }
    shot->xScale = r.s(spec.xScale);
    shot->yScale = r.s(spec.yScale);
    const NearTarget near = g.getNearTarget(*r.unit, g.checkAttackRange(*r.unit));
    const double a = near.angle * 180 / std::numbers::pi;
    shot->rotation = a + 90 * r.sign + (spec.lead == Lead::Bottom ? 180 : 0);
    if (!spec.trail.images.empty()) {
        std::vector<std::string> paths;
        for (const std::string& i : spec.trail.images) paths.push_back(weaponPath(i));
        g.setLocus(*r.unit, shot, paths, 100, spec.trail.tweens);
    }
    g.linearMovement(*r.unit, shot, spec.pierce, near.distance, near.angle, spec.step, "avoid",
                     [done = std::move(done)](const platform::ObjectPtr&) { done(); });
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

constexpr std::array kInstalls{
    ScriptInstall{"data.attack.10", arrowAttack},
    ScriptInstall{"data.attack.11", piercingArrowAttack},
    ScriptInstall{"data.attack.75", smallArrowAttack},
    ScriptInstall{"data.attack.81", arrowAttack},
    ScriptInstall{"data.attack.98", spiderShotAttack},
    ScriptInstall{"data.attack.101", needleAttack},
    ScriptInstall{"data.attack.116", needleAttack},
    ScriptInstall{"data.attack.140", healBoltAttack},
    ScriptInstall{"data.attack.141", healBoltAttack},
    ScriptInstall{"data.attack.171", smallSparkAttack},
    ScriptInstall{"data.attack.172", sparkAttack},
    ScriptInstall{"data.attack.259", dartAttack},
};

}  // namespace

const ScriptFamilyTable& nearestShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::NearestShots, kFinished, kInstalls};
    return table;
}

}  // namespace game
