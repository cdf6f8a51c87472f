// Specials that strike every opponent on the board in waves.
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/motions.h"
#include "data/script_families.h"
#include "data/special/opponent_wave.h"
#include "data/special/special_run.h"
#include "platform/easing.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

constexpr bool kFinished = true;

// The pause before member 47's wave, left open by its design; the wave must come before the
// white's fade ends in done 1000 ms after it.
constexpr double kFlashWavePauseMs = 300;

using platform::Easing;

// The frames of a set given one by one.
std::vector<std::string> framesOf(std::string_view set, std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (const int n : numbers) {
        const std::vector<std::string> one = specialFrames(set, n, n);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// A once-animation of the effect layer at a stage point.
std::shared_ptr<FrameAnim> burst(const SpecialFiring& f, const std::vector<std::string>& frames,
                                 int fps, double sx, double sy, double scale) {
    const platform::Point at = stagePoint(f, sx, sy);
    return f.anim(*f.screen.layers().effectGroup, frames, fps, 1, at.x, at.y, scale, scale);
}

// Bursts at random stage points, scaled by k / 10 with k from kLo to kHi, one at each of the
// given times.
void scatteredBursts(const SpecialFiring& f, const std::vector<std::string>& frames, int count,
                     double firstMs, double stepMs, int kLo, int kHi) {
    for (int i = 1; i <= count; ++i) {
        f.at(firstMs + stepMs * i, [f, frames, kLo, kHi] {
            const double x = static_cast<double>(f.draw(10, 310));
            const double y = static_cast<double>(f.draw(20, 400));
            const double k = static_cast<double>(f.draw(kLo, kHi));
            f.play(burst(f, frames, 3, x, y, k / 10));
        });
    }
}

// The curtain: one animation above (or below) the centre; its end deals the wave and done.
bool curtain(BattleScreen& g, BattleUnit& u, ActionDone done, std::string_view set, int last) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    f.play(burst(f, specialFrames(set, 0, last), 3, 160, 240 - 80 * f.d, 1), f.finisher(wave));
    return true;
}

bool darkCurtain(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return curtain(g, u, std::move(done), "dark1", 9);
}

bool iceCurtain(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return curtain(g, u, std::move(done), "ice1", 11);
}

// Nine bursts under a veil; one wave and done at 2000 ms.
bool burstsUnderVeil(BattleScreen& g, BattleUnit& u, ActionDone done,
                     const std::vector<std::string>& frames, int kLo, int kHi,
                     platform::Color veil) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    scatteredBursts(f, frames, 9, 200, 150, kLo, kHi);
    f.usualVeil(veil.r, veil.g, veil.b, veil.a, 2000);
    f.at(2000, [f, wave] {
        wave();
        f.finish();
    });
    return true;
}

bool fireBursts(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return burstsUnderVeil(g, u, std::move(done), framesOf("fire1", {5, 6, 9, 10}), 5, 10,
                           {255, 100, 0, 150});
}

bool waterBursts(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return burstsUnderVeil(g, u, std::move(done), specialFrames("water2", 1, 6), 3, 8,
                           {80, 120, 255, 150});
}

// A tornado over each opponent standing at the start; each strikes its own when it has shown.
bool tornadoes(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    const std::vector<std::string> frames = weaponFrames("tornado", 1, 4);
    for (const UnitPtr& target : wave.standing()) {
        auto t =
            f.anim(*g.layers().effectGroup, frames, 4, 0, target->x, target->y - 40, 0.75, 0.75);
        t->alpha = 0;
        const double wait = static_cast<double>(f.draw(1, 10)) * 50;
        f.at(wait, [f, t] { f.play(t); });
        f.to(t, {{"alpha", 1}}, 500, wait);
        f.dealAt(wait + 1000, [wave, target] { wave.strike(target); });
        f.to(t, {{"alpha", 0}}, 300, wait + 1000);
        f.removeAt(wait + 1300, t);
    }
    f.usualVeil(0, 50, 50, 150, 2000);
    f.finishAfter(2000);
    return true;
}

// Three ice shards grow over each opponent standing at the start; all strike at 1200 ms.
bool iceShards(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    struct Shard {
        const char* name;
        double dx, dy;
    };
    static constexpr Shard kShards[] = {{"ice_1", 0, 0}, {"ice_2", -20, -10}, {"ice_3", 20, -20}};
    for (const UnitPtr& target : wave.standing()) {
        for (int i = 0; i < 3; ++i) {
            f.at(300.0 * i, [f, target, s = kShards[i], i] {
                // Placed where the target stands now.
                auto img = f.weapon(*f.screen.layers().effectGroup, s.name, target->x + s.dx,
                                    target->y + s.dy, 0.75, 0, 0);
                f.to(img, {{"alpha", 0.5}}, 300);
                const double leave = 1200 - 300.0 * i;
                const double side = static_cast<double>(f.draw(-20, 20));
                f.to(img, {{"y", img->y + 20}, {"x", img->x + side}, {"alpha", 0}}, 300, leave,
                     Easing::OutExpo);
                f.removeAt(leave + 300, img);
            });
        }
        f.dealAt(1200, [wave, target] { wave.strike(target); });
    }
    f.usualVeil(200, 200, 250, 150, 2000);
    f.finishAfter(2000);
    return true;
}

// One projectile for each opponent standing at the start, made by `make` (alpha 0, in the
// effect layer); each strikes its own on landing. done follows the last landing, also when a
// projectile was removed before it landed (it strikes nothing) or its target fell meanwhile.
template <class Make>
bool homing(BattleScreen& g, BattleUnit& u, ActionDone done, Make make) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    int n = 0;
    for (std::size_t i = 0; i < wave.list().size(); ++i)
        if (wave.standsAt(i)) ++n;
    if (n == 0) {
        f.finish();
        return true;
    }
    ShotCounterPtr left = f.shots(n);
    for (std::size_t i = 0; i < wave.list().size(); ++i) {
        if (!wave.standsAt(i)) continue;
        const UnitPtr& target = wave.list()[i];
        const platform::ObjectPtr p = make(f, static_cast<int>(i) + 1);
        const double wait = 10 + static_cast<double>(f.draw(1, 5)) * 100;
        f.at(wait, [f, p, target] {
            f.to(p, {{"alpha", 1}}, 200);
            f.to(p, {{"x", target->x}}, 1000, 0, Easing::OutBack);
            f.to(p, {{"y", target->y}}, 1000, 0, Easing::InCirc);
        });
        f.to(p, {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, 300, wait + 1000);
        // The landing waits on the clock, never on the projectile's own tweens.
        f.at(wait + 1300, [wave, target, left, p] {
            if (p->exists()) wave.strike(target);
            left->end();
            removeIfShown(p);
        });
    }
    return true;
}

bool homingBolts(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return homing(g, u, std::move(done), [](const SpecialFiring& f, int) -> platform::ObjectPtr {
        return f.weapon(*f.screen.layers().effectGroup, "37_1", f.user->x, f.user->y, 0.5, 0, 0);
    });
}

// A spinning blade shedding copies of itself, held by a group.
std::shared_ptr<platform::Group> spinningBlade(const SpecialFiring& f, platform::Group& parent,
                                               double x, double y) {
    auto holder = f.group(parent, x, y);
    auto blade = f.weapon(*holder, "34_1", 0, 0, 0.75 * f.d);
    f.spin(blade, 250);
    f.screen.shots().setParticle(*f.screen.layers().effectGroup, holder, {weaponPath("34_1")}, 10,
                                 500, {50}, 90, 0.25);
    holder->alpha = 0;
    return holder;
}

bool spinningBlades(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return homing(g, u, std::move(done),
                  [](const SpecialFiring& f, int place) -> platform::ObjectPtr {
                      return spinningBlade(f, *f.screen.layers().effectGroup,
                                           place % 2 == 0 ? -100 : 420, f.user->y);
                  });
}

// Twenty sparks close in on the centre, a white flash, fire bursts and one wave.
bool flashAndFire(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    for (int i = 0; i < 20; ++i) {
        f.at(10 + static_cast<double>(f.draw(1, 10)) * 50, [f] {
            const double a = static_cast<double>(f.draw(1, 360));
            const double m = static_cast<double>(f.draw(1, 5)) / 10;
            const double rad = a * std::numbers::pi / 180;
            const platform::Point at =
                stagePoint(f, 160 + 120 * std::cos(rad), 240 + 120 * std::sin(rad));
            auto s = f.image(*f.screen.layers().effectGroup, weaponPath("37_1"), at.x, at.y,
                             1.5 * m, 0.3 * m, a, 0);
            invertFilter(*s);
            f.to(s, {{"alpha", 1}}, 600);
            f.to(s, {{"alpha", 0}}, 800, 1200);
            const platform::Point centre = f.stageCentre();
            f.to(s, {{"x", centre.x}, {"y", centre.y}, {"xScale", 0.3 * m}, {"yScale", 0.06 * m}},
                 2000, 0, Easing::InQuad);
            f.removeAt(2000, s);
        });
    }
    f.at(2700, [f, wave] {
        auto white = f.veil(255, 255, 255, 240, 1);
        f.at(300, [f, wave, white] {
            f.to(white, {{"alpha", 0}}, 2000);
            f.removeAt(2000, white);
            f.play(burst(f, specialFrames("fire3", 1, 4), 5, 160, 240, 1));
            for (int i = 0; i < 10; ++i) {
                f.at(10 + static_cast<double>(f.draw(1, 10)) * 100, [f] {
                    const double x = static_cast<double>(f.draw(10, 310));
                    const double y = static_cast<double>(f.draw(10, 470));
                    const double k = static_cast<double>(f.draw(3, 6));
                    auto b =
                        f.anim(*f.screen.layers().effectGroup, specialFrames("fire2", 1, 5), 4, 1,
                               stagePoint(f, x, y).x, stagePoint(f, x, y).y, k / 10, k / 10);
                    f.from(b, {{"alpha", 0}}, 200);
                    f.play(b);
                });
            }
            // The pause before the wave: kept well inside the white's fade, which ends in done.
            f.at(1000 + kFlashWavePauseMs, wave);
        });
    });
    f.finishAfter(5000);
    return true;
}

// Five water rings close in, a splash, and five bursts that each end in a wave.
bool waterRings(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    for (int i = 1; i <= 5; ++i) {
        f.at(10 + static_cast<double>(f.draw(1, 10)) * 50, [f, i] {
            const double deg = 72.0 * i;
            const double rad = deg * std::numbers::pi / 180;
            const platform::Point at =
                stagePoint(f, 160 + 200 * std::cos(rad), 240 + 200 * std::sin(rad));
            auto ring = f.group(*f.screen.layers().effectGroup, at.x, at.y);
            ring->rotation = deg - 90;
            ring->xScale = ring->yScale = 0.5;
            ring->alpha = 0;
            f.play(f.anim(*ring, framesOf("water1", {1, 2, 3, 2}), 2, 0, 0, 0, 1, 1));
            f.screen.shots().setLocus(
                *f.screen.layers().effectGroup, ring, specialFrames("water1", 1, 3), 100,
                {tween({{"xScale", 0.4}, {"yScale", 0.4}, {"alpha", 0}}, 250),
                 tween({{"xScale", 0.25}, {"yScale", 0.25}, {"alpha", 0}}, 500)});
            f.to(ring, {{"alpha", 1}}, 300);
            f.to(ring, {{"alpha", 0}}, 400, 600);
            const platform::Point centre = f.stageCentre();
            f.to(ring, {{"x", centre.x}, {"y", centre.y}, {"xScale", 0.1}, {"yScale", 0.1}}, 1000);
            f.removeAt(1000, ring);
        });
    }
    f.at(1000, [f] {
        auto splash = burst(f, specialFrames("water2", 1, 6), 3, 160, 240, 0.1);
        splash->loop = 2;
        splash->alpha = 0;
        f.to(splash, {{"xScale", 1}, {"yScale", 1}}, 1000);
        f.to(splash, {{"alpha", 1}}, 300);
        f.play(splash);
    });
    for (int i = 1; i <= 5; ++i) {
        f.at(1500 + 10 + 200.0 * i, [f, wave] {
            const double x = static_cast<double>(f.draw(50, 270));
            const double y = static_cast<double>(f.draw(100, 380));
            f.play(burst(f, specialFrames("water3", 1, 6), 3, x, y, 1), wave);
        });
    }
    f.at(2000, [f] { f.usualVeil(80, 120, 255, 200, 1000); });
    f.finishAfter(3000);
    return true;
}

// One arrow of the walls on a grid line, rising or falling, with its trail.
void wallArrow(const SpecialFiring& f, double x, bool rising) {
    auto arrow = f.anim(*f.screen.layers().effectGroup, weaponFrames("172", 1, 3), 4, 0, 0, 0,
                        0.85 * f.d, 0.85 * f.d);
    const double fromY = rising ? 530 : -50;
    const double toY = rising ? -50 : 530;
    arrow->x = x;
    arrow->y = stagePoint(f, x, fromY).y;
    const GridVector aim = f.screen.targets().getGridTarget(f.user.get(), 0, rising ? -11 : 11);
    arrow->rotation = aim.angle * 180 / std::numbers::pi + 90 * f.d + 180;
    f.play(arrow);
    f.screen.shots().setLocus(
        *f.screen.layers().effectGroup, arrow, weaponFrames("172", 1, 3), 100,
        {tween({{"xScale", f.d}, {"yScale", f.d}, {"alpha", 0}}, 250),
         tween({{"xScale", 0.75 * f.d}, {"yScale", 0.75 * f.d}, {"alpha", 0}}, 500)});
    f.to(arrow, {{"y", stagePoint(f, x, toY).y}}, 3500);
    f.removeAt(3500, arrow);
}

// Arrow walls on the grid lines, a fire storm under a red veil, four waves.
bool arrowWalls(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, false);
    for (int i = 1; i <= 7; ++i) {
        const double x = 7 + g.grid * (i - 1);
        for (const bool rising : {true, false})
            f.at(10 + static_cast<double>(f.draw(1, 10)) * 50,
                 [f, x, rising] { wallArrow(f, x, rising); });
    }
    scatteredBursts(f, framesOf("fire1", {5, 6, 9, 10}), 18, 200, 180, 5, 10);
    constexpr double kT = 4000;
    auto veil = f.veil(255, 50, 0, 255, 0);
    f.to(veil, {{"alpha", 0.5}}, 0.4 * kT);
    f.to(veil, {{"alpha", 0}}, 0.1 * kT, 0.8 * kT);
    f.to(veil, {{"alpha", 1}}, 0.05 * kT, 0.9 * kT);
    f.to(veil, {{"alpha", 0}}, 0.01 * kT, 0.99 * kT);
    f.removeAt(kT, veil);
    f.at(0.8 * kT, [f] { f.play(burst(f, specialFrames("fire1", 1, 11), 3, 160, 240, 1.5)); });
    for (const double t : {0.2 * kT, 0.35 * kT, 0.5 * kT}) f.at(t, wave);
    f.at(kT, [f, wave] {
        wave();
        f.finish();
    });
    return true;
}

// A bow drawn over the user, then a rain of 200 arrows and four waves of the user's own
// attribute.
bool arrowRain(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    OpponentWave wave(f, true);
    auto bow = f.weapon(*g.layers().effectGroup, "4_1", u.x, u.y - 25, 0.5);
    // The top corners spread outward, the bottom ones draw in.
    f.to(bow, {{"path.x1", -30}, {"path.x4", 30}, {"path.x2", 5}, {"path.x3", -5}}, 500, 0,
         Easing::OutQuad);
    f.to(bow, {{"y", bow->y - 150}, {"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, 100, 500);
    f.removeAt(600, bow);
    constexpr double kRain = 1100;
    f.at(kRain, [f] {
        for (int i = 0; i < 200; ++i) {
            const double x = 160 + static_cast<double>(f.draw(-160, 160));
            const platform::Point at = stagePoint(f, x, -100);
            auto arrow = f.weapon(*f.screen.layers().effectGroup, "4_1", at.x, at.y, 0.5, 180);
            const double wait = static_cast<double>(f.draw(100, 2000));
            f.to(arrow, {{"y", stagePoint(f, x, 580).y}}, 800, wait);
            f.removeAt(wait + 800, arrow);
        }
    });
    for (const double t : {500, 1000, 1500, 2000}) f.at(kRain + t, wave);
    f.finishAfter(kRain + 2800);
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.special.8", darkCurtain},     ScriptInstall{"data.special._13", iceCurtain},
    ScriptInstall{"data.special.24", tornadoes},      ScriptInstall{"data.special.38", iceShards},
    ScriptInstall{"data.special.41", fireBursts},     ScriptInstall{"data.special.45", homingBolts},
    ScriptInstall{"data.special.47", flashAndFire},   ScriptInstall{"data.special.50", waterBursts},
    ScriptInstall{"data.special.52", waterRings},     ScriptInstall{"data.special.53", arrowWalls},
    ScriptInstall{"data.special.54", spinningBlades}, ScriptInstall{"data.special.78", arrowRain},
};

}  // namespace

const ScriptFamilyTable& allOpponentSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::AllOpponentSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
