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

// Fires shots at opponents in range, from plain arrows to orbs and charged blasts. A SingleShot
// describes the look, speed and pierce; makeShot() builds it, and launchAimed() reads the range,
// aims, adds any trail and flies it, with singleShot() and volley() as thin layers on top. These
// aim at the moment of leaving, whereas the orb and the charged shots call aimNow() at the start
// and keep that angle and distance through the wait. The attack functions return true before the
// flight is over, and done runs from the end of the movement.
constexpr bool kFinished = true;

// Which end of the picture points along the flight; Bottom adds half a turn to the rotation used
// for Top.
enum class Lead { Top, Bottom };

// An empty images list means no trail. The tweens are passed on as they are, so scales in them
// must already carry the side sign.
struct Trail {
    std::vector<std::string> images;
    std::vector<platform::TweenParams> tweens;
};

// The attacks fill this by position in brace lists, so a new field belongs at the end with a
// default value; one put in the middle would shift the values after it.
struct SingleShot {
    std::vector<std::string> frames;  // one: an image; more: an endless animation
    // Read only for an animation, so shots with a single image pass 0.
    int fps;
    double xScale, yScale;  // times the side sign
    Lead lead;
    double step;
    int pierce;
    // Used for a single image only, and it comes before exposure: if both are set, the exposure is
    // ignored.
    double hue = 0;  // degrees the image's hue is turned by
    Trail trail = {};
    double exposure = 0;
    // Also for a single image only; an animation starts at the unit's point whatever this holds.
    double startX = 0;  // times the side sign
};

std::string weaponPath(const std::string& name) {
    return "image/document/weapon/" + name + ".png";
}

std::vector<std::string> weaponPaths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& n : names) paths.push_back(weaponPath(n));
    return paths;
}

// Takes final scales without applying the side sign; callers whose shot has a signed scale
// multiply by it first.
platform::TweenParams fadeTo(double time, double xs, double ys) {
    platform::TweenParams t;
    t.props = {{"xScale", xs}, {"yScale", ys}, {"alpha", 0}};
    t.time = time;
    return t;
}

// Turns the description into an object inside the unit. The number of frames alone decides between
// a still image and a running animation.
platform::ObjectPtr makeShot(const AttackRun& r, const SingleShot& look) {
    platform::ObjectPtr shot;
    if (look.frames.size() == 1) {
        auto img = r.weapon(*r.unit, look.frames.front(), look.startX, 0, 1);
        if (look.hue != 0) {
            img->setFilter(platform::FilterKind::Hue);
            img->filter.angle = look.hue;
        } else if (look.exposure != 0) {
            img->setFilter(platform::FilterKind::Exposure);
            img->filter.exposure = look.exposure;
        }
        shot = img;
    } else {
        auto a = r.anim(*r.unit, look.frames, look.fps, 0, 0, 0, 1);
        r.play(a);
        shot = a;
    }
    // Both branches create the object at scale 1 and get the real scale here, so the side sign is
    // applied in one place for images and animations alike.
    shot->xScale = r.s(look.xScale);
    shot->yScale = r.s(look.yScale);
    return shot;
}

// Reads the range and picks the nearest at this moment. The result holds a fixed angle and
// distance, so a shot that uses it later does not follow a target that has moved.
NearTarget aimNow(const AttackRun& r) {
    return r.screen.targets().getNearTarget(*r.unit, r.screen.targets().checkAttackRange(*r.unit));
}

// Nearest shows the shot even with nobody in range, NearestOrHidden makes it invisible in that
// case, and Drawn picks one of the units in range at random.
enum class Aiming { Nearest, NearestOrHidden, Drawn };

// Makes the shot, aims it at the list taken now and flies it; then() at its end. With nobody
// in range the shot makes one step from the unit's point and ends.
void launchAimed(const AttackRun& r, const SingleShot& look, Aiming aiming,
                 std::function<void()> then) {
    auto shot = makeShot(r, look);
    UnitList list = r.screen.targets().checkAttackRange(*r.unit);
    // The draw counts from 1 and the list from 0: with three units in range a draw of 2 takes
    // list[1]. Cutting the list down to that unit lets the nearest search below serve both cases.
    // An empty list is left alone, since there is nothing to draw from.
    if (aiming == Aiming::Drawn && !list.empty()) {
        const long long i = r.screen.rng().intIn(1, static_cast<long long>(list.size()));
        list = {list[static_cast<std::size_t>(i - 1)]};
    }
    const NearTarget near = r.screen.targets().getNearTarget(*r.unit, list);
    // The shot is hidden rather than dropped, because its end must still call then(); a volley
    // that lost one would never finish its count.
    if (aiming == Aiming::NearestOrHidden && !near.found()) shot->alpha = 0;
    const double a = near.angle * 180 / std::numbers::pi;
    // With sign 1 and an angle of -pi/2, a is -90, so Top gives 0 and Bottom gives 180. The side
    // sign matches the signed scale set in makeShot().
    shot->rotation = a + 90 * r.sign + (look.lead == Lead::Bottom ? 180 : 0);
    if (!look.trail.images.empty()) {
        r.screen.shots().setLocus(*r.unit, shot, weaponPaths(look.trail.images), 100,
                                  look.trail.tweens);
    }
    // Distance and angle are fixed from here on: the shot flies a straight line and does not home
    // in.
    r.screen.shots().linearMovement(
        *r.unit, shot, look.pierce, near.distance, near.angle, look.step, "avoid",
        [then = std::move(then)](const platform::ObjectPtr&) { then(); });
}

// look may stay a reference here because launchAimed() has finished with it before this returns;
// only done lives on, inside the end function.
bool singleShot(BattleScreen& g, BattleUnit& u, ActionDone done, const SingleShot& look) {
    launchAimed(AttackRun(g, u), look, Aiming::Nearest, std::move(done));
    return true;
}

// Shots at the given times, each aimed afresh; done when every one has ended.
bool volley(BattleScreen& g, BattleUnit& u, ActionDone done, const SingleShot& look,
            std::vector<double> times, Aiming aiming) {
    AttackRun r(g, u);
    // One count for each time, taken off when that shot ends, so done waits for the slowest flight
    // and not for the last launch.
    const CountPtr count = countdown(static_cast<int>(times.size()), std::move(done));
    for (const double t : times) {
        // look is copied into the lambda because later shots fire after the caller's temporary is
        // gone.
        const auto fire = [r, look, aiming, count] {
            launchAimed(r, look, aiming, [count] { (*count)(); });
        };
        // A time of 0 fires inside this call. With {0, 300} the first shot uses the range as it is
        // now and the second reads it again 300 ms later, perhaps finding another target.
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

// The same arrow as arrowAttack() but with pierce 2; the two should change together if the arrow's
// look changes.
bool piercingArrowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"4_1"}, 0, 0.5, 0.5, Lead::Top, 15, 2});
}

bool smallArrowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"4_1"}, 0, 0.35, 0.35, Lead::Top, 12, 1});
}

bool spiderShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    std::vector<std::string> frames{"spider_1", "spider_2", "spider_3"};
    // Three opening pictures and 17 copies of the fourth give a loop of 20 frames that mostly
    // shows the last one.
    frames.insert(frames.end(), 17, "spider_4");
    return singleShot(g, u, std::move(done), {frames, 3, 0.5, 0.5, Lead::Top, 3, 1});
}

bool needleAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return singleShot(g, u, std::move(done), {{"116_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1});
}

// The sign is worked out here because the trail's scales are passed on raw. They shrink to a tenth
// of the bolt's own: 0.5 to 0.05 across and 0.25 to 0.025 along.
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
                       {{"heal_1"}, {fadeTo(500, 0.05 * s, 0.025 * s)}}});
}

// ends holds the trail scales for the 250 and the 500 tween. With {1, 0.75} and sign -1 they
// become -1 and -0.75, matching the signed scale of the spark. The 0 before the trail is the hue,
// written out only to reach the trail's position.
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
         {frames, {fadeTo(250, ends[0] * s, ends[0] * s), fadeTo(500, ends[1] * s, ends[1] * s)}}});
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
    // Two arrows, the second aimed afresh at 300; if nobody is in range then, it flies unseen and
    // still counts.
    return volley(g, u, std::move(done), {{"4_1"}, 0, 0.5, 0.5, Lead::Top, 15, 2}, {0, 300},
                  Aiming::NearestOrHidden);
}

bool brightVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SingleShot look{{"4_1"}, 0, 0.5, 0.5, Lead::Top, 20, 2};
    // Set by name because hue and trail come before it in the struct and keep their defaults.
    look.exposure = 2;
    return volley(g, u, std::move(done), look, {0, 400, 800}, Aiming::NearestOrHidden);
}

bool dartVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"259_1"}, 0, 0.35, 0.35, Lead::Top, 10, 1}, {0, 300},
                  Aiming::NearestOrHidden);
}

// Counts from 1, so n = 4 gives 150, 300, 450 and 600. No time is 0, so even the first shot of
// such a volley is delayed.
std::vector<double> everyHundredFifty(int n) {
    std::vector<double> times;
    for (int i = 1; i <= n; ++i) times.push_back(150.0 * i);
    return times;
}

// Each blade makes its own draw when it leaves, so both may go for the same unit.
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

// Like needleDrawAttack() with four needles, the last leaving at 600.
bool fourNeedleDrawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return volley(g, u, std::move(done), {{"116_1"}, 0, 0.5, 0.5, Lead::Top, 10, 1},
                  everyHundredFifty(4), Aiming::Drawn);
}

// The bow is drawn and held, then the arrow leaves at 500 from beside the unit.
bool bowAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // weapon() applies the side sign to the -20, while the tween goals below are plain values and
    // are signed by hand.
    auto bow = r.weapon(*r.unit, "25_2", -20, 0, 0.4, -90);
    r.to(bow, {{"x", r.s(15)}, {"y", r.s(-10)}, {"rotation", 0}}, 200);
    // The bow is in place at 200 and holds until 500, when it jerks from -10 to 10 as the arrow
    // leaves. The fade also starts at 500 and takes 300, hence the removal at 800.
    r.to(bow, {{"y", r.s(10)}}, 50, 500, platform::Easing::OutExpo);
    r.to(bow, {{"alpha", 0}}, 300, 500);
    r.removeAt(800, bow);
    SingleShot arrow{{"25_1"}, 0, 0.5, 0.5, Lead::Top, 40, 1};
    // Matches the x the bow has moved to, so the arrow appears at the bow. Changing one calls for
    // changing the other.
    arrow.startX = 15;
    // The range is read at 500, not when the bow is drawn, so a target that moves during the draw
    // is still aimed at correctly.
    r.at(500, [r, arrow, done = std::move(done)] { launchAimed(r, arrow, Aiming::Nearest, done); });
    return true;
}

// The orb grows for 500 ms where it stands, then flies to where the target stood at the start
// with its image circling its centre; an impact shows where it ended and done comes at once.
void orb(const AttackRun& r, ActionDone done) {
    // Taken before the growth starts, so the 500 ms wait does not change the aim.
    const NearTarget near = aimNow(r);
    auto shot = r.group(*r.unit, 0, 0);
    // The final scale must be set before from() below, which starts at 0.1 and ends at the value
    // the group has now.
    shot->xScale = shot->yScale = 0.75;
    auto inner = shot->newGroup();
    auto img = setImage(r.screen.game.drawEnv(), *inner, weaponPath("5_1"));
    // The offset is the radius of the circle: the inner group turns round its centre and carries
    // the image 10 away from it.
    img->y = -10;
    r.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}}, 500);
    r.at(500, [r, shot, inner, img, near, done = std::move(done)] {
        platform::Tweens& tweens = r.screen.game.platform.tweens();
        repeatMotion(tweens, inner, 1000, {{"rotation", 360}});
        // The image turns back as fast as its group turns forward, so it stays upright while it
        // circles.
        repeatMotion(tweens, img, 1000, {{"rotation", -360}});
        r.screen.shots().linearMovement(*r.unit, shot, 1, near.distance, near.angle, 3, "avoid",
                                        [r, done](const platform::ObjectPtr& s) {
                                            auto impact = setImage(r.screen.game.drawEnv(),
                                                                   *r.screen.layers().effectGroup,
                                                                   weaponPath("5_2"));
                                            // The orb flies inside the unit, so its x and y are
                                            // relative to it. The impact lies in the effect layer,
                                            // and the unit's position has to be added: a unit at x
                                            // 100 with the orb at 40 puts it at 140.
                                            impact->x = r.unit->x + s->x;
                                            impact->y = r.unit->y + s->y;
                                            r.to(impact, {{"alpha", 0}}, 300);
                                            r.removeAt(300, impact);
                                            // The action ends while the impact is still fading;
                                            // that fade runs on for 300 ms by itself.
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
    // Used only to turn the flash; orb() takes its own aim below, within the same call.
    const Aim aim = aimAtNearest(r);
    auto flash = g.layers().effectGroup->newGroup();
    // The flash lies in the effect layer and not in the unit, so its position is copied and it
    // does not follow the unit.
    flash->x = r.unit->x;
    flash->y = r.unit->y;
    flash->xScale = flash->yScale = 0.1;
    flash->rotation = aim.angle;
    auto img = setImage(g.game.drawEnv(), *flash, weaponPath("5_3"));
    // The image spins inside the group while the group is stretched, so the flash keeps its long
    // shape toward the target whatever the spin.
    r.to(img, {{"rotation", 720}}, 1000);
    r.to(flash, {{"xScale", 0.5}, {"yScale", 0.2}}, 100);
    // This second stretch starts at 500, the moment orb() lets the orb go. It ends at 1000
    // together with the fade, which runs from 700 for 300, and the flash is removed then.
    r.to(flash, {{"xScale", 1.5}, {"yScale", 0.25}}, 500, 500);
    r.to(flash, {{"alpha", 0}}, 300, 700);
    r.removeAt(1000, flash);
    orb(r, std::move(done));
    return true;
}

// A charged shot is aimed when the script starts: it charges for 1000 ms where it stands, then
// flies to where the target stood then. Its trail or particles run from the start.
constexpr double kChargeMs = 1000;

// near is copied into the delayed call, so the shot keeps the aim its caller took. The caller sets
// up the charge itself; only the wait, the flight and done are handled here.
void flyCharged(const AttackRun& r, const platform::ObjectPtr& shot, const NearTarget& near,
                double step, ActionDone done) {
    r.at(kChargeMs, [r, shot, near, step, done = std::move(done)] {
        r.screen.shots().linearMovement(*r.unit, shot, 1, near.distance, near.angle, step, "avoid",
                                        [done](const platform::ObjectPtr&) { done(); });
    });
}

bool chargedSparkAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near = aimNow(r);
    const std::vector<std::string> frames{"82_1", "82_2"};
    auto shot = r.playing(frames, 4, 0.5);
    g.shots().setLocus(*r.unit, shot, weaponPaths(frames), 100,
                       {fadeTo(250, 1, 1), fadeTo(500, 0.75, 0.75)});
    // from() runs toward the values the shot already has, so it swells from 0.1 to the 0.5 given
    // above and fades in. No rotation is set, so the picture is not turned toward the target.
    r.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, kChargeMs);
    flyCharged(r, shot, near, 5, std::move(done));
    return true;
}

bool chargedLeafAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near = aimNow(r);
    auto shot = r.playing({"79_1", "79_2"}, 2, 0.5);
    g.shots().setParticle(*r.unit, shot, weaponPaths({"leaf_1", "leaf_2", "leaf_3"}), 25, 500, {60},
                          360, 0.5);
    // The opposite of the spark's charge: the leaves start at scale 2 and close in to 0.5.
    r.from(shot, {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, kChargeMs);
    flyCharged(r, shot, near, 6, std::move(done));
    return true;
}

// A blade spinning in a group, so the group's scale and alpha carry the charge.
bool chargedBladeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near = aimNow(r);
    auto shot = r.group(*r.unit, 0, 0);
    auto blade = r.weapon(*shot, "71_1", 0, 0, 0.75);
    // The endless spin acts on the blade alone, leaving the group free for the charge tween and
    // then the flight.
    repeatMotion(g.game.platform.tweens(), blade, 250, {{"rotation", 360}});
    r.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, kChargeMs);
    flyCharged(r, shot, near, 6, std::move(done));
    return true;
}

// The flare stays hidden while a separate glow swells and fades where it stands; it shows as
// it leaves.
bool chargedFlareAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near = aimNow(r);
    auto shot = r.playing({"21_1", "21_2"}, 4, 0.65);
    // 270 is the 90 that makes the top lead plus half a turn, so the bottom leads. No side sign is
    // used, because the 0.65 given to playing() has none either.
    shot->rotation = near.angle * 180 / std::numbers::pi + 270;
    shot->alpha = 0;
    g.shots().setParticle(*r.unit, shot, weaponPaths({"172_1", "172_2", "172_3"}), 50, 300, {30}, 0,
                          0.1);
    auto glow = r.weapon(*r.unit, "21_3", 0, 0, 1);
    glow->xScale = glow->yScale = 0.1;
    glow->alpha = 0;
    r.to(glow, {{"xScale", 1.5}, {"yScale", 1.5}}, kChargeMs);
    // The glow brightens from 0 to 500 and fades from 500 to 1000 while it keeps growing to 1.5,
    // so it is gone from sight when it is removed.
    r.to(glow, {{"alpha", 1}}, kChargeMs / 2);
    r.to(glow, {{"alpha", 0}}, kChargeMs / 2, kChargeMs / 2);
    r.removeAt(kChargeMs, glow);
    // Set for the same moment as the launch in flyCharged(); without it the flare would fly and
    // strike unseen.
    r.at(kChargeMs, [shot] { shot->alpha = 1; });
    flyCharged(r, shot, near, 4, std::move(done));
    return true;
}

// Several keys may share one function: chargedSparkAttack serves 19, 20, 193 and 198. A change to
// such a function changes every attack listed with it, so one that should differ needs its own
// function.
constexpr std::array kInstalls{
    ScriptInstall{"data.attack.4", flashOrbAttack},
    ScriptInstall{"data.attack.10", arrowAttack},
    ScriptInstall{"data.attack.11", piercingArrowAttack},
    ScriptInstall{"data.attack.12", arrowVolleyAttack},
    ScriptInstall{"data.attack.19", chargedSparkAttack},
    ScriptInstall{"data.attack.20", chargedSparkAttack},
    ScriptInstall{"data.attack.23", bladeDrawAttack},
    ScriptInstall{"data.attack.24", fourBladeDrawAttack},
    ScriptInstall{"data.attack.25", bowAttack},
    ScriptInstall{"data.attack.70", brightVolleyAttack},
    ScriptInstall{"data.attack.75", smallArrowAttack},
    ScriptInstall{"data.attack.76", chargedFlareAttack},
    ScriptInstall{"data.attack.79", chargedLeafAttack},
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
    ScriptInstall{"data.attack.190", chargedFlareAttack},
    ScriptInstall{"data.attack.191", orbAttack},
    ScriptInstall{"data.attack.192", chargedLeafAttack},
    ScriptInstall{"data.attack.193", chargedSparkAttack},
    ScriptInstall{"data.attack.194", chargedBladeAttack},
    ScriptInstall{"data.attack.195", chargedFlareAttack},
    ScriptInstall{"data.attack.196", orbAttack},
    ScriptInstall{"data.attack.197", chargedLeafAttack},
    ScriptInstall{"data.attack.198", chargedSparkAttack},
    ScriptInstall{"data.attack.199", chargedBladeAttack},
    ScriptInstall{"data.attack.259", dartAttack},
    ScriptInstall{"data.attack.260", dartVolleyAttack},
};

}  // namespace

// The only way in from outside, as the attacks themselves are local to this unit. The static table
// outlives the call, so the reference may be kept.
const ScriptFamilyTable& nearestShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::NearestShots, kFinished, kInstalls};
    return table;
}

}  // namespace game
