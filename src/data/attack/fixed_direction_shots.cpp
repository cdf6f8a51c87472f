// Attacks that fire along fixed directions, whoever stands there; some follow with a blow on
// the cell ahead. The shots strike as they fly; done follows the ends of the shots.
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

// Each attack here builds an AttackRun for its unit, turns a short list of cell offsets into shots
// and returns true while they are still under way. Most go through fan(), which calls a shot maker
// at the moment of firing and gives the result to launch() to be aimed, turned and flown. A shared
// countdown collects the ends of the shots, then runs done or a follow-up blow that looks up its
// targets at that point and calls done itself. columnVolley() does the same for parallel shots,
// while the claws finish at a fixed time. Offsets are written for sign 1 and mirrored through the
// side sign.
constexpr bool kFinished = true;

using E = platform::Easing;

using Offsets = std::vector<BattleScreen::Offset>;

// TopUnsigned: the top leads for an image whose scale takes no sign.
enum class Lead { Top, TopUnsigned, Bottom, None };

// lead only decides how the picture is turned and step is passed on to the movement, so changing
// the lead never changes the path.
struct ShotLook {
    Lead lead;
    double step;
};

// Flies a shot made in the unit to the centre of the end cell (as a party unit sees it), with
// pierce 1; then() comes at its end.
void launch(const AttackRun& r, const platform::ObjectPtr& shot, BattleScreen::Offset end,
            ShotLook look, std::function<void()> then) {
    // The offset is mirrored before the lookup, so {0, -2} means two cells ahead for either side.
    const GridVector v = r.screen.targets().getGridTarget(r.unit.get(), r.s(end.x), r.s(end.y));
    const double a = v.angle * 180 / std::numbers::pi;
    // The angle comes in radians and rotation is in degrees. With sign 1 and an angle of -pi/2, a
    // is -90 and Top gives rotation 0; with sign -1 and an angle of pi/2 it is 90 - 90, again 0,
    // because the signed scale already turns the picture over. TopUnsigned gives 180 in that
    // second case, as nothing else turns the picture. None leaves the rotation the maker set.
    if (look.lead == Lead::Top)
        shot->rotation = a + 90 * r.sign;
    else if (look.lead == Lead::TopUnsigned)
        shot->rotation = a + 90;
    else if (look.lead == Lead::Bottom)
        shot->rotation = a + 90 * r.sign + 180;
    // then() is tied to the end of the movement, so a caller that counts shots gets one call from
    // each launch.
    r.screen.shots().linearMovement(
        *r.unit, shot, 1, v.distance, v.angle, look.step, "avoid",
        [then = std::move(then)](const platform::ObjectPtr&) { then(); });
}

using MakeShot = std::function<platform::ObjectPtr(const AttackRun&)>;

// All shots at once (gap 0) or shot i at gap * i; then() after the last has ended.
void fan(const AttackRun& r, const Offsets& ends, double gap, const MakeShot& make, ShotLook look,
         std::function<void()> then) {
    // The count is the number of ends, and one call is made as each shot ends. With an empty list
    // no shot would ever make that call, so pass at least one end.
    const CountPtr count = countdown(static_cast<int>(ends.size()), std::move(then));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        // Everything is captured by value because a delayed shot fires after fan() has returned
        // and its reference arguments are gone. make(r) also runs only then, so a delayed shot
        // does not exist before its time.
        const auto fire = [r, end = ends[i], make, look, count] {
            launch(r, make(r), end, look, [count] { (*count)(); });
        };
        // The first shot of a staggered fan waits too: with gap 100 and three ends the shots leave
        // at 100, 200 and 300. With gap 0 they are all made and launched before fan() returns.
        if (gap > 0)
            r.at(gap * static_cast<double>(i + 1), fire);
        else
            fire();
    }
}

// Binds the name and scale now and leaves the making of the image to the later call, so one maker
// can serve every shot of a fan.
MakeShot weaponShot(std::string name, double scale) {
    return [name = std::move(name), scale](const AttackRun& r) -> platform::ObjectPtr {
        return r.weapon(*r.unit, name, 0, 0, scale);
    };
}

// Wraps another maker and colours what it returns, so it can be put round any maker whose shot
// takes a fill colour. The tint is in the 0 to 255 range used throughout these attacks.
MakeShot tinted(MakeShot make, std::array<double, 3> tint) {
    return [make = std::move(make), tint](const AttackRun& r) {
        auto shot = make(r);
        shot->setFillColor(tint[0], tint[1], tint[2]);
        return shot;
    };
}

// The scale goes to playing() as given, without the side sign. The caller must either sign it, as
// the flames do, or choose TopUnsigned, as the spiders do; mixing the two turns the picture the
// wrong way for sign -1.
MakeShot animShot(std::vector<std::string> frames, int fps, double scale) {
    return [frames = std::move(frames), fps, scale](const AttackRun& r) -> platform::ObjectPtr {
        return r.playing(frames, fps, scale);
    };
}

// --- fans ---
bool shardFanAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    // The maker draws from the battle's random generator for each shard: the picture, three colour
    // values and the tilt. Adding or dropping a draw shifts every later result taken from the same
    // generator.
    AttackRun r(g, u);
    const MakeShot shard = [](const AttackRun& run) -> platform::ObjectPtr {
        platform::Random& rng = run.screen.rng();
        const std::string name = "47_" + std::to_string(rng.intIn(1, 2));
        auto img = run.weapon(*run.unit, name, 0, 0, 1);
        // This replaces the scale weapon() set, so a shard has the same scale on both sides.
        img->xScale = img->yScale = 1;
        img->setFillColor(static_cast<double>(rng.intIn(200, 255)),
                          static_cast<double>(rng.intIn(200, 255)),
                          static_cast<double>(rng.intIn(200, 255)));
        // The tilt survives only because the fan below uses Lead::None; any other lead would
        // overwrite it in launch().
        img->rotation = static_cast<double>(rng.intIn(-15, 15));
        return img;
    };
    fan(r, {{-1, -2}, {1, -2}, {-3, 0}, {3, 0}, {-1, 2}, {1, 2}}, 0, shard, {Lead::None, 3},
        std::move(done));
    return true;
}

bool sideShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    fan(r, {{-2, 0}, {2, 0}}, 0, weaponShot("116_1", 0.5), {Lead::Top, 10}, std::move(done));
    return true;
}

bool starFanAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // The eight ends form a diamond: each lies two cells away when the column and row steps are
    // added, such as {1, -1} or {0, 2}.
    fan(r, {{0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}}, 0,
        tinted(weaponShot("5_2", 0.5), {255, 50, 200}), {Lead::None, 2}, std::move(done));
    return true;
}

bool flameFanAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const std::vector<std::string> frames{"208_1", "208_2", "208_3"};
    const MakeShot flame = [frames](const AttackRun& run) {
        // The inner maker is built on each call because its scale needs the side sign, which is
        // known only from the run. Being signed, it goes with Lead::Bottom rather than an unsigned
        // lead.
        auto shot = animShot(frames, 4, run.s(0.5))(run);
        std::vector<platform::TweenParams> looks(2);
        // These scales are signed like the shot's own, so the trail pictures face the same way as
        // the flame on either side.
        looks[0].props = {{"xScale", run.s(1)}, {"yScale", run.s(1)}, {"alpha", 0}};
        looks[0].time = 250;
        looks[1].props = {{"xScale", run.s(0.75)}, {"yScale", run.s(0.75)}, {"alpha", 0}};
        looks[1].time = 500;
        std::vector<std::string> paths;
        for (const std::string& f : frames) paths.push_back("image/document/weapon/" + f + ".png");
        run.screen.shots().setLocus(*run.unit, shot, paths, 100, looks);
        return shot;
    };
    fan(r, {{0, -3}, {-1, -2}, {1, -2}}, 0, flame, {Lead::Bottom, 5}, std::move(done));
    return true;
}

// --- staggered fans ---
bool bladeStaggerAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // Three ends at gap 100 leave at 100, 200 and 300, from left to right as a unit with sign 1
    // sees them.
    fan(r, {{-2, -2}, {0, -2}, {2, -2}}, 100, weaponShot("60_1", 0.5), {Lead::Top, 10},
        std::move(done));
    return true;
}

bool sixStaggerAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // The order of the ends is the order of firing: the front pair, then the sides, then the back
    // pair, the last leaving at 600.
    fan(r, {{-2, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {2, 2}}, 100, weaponShot("112_1", 0.75),
        {Lead::Top, 6}, std::move(done));
    return true;
}

bool rowStaggerAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    fan(r, {{-1, -3}, {0, -3}, {1, -3}}, 100, weaponShot("184_1", 0.5), {Lead::Bottom, 7},
        std::move(done));
    return true;
}

// --- shots, then a blow on the cell ahead, taken once the last shot has ended ---
void blast(const AttackRun& r, ActionDone done) {
    // The cell is read when the shots have ended, so whoever stands there by then takes the blow.
    // The step ahead is -1 for sign 1 and 1 for sign -1.
    const UnitPtr target =
        r.screen.targets().getRelativeTarget(r.unit.get(), 0, -static_cast<int>(r.sign));
    // An empty cell still has to end the action, so done is called here; otherwise it is handed on
    // to the impact. Exactly one of the two paths may use it.
    if (!target) {
        done();
        return;
    }
    impactOn(r, impactFrames(), {target->x, target->y}, 0.5, 90, true, target, std::move(done));
}

bool shotBlastAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // A captured done is const inside the lambda, so it is passed to blast() as a copy.
    fan(r, {{0, -2}}, 0, weaponShot("116_1", 0.5), {Lead::Top, 10},
        [r, done = std::move(done)] { blast(r, done); });
    return true;
}

bool twinShotBlastAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    // The blast hangs on the countdown and not on a single shot, so it comes once, after the later
    // of the two has ended.
    fan(r, {{-1, -2}, {1, -2}}, 0, weaponShot("116_1", 0.5), {Lead::Top, 10},
        [r, done = std::move(done)] { blast(r, done); });
    return true;
}

void bite(const AttackRun& r, ActionDone done) {
    const UnitPtr target =
        r.screen.targets().getRelativeTarget(r.unit.get(), 0, -static_cast<int>(r.sign));
    if (!target) {
        done();
        return;
    }
    // The turn ends at -360, which looks the same as 0. Without the reset below, the unit would
    // keep that value and the same tween would show no turn the next time.
    r.to(r.unit, {{"rotation", -360}}, 250);
    r.at(250, [u = r.unit] { u->rotation = 0; });
    auto a = r.anim(*r.screen.layers().effectGroup, {"148_1", "148_2", "148_3"}, 2, 1, 0, 0, 1);
    // The place is copied once, so the bite picture stays put if the target moves during the 300
    // ms.
    a->x = target->x;
    a->y = target->y;
    a->xScale = a->yScale = 0.5;
    r.play(a);
    // The damage waits until the turn has been reset at 250. The picture goes first, then the hit,
    // and done last, so the action ends only after the damage has been sent.
    r.at(300, [r, a, target, done = std::move(done)] {
        a->removeSelf();
        r.screen.damageSendFunc(r.unit, target, "avoid");
        done();
    });
}

bool spiderBiteAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    std::vector<std::string> frames{"spider_1", "spider_2", "spider_3"};
    // Three opening pictures and 17 copies of the fourth make 20 frames, so the last picture is
    // held for most of the run.
    frames.insert(frames.end(), 17, "spider_4");
    fan(r, {{-3, -1}, {3, -1}, {-3, 1}, {3, 1}, {-2, 2}, {2, 2}, {0, 3}}, 0,
        animShot(frames, 3, 0.5), {Lead::TopUnsigned, 5},
        [r, done = std::move(done)] { bite(r, done); });
    return true;
}

// --- blades, then the front sweep on the three cells ahead ---
void frontSweep(const AttackRun& r, ActionDone done) {
    UnitList found;
    // The columns are taken from right to left as a unit with sign 1 sees them, and the damage
    // below is sent in that same order.
    for (const int dx : {1, 0, -1}) {
        const int sx = static_cast<int>(r.s(dx)), sy = -static_cast<int>(r.sign);
        if (UnitPtr t = r.screen.targets().getRelativeTarget(r.unit.get(), sx, sy))
            found.push_back(t);
    }
    // With all three cells empty no sword is drawn and the action ends at once.
    if (found.empty()) {
        done();
        return;
    }
    auto sword = r.weapon(*r.unit, "152_1", 50, -20, 0.5, 160);
    std::vector<platform::TweenParams> looks(2);
    looks[0].props = {{"xScale", r.s(0.55)}, {"yScale", r.s(0.55)}, {"alpha", 0}};
    looks[0].time = 1000;
    looks[1].props = {{"xScale", r.s(0.6)}, {"yScale", r.s(0.6)}, {"alpha", 0}};
    looks[1].time = 1000;
    r.screen.shots().setLocus(*r.unit, sword, {"image/document/weapon/152_1.png"}, 25, looks);
    // weapon() applies the side sign to its offset, but a tween takes plain values, so the x goal
    // is signed here.
    r.to(sword, {{"x", r.s(-50)}, {"y", 0}, {"rotation", -120}, {"alpha", 0}}, 500, 0, E::InExpo);
    r.removeAt(500, sword);
    // The targets are the ones found before the swing, 500 ms earlier; nobody who steps in
    // meanwhile is added.
    r.at(500, [r, found, done = std::move(done)] {
        // The flash needs the unit as its parent, so it is skipped if the unit has gone. The
        // damage and done stay outside the test, since the action must end either way.
        if (r.unit->exists()) {
            auto flash = r.weapon(*r.unit, "e_s_2", -15, -40, 1, 75);
            r.to(flash, {{"alpha", 0}}, 300, 100);
            r.removeAt(400, flash);
        }
        for (const UnitPtr& t : found) r.screen.damageSendFunc(r.unit, t, "avoid");
        done();
    });
}

bool bladeSweepAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const Offsets ends{{2, -2}, {-2, -2}, {-2, 2}, {2, 2}};
    const CountPtr count = countdown(static_cast<int>(ends.size()),
                                     [r, done = std::move(done)] { frontSweep(r, done); });
    for (BattleScreen::Offset end : ends) {
        // The group is what flies and the image inside it is what spins, so the endless rotation
        // and the flight never write to the same object.
        auto grp = r.unit->newGroup();
        grp->alpha = 0.5;
        r.to(grp, {{"alpha", 1}}, 200);
        auto img = r.weapon(*grp, "71_1", 0, 0, 0.75);
        // Blades going right and blades going left spin in opposite directions, and the side sign
        // mirrors both.
        repeatMotion(g.game.platform.tweens(), img, 250,
                     {{"rotation", end.x > 0 ? r.s(-360) : r.s(360)}});
        launch(r, grp, end, {Lead::None, 6}, [count] { (*count)(); });
    }
    return true;
}

// --- column volleys: one shot per column after its own drawn delay ---
struct Column {
    int dx;
    int endDy;
};

void columnVolley(const AttackRun& r, const std::array<Column, 3>& columns, const MakeShot& make,
                  double step, ActionDone done) {
    // The 3 must match the size of the array, or done would come too early or not at all.
    const CountPtr count = countdown(3, std::move(done));
    for (const Column c : columns) {
        // Delays fall on 60, 120, 180, 240 or 300 ms. They are drawn separately, so two columns
        // may leave together and no column order is promised.
        const double delay = 60.0 * static_cast<double>(r.screen.rng().intIn(1, 5));
        r.at(delay, [r, c, make, step, count] {
            auto shot = make(r);
            // The shot starts beside the unit while the aim is taken with column 0, which keeps
            // the flight parallel to the unit's own column. For {-1, -3} it starts one cell to the
            // left and flies three cells straight ahead; aiming at the cell itself would slant it.
            shot->x = r.s(c.dx * kGrid);
            const GridVector v = r.screen.targets().getGridTarget(r.unit.get(), 0, r.s(c.endDy));
            shot->rotation = v.angle * 180 / std::numbers::pi + 90 * r.sign;
            r.screen.shots().linearMovement(*r.unit, shot, 1, v.distance, v.angle, step, "avoid",
                                            [count](const platform::ObjectPtr&) { (*count)(); });
        });
    }
}

bool tornadoVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const MakeShot orb = [](const AttackRun& run) -> platform::ObjectPtr {
        auto img = run.weapon(*run.unit, "5_2", 0, 0, 0.65);
        img->xScale = img->yScale = 0.65;
        img->setFillColor(200, 0, 150);
        run.screen.shots().setParticle(*run.unit, img, {"image/document/weapon/37_1.png"}, 25, 500,
                                       {50}, 0, 0.1);
        return img;
    };
    // done belongs to the three orbs alone. The tornado and the pulse below run on their own times
    // and may outlast it.
    columnVolley(r, {{{-1, -3}, {0, -2}, {1, -3}}}, orb, 4, std::move(done));

    auto tornado = r.anim(*g.layers().effectGroup,
                          {"tornado_1", "tornado_2", "tornado_3", "tornado_4"}, 2, 0, 0, 0, 1);
    tornado->x = r.unit->x;
    tornado->y = r.unit->y - r.s(60);
    tornado->xScale = r.s(1.25);
    tornado->yScale = r.s(0.75);
    tornado->alpha = 0;
    r.play(tornado);
    // For the other side the last two numbers change sign and also change places, -100, -50
    // becoming 50, 100, so the smaller one stays first.
    const std::vector<int> spread =
        r.sign > 0 ? std::vector<int>{-60, 60, -100, -50} : std::vector<int>{-60, 60, 50, 100};
    g.shots().setParticle(*g.layers().effectGroup, tornado,
                          {"image/document/weapon/leaf_1.png", "image/document/weapon/leaf_2.png",
                           "image/document/weapon/leaf_3.png"},
                          200, 500, spread, 360, 0.5);
    r.to(tornado, {{"alpha", 0.5}}, 200);
    // The fade starts at 1200 and takes 500, which is why the removal is set for 1700; change them
    // together.
    r.to(tornado, {{"alpha", 0}}, 500, 1200);
    r.removeAt(1700, tornado);

    // The picture pulses, not the group: the shots fly inside the group.
    if (const auto img = r.unit->img) {
        // The scales are read before any pulse starts, so each pulse returns to the resting size
        // and not to a size caught in mid-swing.
        const double k = img->xScale, ky = img->yScale;
        for (int i = 0; i < 5; ++i) {
            // Pulses start at 200, 400, 600, 800 and 1000, each 100 up and 100 down, so the last
            // ends at 1200, where the resting scales are written back exactly.
            const double t = 200 + 200.0 * i;
            r.to(img, {{"xScale", 1.2 * k}, {"yScale", 1.2 * k}}, 100, t);
            r.to(img, {{"xScale", k}, {"yScale", ky}}, 100, t + 100);
        }
        r.at(1200, [img, k, ky] {
            img->xScale = k;
            img->yScale = ky;
        });
    }
    return true;
}

bool splitVolleyAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    const MakeShot needle = [](const AttackRun& run) -> platform::ObjectPtr {
        auto img = run.weapon(*run.unit, "116_1", 0, 0, 0.65);
        // Only the width is changed, to a thin 0.3, and it is signed by hand because it replaces
        // the value weapon() set.
        img->xScale = run.s(0.3);
        img->setFillColor(200, 0, 150);
        std::vector<platform::TweenParams> looks(2);
        looks[0].props = {{"xScale", run.s(1)}, {"yScale", run.s(1)}, {"alpha", 0}};
        looks[0].time = 250;
        looks[1].props = {{"xScale", run.s(0.75)}, {"yScale", run.s(0.75)}, {"alpha", 0}};
        looks[1].time = 500;
        run.screen.shots().setLocus(*run.unit, img, {"image/document/weapon/116_1.png"}, 100,
                                    looks);
        return img;
    };
    // The outer needles fly three cells ahead while the middle one flies two cells back, so the
    // rotation must come from each column's own angle.
    columnVolley(r, {{{-1, -3}, {0, 2}, {1, -3}}}, needle, 10, std::move(done));
    return true;
}

// --- two claws ahead and a shot behind; done at 550 whatever the shot did ---
bool clawsAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    AttackRun r(g, u);
    std::vector<std::string> frames(3, "125_1");
    frames.emplace_back("125_2");
    // Three copies of the first picture, one of the second and 12 of the third make 16 frames, so
    // the claw mostly rests on its last picture.
    frames.insert(frames.end(), 12, "125_3");
    for (const int dx : {-1, 1}) {
        auto claw = r.anim(*g.layers().effectGroup, frames, 1, 1, 0, 0, 1);
        claw->x = r.unit->x + r.s(dx * kGrid);
        claw->y = r.unit->y + r.s(-kGrid);
        // The minus makes the claws mirror images: for sign 1 the left one gets 0.5 and the right
        // one -0.5, with the tilts below at -45 and 45.
        claw->xScale = r.s(0.5 * -dx);
        claw->yScale = r.s(0.5);
        claw->rotation = 45.0 * dx;
        r.play(claw);
        // The cell given here is the one the claw is drawn over, one row ahead in column dx.
        r.cells(200, {{dx, -1}});
        r.to(claw, {{"alpha", 0}}, 200, 300);
        r.removeAt(500, claw);
    }
    // The shot gets an empty end function because done goes to finish() below; giving it to both
    // would end the action twice.
    launch(r, r.weapon(*r.unit, "116_1", 0, 0, 0.5), {0, 1}, {Lead::Top, 10}, [] {});
    r.finish(550, std::move(done));
    return true;
}

// Keys select the function and need not match the picture names: 117 fires picture 116_1. The
// array's size is deduced, so an entry can be added without touching a count.
constexpr std::array kInstalls{
    ScriptInstall{"data.attack.47", shardFanAttack},
    ScriptInstall{"data.attack.60", bladeStaggerAttack},
    ScriptInstall{"data.attack.71", bladeSweepAttack},
    ScriptInstall{"data.attack.100", tornadoVolleyAttack},
    ScriptInstall{"data.attack.103", splitVolleyAttack},
    ScriptInstall{"data.attack.106", clawsAttack},
    ScriptInstall{"data.attack.109", spiderBiteAttack},
    ScriptInstall{"data.attack.112", sixStaggerAttack},
    ScriptInstall{"data.attack.117", sideShotAttack},
    ScriptInstall{"data.attack.119", starFanAttack},
    ScriptInstall{"data.attack.142", shotBlastAttack},
    ScriptInstall{"data.attack.143", twinShotBlastAttack},
    ScriptInstall{"data.attack.164", rowStaggerAttack},
    ScriptInstall{"data.attack.208", flameFanAttack},
};

}  // namespace

// The only name visible outside. The table is static, so the returned reference stays valid for
// the whole run of the program.
const ScriptFamilyTable& fixedDirectionShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::FixedDirectionShots, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
