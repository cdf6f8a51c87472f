// Specials whose cell strikes travel, circle or fall: sweeps along the row two ahead, slashes
// and stamps around the user, a rain of meteors, and a rock that pushes what it strikes.
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "data/script_families.h"
#include "data/special/cell_strike.h"
#include "data/special/special_run.h"
#include "screens/battle/battle_drawing.h"

namespace game {

namespace {

constexpr bool kFinished = true;

using E = platform::Easing;
using K = StrikeKind;
using Offset = BattleScreen::Offset;

// A trail copy's tween: to the scale and transparent.
platform::TweenParams fadeOut(double time, double scale) {
    return tween({{"xScale", scale}, {"yScale", scale}, {"alpha", 0}}, time);
}

// --- sweeps along the row two ahead ---
// The spinning blade in a group at x -100 two rows ahead, moving to x 420 over 1000 ms.
std::shared_ptr<platform::Group> blade(const SpecialFiring& f) {
    BattleScreen& g = f.screen;
    auto grp = f.group(*g.layers().effectGroup, -100, ahead(f, 2 * g.grid));
    // The image spins while its group travels, which keeps rotation and flight on separate
    // objects. The sign of d in the scale mirrors the blade for the other side.
    f.spin(f.weapon(*grp, "34_1", 0, 0, 0.75 * f.d), 250);
    g.shots().setParticle(*g.layers().effectGroup, grp, {weaponPath("34_1")}, 10, 500, {50}, 90,
                          0.25);
    f.to(grp, {{"x", 420}}, 1000);
    return grp;
}

bool bladeOnceSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    // The firing takes over done, and the callbacks copy f by value because this function returns
    // before the first timer is due.
    SpecialFiring f(g, u, std::move(done));
    f.removeAt(1000, blade(f));
    // The strike is registered before the finish due at the same 1000 ms, since hitAs does nothing
    // once the firing is finished.
    strikeCellsAt(f, 1000, rowTwoAhead(), K::SpecialAtb);
    f.finishAfter(1000);
    return true;
}

bool bladeBackSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto grp = blade(f);
    strikeCellsAt(f, 1000, rowTwoAhead(), K::SpecialAtb);
    // Delayed until the outward leg has reached x 420 at 1000, so the blade is back at -100 at
    // 2000, when the row is struck a second time.
    f.to(grp, {{"x", -100}}, 1000, 1000);
    f.removeAt(2000, grp);
    strikeCellsAt(f, 2000, rowTwoAhead(), K::SpecialAtb);
    f.finishAfter(2000);
    return true;
}

// The user rides a wave across the row two ahead, strikes it from home and ends visible there.
bool waveRideSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    // Taken before anything moves: the ride overwrites the user's x and y, and this copy is the
    // only way back.
    const platform::Point home{u.x, u.y};
    const auto atHome = [f, home](double alpha) {
        f.user->x = home.x;
        f.user->y = home.y;
        f.user->alpha = alpha;
    };
    f.to(f.user, {{"alpha", 0}}, 500);
    f.at(500, [f, home, atHome] {
        BattleScreen& s = f.screen;
        const double rowY = home.y - 2 * s.grid * f.d;
        auto wave = f.group(*s.layers().effectGroup, -240, rowY);
        wave->rotation = 90;
        wave->xScale = wave->yScale = 0.5;
        std::vector<std::string> frames = specialFrames("water1", 1, 3);
        // The order becomes 1, 2, 3, 2, so a repeat passes back through the middle frame instead
        // of jumping from 3 to 1.
        frames.push_back(frames[1]);
        f.play(f.anim(*wave, frames, 2, 0, 0, 0, 1, 1));
        s.shots().setLocus(*s.layers().effectGroup, wave, specialFrames("water1", 1, 3), 100,
                           {fadeOut(250, 0.4), fadeOut(500, 0.25)});
        // Wave and user both cover 660 px, the wave in 1000 ms and the user in 1200. The user
        // starts 140 px in front and is still about 30 px in front when the wave arrives: 450
        // against 420.
        f.to(wave, {{"x", 420}}, 1000);
        f.removeAt(1000, wave);
        // Without a user the wave still crosses, but there is nobody to put on it.
        if (!f.user->exists()) return;
        f.user->x = -100;
        f.user->y = rowY;
        f.user->alpha = 1;
        // Home again when the crossing ends, whatever the wave's arrival set meanwhile.
        f.to(f.user, {{"x", 560}}, 1200, 0, E::Linear, [f, atHome] {
            atHome(0);
            f.to(f.user, {{"alpha", 1}}, 500);
        });
    });
    f.at(1500, [f, atHome] {
        // The wave arrives at 1500 while the user's crossing lasts until 1700. The strike counts
        // its cells from the user's present position, so the user has to be home first, or the row
        // hit would be two ahead of the wave. Alpha 0 hides the jump.
        atHome(0);
        strikeCells(f, rowTwoAhead(), K::SpecialAtb);
    });
    f.at(2200, [f, atHome] {
        // The fade in runs from 1700 to 2200. Position and alpha are set outright here so that the
        // special ends in the exact home state.
        atHome(1);
        f.finish();
    });
    return true;
}

// Eleven flames in the user's group, one per cell of the row two ahead, each striking its cell.
bool flameLineSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const CellOffsets& row = rowTwoAhead();
    for (std::size_t i = 1; i <= row.size(); ++i) {
        const Offset cell = row[i - 1];
        // The flames start at 110, 210 and so on up to 1110, from dx -5 to dx 5 as a party unit
        // sees the row.
        const double start = 10 + 100 * static_cast<double>(i);
        f.at(start, [f, cell] {
            if (!f.user->exists()) return;
            // The flame is a child of the user, so its position is the turned offset alone,
            // without the user's own x and y. The strike below gets the unturned cell, because
            // strikeCellsAt turns it itself.
            const Offset t = f.turn(cell);
            const double grid = f.screen.grid;
            const std::vector<std::string> frames = weaponFrames("172", 1, 3);
            auto a = f.anim(*f.user, frames, 4, 0, t.x * grid, t.y * grid, 0.5, 0.2);
            a->alpha = 0;
            f.play(a);
            f.screen.shots().setLocus(*f.user, a, frames, 100,
                                      {fadeOut(250, 1), fadeOut(500, 0.75)});
            f.to(a, {{"yScale", 0.5}, {"alpha", 1}}, 500);
            f.to(a, {{"y", a->y - 25}, {"yScale", 0.1}, {"alpha", 0}}, 500, 500);
            f.removeAt(1000, a);
        });
        // Half way through the flame's 1000 ms, when it is fully opaque and about to rise and
        // fade.
        strikeCellsAt(f, start + 500, {cell}, K::SpecialAtb);
    }
    // The last flame starts at 1110 and is removed 1000 ms later, at 2110.
    f.finishAfter(2110);
    return true;
}

// --- the ring ---
// Eight slashes one after another while the user spins once.
bool spinSlashSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const CellOffsets& ring = ringCells();
    for (std::size_t i = 1; i <= ring.size(); ++i) {
        const Offset cell = ring[i - 1];
        // All eight images are made now, hidden, at points around where the user stands at the
        // start. The strikes look up their cells again from the user's position at their own time.
        const platform::Point p = cellCentre(f, cell, Facing::AsIs);
        // The front-left cell (-1, -1) has an angle of -135, so it gets rotation 0; the cell
        // straight ahead, (0, -1), has -90 and gets 45.
        const double angle = std::atan2(cell.y, cell.x) * 180 / std::numbers::pi + 135;
        auto img = f.weapon(*g.layers().effectGroup, "e_s_4", p.x, p.y, 0.5, angle, 0);
        // The slashes land from 100 to 450 ms. Each holds for 200 ms and fades for 200, so the
        // last image is gone at 850, well before the finish at 1250.
        const double at = 50 + 50 * static_cast<double>(i);
        f.at(at, [f, img, cell] {
            img->alpha = 1;
            strikeCells(f, {cell}, K::OwnAtb, Facing::AsIs);
        });
        f.to(img, {{"alpha", 0}}, 200, at + 200);
        f.removeAt(at + 400, img);
    }
    // A full turn ends at -360, which looks upright but is not 0. The reset is made when the tween
    // ends, again by timer at 250 and once more before the finish, so no leftover angle stays on
    // the user.
    const auto upright = [f] { f.user->rotation = 0; };
    f.to(f.user, {{"rotation", -360}}, 250, 0, E::Linear, upright);
    f.at(250, upright);
    f.at(1250, [f, upright] {
        upright();
        f.finish();
    });
    return true;
}

// Three stamps, each followed by four hits on ring cells drawn at its landing.
struct Stamps {
    // Stamps not yet completed; lowered 500 ms after each landing. The struct is shared by pointer
    // because the chain of callbacks outlives the function that starts it.
    int left = 3;
    double height = 0;  // the user's y at the call
};

void stampHit(const SpecialFiring& f, Offset cell) {
    // The victim is fixed here, before the draw. In the delayed case it is this unit that is hit
    // 300 ms later, even if it has left the cell, provided hitAs still finds it alive and not
    // moving.
    const UnitPtr found = victimAt(f, cell, Facing::AsIs);
    const platform::Point p = cellCentre(f, cell, Facing::AsIs);
    auto& layer = *f.screen.layers().effectGroup;
    // The draw includes both ends, so one hit in three takes the delayed form.
    if (f.draw(1, 3) == 1) {
        f.play(f.anim(layer, weaponFrames("148", 1, 3), 2, 1, p.x, p.y, 0.5, 0.5));
        f.at(300, [f, found] { hitAs(f, found, K::Plain); });
        return;
    }
    f.play(f.anim(layer, {weaponPath("e1"), weaponPath("e2")}, 3, 1, p.x, p.y, 0.5, 0.5));
    hitAs(f, found, K::Plain);
}

void stampLanding(const SpecialFiring& f, const std::shared_ptr<Stamps>& st);

void stamp(const SpecialFiring& f, const std::shared_ptr<Stamps>& st) {
    if (f.user->exists()) {
        f.to(f.user, {{"y", st->height - 25}}, 300, 0, E::OutExpo);
        // Starts when the rise ends at 300 and lands at 600, the moment the landing is timed for.
        f.to(f.user, {{"y", st->height}}, 300, 300, E::InExpo);
    }
    f.at(600, [f, st] { stampLanding(f, st); });
}

void stampLanding(const SpecialFiring& f, const std::shared_ptr<Stamps>& st) {
    BattleUnit& u = *f.user;
    // The puffs and their targets below are measured from the user's y, so it must be exactly back
    // at the starting height first.
    u.y = st->height;
    const double half = f.screen.grid / 2.0;
    for (const Offset& cell : ringCells()) {
        auto puff = f.image(*f.screen.layers().effectGroup, "image/battle/smoke.png",
                            u.x + cell.x * half, u.y + cell.y * half, 0.3, 0.3, 0, 0);
        const platform::Point to = cellCentre(f, cell, Facing::AsIs);
        // Each puff drifts from half a cell out to the centre of its ring cell. It appears within
        // 50 ms, starts to fade at 250 and is gone at 550.
        f.to(puff, {{"x", to.x}, {"y", to.y}}, 500, 0, E::OutExpo);
        f.to(puff, {{"alpha", 0.65}}, 50);
        f.to(puff, {{"alpha", 0}}, 300, 250);
        f.to(puff, {{"xScale", 0.5}, {"yScale", 0.5}}, 100);
        f.to(puff, {{"xScale", 0.6}, {"yScale", 0.6}}, 400, 100);
        f.removeAt(550, puff);
    }
    for (int h = 0; h < 4; ++h) {
        // The four draws are independent, so one cell can come up more than once and is then hit
        // that many times. The draw also sets the time: 1 gives 60 ms and 8 gives 410, so the hits
        // follow the order of the ring.
        const long long r = f.draw(1, 8);
        const Offset cell = ringCells()[static_cast<std::size_t>(r - 1)];
        f.at(10 + 50 * static_cast<double>(r), [f, cell] { stampHit(f, cell); });
    }
    f.at(500, [f, st] {
        // A further stamp starts 1000 ms after the landing and takes 600 to land, so the landings
        // fall at 600, 2200 and 3800, and the finish at 5300.
        if (--st->left > 0) {
            f.at(500, [f, st] { stamp(f, st); });
            return;
        }
        // The latest delayed hit comes 710 ms after a landing (410 + 300), so the finish at 1500
        // after the last landing leaves room for it.
        f.at(1000, [f, st] {
            f.user->y = st->height;
            f.finish();
        });
    });
}

bool stampSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto st = std::make_shared<Stamps>();
    st->height = u.y;
    stamp(f, st);
    return true;
}

// --- the rain ---
// The 24 cells within three of the user whose offsets add up to an even number.
const CellOffsets& checkerboard() {
    static const CellOffsets cells = [] {
        CellOffsets out;
        // Of the 49 offsets 25 have an even sum, and leaving out the user's own cell makes 24. A
        // negative odd sum has remainder -1, which the comparison with 0 still rejects.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if ((dx + dy) % 2 == 0 && (dx != 0 || dy != 0)) out.push_back({dx, dy});
        return out;
    }();
    return cells;
}

void meteorLands(const SpecialFiring& f, Offset cell, platform::Point centre,
                 const platform::ObjectPtr& meteor) {
    auto impact = f.weapon(*f.screen.layers().effectGroup, "21_3", centre.x, centre.y, 0.1, 0, 0);
    impact->toBack();
    f.to(impact, {{"xScale", 1}, {"yScale", 0.8}}, 600);
    f.to(impact, {{"alpha", 1}}, 120);
    f.to(impact, {{"alpha", 0}}, 120, 480);
    f.removeAt(600, impact);
    // The cell is counted from where the user is now, while the impact is drawn at the centre
    // worked out when the meteor was prepared.
    strikeCells(f, {cell}, K::Fire, Facing::AsIs);
    removeIfShown(meteor);
}

bool meteorRainSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto veil = f.veil(200, 0, 0, 50);
    f.to(veil, {{"alpha", 1}}, 1000);
    f.to(veil, {{"alpha", 0}}, 1000, 3000);
    f.removeAt(4000, veil);

    // Every meteor is prepared now, its cell drawn from those left.
    CellOffsets left = checkerboard();
    const std::vector<std::string> frames = weaponFrames("21", 1, 2);
    while (!left.empty()) {
        const auto pick =
            static_cast<std::size_t>(f.draw(1, static_cast<long long>(left.size()))) - 1;
        const Offset cell = left[pick];
        // The chosen cell was copied out before this. Erasing it means that no cell is drawn twice
        // and that the loop ends after 24 meteors.
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
        // Waits run from 110 to 2010 ms, so meteors land between 710 and 2610 and the last impact
        // is removed by 3210, before the finish at 4000.
        const double wait = 10 + 100 * static_cast<double>(f.draw(1, 20));
        const platform::Point centre = cellCentre(f, cell, Facing::AsIs);
        auto m =
            f.anim(*g.layers().effectGroup, frames, 4, 0, centre.x + 10, centre.y - 10, 0.75, 0.75);
        m->rotation = 45;
        m->alpha = 0;
        f.play(m);
        // The meteor is created at its landing place and flies in from 300 px to the right and
        // above. It stays transparent until its wait is over, then shows within the first 200 ms
        // of the flight.
        f.from(m, {{"x", m->x + 300}, {"y", m->y - 300}}, 600, wait);
        f.to(m, {{"alpha", 1}}, 200, wait);
        f.at(wait + 600, [f, cell, centre, m] { meteorLands(f, cell, centre, m); });
    }
    f.finishAfter(4000);
    return true;
}

// --- the rock ---
const CellOffsets kRockCells{{-1, -2}, {0, -3}, {1, -2}, {0, -1}, {0, -2}};

// The cells in order; a survivor that can be moved is pushed aside after its strike.
void rockStrikes(const SpecialFiring& f) {
    BattleScreen& g = f.screen;
    // Each victim is looked up after the earlier cells have been struck and pushed, so the order
    // of the list can affect who is found.
    for (const Offset& cell : kRockCells) {
        const UnitPtr v = victimAt(f, cell);
        if (!v) continue;
        // Read before the blow: hitAs passes over a unit that is already sliding, and such a unit
        // must not be pushed either.
        const bool sliding = v->move;
        hitAs(f, v, K::SpecialAtb);
        // The blow may have killed the victim or ended the user's stand, so both are tested again.
        // Blocks and bosses take the damage but keep their place.
        if (sliding || !f.standing() || !v->living() || v->type == UnitType::block ||
            v->type == UnitType::boss)
            continue;
        const CellPos p = g.posXY(v->x, v->y);
        g.displacement().pushing(f.user->id(), p.col, p.row);
    }
}

bool rockSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto rock = f.weapon(*g.layers().effectGroup, "rock", u.x, u.y, 0.75, 0, 0);
    f.to(rock, {{"alpha", 1}}, 500);
    f.to(rock, {{"y", ahead(f, 2 * g.grid)}}, 600, 800);
    // The rock grows for the first half of its 600 ms flight and shrinks for the second, which
    // reads as an arc. It lands at 1400.
    f.to(rock, {{"xScale", 1}, {"yScale", 1}}, 300, 800);
    f.to(rock, {{"xScale", 0.75}, {"yScale", 0.75}}, 300, 1100);
    f.at(1400, [f, rock] {
        auto dust = f.image(*f.screen.layers().effectGroup, "image/battle/smoke.png", rock->x,
                            rock->y, 0.5, 0.5, 0, 0);
        dust->toBack();
        f.to(dust, {{"xScale", 1}, {"yScale", 1}}, 1000, 0, E::OutQuad);
        f.to(dust, {{"alpha", 0.8}}, 600);
        f.to(dust, {{"alpha", 0}}, 400, 600);
        f.removeAt(1000, dust);
        rockStrikes(f);
        // The fade takes the 300 ms left until the rock is removed and the special finishes at
        // 1700.
        f.to(rock, {{"alpha", 0}}, 300);
    });
    f.removeAt(1700, rock);
    f.finishAfter(1700);
    return true;
}

// The functions above are private to this unit, so an entry here is what makes a special reachable
// from outside.
constexpr std::array kInstalls{
    ScriptInstall{"data.special.14", spinSlashSpecial},
    ScriptInstall{"data.special.19", stampSpecial},
    ScriptInstall{"data.special.21", meteorRainSpecial},
    ScriptInstall{"data.special.27", rockSpecial},
    ScriptInstall{"data.special.40", flameLineSpecial},
    ScriptInstall{"data.special.43", bladeOnceSpecial},
    ScriptInstall{"data.special.44", bladeBackSpecial},
    ScriptInstall{"data.special.51", waveRideSpecial},
};

}  // namespace

const ScriptFamilyTable& movingCellSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::MovingCellSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
