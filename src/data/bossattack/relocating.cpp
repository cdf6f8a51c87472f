// Boss attacks that move the boss to another place on the field: some move first and strike
// from there, some shoot first and then move, and two either shoot or jump.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "data/bossattack/boss_move.h"
#include "data/bossattack/boss_run.h"
#include "data/script_families.h"
#include "screens/battle/battle_drawing.h"

namespace game {

namespace {

constexpr bool kFinished = true;

// Three frames at two ticks each, at 60 ticks a second.
constexpr double kClawMs = 100;

std::string weaponPath(std::string_view name) {
    return "image/document/weapon/" + std::string(name) + ".png";
}

// A weapon picture in the effect layer at a map point, scaled on both axes.
std::shared_ptr<platform::Image> cellImage(const BossRun& run, std::string_view name,
                                           platform::Point at, double scale) {
    auto img =
        setImage(run.screen.game.drawEnv(), *run.screen.layers().effectGroup, weaponPath(name));
    img->x = at.x;
    img->y = at.y;
    img->xScale = img->yScale = scale;
    return img;
}

// Takes a point in px. With no target there, or a boss that has fallen, nothing is struck. The
// bolts rely on this check, since their timer does not test the boss first.
void strikeAt(const BossRun& run, double x, double y) {
    if (!run.standing()) return;
    if (UnitPtr victim = run.screen.targets().getPositionTarget(run.boss.get(), x, y))
        run.screen.damageSendFunc(run.boss, victim, "avoid");
}

// --- claws on the eight cells around the body ---
void claws(const BossRun& run, CellPos to) {
    // Offsets in cells from the grid point (to.col, to.row), not from the boss's centre, which
    // lies one row higher. For a destination at column 3, row 5 they give x from 1.5 to 4.5 and y
    // from 2.5 to 5.5 cells: two points on each side of the body and none at its corners.
    static constexpr std::array<CellOffset, 8> points{{{-1.5, -0.5},
                                                       {-1.5, -1.5},
                                                       {-0.5, -2.5},
                                                       {0.5, -2.5},
                                                       {1.5, -0.5},
                                                       {1.5, -1.5},
                                                       {-0.5, 0.5},
                                                       {0.5, 0.5}}};
    const ShotCountPtr count = shotCount(run.orFinish(nullptr));
    // All eight are counted before the first timer is set, because the claws start and end in a
    // random order.
    count->add(static_cast<int>(points.size()));
    for (const CellOffset& p : points) {
        const platform::Point at{(to.col + p.x) * run.screen.grid,
                                 (to.row + p.y) * run.screen.grid};
        // Gives 50 to 500 ms in steps of 50. The wait is drawn before the mirroring for each
        // point, and swapping the two would hand the random source's numbers to different uses.
        const double wait = 50.0 * static_cast<double>(run.draw(1, 10));
        const double mirror = run.draw(0, 1) == 0 ? -1 : 1;
        run.next(wait, [run, at, mirror, count] {
            auto a =
                framereel::newAnim(run.screen.game.drawEnv(),
                                   {weaponPath("148_1"), weaponPath("148_2"), weaponPath("148_3")});
            run.screen.layers().effectGroup->insert(a);
            // Frame length, loop and frame count together must last kClawMs, or the strike below
            // no longer falls at the end of the animation.
            a->fps = 2;
            a->loop = 1;
            a->maxFrame = 3;
            a->x = at.x;
            a->y = at.y;
            a->xScale = 0.5 * mirror;
            a->yScale = 0.5;
            run.run.play(a);
            // A boss that falls while the claw is shown ends the attack here, and this claw
            // strikes nobody.
            run.next(kClawMs, [run, at, count] {
                strikeAt(run, at.x, at.y);
                count->end();
            });
        });
    }
}

bool clawAttack(BattleScreen& g, BattleUnit& u, ActionDone done, BossRule rule, BossMotion motion) {
    BossRun run(g, u, std::move(done));
    // The claws take the destination handed over by the move; the anchor read before it is where
    // the boss no longer stands.
    moveBoss(run, run.anchor(), rule, motion, [run](CellPos to) { claws(run, to); });
    return true;
}

bool tourClawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return clawAttack(g, u, std::move(done), BossRule::Tour, BossMotion::Slide500);
}

bool lowClawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return clawAttack(g, u, std::move(done), BossRule::Low, BossMotion::Slide500);
}

// Blink, a spin of the boss by the turn, then the claws.
bool spinClawAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    moveBoss(run, run.anchor(), BossRule::High, BossMotion::Blink, [run](CellPos to) {
        run.run.to(run.boss, {{"rotation", run.odd() ? 360 : -360}}, 500);
        // Waits out the spin of the same 500 ms, then sets the angle back from 360 or -360 to 0
        // before the claws begin. If the boss falls during the spin, the attack ends without
        // claws.
        run.next(500, [run, to] {
            run.boss->rotation = 0;
            claws(run, to);
        });
    });
    return true;
}

// --- four shots down the middle (odd turns) or to the sides (even turns) ---
bool fourShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done, std::string_view image) {
    BossRun run(g, u, std::move(done));
    // The shots are made after this call has returned, and a string_view would not keep its
    // characters alive until then, so the callbacks carry a string of their own.
    const std::string name(image);
    moveBoss(run, run.anchor(), BossRule::MiddleColumn, BossMotion::Slide500, [run, name](CellPos) {
        static constexpr std::array<CellOffset, 4> middle{
            {{-0.5, 4.5}, {0.5, 4.5}, {-1.5, 4.5}, {1.5, 4.5}}};
        static constexpr std::array<CellOffset, 4> sides{
            {{-3.5, 1.5}, {3.5, 1.5}, {-3.5, -1.5}, {3.5, -1.5}}};
        // The points are listed in firing order: on odd turns the two inner shots go first, on
        // even turns the two lower ones.
        const auto& points = run.odd() ? middle : sides;
        const ShotCountPtr count = shotCount(run.orFinish(nullptr));
        count->add(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The shots leave at 100, 200, 300 and 400 ms. If the boss falls in between, the next
            // timer ends the attack and the remaining shots are not made; the count then stays
            // above 0, which does no harm as done has already come.
            run.next(100.0 * static_cast<double>(i + 1), [run, name, p = points[i], count] {
                // A negative scale on both axes amounts to a half turn, so -0.5 at the aimed angle
                // minus 90 looks the same as 0.5 at the aimed angle plus 90.
                run.fly(run.shotImage(name, -0.5), p, ShotTurn::aimedPlus(-90), 10, count);
            });
        }
    });
    return true;
}

bool middleShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return fourShotAttack(g, u, std::move(done), "60_1");
}

bool middleBoltShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return fourShotAttack(g, u, std::move(done), "116_1");
}

// --- bolts on two columns of the field, chosen by the turn ---
bool boltAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    moveBoss(run, run.anchor(), BossRule::Centre, BossMotion::Slide500, [run](CellPos) {
        const double d = run.odd() ? 1 : -1;
        // The spin is only for show: a boss without a picture still sends its bolts, which do not
        // wait for it.
        if (run.boss->img) {
            run.run.to(run.boss->img, {{"rotation", 360 * d}}, 500);
            // Plain at, not next, so the angle is also reset when the boss has fallen, and this
            // timer never ends the attack. The weak handle lets the picture go away in the
            // meantime.
            run.run.at(500, [w = platform::WeakObject(run.boss->img)] {
                if (auto img = w.lock()) img->rotation = 0;
            });
        }
        // The columns mirror each other and repeat every three turns: turn 1 takes 1 and 6, turn 2
        // takes 2 and 5, turn 3 takes 3 and 4, turn 4 is back to 1 and 6.
        const int turn = run.screen.services().turnCount() % 3;
        const int first = turn == 1 ? 1 : (turn == 2 ? 2 : 3);
        const std::array<int, 2> cols{first, 7 - first};
        const ShotCountPtr count = shotCount(run.orFinish(nullptr));
        // Two columns of nine rows. Each pass of the loops below must take off exactly one, so
        // this number changes with them.
        count->add(18);
        int k = 0;
        for (const int col : cols) {
            for (int row = 1; row <= 9; ++row) {
                ++k;
                const MapCell* c = run.screen.cell(col, row);
                // A missing cell draws no bolt but still owes its end, or the count would never
                // come down to 0. It pays at the moment its bolt would have struck.
                if (!c) {
                    run.next(25.0 * k + 500, [count] { count->end(); });
                    continue;
                }
                const platform::Point at{c->x, c->y};
                // k runs on across both columns, so the bolts start one by one from 25 to 450 ms,
                // down the first column and then down the second. The last one strikes at 950 ms.
                run.next(25.0 * k, [run, at, d, count] {
                    auto bolt = cellImage(run, "5_2", at, 0.65);
                    bolt->setFillColor(200, 0, 150, 255);
                    // The bolt comes in from above, from the right on odd turns and the left on
                    // even ones, growing from 0.25 to 0.65 on its way to the cell.
                    run.run.from(bolt,
                                 {{"x", at.x + 51 * d},
                                  {"y", at.y - 51},
                                  {"xScale", 0.25},
                                  {"yScale", 0.25},
                                  {"alpha", 0}},
                                 500);
                    // Uses at instead of next so that a bolt already on the screen is still faded
                    // and removed after the boss has fallen. That is why the boss is tested by
                    // hand below before the count goes down.
                    run.run.at(500, [run, at, bolt, count] {
                        strikeAt(run, at.x, at.y);
                        // Fades after the strike, also once done has come.
                        run.run.to(bolt, {{"xScale", 0.85}, {"yScale", 0.85}, {"alpha", 0}}, 300);
                        run.run.removeAt(300, bolt);
                        if (run.standing())
                            count->end();
                        else
                            run.finish();
                    });
                });
            }
        }
    });
    return true;
}

// --- six shots straight down the columns around the body ---
bool columnShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    moveBoss(run, run.anchor(), BossRule::FourCells, BossMotion::Slide500, [run](CellPos to) {
        const ShotCountPtr count = shotCount(run.orFinish(nullptr));
        // One for each column in the list below.
        count->add(6);
        for (const double x : {-2.5, -1.5, -0.5, 0.5, 1.5, 2.5}) {
            auto shot = run.shotImage("116_1", 0.5);
            // The start is in the boss's group: one and a half cells above its centre, spread over
            // six columns.
            const platform::Point at = screenOffset(run.screen, {x, -1.5});
            shot->x = at.x;
            shot->y = at.y;
            // An x of 0 makes the flight vertical, so each shot stays in the column where it was
            // placed. The length depends on the new row: from row 5 the aim is 12 - 5 = 7 cells
            // down, and a boss that stands lower gives a shorter flight.
            run.fly(shot, {0, 12.0 - to.row}, ShotTurn::fixed(180), 8, count);
        }
    });
    return true;
}

// --- ring shots or a jump ---
// A shot group at the centre of the body, scale 0.75, holding an inner group with the image
// set off its centre, so that turning them makes the image circle.
struct HeldShot {
    // The three levels keep the movements apart: fly sets the rotation of shot, while the repeated
    // turns act on inner and img, so neither overwrites the other.
    std::shared_ptr<platform::Group> shot, inner;
    std::shared_ptr<platform::Image> img;
};
// imageY is the radius of the circle in the group's own units: 10 at scale 0.75 comes to 7.5 in
// the boss's group. A negative value starts the image above the centre, a positive one below.
HeldShot heldShot(const BossRun& run, std::string_view image, double imageY) {
    HeldShot h;
    h.shot = run.boss->newGroup();
    h.shot->xScale = h.shot->yScale = 0.75;
    h.inner = h.shot->newGroup();
    h.img = setImage(run.screen.game.drawEnv(), *h.inner, weaponPath(image));
    h.img->y = imageY;
    return h;
}

// The inner group turns one way and the image the other: the image circles upright.
void circleUpright(const BossRun& run, const HeldShot& h) {
    // Both turns must have the same period. When the inner group stands at 90 the image stands at
    // -90, and the sum stays 0.
    platform::Tweens& tweens = run.screen.game.platform.tweens();
    repeatMotion(tweens, h.inner, 1000, {{"rotation", 360}});
    repeatMotion(tweens, h.img, 1000, {{"rotation", -360}});
}

platform::ObjectPtr spinningOrb(const BossRun& run) {
    const HeldShot h = heldShot(run, "5_1", -10);
    circleUpright(run, h);
    return h.shot;
}

platform::ObjectPtr spinningRock(const BossRun& run) {
    const HeldShot h = heldShot(run, "rock", 10);
    // Each rock has its own period, drawn right after the draw that fired it. Only the image is
    // turned, so a rock spins in place and does not circle.
    const double period = static_cast<double>(run.draw(500, 3000));
    repeatMotion(run.screen.game.platform.tweens(), h.img, period, {{"rotation", -360}});
    return h.shot;
}

bool ringOrJumpAttack(BattleScreen& g, BattleUnit& u, ActionDone done, int oneIn,
                      const RingShotMaker& make) {
    BossRun run(g, u, std::move(done));
    const CellPos anchor = run.anchor();
    // From row 6 on the boss jumps without a draw being taken. Up to row 5 a 0 fires the ring and
    // a 1 jumps.
    if (anchor.row <= 5 && run.draw(0, 1) == 0) {
        ringVolley(run, oneIn, 2, make, run.orFinish(nullptr));
        return true;
    }
    moveBoss(run, anchor, BossRule::NearJump, BossMotion::Jump, nullptr);
    return true;
}

bool orbOrJumpAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return ringOrJumpAttack(g, u, std::move(done), 2, spinningOrb);
}

bool rockOrJumpAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return ringOrJumpAttack(g, u, std::move(done), 3, spinningRock);
}

// --- volleys, then the move ---
// The move once the last shot of the volley has ended (the anchor is the one of the call).
std::function<void()> thenMove(const BossRun& run, CellPos anchor, BossRule rule,
                               BossMotion motion) {
    // Whether the boss stands is tested when the volley is over, not here. The nullptr makes the
    // move the last step, so done follows it.
    return run.orFinish(
        [run, anchor, rule, motion] { moveBoss(run, anchor, rule, motion, nullptr); });
}

bool chargedShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    static constexpr std::array<CellOffset, 4> points{
        {{0.5, 5.5}, {-0.5, 5.5}, {3.5, 4.5}, {-3.5, 4.5}}};
    // The count is made and filled before any shot exists; its last end starts the move.
    const ShotCountPtr count =
        shotCount(thenMove(run, run.anchor(), BossRule::NearHigh, BossMotion::Slide300));
    count->add(static_cast<int>(points.size()));
    for (const CellOffset& p : points) {
        // The animation already runs but is hidden until launch; the charge picture stands in its
        // place for the first second.
        auto shot = run.shotAnim({"21_1", "21_2"}, 4, 0, 1);
        shot->alpha = 0;
        auto charge = run.shotImage("21_3", 0.1);
        charge->alpha = 0;
        // The charge brightens for 500 ms and fades for the next 500, while its size grows from
        // 0.1 to 1.5 over the whole second. It is removed as the shot appears.
        run.run.to(charge, {{"alpha", 1}}, 500);
        run.run.to(charge, {{"alpha", 0}}, 500, 500);
        run.run.to(charge, {{"xScale", 1.5}, {"yScale", 1.5}}, 1000);
        run.run.removeAt(1000, charge);
        run.next(1000, [run, shot, p, count] {
            shot->alpha = 1;
            run.fly(shot, p, ShotTurn::aimedPlus(270), 4, count);
        });
    }
    return true;
}

// Ten points of up to three cells each way, in half cells.
std::vector<CellOffset> randomPoints(const BossRun& run) {
    std::vector<CellOffset> points;
    for (int i = 0; i < 10; ++i) {
        // A draw of -5 gives -2.5 cells. Both draws can be 0, and that shot ends after its first
        // step, on the boss itself.
        const double x = 0.5 * static_cast<double>(run.draw(-6, 6));
        points.push_back({x, 0.5 * static_cast<double>(run.draw(-6, 6))});
    }
    return points;
}

bool burstShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    std::vector<CellOffset> points;
    // A 0 out of 0 to 2 scatters ten shots. Otherwise six go to one row drawn 1 to 5 cells below
    // the centre, three on each side, leaving out the two columns of the body. The count is
    // therefore taken from the list's size.
    if (run.draw(0, 2) == 0) {
        points = randomPoints(run);
    } else {
        const double y = static_cast<double>(run.draw(1, 5));
        for (const double x : {3.5, 2.5, 1.5, -1.5, -2.5, -3.5}) points.push_back({x, y});
    }
    const ShotCountPtr count =
        shotCount(thenMove(run, run.anchor(), BossRule::NearMiddle, BossMotion::Slide300));
    count->add(static_cast<int>(points.size()));
    for (const CellOffset& p : points) {
        const HeldShot h = heldShot(run, "5_1", -10);
        const auto& shot = h.shot;
        run.run.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}}, 500);
        // The burst where the shot ended; only after it is the shot counted off.
        const ShotCountPtr one = shotCount([run, shot, count] {
            // The shot's position is relative to the boss, while the burst lies in the effect
            // layer, so the boss's position is added: boss at x 300 and shot at 40 give 340.
            auto burst = cellImage(run, "5_2", {run.boss->x + shot->x, run.boss->y + shot->y}, 1);
            run.run.to(burst, {{"alpha", 0}}, 300);
            run.run.removeAt(300, burst);
            // Held back until the burst has faded, so the boss does not move off before the last
            // burst is gone. Plain at lets the count go down for a fallen boss too; thenMove then
            // decides between move and done.
            run.run.at(300, [count] { count->end(); });
        });
        one->add(1);
        // Circling and flight begin together, once the shot has grown to full size.
        run.next(500, [run, h, p, one] {
            circleUpright(run, h);
            run.fly(h.shot, p, ShotTurn::aimedPlus(270), 3, one);
        });
    }
    return true;
}

bool twoRowShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    const ShotCountPtr count =
        shotCount(thenMove(run, run.anchor(), BossRule::Wide, BossMotion::Blink));
    // Eight columns by two rows, to be kept in step with the loops.
    count->add(16);
    for (const double x : {3.5, 2.5, 1.5, 0.5, -0.5, -1.5, -2.5, -3.5}) {
        for (const double y : {1.5, -1.5}) {
            // The group flies and grows while the picture inside it spins, so the endless rotation
            // does not clash with the fixed one that fly sets.
            auto shot = run.boss->newGroup();
            auto img = setImage(g.game.drawEnv(), *shot, weaponPath("71_1"));
            img->xScale = img->yScale = -0.75;
            repeatMotion(g.game.platform.tweens(), img, 250, {{"rotation", 360}});
            run.run.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 1000);
            run.next(1000, [run, shot, x, y, count] {
                run.fly(shot, {x, y}, ShotTurn::fixed(0), 6, count);
            });
        }
    }
    return true;
}

bool trailShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    BossRun run(g, u, std::move(done));
    std::vector<CellOffset> points;
    for (const double side : {1.0, -1.0}) {
        for (int k = 1; k <= 6; ++k) {
            // Each of the twelve points picks the left or right column of the body by its own
            // draw. The rows run from 1.5 to 6.5 cells below the centre, then the same above it.
            const double h = run.draw(0, 1) == 0 ? 0.5 : -0.5;
            points.push_back({h, side * (0.5 + k)});
        }
    }
    // One shot to each side brings the volley to fourteen.
    points.push_back({-1.5, 0.5});
    points.push_back({1.5, 0.5});
    const ShotCountPtr count =
        shotCount(thenMove(run, run.anchor(), BossRule::High, BossMotion::Blink));
    count->add(static_cast<int>(points.size()));
    const std::vector<platform::TweenParams> trail{
        tween({{"xScale", 1}, {"yScale", 1}, {"alpha", 0}}, 250),
        tween({{"xScale", 0.75}, {"yScale", 0.75}, {"alpha", 0}}, 500)};
    for (const CellOffset& p : points) {
        auto shot = run.shotAnim({"82_1", "82_2"}, 4, 0, 0.5);
        run.run.from(shot, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 1000);
        run.next(1000, [run, shot, p, trail, count] {
            // The trail is attached only at launch, after the shot has grown in.
            run.screen.shots().setLocus(*run.boss, shot, {weaponPath("82_1"), weaponPath("82_2")},
                                        100, trail);
            run.fly(shot, p, ShotTurn::fixed(0), 5, count);
        });
    }
    return true;
}

// Some entries share a body: 3 and 1012 differ only in the destination rule, 4 and 2003 only in
// the picture, 8 and 2002 in the odds and the kind of ring shot. A change to a shared function
// reaches both.
constexpr std::array kInstalls{
    ScriptInstall{"data.bossattack.3", tourClawAttack},
    ScriptInstall{"data.bossattack.4", middleShotAttack},
    ScriptInstall{"data.bossattack.5", boltAttack},
    ScriptInstall{"data.bossattack.6", columnShotAttack},
    ScriptInstall{"data.bossattack.8", orbOrJumpAttack},
    ScriptInstall{"data.bossattack.9", chargedShotAttack},
    ScriptInstall{"data.bossattack.11", burstShotAttack},
    ScriptInstall{"data.bossattack.12", twoRowShotAttack},
    ScriptInstall{"data.bossattack.13", trailShotAttack},
    ScriptInstall{"data.bossattack.14", spinClawAttack},
    ScriptInstall{"data.bossattack.1012", lowClawAttack},
    ScriptInstall{"data.bossattack.2002", rockOrJumpAttack},
    ScriptInstall{"data.bossattack.2003", middleBoltShotAttack},
};

}  // namespace

const ScriptFamilyTable& relocatingBossAttacks() {
    // Static, so the reference handed out stays valid for the whole program.
    static constexpr ScriptFamilyTable table{ScriptFamily::RelocatingBoss, kFinished, kInstalls};
    return table;
}

}  // namespace game
