// Direct hits drawn as an effect on the target: impact animations, slashes, leaves, and orbs,
// snowflakes and flares that swell or shrink on a drawn target and strike when they are done.
// Every strike and done is scheduled by time from the call; the tweens only draw.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "data/attack/attack_run.h"
#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = true;

using E = platform::Easing;
using Frames = std::vector<std::string>;

std::string weaponPath(const std::string& name) {
    return "image/document/weapon/" + name + ".png";
}

// Expands a run list in order, so {{"125_1", 3}, {"125_2", 1}, {"125_3", 12}} becomes 16 entries;
// a count of zero adds none.
Frames repeated(std::initializer_list<std::pair<const char*, int>> runs) {
    Frames out;
    for (const auto& [name, times] : runs)
        for (int i = 0; i < times; ++i) out.emplace_back(name);
    return out;
}

// damageSendFunc on the chosen unit.
void hit(const AttackRun& r, const UnitPtr& target) {
    if (target) r.screen.damageSendFunc(r.unit, target, "avoid");
}

// A null target schedules nothing, so callers may pass on the result of a search that found
// nobody.
void hitAt(const AttackRun& r, double ms, UnitPtr target) {
    if (target) r.at(ms, [r, target = std::move(target)] { hit(r, target); });
}

// One entry of the list, drawn uniformly through the game's random source; none when empty.
UnitPtr drawFrom(const AttackRun& r, const UnitList& list) {
    if (list.empty()) return nullptr;
    // The draw runs from 1 to the size, so three entries give 1, 2 or 3 and indexes 0, 1 or 2. An
    // empty list has returned above and uses up no random number.
    const long long i = r.screen.rng().intIn(1, static_cast<long long>(list.size()));
    return list[static_cast<std::size_t>(i - 1)];
}

UnitList rangeNow(const AttackRun& r) {
    return r.screen.targets().checkAttackRange(*r.unit);
}

// Falls back to the search's own point when it found no unit, so a caller can still place its
// effect.
platform::Point pointOf(const NearTarget& near) {
    if (near.unit) return {near.unit->x, near.unit->y};
    return near.point;
}

// A frame animation in the effect layer at a point, scale as given, started at once.
std::shared_ptr<FrameAnim> effectAnim(const AttackRun& r, const Frames& frames, int fps, int loop,
                                      platform::Point at, double scale) {
    auto a = r.anim(*r.screen.layers().effectGroup, frames, fps, loop, 0, 0, 1);
    a->x = at.x;
    a->y = at.y;
    a->xScale = a->yScale = scale;
    r.play(a);
    return a;
}

// Turns endlessly; the motion is the object's own and ends with it.
void spin(const AttackRun& r, const platform::ObjectPtr& obj, double ms) {
    repeatMotion(r.screen.game.platform.tweens(), obj, ms, {{"rotation", 360}});
}

void brighten(platform::DisplayObject& obj) {
    obj.setFilter(platform::FilterKind::Exposure);
    obj.filter.exposure = 1;
}

// The target must not be null. Its position is read once, so the group stays where the target
// stood at the start even if the unit moves before the strike.
std::shared_ptr<platform::Group> effectGroupAt(const AttackRun& r, const UnitPtr& target) {
    auto g = r.screen.layers().effectGroup->newGroup();
    g->x = target->x;
    g->y = target->y;
    return g;
}

// --- impact animations on the nearest target ---
struct Impact {
    Frames frames;
    // When set, the scale of 0.5 goes through the run's s(); otherwise it is used as it is.
    bool signedScale;
    bool turned;  // toward the target
    // Used only when turned is false; otherwise the aim's angle takes its place.
    double rotation;
    bool grow;
};

bool impact(BattleScreen& g, BattleUnit& u, ActionDone done, const Impact& im) {
    AttackRun r(g, u);
    const Aim aim = aimAtNearest(r);
    impactOn(r, im.frames, pointOf(aim.near), im.signedScale ? r.s(0.5) : 0.5,
             im.turned ? aim.angle : im.rotation, im.grow, aim.near.unit, std::move(done));
    return true;
}

bool impactAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return impact(g, u, std::move(done), {impactFrames(), false, false, 0, true});
}

bool turnedImpactAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return impact(g, u, std::move(done), {impactFrames(), false, false, 90, true});
}

bool aimedImpactAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    // Built once, on the first call: 3 + 1 + 12 = 16 frames. The 0 given as rotation below has no
    // effect because turned is true.
    static const Frames f = repeated({{"125_1", 3}, {"125_2", 1}, {"125_3", 12}});
    return impact(g, u, std::move(done), {f, true, true, 0, false});
}

// --- quick slashes ---
const Frames kSlash{"148_1", "148_2", "148_3"};

bool quickSlashAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const UnitPtr target = drawFrom(r, g.targets().checkAttackRange(*r.unit));
    // With nobody in range, done is called before this function returns, so it runs inside the
    // caller's own call.
    if (!target) {
        done();
        return true;
    }
    auto a = effectAnim(r, kSlash, 2, 1, {target->x, target->y}, 0.5);
    hitAt(r, 100, target);
    r.removeAt(200, a);
    r.finish(200, std::move(done));
    return true;
}

// Two passes of a spin with a slash on a target drawn anew; the second hit lands after done.
void spinPass(const AttackRun& r, int pass, double k, std::shared_ptr<ActionDone> done) {
    // Leads out of a pass: after the first it starts the second, after the second it calls done.
    // The scale k is handed on rather than read again, so both passes return to the same size.
    const auto next = [r, pass, k, done] {
        if (pass == 2)
            (*done)();
        else
            spinPass(r, 2, k, done);
    };
    if (!r.onField()) {
        r.at(400, next);  // done keeps its time
        return;
    }
    const UnitPtr target = drawFrom(r, r.screen.targets().checkAttackRange(*r.unit));
    // An empty range takes no time: the next step follows at once, and when both passes find
    // nobody, done is called within the attack call itself.
    if (!target) {
        next();
        return;
    }
    // Starting from 0 makes the tween to -360 one full turn. The step at 400 ms puts 0 back, which
    // looks the same, so the second pass can turn again.
    r.unit->rotation = 0;
    r.to(r.unit, {{"rotation", -360}}, 400, 0, E::OutQuad);
    r.to(r.unit, {{"xScale", 1.3 * k}, {"yScale", 1.3 * k}}, 200, 0, E::OutQuad);
    r.to(r.unit, {{"xScale", k}, {"yScale", k}}, 200, 200, E::OutQuad);
    r.at(200, [r, target] {
        auto a = effectAnim(r, kSlash, 2, 1, {target->x, target->y}, 0.5);
        r.removeAt(200, a);
    });
    r.at(400, [r, k, next] {
        r.unit->rotation = 0;
        r.unit->xScale = r.unit->yScale = k;
        next();
    });
    // Times count from the start of the pass. With targets in both passes the slashes show at 200
    // and 600 ms, the blows land at 500 and 900, and done is called at 800.
    hitAt(r, 500, target);
}

bool spinSlashAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    spinPass(r, 1, r.unit->xScale, std::make_shared<ActionDone>(std::move(done)));
    return true;
}

// --- the leaf strike on the nearest target, with a dash toward it ---
bool leafStrikeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near =
        g.targets().getNearTarget(*r.unit, g.targets().checkAttackRange(*r.unit));
    const platform::Point at = pointOf(near);
    auto img = setImage(g.game.drawEnv(), *g.layers().effectGroup, weaponPath("e_s_4"));
    img->x = at.x;
    img->y = at.y;
    img->xScale = img->yScale = 0.4;
    img->alpha = 0;
    // The angle is in radians and the rotation in degrees, with a quarter turn added: an angle of
    // 0 gives 90, and pi / 2 gives 180.
    img->rotation = near.angle * 180 / std::numbers::pi + 90;
    g.shots().setParticle(*g.layers().effectGroup, img,
                          {weaponPath("leaf_1"), weaponPath("leaf_2"), weaponPath("leaf_3")}, 200,
                          500, {60}, 360, 0.5);
    // Faded in by 100 ms, shown in full until 300 and gone at 400, with the blow at 200. When no
    // unit was found, the picture and the dash still run and only the blow drops out.
    r.to(img, {{"alpha", 1}}, 100);
    r.to(img, {{"alpha", 0}}, 100, 300);
    r.removeAt(400, img);
    hitAt(r, 200, near.unit);

    // The start is noted before the dash changes it. An angle of 0 takes the unit from x0 to x0 +
    // 30 by 200 ms; it waits there until 300 and is back at 400.
    const double x0 = r.unit->x, y0 = r.unit->y;
    r.to(r.unit, {{"x", x0 + 30 * std::cos(near.angle)}, {"y", y0 + 30 * std::sin(near.angle)}},
         200);
    r.to(r.unit, {{"x", x0}, {"y", y0}}, 100, 300);
    // Writes the start position itself, so the unit is home whatever point the return tween has
    // reached.
    r.at(400, [u = r.unit, x0, y0] {
        u->x = x0;
        u->y = y0;
    });
    r.finish(400, std::move(done));
    return true;
}

// --- orbs, flakes and flares: an effect on a drawn target that strikes when it has swollen ---
enum class Orb { Turning, Animated };

// The orb swells for 1000 ms, strikes, counts, then shrinks away over 500 ms.
void orbOn(const AttackRun& r, const UnitPtr& target, Orb kind, const CountPtr& count) {
    auto grp = effectGroupAt(r, target);
    if (kind == Orb::Turning) {
        auto img = setImage(r.screen.game.drawEnv(), *grp, weaponPath("37_1"));
        // The picture carries the full size and the group the swelling, and the two multiply: the
        // animated orb, at 0.6, starts at 0.6 * 0.1 = 0.06.
        img->xScale = img->yScale = r.s(1);
        spin(r, img, 250);
    } else {
        auto a = r.anim(*grp, {"172_1", "172_2"}, 4, 0, 0, 0, 1);
        a->xScale = a->yScale = 0.6;
        r.play(a);
    }
    r.from(grp, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 1000);
    r.at(1000, [r, target, count] {
        hit(r, target);
        (*count)();
    });
    // Delayed by 1000 ms so that it begins where the swelling ends. It runs on after the count, so
    // done may be called before the orb is gone.
    r.to(grp, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 500, 1000);
    r.removeAt(1500, grp);
}

// An attacker gone from the field before its effect starts still counts it when it would have
// struck.
void orbLater(const AttackRun& r, double ms, Orb kind, const CountPtr& count) {
    r.at(ms, [r, kind, count] {
        // Each way out counts once: a gone attacker and a drawn orb at ms + 1000, an empty range
        // at ms. A way that skipped the count would keep done from being called.
        if (!r.onField()) {
            r.at(1000, [count] { (*count)(); });
            return;
        }
        if (const UnitPtr t = drawFrom(r, rangeNow(r)))
            orbOn(r, t, kind, count);
        else
            (*count)();
    });
}

bool orbs(BattleScreen& g, BattleUnit& u, ActionDone done, Orb kind) {
    AttackRun r(g, u);
    const UnitPtr target = drawFrom(r, g.targets().checkAttackRange(*r.unit));
    if (!target) {
        done();
        return true;
    }
    // countdown takes done over, so the empty case above has to call it first.
    orbOn(r, target, kind, countdown(1, std::move(done)));
    return true;
}

bool orbAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return orbs(g, u, std::move(done), Orb::Turning);
}

bool animatedOrbAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return orbs(g, u, std::move(done), Orb::Animated);
}

bool twoOrbAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const CountPtr count = countdown(2, std::move(done));
    // Each orb draws its target when it starts, so the second sees who is in range at 300 ms and
    // may pick the same unit. When both find one, they strike at 1150 and 1300 ms.
    orbLater(r, 150, Orb::Turning, count);
    orbLater(r, 300, Orb::Turning, count);
    return true;
}

// The flake swells for 1000 ms, then goes, strikes and counts.
void flakeOn(const AttackRun& r, const UnitPtr& target, const CountPtr& count) {
    auto grp = effectGroupAt(r, target);
    auto img = setImage(r.screen.game.drawEnv(), *grp, weaponPath("snow_1"));
    img->xScale = img->yScale = r.s(1.5);
    brighten(*img);
    spin(r, img, 1000);
    r.screen.shots().setParticle(*r.screen.layers().effectGroup, grp,
                                 {weaponPath("snow_1"), weaponPath("snow_2"), weaponPath("snow_3")},
                                 75, 500, {60}, 45, 0.25);
    r.from(grp, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 1000);
    r.at(1000, [r, grp, target, count] {
        grp->removeSelf();
        hit(r, target);
        (*count)();
    });
}

bool snowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const UnitPtr target = drawFrom(r, g.targets().checkAttackRange(*r.unit));
    if (!target) {
        done();
        return true;
    }
    flakeOn(r, target, countdown(1, std::move(done)));
    return true;
}

// Both flakes draw from the list taken at the call.
bool twoSnowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const CountPtr count = countdown(2, std::move(done));
    // The range is not looked up again at 100 and 200 ms: a unit that has left since can be drawn,
    // one that has come in cannot. An empty list still counts at both times, so done is not lost.
    const UnitList list = g.targets().checkAttackRange(*r.unit);
    for (const double ms : {100.0, 200.0}) {
        r.at(ms, [r, list, count] {
            if (const UnitPtr t = drawFrom(r, list))
                flakeOn(r, t, count);
            else
                (*count)();
        });
    }
    return true;
}

// The flare shrinks for 1000 ms, then strikes, bursts and counts.
void flareOn(const AttackRun& r, const UnitPtr& target, const CountPtr& count) {
    auto grp = effectGroupAt(r, target);
    auto img = setImage(r.screen.game.drawEnv(), *grp, weaponPath("5_3"));
    img->xScale = img->yScale = r.s(0.5);
    brighten(*img);
    spin(r, img, 1000);
    r.screen.shots().setParticle(*r.screen.layers().effectGroup, grp, {weaponPath("5_1")}, 75, 500,
                                 {60}, 45, 0.5);
    r.to(grp, {{"xScale", 0.3}, {"yScale", 0.3}, {"alpha", 0.5}}, 1000);
    r.at(1000, [r, grp, target, count] {
        hit(r, target);
        auto burst =
            setImage(r.screen.game.drawEnv(), *r.screen.layers().effectGroup, weaponPath("5_2"));
        // The burst takes its place from the group, so this comes before the group is removed. The
        // count does not wait for the burst, which fades for another 500 ms.
        burst->x = grp->x;
        burst->y = grp->y;
        r.to(burst, {{"alpha", 0}}, 500);
        r.removeAt(500, burst);
        grp->removeSelf();
        (*count)();
    });
}

bool flares(BattleScreen& g, BattleUnit& u, ActionDone done, int n) {
    AttackRun r(g, u);
    const UnitList list = g.targets().checkAttackRange(*r.unit);
    if (list.empty()) {
        done();
        return true;
    }
    const CountPtr count = countdown(n, std::move(done));
    // The draws are independent, so three flares may all fall on one unit and hit it three times.
    // The list is not empty here, which flareOn relies on when it reads the target's position.
    for (int i = 0; i < n; ++i) flareOn(r, drawFrom(r, list), count);
    return true;
}

bool flareAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return flares(g, u, std::move(done), 1);
}

bool threeFlareAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return flares(g, u, std::move(done), 3);
}

// Names with the same attack share a function, as 86, 87, 88 and 128 do, so a change to that
// function reaches them all.
constexpr std::array kInstalls{
    ScriptInstall{"data.attack.5", flareAttack},
    ScriptInstall{"data.attack.6", threeFlareAttack},
    ScriptInstall{"data.attack.37", orbAttack},
    ScriptInstall{"data.attack.38", twoOrbAttack},
    ScriptInstall{"data.attack.39", animatedOrbAttack},
    ScriptInstall{"data.attack.40", animatedOrbAttack},
    ScriptInstall{"data.attack.86", impactAttack},
    ScriptInstall{"data.attack.87", impactAttack},
    ScriptInstall{"data.attack.88", impactAttack},
    ScriptInstall{"data.attack.104", turnedImpactAttack},
    ScriptInstall{"data.attack.125", aimedImpactAttack},
    ScriptInstall{"data.attack.128", impactAttack},
    ScriptInstall{"data.attack.146", quickSlashAttack},
    ScriptInstall{"data.attack.147", quickSlashAttack},
    ScriptInstall{"data.attack.148", spinSlashAttack},
    ScriptInstall{"data.attack.178", snowAttack},
    ScriptInstall{"data.attack.179", snowAttack},
    ScriptInstall{"data.attack.180", twoSnowAttack},
    ScriptInstall{"data.attack.184", leafStrikeAttack},
    ScriptInstall{"data.attack.185", leafStrikeAttack},
    ScriptInstall{"data.attack.265", orbAttack},
};

}  // namespace

const ScriptFamilyTable& targetEffectAttacks() {
    // Static, so the returned reference stays valid after the call.
    static constexpr ScriptFamilyTable table{ScriptFamily::TargetEffects, kFinished, kInstalls};
    return table;
}

}  // namespace game
