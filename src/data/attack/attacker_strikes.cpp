// Direct hits in which the attacker itself moves to strike: the unit lunges, or a weapon it
// carries thrusts, swings, sweeps or slashes. Every strike and done is scheduled by time from
// the call; the tweens only draw.
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/image_load.h"
#include "data/attack/attack_run.h"
#include "data/script_families.h"

namespace game {

namespace {

// Binds ten script names to eight attack functions, each of which builds an AttackRun, lays out
// its whole timeline in one go and returns true. The lunges move the unit itself and look for a
// victim only at impact, the thrusts and the swing fix their target at the call, and the sweep and
// the slashes strike listed cells. Pictures and strikes run on separate schedules tied together
// only by matching numbers, so a time changed in one must be changed in the other.
constexpr bool kFinished = true;

using E = platform::Easing;

// damageSendFunc on the unit, if any.
void hitAt(const AttackRun& r, double ms, UnitPtr target) {
    // An empty target schedules no strike, while the caller's animation and done go on as usual.
    if (!target) return;
    r.at(ms, [&screen = r.screen, u = r.unit, target = std::move(target)] {
        screen.damageSendFunc(u, target, "avoid");
    });
}

// --- the lunge: the unit's own group charges, a probe one cell beyond decides who is hit ---
struct Lunge {
    double windUp;
    double lunge;
    bool resetRotation;
};

// The angle is used on the unit's own x and y, so no side sign is applied. With {300, 200} and an
// angle of 0 the unit backs to x0 - 15 by 300, reaches x0 + 20 at 500, when strike and done fall
// due, and is home at 700, after done.
void lunge(const AttackRun& r, Lunge l, ActionDone done) {
    const NearTarget near =
        r.screen.targets().getNearTarget(*r.unit, r.screen.targets().checkAttackRange(*r.unit));
    const double c = std::cos(near.angle), sn = std::sin(near.angle);
    const double x0 = r.unit->x, y0 = r.unit->y, k = r.unit->xScale, ky = r.unit->yScale;
    const double rot0 = r.unit->rotation;
    const double hit = l.windUp + l.lunge;

    r.to(r.unit, {{"x", x0 - 15 * c}, {"y", y0 - 15 * sn}}, l.windUp);
    r.to(r.unit, {{"x", x0 + 20 * c}, {"y", y0 + 20 * sn}}, l.lunge, l.windUp);
    // The pulse swells in the first half of the lunge and shrinks in the second. It multiplies the
    // starting scales, so a negative scale keeps its sign.
    r.to(r.unit, {{"xScale", 1.2 * k}, {"yScale", 1.2 * ky}}, l.lunge / 2, l.windUp);
    r.to(r.unit, {{"xScale", k}, {"yScale", ky}}, l.lunge / 2, l.windUp + l.lunge / 2);
    // Whoever stands at the probe point at impact is struck, which need not be the unit that gave
    // the angle. If nobody is there, nothing is struck.
    r.at(hit,
         [&screen = r.screen, u = r.unit, px = x0 + (20 + kGrid) * c, py = y0 + (20 + kGrid) * sn] {
             if (UnitPtr target = screen.targets().getPositionTarget(u.get(), px, py))
                 screen.damageSendFunc(u, target, "avoid");
         });
    std::map<std::string, double> back{{"x", x0}, {"y", y0}};
    // Without the reset the unit gets back the rotation it had at the call, set in the last step.
    if (l.resetRotation) back["rotation"] = 0;
    r.to(r.unit, back, l.lunge, hit);
    r.finish(hit, std::move(done));
    // Back on its cell with its scale whatever became of the tweens.
    r.at(hit + l.lunge, [u = r.unit, x0, y0, k, ky, rot = l.resetRotation ? 0 : rot0] {
        u->x = x0;
        u->y = y0;
        u->xScale = k;
        u->yScale = ky;
        u->rotation = rot;
    });
}

bool quickLungeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    lunge(AttackRun(g, u), {300, 200, true}, std::move(done));
    return true;
}

bool slowLungeAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    lunge(AttackRun(g, u), {500, 100, false}, std::move(done));
    return true;
}

// --- the thrust of 31_1 at the aimed target, once or twice ---
void thrusts(const AttackRun& r, int times, ActionDone done) {
    const Aim aim = aimAtNearest(r);
    const double c = std::cos(aim.near.angle), sn = std::sin(aim.near.angle);
    auto img = r.weapon(*r.unit, "31_1", 0, 0, 0.5, aim.angle);
    r.to(img, {{"x", -15 * c}, {"y", -15 * sn}}, 100);
    // t is where the next pass starts; a pass lasts 200 with its strike halfway, at the far end.
    // One pass strikes at 200 and is done at 400, two strike at 200 and 400 and are done at 600.
    double t = 100;
    for (int i = 0; i < times; ++i) {
        r.to(img, {{"x", 50 * c}, {"y", 50 * sn}}, 100, t);
        hitAt(r, t + 100, aim.near.unit);
        r.to(img, {{"x", 0}, {"y", 0}}, 100, t + 100);
        t += 200;
    }
    r.to(img, {{"alpha", 0}}, 100, t);
    r.removeAt(t + 100, img);
    r.finish(t + 100, std::move(done));
}

bool thrustAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    thrusts(AttackRun(g, u), 1, std::move(done));
    return true;
}

bool doubleThrustAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    thrusts(AttackRun(g, u), 2, std::move(done));
    return true;
}

// --- the swing of 80_1 in a turning group ---
bool swingAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const Aim aim = aimAtNearest(r);
    auto grp = r.group(*r.unit, 0, 0);
    grp->xScale = grp->yScale = r.s(0.5);
    grp->alpha = 0;
    // The image hangs 100 above the group's centre, so turning the group carries it along an arc.
    // For an aim of 0 the group turns from 130 to -45, and the strike at 250 falls halfway through
    // that turn.
    grp->rotation = aim.angle + 130;
    auto img = setImage(g.game.drawEnv(), *grp, "image/document/weapon/80_1.png");
    img->x = -20;
    img->y = -100;
    r.to(grp, {{"rotation", grp->rotation - 175}}, 500, 0, E::InOutCirc);
    r.to(img, {{"x", 0}, {"y", -80}}, 600, 0, E::OutInQuad);
    r.to(grp, {{"alpha", 1}}, 250);
    hitAt(r, 250, aim.near.unit);
    r.to(grp, {{"alpha", 0}}, 50, 450);
    r.removeAt(500, grp);
    r.finish(500, std::move(done));
    return true;
}

// --- the sweep of the row behind, screen-left first for both sides ---
bool backSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    auto img = setImage(g.game.drawEnv(), *r.unit, "image/document/weapon/152_1.png");
    img->xScale = img->yScale = r.s(0.5);
    img->rotation = 90;
    r.to(img, {{"rotation", 360}, {"x", r.s(-38.25)}, {"y", r.s(25)}}, 300, 0, E::OutExpo);
    r.to(img, {{"x", r.s(38.25)}, {"rotation", 90}}, 400, 300, E::InExpo);
    // screenCells does not turn offsets by side, so the sign picks the row here: +1 for a party
    // unit, -1 for the others. Columns -1, 0 and 1 are struck at 700, 720 and 740.
    const int behind = static_cast<int>(r.sign);
    for (int i = 0; i < 3; ++i) r.screenCells(700 + 20 * i, {{i - 1, behind}});
    r.to(img, {{"alpha", 0}}, 100, 700);
    r.removeAt(800, img);
    r.finish(800, std::move(done));
    return true;
}

// --- slashes on the cells ahead: slash i starts at 10 + 300 i - 1 ms and lands 200 later ---
void slash(const AttackRun& r, double x, double flashX, int i) {
    const double d = i == 1 ? 1 : -1;
    // Slash 1 starts at 309 and lands at 509, slash 2 at 609 and 809; the callers strike at those
    // landing times.
    const double start = 10 + (300.0 * i - 1);
    r.at(start, [r, x, flashX, d] {
        // The pictures are made only now, inside the unit's group, so the unit must still be
        // there. The strikes are scheduled by the callers and do not depend on this check.
        if (!r.unit->exists()) return;
        auto img = r.weapon(*r.unit, "60_1", x * d, -45, 0.5, -45 * d);
        img->xScale = r.s(-0.5 * d);
        r.to(img, {{"x", r.s(x * d - 40 * d)}, {"y", r.s(-5)}}, 200, 0, E::InExpo);
        r.to(img, {{"alpha", 0}}, 200, 200);
        r.removeAt(400, img);

        auto flash = r.weapon(*r.unit, "e_s2_1", flashX * d, -51, 0.65);
        flash->xScale = r.s(0.65 * d);
        flash->alpha = 0;
        r.to(flash, {{"alpha", 1}}, 20, 100);
        r.to(flash, {{"alpha", 0}}, 40, 160);
        r.removeAt(200, flash);
    });
}

bool slashAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    slash(r, 25, 0, 1);
    r.cells(509, {{0, -1}});
    r.finish(509, std::move(done));
    return true;
}

bool twoSlashAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // The factor d mirrors the second slash: the first moves from x -30 to -70 over cell {-1, -1},
    // the second from 30 to 70 over cell {1, -1}.
    slash(r, -30, -51, 1);
    slash(r, -30, -51, 2);
    r.cells(509, {{-1, -1}});
    r.cells(809, {{1, -1}});
    r.finish(809, std::move(done));
    return true;
}

// Both lunges are listed under two names, so a change to either one's times alters two attacks.
constexpr std::array kInstalls{
    ScriptInstall{"data.attack.21", slashAttack},
    ScriptInstall{"data.attack.22", twoSlashAttack},
    ScriptInstall{"data.attack.31", thrustAttack},
    ScriptInstall{"data.attack.32", doubleThrustAttack},
    ScriptInstall{"data.attack.80", swingAttack},
    ScriptInstall{"data.attack.92", slowLungeAttack},
    ScriptInstall{"data.attack.123", quickLungeAttack},
    ScriptInstall{"data.attack.153", backSweepAttack},
    ScriptInstall{"data.attack.212", quickLungeAttack},
    ScriptInstall{"data.attack.257", slowLungeAttack},
};

}  // namespace

const ScriptFamilyTable& attackerStrikeAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::AttackerStrikes, kFinished, kInstalls};
    return table;
}

}  // namespace game
