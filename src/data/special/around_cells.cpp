// Specials that stand still and strike a fixed pattern of cells around the user when their
// effect peaks: at the end of an animation, at a fixed time, with blows or with sparks.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/script_families.h"
#include "data/special/cell_strike.h"
#include "data/special/special_run.h"

namespace game {

namespace {

// Each body hands its done to a SpecialFiring, schedules pictures, tweens and strikes on it and
// returns true at once; the hits land later, from callbacks that hold their own copy of the
// firing. A special reaches done by one route: finisher() on an animation's end, finishAfter() on
// the clock, or a shot counter that waits for the last spark. Cell lists travel as pointers or
// references and are read only when the strike runs, so they must outlive the body, as the
// namespace constants here do. The table at the end ties module names to the bodies, and
// aroundCellSpecials() hands it out.
constexpr bool kFinished = true;

using E = platform::Easing;
using K = StrikeKind;
using Offset = BattleScreen::Offset;

// --- climax at the end of one animation ---
struct Climax {
    std::vector<std::string> frames;
    int fps;
    // A term in d gives a shift that stays fixed on the screen. With 150 + 70 * d the value is 220
    // for d = 1 and 80 for d = -1, which puts the picture 220 px above the user or 80 px below:
    // 150 px ahead, then 70 px up in both cases.
    double ahead;  // px ahead of the user (ahead() turns it for the side)
    double xScale, yScale;
    double rotation;
    // Not owned, and read only when the animation ends, so it must point at a list with static
    // lifetime, never at a local one.
    const CellOffsets* cells;
    K kind;
};

// The animation at the user's x; when it ends `first` runs, the cells are struck, then done.
void climax(const SpecialFiring& f, const Climax& m, std::function<void()> first = nullptr) {
    // The user's position is read when this runs, so a climax started from a timer appears where
    // the user is then, not where the special began.
    auto a = f.anim(*f.screen.layers().effectGroup, m.frames, m.fps, 1, f.user->x,
                    ahead(f, m.ahead), m.xScale, m.yScale);
    a->rotation = m.rotation;
    // The cell pointer and the kind are copied out because m is usually a temporary that is gone
    // long before the animation ends.
    f.play(a, f.finisher([f, cells = m.cells, kind = m.kind, first = std::move(first)] {
        // Calling an empty std::function throws, and most callers pass no first step.
        if (first) first();
        strikeCells(f, *cells, kind);
    }));
}

// All four channels, alpha included, are given on a scale up to 255, unlike the alpha of a
// picture, which runs from 0 to 1.
struct Rgba {
    double r, g, b, a;
};

// The veil and the animation start together, but only the animation's end triggers the strike and
// done; changing the frame range therefore moves the hit as well.
bool veiledClimax(BattleScreen& g, BattleUnit& u, ActionDone done, const char* set, int first,
                  int last, double aheadPx, Rgba veil) {
    SpecialFiring f(g, u, std::move(done));
    climax(f, {specialFrames(set, first, last), 3, aheadPx, 1, 1, 0, &blockAhead(), K::SpecialAtb});
    riseAndFall(f, veil.r, veil.g, veil.b, veil.a);
    return true;
}

bool iceSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return veiledClimax(g, u, std::move(done), "ice1", 0, 11, 100, {230, 230, 255, 150});
}

bool fireSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return veiledClimax(g, u, std::move(done), "fire1", 1, 11, 100, {255, 230, 230, 150});
}

bool waterSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    // The sign is taken from the unit because no firing exists yet in this function. The distance
    // comes to 200 for d = 1 and 0 for d = -1, so on the second side the water is centred at the
    // user's own height.
    const double d = directionSign(u);
    return veiledClimax(g, u, std::move(done), "water3", 1, 6, 100 + 100 * d, {80, 120, 255, 150});
}

bool darkSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return veiledClimax(g, u, std::move(done), "dark2", 1, 5, 100, {120, 20, 120, 150});
}

// Offsets are column, then row, with negative rows ahead of the user: this is a plus shape centred
// three cells ahead.
const CellOffsets kThunderCells{{0, -4}, {-1, -3}, {0, -3}, {1, -3}, {0, -2}};

bool thunderSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    // 150 px ahead and 70 px further up the screen, on either side.
    climax(f,
           {specialFrames("thunder1", 0, 5), 3, 150 + 70 * f.d, 1, 1, 0, &kThunderCells,
            K::SpecialAtb},
           [f] {
               // Runs just before the strike, so the flash fades for 200 ms after the cells are
               // hit and done has been called.
               auto flash = f.veil(255, 255, 255, 150, 1);
               f.to(flash, {{"alpha", 0}}, 200);
               f.removeAt(200, flash);
           });
    return true;
}

// Six leaves fall; at 1500 the wind peaks.
bool leafWindSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const double d = f.d;
    for (int i = 0; i < 6; ++i) {
        const std::string leaf = "leaf_" + std::to_string(f.draw(1, 3));
        const double x = u.x + static_cast<double>(f.draw(-150, 150));
        // The d terms make the leaves fall down the screen on both sides: for d = 1 from 250-275
        // px above the user to 75 px above, for d = -1 from 150-175 px above to 125 px below.
        const double y = ahead(f, 50 + 50 * d) - static_cast<double>(f.draw(150, 175));
        auto img = f.weapon(*g.layers().effectGroup, leaf, x, y, 0.75 * d, 0, 0);
        // Between 60 and 510 ms, so the last leaf is removed by 1510 ms, just as the wind sets in.
        const double wait = 10 + 50 * static_cast<double>(f.draw(1, 10));
        const double toX = u.x + static_cast<double>(f.draw(-20, 20));
        const double turn = static_cast<double>(f.draw(-120, 120));
        f.to(img, {{"alpha", 1}}, 200, wait);
        f.to(img, {{"alpha", 0}}, 300, wait + 700);
        f.to(img, {{"x", toX}, {"y", ahead(f, 100 - 25 * d)}}, 1000, wait, E::OutInCirc);
        f.to(img, {{"rotation", turn}}, 1000, wait, E::OutCubic);
        f.removeAt(wait + 1000, img);
    }
    // Only the wind animation starts here; the strike and done wait for its end inside climax().
    f.at(1500, [f, d] {
        climax(f, {specialFrames("wind1", 1, 4), 3, 100 + 75 * d, 0.75, 0.75, 0, &blockAhead(),
                   K::SpecialAtb});
        riseAndFall(f, 150, 255, 150, 150);
    });
    return true;
}

// Four cells straight ahead, plus the cells beside the user and those diagonally ahead.
const CellOffsets kThrustCells{{0, -1}, {0, -2}, {0, -3},  {0, -4},
                               {1, -1}, {1, 0},  {-1, -1}, {-1, 0}};

bool thrustSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    f.at(10, [f] {
        const double d = f.d;
        auto a = f.anim(*f.screen.layers().effectGroup, specialFrames("thrust1", 1, 6), 3, 1,
                        f.user->x, ahead(f, -50), 0.7 * d, 0.7 * d);
        f.to(a, {{"y", ahead(f, 125)}}, 400, 0, E::InExpo);  // 175 px ahead of its start
        // The strike follows the end of the animation, not the end of the 400 ms move, so the two
        // lengths can be tuned apart.
        f.play(a, f.finisher([f] { strikeCells(f, kThrustCells, K::OwnAtb); }));
    });
    return true;
}

const CellOffsets kSlashCells{{-1, -2}, {0, -1}, {0, -2}, {0, -3}, {1, -2}};

bool slashSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    f.at(10, [f] {
        // Both scales carry d, which turns the picture by half a circle for the other side; the
        // -90 rotation can then stay the same.
        climax(f, {specialFrames("slash1", 1, 5), 2, 100, 1.2 * f.d, 1.2 * f.d, -90, &kSlashCells,
                   K::OwnAtb});
    });
    return true;
}

bool moonSlashSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    climax(f, {specialFrames("slash2", 31, 36), 3, 100, 0.75 * f.d, 0.5 * f.d, -90, &blockAhead(),
               K::OwnAtb});
    return true;
}

// --- climax at a fixed time ---
bool tornadoSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    struct Spot {
        double x, y, scale;
    };
    constexpr std::array<Spot, 5> spots{
        {{-30, -20, 0.5}, {30, -20, 0.5}, {0, 0, 1}, {-50, 40, 0.5}, {50, 40, 0.5}}};
    // 100 px ahead, then 20 px up the screen on either side: 120 px above the user for d = 1, 80
    // px below for d = -1.
    const double cy = ahead(f, 100 + 20 * f.d);
    for (const Spot& s : spots) {
        auto a = f.anim(*g.layers().effectGroup, weaponFrames("tornado", 1, 4), 4, 0, u.x + s.x,
                        cy + s.y, s.scale, s.scale);
        a->frame = static_cast<int>(f.draw(0, 3));  // out of step with the others
        a->alpha = 0;
        f.play(a);
        g.shots().setParticle(*g.layers().effectGroup, a, weaponFrames("leaf", 1, 3), 25, 500, {60},
                              360, 0.5);
        f.to(a, {{"alpha", 1}}, 200);
        f.to(a, {{"alpha", 0}}, 500, 700);
        f.removeAt(1200, a);
    }
    riseAndFall(f, 0, 50, 50, 150);
    // The tornadoes are fully visible from 200 to 700 ms, so the hit falls while they still stand;
    // done comes at 1200 ms, together with their removal.
    strikeCellsAt(f, 600, blockAhead(), K::SpecialAtb);
    f.finishAfter(1200);
    return true;
}

bool blastSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto a = f.anim(*g.layers().effectGroup, specialFrames("fire2", 1, 5), 4, 1, u.x,
                    ahead(f, 100 + 20 * f.d), 0.5, 0.5);
    a->alpha = 0;
    f.play(a);
    f.to(a, {{"alpha", 1}}, 200);
    riseAndFall(f, 255, 220, 150, 150);
    // Strike and done both run on the clock here; the animation has no end callback, so altering
    // its frames does not move them.
    strikeCellsAt(f, 300, blockAhead(), K::SpecialAtb);
    f.finishAfter(800);
    return true;
}

bool fallingLeavesSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    for (int i = 0; i < 20; ++i) {
        const std::string leaf = "47_" + std::to_string(f.draw(1, 5));
        const double a = static_cast<double>(f.draw(-75, 75));
        // Always negative, so that multiplied by d it spreads the leaves from 25 to 175 px ahead
        // of the user.
        const double b = static_cast<double>(f.draw(-175, -25));
        const double scale = static_cast<double>(f.draw(5, 15)) / 10;
        auto img =
            f.weapon(*g.layers().effectGroup, leaf, u.x + a * f.d, u.y + b * f.d, scale, 0, 0);
        invertFilter(*img);
        // At most 2000 ms, and each leaf lives 1000 ms after its wait, so the last is gone at 3000
        // ms, when done is called. A longer wait needs a later finishAfter().
        const double wait = 100 * static_cast<double>(f.draw(1, 20));
        const double drop = 10 * static_cast<double>(f.draw(8, 12));
        f.to(img, {{"alpha", 1}}, 200, wait);
        f.to(img, {{"alpha", 0}}, 100, wait + 900);
        // The leaf's set position is where it lands: the tween starts 80 to 120 px above it and
        // bounces down to it.
        f.from(img, {{"y", img->y - drop}}, 1000, wait, E::OutBounce);
        f.removeAt(wait + 1000, img);
    }
    strikeCellsAt(f, 2800, blockAhead(), K::SpecialAtb);
    f.finishAfter(3000);
    return true;
}

// --- blows ---
// The sword in the user's group: draw-back, swing, stay and fade; gone 700 ms from now.
void swordSwing(const SpecialFiring& f, double alpha) {
    // The afterimage is started from a timer, and by then the user's group, which is to hold the
    // sword, may have been removed.
    if (!f.user->exists()) return;
    const double d = f.d;
    auto s = f.weapon(*f.user, "1_1", 0, 0, 0.5 * d, -110, alpha);
    f.to(s, {{"x", -40 * d}}, 100);
    f.to(s, {{"x", 30 * d}, {"y", -30 * d}, {"rotation", 10}}, 200, 100, E::OutExpo);
    f.to(s, {{"alpha", 0}}, 200, 500);
    f.removeAt(700, s);
}

const CellOffsets kCellAhead{{0, -1}};

bool doubleBlowSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    swordSwing(f, 1);
    f.at(100, [f] { swordSwing(f, 0.5); });  // the afterimage strikes nothing
    // Halfway through the first sword's swing, which runs from 100 to 300 ms.
    f.at(200, [f] {
        const platform::Point p = cellCentre(f, {0, -1});
        auto slash = f.weapon(*f.screen.layers().effectGroup, "e_s2_2", p.x, p.y, 0.75);
        f.to(slash, {{"alpha", 0}}, 200, 200);
        f.removeAt(400, slash);
        // The second blow finds nobody once the first has felled the occupant.
        strikeCells(f, kCellAhead, K::OwnAtb);
        strikeCells(f, kCellAhead, K::OwnAtb);
    });
    // The first sword is removed at this moment; the afterimage began 100 ms later and fades on
    // until 800 ms.
    f.finishAfter(700);
    return true;
}

// Two mirrored diagonals that meet at {0, -2}, so an occupant of that cell can be hit by both
// slashes.
const CellOffsets kCrossA{{2, 0}, {1, -1}, {0, -2}, {-1, -3}};
const CellOffsets kCrossB{{-2, 0}, {-1, -1}, {0, -2}, {1, -3}};

// A knife slash leaning one way (side 1) or the other (-1); the cells struck at its end.
void knifeSlash(const SpecialFiring& f, double side, const CellOffsets& cells, bool last) {
    const double d = f.d;
    std::vector<std::string> frames = specialFrames("knife1", 1, 2);
    frames.push_back(frames.back());  // the last frame held a step longer
    // A negative side flips only the x scale, which mirrors the slash; d flips both scales and so
    // turns it for the other side.
    auto a = f.anim(*f.screen.layers().effectGroup, frames, 2, 1, f.user->x + 20 * side * d,
                    f.user->y - 60 * d, 0.7 * side * d, 0.7 * d);
    // The list is held by reference until the animation ends, so callers must pass one of the
    // namespace constants.
    const auto strike = [f, &cells] { strikeCells(f, cells, K::OwnAtb); };
    f.play(a, last ? f.finisher(strike) : std::function<void()>(strike));
}

bool crossSlashSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    f.at(10, [f] { knifeSlash(f, 1, kCrossA, false); });
    // Both slashes play the same frames at the same speed, so this one, started 190 ms later, ends
    // last and is the one to carry done.
    f.at(200, [f] { knifeSlash(f, -1, kCrossB, true); });
    return true;
}

// --- sparks ---
// A spark on the cell's centre moved by up to 20 px, at a drawn scale of tenths, turned over
// on a coin flip; at its end every cell of the list is struck.
void spark(const SpecialFiring& f, Offset cell, long long tenthsLo, long long tenthsHi,
           const CellOffsets& cells, const ShotCounterPtr& left) {
    const platform::Point p = cellCentre(f, cell);
    const double x = p.x + static_cast<double>(f.draw(-20, 20));
    const double y = p.y + static_cast<double>(f.draw(-20, 20));
    double scale = static_cast<double>(f.draw(tenthsLo, tenthsHi)) / 10;
    // Negating both scales amounts to half a turn, not a mirror image.
    if (f.draw(1, 2) == 1) scale = -scale;
    auto a = f.anim(*f.screen.layers().effectGroup, {weaponPath("e1"), weaponPath("e2")}, 2, 1, x,
                    y, scale, scale);
    // The counter is told only after the strike, so done cannot come before the last spark's hits.
    f.play(a, [f, &cells, left] {
        strikeCells(f, cells, K::OwnAtb);
        left->end();
    });
}

// Five sparks per cell at 100 x i ms; done when the last has ended.
bool sparks(BattleScreen& g, BattleUnit& u, ActionDone done, const CellOffsets& cells) {
    SpecialFiring f(g, u, std::move(done));
    // The count must equal the number of sparks scheduled below, as each reports its end once.
    // Because a spark strikes the whole list, three cells mean 15 sparks and up to 15 strikes on
    // each cell, while one cell means 5.
    auto left = f.shots(static_cast<int>(cells.size()) * 5);
    for (const Offset& cell : cells)
        for (int i = 1; i <= 5; ++i)
            f.at(100 * i, [f, cell, &cells, left] { spark(f, cell, 4, 6, cells, left); });
    return true;
}

const CellOffsets kSparkOne{{0, -1}};
const CellOffsets kSparkThree{{0, -1}, {-1, -1}, {1, -1}};
const CellOffsets kBurstCells{{-1, 0}, {-1, -1}};

bool sparkOneSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return sparks(g, u, std::move(done), kSparkOne);
}

bool sparkThreeSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return sparks(g, u, std::move(done), kSparkThree);
}

// A burst rises, then one spark per cell; each spark strikes both cells.
bool burstSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto a = f.anim(*g.layers().effectGroup, weaponFrames("e_p", 1, 3), 2, 1, u.x - 50 * f.d,
                    u.y + 50 * f.d, 1.5, 1.5);
    // Moves up the screen on either side, as the 75 px are not multiplied by d.
    f.to(a, {{"y", a->y - 75}}, 200, 0, E::InExpo);
    f.play(a, [f] {
        // The counter is made once the burst has ended, with one shot for each of the two sparks;
        // done follows the later one, and each cell is struck up to twice.
        auto left = f.shots(static_cast<int>(kBurstCells.size()));
        for (const Offset& cell : kBurstCells)
            f.at(100, [f, cell, left] { spark(f, cell, 5, 8, kBurstCells, left); });
    });
    return true;
}

// A new special of this family needs its row here, under the module's exact registered name. Note
// that data.special.13 is a different module from data.special._13, which belongs to the
// all-opponent family.
constexpr std::array kInstalls{
    ScriptInstall{"data.special.11", thunderSpecial},
    ScriptInstall{"data.special.13", iceSpecial},
    ScriptInstall{"data.special.16", doubleBlowSpecial},
    ScriptInstall{"data.special.37", fireSpecial},
    ScriptInstall{"data.special.42", tornadoSpecial},
    ScriptInstall{"data.special.46", blastSpecial},
    ScriptInstall{"data.special.48", fallingLeavesSpecial},
    ScriptInstall{"data.special.49", waterSpecial},
    ScriptInstall{"data.special.66", leafWindSpecial},
    ScriptInstall{"data.special.70", darkSpecial},
    ScriptInstall{"data.special.72", crossSlashSpecial},
    ScriptInstall{"data.special.74", thrustSpecial},
    ScriptInstall{"data.special.76", slashSpecial},
    ScriptInstall{"data.special.80", moonSlashSpecial},
    ScriptInstall{"data.special.82", sparkOneSpecial},
    ScriptInstall{"data.special.83", sparkThreeSpecial},
    ScriptInstall{"data.special.84", burstSpecial},
};

}  // namespace

const ScriptFamilyTable& aroundCellSpecials() {
    // The table only views kInstalls through a span, so that array must keep static storage; both
    // are constants, which lets callers hold the returned reference for the whole run.
    static constexpr ScriptFamilyTable table{ScriptFamily::AroundCellSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
