// Attacks that strike every opponent on the reached cells, or a fixed list of cells, at set
// moments of their animation, with no projectile (and the empty attack 0). Every strike and
// done is scheduled by time from the call; the tweens only draw.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "data/attack/attack_run.h"
#include "data/script_families.h"

namespace game {

namespace {

// Binds 33 script names to attack functions that share one pattern: build an AttackRun, create the
// pictures, schedule tweens, removals and strikes from time 0, then finish. Helpers such as sweep,
// spear, rise and frontSweep hold the parts used by several attacks, and some take a start time so
// that they can be chained. Strikes go through wholeRange, cells or screenCells, apart from the
// last attack, which damages one chosen unit directly. Pictures created later in the timeline
// first check that the unit still exists, while the strikes are scheduled outside those checks.
// Done may come before the last picture has gone.
constexpr bool kFinished = true;

using E = platform::Easing;
using Offsets = std::vector<BattleScreen::Offset>;

// Reaches no cell, so the battle never calls it; called all the same, it ends at once.
bool emptyAttack(BattleScreen&, BattleUnit&, ActionDone done) {
    // Done runs here before the function has returned, unlike in the attacks below, which schedule
    // it.
    done();
    return true;
}

// --- the sweep: 1_1 swung across the front, 700 ms from now ---
void sweep(const AttackRun& r, platform::Group& parent) {
    // weapon() applies the side sign to the starting point and scale, but to() takes its values as
    // given, so every moving target goes through r.s: x 70, y -40 becomes -70, 40 for an enemy.
    // Rotations stay unsigned, because a scale negative on both axes is already a half turn.
    auto img = r.weapon(parent, "1_1", 0, 0, 0.5, -90);
    r.to(img, {{"x", r.s(-40)}, {"y", r.s(-10)}}, 100, 0);
    r.to(img, {{"x", r.s(70)}, {"y", r.s(-40)}, {"rotation", 45}}, 400, 100, E::OutExpo);
    r.to(img, {{"alpha", 0}}, 100, 600);
    r.removeAt(700, img);
}

bool sweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    sweep(r, *r.unit);
    // Falls 100 ms into the 400 ms swing, not at its end.
    r.wholeRange(200);
    r.finish(700, std::move(done));
    return true;
}

// Three sweeps at once in groups turned apart; the faint two only show.
void tripleSweep(const AttackRun& r) {
    // Rotation and alpha are set on a group around each sweep, because sweep animates those same
    // properties on the image itself.
    const std::array<std::array<double, 2>, 3> looks{{{120, 0.3}, {-120, 0.6}, {0, 1}}};
    for (const auto& [rotation, alpha] : looks) {
        auto grp = r.group(*r.unit, 0, 0);
        grp->rotation = rotation;
        grp->alpha = alpha;
        sweep(r, *grp);
        r.removeAt(700, grp);
    }
    // One strike for the three pictures together, so an opponent in range is not hit three times.
    r.wholeRange(200);
}

bool tripleSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    tripleSweep(r);
    r.finish(700, std::move(done));
    return true;
}

bool fourSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    tripleSweep(r);
    // The fourth sweep starts at 500 and would last until 1200, so it is still fading when done
    // comes at 900. Its strike at 600 covers just the three cells ahead, while the first strike at
    // 200 takes the whole range.
    r.at(500, [r] {
        if (!r.unit->exists()) return;
        auto grp = r.group(*r.unit, 0, 0);
        grp->xScale = -1;  // mirrored left to right on both sides
        sweep(r, *grp);
        r.removeAt(700, grp);
    });
    r.cells(600, {{-1, -1}, {0, -1}, {1, -1}});
    r.finish(900, std::move(done));
    return true;
}

// --- thrusts ---
struct ThrustEnd {
    double x, y, rotation;
};

// Out to the end point in 100 ms, then back to the unit's centre while fading; the callers strike
// at 100, when the point is farthest out.
void thrust(const AttackRun& r, ThrustEnd end) {
    auto img = r.weapon(*r.unit, "60_1", 20, -10, 0.5, 15);
    r.to(img, {{"x", r.s(end.x)}, {"y", r.s(end.y)}, {"rotation", end.rotation}}, 100);
    r.to(img, {{"x", 0}, {"y", 0}, {"alpha", 0}}, 200, 100);
    r.removeAt(300, img);
}

bool thrustAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    thrust(r, {-20, -60, -20});
    r.wholeRange(100);
    r.finish(300, std::move(done));
    return true;
}

bool doubleThrustAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    thrust(r, {-20, -60, -20});
    // The second thrust begins while the first is still fading, so both are visible from 200 to
    // 300. Its strike falls 100 ms after its start, at 300, and done at 200 + 300 = 500.
    r.at(200, [r] {
        if (r.unit->exists()) thrust(r, {-20, -60, -20});
    });
    r.wholeRange(100);
    r.wholeRange(300);
    r.finish(500, std::move(done));
    return true;
}

bool tripleThrustAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const std::array<ThrustEnd, 3> ends{{{-20, -60, -10}, {-50, -55, -20}, {50, -55, 0}}};
    // Three pictures fan out together but share the single strike below.
    for (ThrustEnd end : ends) thrust(r, end);
    r.wholeRange(100);
    r.finish(300, std::move(done));
    return true;
}

bool wideSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto img = r.weapon(*r.unit, "1_1", 0, 0, 0.5, -110);
    r.to(img, {{"x", r.s(-40)}, {"y", 0}}, 100);
    // The swing runs from 100 to 300 with the strike in the middle, then the weapon holds still
    // until it fades from 500.
    r.to(img, {{"x", r.s(30)}, {"y", r.s(-30)}, {"rotation", 10}}, 200, 100, E::OutExpo);
    r.to(img, {{"alpha", 0}}, 200, 500);
    r.removeAt(700, img);
    r.wholeRange(200);
    r.finish(700, std::move(done));
    return true;
}

// --- spears: draw back and thrust from t0, the strike at t0 + 300 ---
void spearThrust(const AttackRun& r, const platform::ObjectPtr& img, double t0, double reach) {
    // A positive y draws the spear back and a negative reach sends it ahead, both turned round for
    // an enemy by the sign. The strike is timed to the end of the forward move.
    r.to(img, {{"y", r.s(30)}}, 200, t0, E::OutExpo);
    r.to(img, {{"y", r.s(reach)}}, 100, t0 + 200, E::OutExpo);
    r.wholeRange(t0 + 300);
}

void spearReturn(const AttackRun& r, const platform::ObjectPtr& img, double at) {
    r.to(img, {{"y", 0}, {"alpha", 0}}, 200, at);
    r.removeAt(at + 200, img);
}

// The spear 15_1, spun for 500 ms first when asked; gone 800 ms after its thrust began.
double spear(const AttackRun& r, bool spinFirst, double reach) {
    // The spin only shifts the rest of the timeline. Without it the strike falls at 300 and the
    // end at 800; with it, at 800 and 1300. The end is returned so that the caller can schedule
    // done for the same moment as the removal.
    const double t0 = spinFirst ? 500 : 0;
    auto img = r.weapon(*r.unit, "15_1", 0, 0, 0.5);
    if (spinFirst) r.to(img, {{"rotation", 720}}, 500);
    spearThrust(r, img, t0, reach);
    spearReturn(r, img, t0 + 600);
    return t0 + 800;
}

bool spearAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    r.finish(spear(r, false, -51), std::move(done));
    return true;
}

bool spinSpearAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    r.finish(spear(r, true, -51), std::move(done));
    return true;
}

bool doubleSpearAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto img = r.weapon(*r.unit, "252_1", 0, 0, 0.5);
    spearThrust(r, img, 0, -51);
    // Brings the spear home between the thrusts: back at y 0 by 500, one full turn until 750, then
    // the second thrust. A turn of 360 leaves it pointing ahead again. The strikes fall at 300 and
    // 1050.
    r.to(img, {{"y", 0}}, 200, 300, E::OutExpo);
    r.to(img, {{"rotation", 360}}, 250, 500);
    spearThrust(r, img, 750, -51);
    spearReturn(r, img, 1350);
    r.finish(1550, std::move(done));
    return true;
}

bool chargeSpearAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // The strike falls at 800, which is also when the sparks below have finished flying and their
    // group is removed.
    const double end = spear(r, true, -75);

    // The charge: four sparks flying out the same way on both sides.
    auto charge = r.unit->newGroup();
    struct Spark {
        double x, y, rotation;
        std::array<double, 3> tint;
    };
    const std::array<Spark, 4> sparks{{{-75, 0, -720, {255, 200, 200}},
                                       {0, -75, 720, {200, 200, 255}},
                                       {75, 0, -720, {200, 255, 200}},
                                       {0, 75, 720, {255, 255, 255}}}};
    // Points and scales are not passed through the sign, which keeps the burst alike on both
    // sides. Each spark fades in over the first 400 ms and out over the last 80, while the whole
    // group makes one turn.
    for (const Spark& sp : sparks) {
        auto img2 = setImage(g.game.drawEnv(), *charge, "image/document/weapon/82_1.png");
        img2->xScale = img2->yScale = 0.5;
        img2->alpha = 0;
        img2->setFillColor(sp.tint[0], sp.tint[1], sp.tint[2]);
        r.to(img2, {{"x", sp.x}, {"y", sp.y}, {"rotation", sp.rotation}}, 800, 0, E::InExpo);
        r.to(img2, {{"alpha", 1}}, 400);
        r.to(img2, {{"alpha", 0}}, 80, 720);
    }
    r.to(charge, {{"rotation", 360}}, 800, 0, E::InExpo);
    r.removeAt(800, charge);
    r.finish(end, std::move(done));
    return true;
}

bool halfTurnAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto img = r.weapon(*r.unit, "35_1", 0, 0, 0.5, 90);
    r.to(img, {{"x", r.s(40)}}, 100);
    r.to(img, {{"rotation", -90}, {"x", r.s(-40)}}, 200, 100);
    // Together with the steady sideways move this rise and the fall after it draw an arc. The
    // strike at 200 comes at the top, as the fade begins.
    r.to(img, {{"y", r.s(-25)}}, 100, 100, E::OutQuad);
    r.to(img, {{"y", 0}, {"alpha", 0}}, 100, 200, E::InQuad);
    r.removeAt(300, img);
    r.wholeRange(200);
    r.finish(300, std::move(done));
    return true;
}

// --- a swing with a flash at its end ---
void swingWithFlash(const AttackRun& r, double endX, double highY, double endY) {
    auto img = r.weapon(*r.unit, "53_1", 25, 0, 0.5, 135);
    r.to(img, {{"x", r.s(endX)}, {"rotation", -45}}, 300, 0, E::InQuad);
    // Height is tweened in two halves while x and rotation run over the full 300, which bends the
    // path. For swingAttack y goes 0, -50, -35; strike and flash both come at 300, where the path
    // ends.
    r.to(img, {{"y", r.s(highY)}}, 150);
    r.to(img, {{"y", r.s(endY)}}, 150, 150);
    r.wholeRange(300);
    r.at(300, [r] {
        if (!r.unit->exists()) return;
        auto flash = r.weapon(*r.unit, "e1", -51, -51, 0.5);
        r.to(flash, {{"xScale", 1.5}, {"yScale", 1.5}}, 100);
        r.removeAt(100, flash);
    });
    r.to(img, {{"alpha", 0}}, 100, 400);
    r.removeAt(500, img);
}

bool swingAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    swingWithFlash(r, -25, -50, -35);
    r.finish(500, std::move(done));
    return true;
}

bool shortSwingAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    swingWithFlash(r, -15, -40, -25);
    r.finish(500, std::move(done));
    return true;
}

// --- whirls in the effect layer, the unit turning with them ---
std::shared_ptr<platform::Group> whirlGroup(const AttackRun& r, std::string_view weapon,
                                            double scale, std::shared_ptr<platform::Image>& img) {
    // The group lies in the effect layer, not in the unit, so the unit's own turn is not added to
    // it. Its position is copied once and does not follow the unit afterwards. The image sits off
    // centre, so turning the group carries it round; it is handed back through img for callers
    // that animate it as well.
    auto grp = r.screen.layers().effectGroup->newGroup();
    grp->x = r.unit->x;
    grp->y = r.unit->y;
    grp->rotation = 120;
    img = r.weapon(*grp, weapon, 0, -30, scale, 50);
    return grp;
}

// The unit's own turn; its rotation is set back by time, not by the tween's end.
void unitTurn(const AttackRun& r, double rotation, double time, E easing) {
    r.to(r.unit, {{"rotation", rotation}}, time, 0, easing);
    // Left at -360 the unit would look the same, but the next whirl's tween to -360 would then
    // have no distance to cover.
    r.at(time, [u = r.unit] { u->rotation = 0; });
}

// The eight neighbours without the unit's own cell. The set is symmetric, so turning it by the
// side sign changes nothing.
const Offsets kRing{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

bool whirlAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    std::shared_ptr<platform::Image> img;
    auto grp = whirlGroup(r, "161_1", 0.65, img);
    grp->alpha = 0;
    r.to(grp, {{"alpha", 1}}, 200);
    // From 120 to -360 is 480 degrees, a turn and a third. The strike waits until 1000, after the
    // turn has ended and halfway through the fade.
    r.to(grp, {{"rotation", -360}}, 900, 0, E::InQuart);
    r.to(img, {{"rotation", -25}}, 900, 0, E::InQuart);
    r.to(grp, {{"alpha", 0}}, 200, 900);
    r.removeAt(1100, grp);
    unitTurn(r, -360, 800, E::InSine);
    r.cells(1000, kRing);
    r.finish(1100, std::move(done));
    return true;
}

bool whirlwindAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    std::shared_ptr<platform::Image> img;
    auto grp = whirlGroup(r, "169_1", 0.5, img);
    r.to(grp, {{"rotation", -720}}, 900, 0, E::InSine);
    // Picks up at -720, where the first turn ends at 900, and adds 108 degrees while the group
    // fades.
    r.to(grp, {{"rotation", -828}}, 100, 900, E::OutSine);
    r.to(grp, {{"alpha", 0}}, 100, 900);
    r.removeAt(1000, grp);
    unitTurn(r, -720, 800, E::OutSine);
    // An opponent who stays on one of the four side-by-side cells is struck three times; the
    // diagonals are left out.
    for (double t : {500, 700, 900}) r.cells(t, {{0, 1}, {1, 0}, {-1, 0}, {0, -1}});
    r.finish(1000, std::move(done));
    return true;
}

// --- the claw rake ---
bool clawRakeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto claw = r.weapon(*r.unit, "29_1", 25.5, 0, 0.35, 25);
    // The claw draws back until 560, rakes forward until 800, when the strike falls, and then
    // holds until it fades at 1100.
    r.to(claw, {{"y", r.s(40)}}, 560, 0, E::OutExpo);
    r.to(claw, {{"y", r.s(-60)}}, 240, 560, E::InExpo);
    r.to(claw, {{"rotation", 50}}, 240, 0, E::OutExpo);
    r.to(claw, {{"rotation", 0}}, 320, 240, E::InExpo);
    r.wholeRange(800);
    r.to(claw, {{"y", r.s(-10)}, {"alpha", 0}}, 100, 1100);
    r.removeAt(1200, claw);

    std::vector<std::string> frames{"e_p_1", "e_p_2", "e_p_3", "e_p_4", "e_p_5", "e_p_6"};
    // Repeats the last two frames four more times, giving 6 + 8 = 14 frames, so a single pass
    // flickers on at the end while the trail fades.
    for (int i = 0; i < 4; ++i) frames.insert(frames.end(), {"e_p_5", "e_p_6"});
    auto trail = r.anim(*r.unit, frames, 2, 1, 27.5, 60, 1);
    trail->yScale = r.s(1.5);
    trail->isVisible = false;
    // The trail is created at the call but hidden until the rake starts. It then moves with the
    // claw's own length and easing, 240 ms InExpo, so that the two stay together. It is removed at
    // 560 + 740 = 1300, after done.
    r.at(560, [r, trail] {
        if (!trail->exists()) return;
        trail->isVisible = true;
        r.play(trail);
        r.to(trail, {{"y", r.s(-40)}}, 240, 0, E::InExpo);
        r.to(trail, {{"alpha", 0}}, 500, 240);
        r.removeAt(740, trail);
    });
    r.at(560, [r] {
        if (!r.unit->exists()) return;
        // The rings follow the rake forward: ring 1 sits at y 35 and starts after 10 ms, ring 10
        // at y -100 after 235. Their final widths shrink from 3 to 0.75. The spin is on the image
        // inside, so the flattened outline set by the group does not turn with it.
        for (int i = 1; i <= 10; ++i) {
            auto ring = r.group(*r.unit, 25.5, 50 - 15 * i);
            ring->xScale = ring->yScale = r.s(0.1);
            ring->alpha = 0;
            auto img = setImage(r.screen.game.drawEnv(), *ring, "image/document/weapon/21_3.png");
            const double wait = 10 + 25 * (i - 1);
            r.to(img, {{"rotation", 360}}, 700, wait);
            r.to(ring, {{"xScale", 3 - 0.25 * (i - 1)}, {"yScale", 0.4}}, 700, wait, E::OutQuad);
            r.to(ring, {{"alpha", 1}}, 140, wait);
            r.to(ring, {{"alpha", 0}}, 350, wait + 350);
            r.removeAt(wait + 700, ring);
        }
    });
    r.finish(1200, std::move(done));
    return true;
}

// --- charge and burst in four directions ---
bool burstAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const std::array<std::array<double, 3>, 4> marks{
        {{0, -50, 0}, {50, 0, 90}, {0, 50, 180}, {-50, 0, 270}}};
    for (const auto& [x, y, rotation] : marks) {
        auto mark = r.group(*r.unit, x, y);
        mark->rotation = rotation;
        // These scales must be set before from(), which tweens up to the values the object has at
        // that time.
        mark->xScale = 1;
        mark->yScale = 0.4;
        auto spin = r.image(*mark, "image/battle/skill_2.png", 0, 0, 0.5);
        // This spin repeats without an end of its own and stops when the mark is removed at 1500.
        repeatMotion(g.game.platform.tweens(), spin, 6000, {{"rotation", 720}});
        r.from(mark, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 500);
        r.to(mark, {{"xScale", 1.5}, {"alpha", 0}}, 1000, 500);
        r.removeAt(1500, mark);
    }
    auto core = r.weapon(*r.unit, "259_1", 0, 0, 0.5);
    core->setFilter(platform::FilterKind::Exposure);
    r.to(core, {{"rotation", -720}}, 1000, 0, E::InCirc);
    r.to(core, {{"filter.exposure", 1}}, 500);
    // The core has spun for 1000 ms and is now replaced by four shards, which fly out in 50 ms and
    // vanish at 1400, together with done. The strike at 1100 comes after they have reached their
    // full distance.
    r.at(1000, [r, core] {
        if (core->exists()) core->removeSelf();
        if (!r.unit->exists()) return;
        const std::array<std::array<double, 3>, 4> shards{
            {{0, -25, 0}, {25, 0, 90}, {0, 25, 180}, {-25, 0, 270}}};
        for (const auto& [x, y, rotation] : shards) {
            auto shard = r.weapon(*r.unit, "259_1", x, y, 0.5, rotation);
            shard->alpha = 0.5;
            shard->setFilter(platform::FilterKind::Exposure);
            shard->filter.exposure = 2;
            // weapon() has already signed the shard's point, so multiplying it is enough: 25 goes
            // to 87.5, and an enemy's -25 to -87.5.
            r.to(shard, {{"x", shard->x * 3.5}, {"y", shard->y * 3.5}}, 50);
            r.to(shard, {{"xScale", 1}, {"yScale", 1}, {"alpha", 0}}, 200, 200);
            r.removeAt(400, shard);
        }
    });
    r.wholeRange(1100);
    r.finish(1400, std::move(done));
    return true;
}

bool stabAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto img = r.weapon(*r.unit, "1_1", 25, -20, 0.4, -20);
    // The strike falls at the end of this quick move; the weapon then returns to its starting
    // point while fading.
    r.to(img, {{"x", 0}, {"y", r.s(-60)}}, 100, 0, E::InQuad);
    r.to(img, {{"x", r.s(25)}, {"y", r.s(-20)}, {"alpha", 0}}, 200, 100);
    r.removeAt(300, img);
    r.wholeRange(100);
    r.finish(300, std::move(done));
    return true;
}

bool clawMarksAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    for (const double d : {1.0, -1.0}) {
        // The unit's position is taken at the call, so the second mark, 200 ms later, lines up
        // with the first even if the unit has moved. Both lie in the effect layer and need no
        // check that the unit exists.
        r.at(d > 0 ? 0 : 200, [r, d, x = r.unit->x, y = r.unit->y] {
            auto mark =
                r.anim(*r.screen.layers().effectGroup, {"148_1", "148_2", "148_3"}, 2, 1, 0, 0, 1);
            mark->x = x + 10 * d;
            mark->y = y + r.s(-51);
            // A negative d flips the second mark left to right.
            mark->xScale = 0.5 * d;
            mark->yScale = 0.5;
            r.play(mark);
        });
    }
    r.cells(500, {{0, -1}});
    r.finish(500, std::move(done));
    return true;
}

// --- the rising frame animation behind the unit's picture, from t0 ---
struct Rise {
    double x = 0, y = 0;  // where it goes (before the sign, unless screenSide)
    double rotation = 0;
    bool screenSide = false;  // drawn the same on the screen for both sides
};

void rise(const AttackRun& r, const std::vector<std::string>& frames, double t0, double startX,
          Rise to, double xScale) {
    // The lambda copies the frame list, because a caller may pass a temporary that is gone by t0.
    // The picture is tallest and farthest out at t0 + 500, the moment at which the callers strike,
    // and is back and removed at t0 + 1000.
    r.at(t0, [r, frames, startX, to, xScale] {
        if (!r.unit->exists()) return;
        // k replaces the side sign for pictures that must look alike on both sides. For {0, -70} a
        // party unit's picture goes to y -70 and an enemy's to 70, while screenSide gives -70 for
        // both.
        const double k = to.screenSide ? 1 : r.sign;
        auto a = r.anim(*r.unit, frames, 5, 0, 0, 0, 0.5);
        a->x = startX;
        // An xScale of 0 stands for the usual half size with the sign; another value is used as it
        // is, unsigned.
        a->xScale = xScale == 0 ? k * 0.5 : xScale;
        a->yScale = k * 0.5;
        a->rotation = to.rotation;
        r.play(a);
        a->toBack();
        a->yScale = 0.1;
        r.to(a, {{"x", startX + k * to.x}, {"y", k * to.y}, {"yScale", k * 0.5}}, 500);
        r.to(a, {{"x", startX}, {"y", 0}, {"yScale", 0.1}}, 500, 500);
        r.removeAt(1000, a);
    });
}

// The middle frame comes twice, so a repeating animation runs forward and back without a jump.
const std::vector<std::string> kRiseFrames{"113_1", "113_2", "113_3", "113_2"};

bool riseAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    rise(r, kRiseFrames, 0, 0, {0, -70}, 0);
    r.wholeRange(500);
    r.finish(1000, std::move(done));
    return true;
}

bool doubleRiseAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    for (double t0 : {10, 210}) {
        // Both sideways shifts are drawn from the battle's random numbers at the call, one for
        // each wave, not when the waves start.
        const double x = static_cast<double>(g.rng().intIn(-20, 20));
        rise(r, kRiseFrames, t0, x, {0, -70}, 0);
        r.wholeRange(t0 + 500);
    }
    r.finish(1210, std::move(done));
    return true;
}

bool crossRiseAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    struct Wave {
        double t0;
        Rise to;
        Offsets cells;
    };
    // Up, right, left and down, one wave every 200 ms. The direction in each row must agree with
    // its cells: screenSide keeps the picture unturned, just as screenCells keeps the offsets
    // unturned. Strikes fall at 510, 710, 910 and 1110, and done when the last wave ends, at 610 +
    // 1000.
    const std::array<Wave, 4> waves{{{10, {0, -70, 0, true}, {{0, -1}, {0, -2}}},
                                     {210, {70, 0, 90, true}, {{1, 0}, {2, 0}}},
                                     {410, {-70, 0, 270, true}, {{-1, 0}, {-2, 0}}},
                                     {610, {0, 70, 180, true}, {{0, 1}, {0, 2}}}}};
    for (const Wave& w : waves) {
        rise(r, kRiseFrames, w.t0, 0, w.to, 0);
        r.screenCells(w.t0 + 500, w.cells);
    }
    r.finish(1610, std::move(done));
    return true;
}

// --- the unit itself lunges or hops; its return is set by time ---
bool lungeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const double y0 = r.unit->y, xs = r.unit->xScale, ys = r.unit->yScale;
    // Back by 15, then ahead to 20 past the starting point; the sign makes both relative to the
    // side the unit faces. The strike comes at 500, the farthest point.
    r.to(r.unit, {{"y", y0 + r.s(15)}}, 300);
    r.to(r.unit, {{"y", y0 - r.s(20)}}, 200, 300);
    r.to(r.unit, {{"xScale", 1.2 * xs}, {"yScale", 1.2 * xs}}, 100, 300);
    r.to(r.unit, {{"xScale", xs}, {"yScale", ys}}, 100, 400);
    r.wholeRange(500);
    r.at(500, [r, y0] { r.to(r.unit, {{"y", y0}}, 200); });
    // Takes the unit's point and scales at this call, before the tweens have moved it, so it has
    // to be scheduled here and not inside a later step.
    r.restoreUnitAt(700);
    r.finish(700, std::move(done));
    return true;
}

bool hopAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const double y0 = r.unit->y, xs = r.unit->xScale, ys = r.unit->yScale;
    const double big = 1.6 * xs;
    // The factor that takes 0.2 off the size of the scale whatever its sign: 0.5 gives 0.6 and so
    // 0.3, -0.5 gives -0.3. It needs a starting scale larger than 0.2 in size; at 0.2 the unit
    // would shrink to nothing, and 0 would divide by zero.
    const double dip = (std::abs(xs) - 0.2) / std::abs(xs);
    // The hop goes up the screen for both sides, so the 50 is not signed. The unit rises until
    // 200, swells until 500, lands with the strike at 700, stays large until 1300, then dips below
    // its size and recovers by 1600.
    r.to(r.unit, {{"y", y0 - 50}}, 200, 0, E::OutQuad);
    r.to(r.unit, {{"xScale", big}, {"yScale", big}}, 300, 200, E::InQuad);
    r.to(r.unit, {{"y", y0}}, 200, 500, E::InQuad);
    r.wholeRange(700);
    r.at(700, [r] {
        if (!r.unit->exists()) return;
        auto flash = setImage(r.screen.game.drawEnv(), *r.unit, "image/document/weapon/e1.png");
        flash->x = flash->y = 15;
        flash->xScale = flash->yScale = 0.5;
        flash->toBack();
        r.to(flash, {{"xScale", 1.5}, {"yScale", 1.5}}, 100);
        r.removeAt(100, flash);
    });
    r.at(1300, [r, xs, ys, dip] {
        r.to(r.unit, {{"xScale", xs * dip}, {"yScale", ys * dip}}, 200, 0, E::InQuad);
        r.to(r.unit, {{"xScale", xs}, {"yScale", ys}}, 100, 200);
    });
    r.restoreUnitAt(1600);
    r.finish(1600, std::move(done));
    return true;
}

bool sideFlamesAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // Repeated names hold a picture longer: 3 + 1 + 12 = 16 frames, most of them the last one.
    std::vector<std::string> frames(3, "125_1");
    frames.push_back("125_2");
    frames.insert(frames.end(), 12, "125_3");
    for (const double side : {1.0, -1.0}) {
        auto a = r.anim(*r.unit, frames, 1, 1, 50 * side, 0, 0.5);
        a->rotation = 90 * side;
        r.play(a);
    }
    r.wholeRange(200);
    r.finish(400, std::move(done));
    return true;
}

bool ringAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto grp = r.unit->newGroup();
    r.weapon(*grp, "145_1", 50, 0, 0.5, 90);
    r.weapon(*grp, "145_1", -50, 0, 0.5, -90);
    // Speeding up and then slowing down over equal angles and times makes the two turns join at
    // full speed, at 500, which is when the strike falls.
    r.to(grp, {{"rotation", -360}}, 500, 0, E::InQuad);
    r.to(grp, {{"rotation", -720}}, 500, 500, E::OutQuad);
    r.removeAt(1000, grp);
    r.cells(500, {{1, 1}, {0, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {0, -1}, {-1, -1}});
    r.finish(1000, std::move(done));
    return true;
}

// The nearest opponent in range and the turn that points an effect image at it, brought
// into -180..180.
bool backStrikeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const Aim aim = aimAtNearest(r);
    // The struck cell is worked out now, as the difference of two cells: a target at column 4, row
    // 2 and a unit at column 3, row 4 give {1, -2}. At 600 the strike takes whoever is on that
    // cell, even if the target has left it. With nobody found there is no strike, but the
    // animation and done still run.
    if (aim.near.found()) {
        const CellPos to = g.posXY(aim.near.unit->x, aim.near.unit->y);
        const CellPos from = g.posXY(r.unit->x, r.unit->y);
        r.screenCells(600, {{to.col - from.col, to.row - from.row}});
    }
    const double a = aim.angle, d = aim.near.distance, t = aim.near.angle;
    auto img = setImage(g.game.drawEnv(), *r.unit, "image/document/weapon/152_1.png");
    img->xScale = img->yScale = r.s(0.5);
    img->rotation = a;
    // Half of the way to the target, in screen directions, so no side sign is applied. With a
    // distance of 100 and an angle of 0 the picture first backs to x -50, then shoots to 50 at
    // 600, in time with the strike.
    const double hx = d / 2 * std::cos(t), hy = d / 2 * std::sin(t);
    r.to(img, {{"rotation", a + 180}, {"x", -hx}, {"y", -hy}}, 300, 0, E::OutExpo);
    r.to(img, {{"x", hx}, {"y", hy}}, 300, 300, E::InExpo);
    r.to(img, {{"rotation", a - 90}}, 400, 300, E::InExpo);
    r.to(img, {{"alpha", 0}}, 100, 700);
    r.removeAt(800, img);
    r.finish(800, std::move(done));
    return true;
}

void frontSweep(const AttackRun& r, ActionDone done, std::array<double, 6> path, Offsets cells) {
    // path holds three points as x, y pairs: start, middle and end. weapon() signs the start, the
    // other two are signed below. The strike at 350 falls as the picture passes the middle point.
    auto img = r.weapon(*r.unit, "161_1", path[0], path[1], 0.5, 270);
    r.to(img, {{"x", r.s(path[2])}, {"y", r.s(path[3])}}, 350, 0, E::InCubic);
    r.to(img, {{"x", r.s(path[4])}, {"y", r.s(path[5])}}, 350, 350, E::OutCubic);
    r.to(img, {{"rotation", -30}}, 700, 0, E::InOutCubic);
    r.to(img, {{"alpha", 0}}, 200, 700);
    r.removeAt(900, img);
    r.cells(350, std::move(cells));
    r.finish(900, std::move(done));
}

bool frontSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    frontSweep(AttackRun(g, u), std::move(done), {-20, 20, 40, -20, 0, -40}, {{1, 0}, {1, -1}});
    return true;
}

bool wideFrontSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    frontSweep(AttackRun(g, u), std::move(done), {0, 20, 60, -20, 20, -40},
               {{1, 0}, {1, -1}, {2, 0}, {2, -1}});
    return true;
}

bool sideRiseAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const Aim aim = aimAtNearest(r);
    Rise to{0, 65, aim.angle, false};
    Offsets cells{{0, 1}, {0, 2}};
    // The comparisons are exact: an angle of 90 or -90 moves both the picture's path and the
    // struck cells to that side, and every other angle keeps the default of two cells along the
    // column. Path and cells have to be changed together, since rise does no striking.
    if (aim.angle == 90) {
        to = {65, 0, aim.angle, false};
        cells = {{1, 0}, {2, 0}};
    } else if (aim.angle == -90) {
        to = {-65, 0, aim.angle, false};
        cells = {{-1, 0}, {-2, 0}};
    }
    rise(r, {"166_1", "166_2", "166_3", "166_2"}, 0, 0, to, 0.5);
    r.cells(500, cells);
    r.finish(1000, std::move(done));
    return true;
}

bool tornadoAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const NearTarget near =
        g.targets().getNearTarget(*r.unit, g.targets().checkAttackRange(*r.unit));
    // With nobody in range no picture is made and nothing is struck, yet done still comes at 1300.
    if (near.found()) {
        auto a = r.anim(*g.layers().effectGroup,
                        {"tornado_1", "tornado_2", "tornado_3", "tornado_4"}, 3, 0, 0, 0, 1);
        a->x = near.unit->x;
        a->y = near.unit->y - 40;
        a->xScale = a->yScale = 0.75;
        a->alpha = 0;
        r.play(a);
        r.to(a, {{"alpha", 1}}, 500);
        r.to(a, {{"alpha", 0}}, 300, 1000);
        r.removeAt(1300, a);
        // Damages the unit chosen at the call, wherever it is by then, instead of looking at
        // cells. Attack and atb are read at the strike, so changes during the first second count;
        // the amount is rounded up, 12.3 to 13.
        r.at(1000, [&g, u = r.unit, target = near.unit] {
            g.damageFunc(target, u, std::ceil(u->attack), u->atb, "avoid");
        });
    }
    r.finish(1300, std::move(done));
    return true;
}

// Some function names here also occur in the attacker strikes; both sets live in unnamed
// namespaces, so each table refers to its own.
constexpr std::array kInstalls{
    ScriptInstall{"data.attack.0", emptyAttack},
    ScriptInstall{"data.attack.1", sweepAttack},
    ScriptInstall{"data.attack.2", tripleSweepAttack},
    ScriptInstall{"data.attack.3", fourSweepAttack},
    ScriptInstall{"data.attack.7", thrustAttack},
    ScriptInstall{"data.attack.8", doubleThrustAttack},
    ScriptInstall{"data.attack.9", tripleThrustAttack},
    ScriptInstall{"data.attack.13", wideSweepAttack},
    ScriptInstall{"data.attack.15", spearAttack},
    ScriptInstall{"data.attack.16", spinSpearAttack},
    ScriptInstall{"data.attack.35", halfTurnAttack},
    ScriptInstall{"data.attack.53", swingAttack},
    ScriptInstall{"data.attack.57", whirlAttack},
    ScriptInstall{"data.attack.66", chargeSpearAttack},
    ScriptInstall{"data.attack.67", clawRakeAttack},
    ScriptInstall{"data.attack.73", burstAttack},
    ScriptInstall{"data.attack.83", stabAttack},
    ScriptInstall{"data.attack.94", clawMarksAttack},
    ScriptInstall{"data.attack.113", riseAttack},
    ScriptInstall{"data.attack.114", doubleRiseAttack},
    ScriptInstall{"data.attack.115", crossRiseAttack},
    ScriptInstall{"data.attack.122", lungeAttack},
    ScriptInstall{"data.attack.124", hopAttack},
    ScriptInstall{"data.attack.127", sideFlamesAttack},
    ScriptInstall{"data.attack.145", ringAttack},
    ScriptInstall{"data.attack.152", backStrikeAttack},
    ScriptInstall{"data.attack.161", frontSweepAttack},
    ScriptInstall{"data.attack.162", wideFrontSweepAttack},
    ScriptInstall{"data.attack.169", whirlwindAttack},
    ScriptInstall{"data.attack.211", sideRiseAttack},
    ScriptInstall{"data.attack.252", doubleSpearAttack},
    ScriptInstall{"data.attack.261", shortSwingAttack},
    ScriptInstall{"data.attack.287", tornadoAttack},
};

}  // namespace

const ScriptFamilyTable& cellStrikeAttacks() {
    // A static table keeps the returned reference valid after the call.
    static constexpr ScriptFamilyTable table{ScriptFamily::CellStrikes, kFinished, kInstalls};
    return table;
}

}  // namespace game
