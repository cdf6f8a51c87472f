// Specials that fire volleys over the grid or thrust at a fixed list of cells.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/motions.h"
#include "data/script_families.h"
#include "data/special/special_run.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

constexpr bool kFinished = true;

using E = platform::Easing;
using Offset = BattleScreen::Offset;
using platform::ObjectPtr;
using platform::TweenParams;

// How a shot image faces its path.
enum class Facing {
    Ahead,     // drawn pointing up: angle + 90 x d
    Backward,  // drawn pointing down: angle + 90 x d + 180
    Unsigned,  // angle + 90 whatever the side (its scale carries no sign either)
    Free,      // keeps its own rotation
};

struct Flight {
    int hits;
    double step;
    bool specialAtb;  // the user's attack with the special's atb instead of its normal hit
    Facing facing;
};

using MakeShot = std::function<ObjectPtr(const SpecialFiring&)>;
// Runs at a shot's end with the shot (its offset inside the user), before the count falls.
using ShotBurst = std::function<void(const SpecialFiring&, const ObjectPtr&)>;

// One shot of a volley: its aim (as a party unit sees it) and its start inside the user.
struct Aimed {
    Offset aim;
    platform::Point start{0, 0};
};

// Flies a made shot to its aim; the count falls at its end.
void fly(const SpecialFiring& f, const ObjectPtr& shot, const Aimed& a, const Flight& how,
         const ShotCounterPtr& count, const ShotBurst& burst) {
    shot->x = a.start.x;
    shot->y = a.start.y;
    const GridVector v =
        f.screen.targets().getGridTarget(f.user.get(), f.d * a.aim.x, f.d * a.aim.y);
    const double deg = v.angle * 180 / std::numbers::pi;
    switch (how.facing) {
        case Facing::Ahead:
            shot->rotation = deg + 90 * f.d;
            break;
        case Facing::Backward:
            shot->rotation = deg + 90 * f.d + 180;
            break;
        case Facing::Unsigned:
            shot->rotation = deg + 90;
            break;
        case Facing::Free:
            break;
    }
    auto end = [f, count, burst](const ObjectPtr& s) {
        if (burst) burst(f, s);
        count->end();
    };
    f.track(shot);
    if (how.specialAtb)
        f.screen.shots().linearMovementAtb(*f.user, shot, how.hits, v.distance, v.angle, how.step,
                                           "avoid", f.record.atb, std::move(end));
    else
        f.screen.shots().linearMovement(*f.user, shot, how.hits, v.distance, v.angle, how.step,
                                        "avoid", std::move(end));
}

// Shot k (from 1) at k x gap ms, or every shot at `lead` ms when gap is 0. The counter holds
// every shot before the first launch; launches stop once the user no longer stands (its done
// then comes by the fallen-user rule).
void volley(const SpecialFiring& f, const std::vector<Aimed>& shots, double gap, double lead,
            const MakeShot& make, const Flight& how, const ShotBurst& burst = nullptr) {
    const ShotCounterPtr count = f.shots(static_cast<int>(shots.size()));
    for (std::size_t k = 0; k < shots.size(); ++k) {
        const double at = gap > 0 ? gap * static_cast<double>(k + 1) : lead;
        auto launch = [f, a = shots[k], make, how, count, burst] {
            fly(f, make(f), a, how, count, burst);
        };
        if (at <= 0)
            launch();
        else
            f.dealAt(at, std::move(launch));
    }
}

std::vector<Aimed> aimedAt(const std::vector<Offset>& offsets) {
    std::vector<Aimed> out;
    out.reserve(offsets.size());
    for (const Offset& o : offsets) out.push_back({o});
    return out;
}

// n aims, each drawn with equal chance from the choices when the firing starts.
std::vector<Aimed> drawnAims(const SpecialFiring& f, int n, const std::vector<Offset>& choices) {
    std::vector<Aimed> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const long long i = f.draw(0, static_cast<long long>(choices.size()) - 1);
        out.push_back({choices[static_cast<std::size_t>(i)]});
    }
    return out;
}

TweenParams fadeTo(double scale, double ms) {
    TweenParams t;
    t.props = {{"xScale", scale}, {"yScale", scale}, {"alpha", 0}};
    t.time = ms;
    return t;
}

// After-images every 100 ms, each fading while it grows or shrinks to one of the scales.
void trail(const SpecialFiring& f, const ObjectPtr& shot, std::vector<std::string> images,
           std::vector<TweenParams> looks) {
    f.screen.shots().setLocus(*f.user, shot, std::move(images), 100, std::move(looks));
}

// The flame trail of the ring and fireball volleys: 250 ms to 1 x d or 500 ms to 0.75 x d.
void flameTrail(const SpecialFiring& f, const ObjectPtr& shot, std::vector<std::string> images) {
    trail(f, shot, std::move(images), {fadeTo(f.d * 1, 250), fadeTo(f.d * 0.75, 500)});
}

MakeShot loopingShot(std::string name, double scale, bool flames) {
    return [name = std::move(name), scale, flames](const SpecialFiring& f) -> ObjectPtr {
        const std::vector<std::string> frames = weaponFrames(name, 1, 3);
        auto a = f.anim(*f.user, frames, 4, 0, 0, 0, f.d * scale, f.d * scale);
        f.play(a);
        if (flames) flameTrail(f, a, frames);
        return a;
    };
}

// 4_1 at 0.5 x d with its 200 ms after-images.
ObjectPtr arrowShot(const SpecialFiring& f) {
    auto img = f.weapon(*f.user, "4_1", 0, 0, f.d * 0.5);
    trail(f, img, {weaponPath("4_1")}, {fadeTo(f.d * 0.5, 200)});
    return img;
}

const std::vector<Offset>& ringAims() {
    static const std::vector<Offset> ring{{-4, 0}, {-4, -2}, {-2, -3}, {0, -4}, {2, -3}, {4, -2},
                                          {4, 0},  {4, 2},   {2, 3},   {0, 4},  {-2, 3}, {-4, 2}};
    return ring;
}

bool ringVolley(BattleScreen& g, BattleUnit& u, ActionDone done, const char* name) {
    SpecialFiring f(g, u, std::move(done));
    volley(f, aimedAt(ringAims()), 150, 0, loopingShot(name, 0.5, true),
           {1, 5, false, Facing::Backward});
    return true;
}

bool flameRingSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return ringVolley(g, u, std::move(done), "208");
}

bool wispRingSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return ringVolley(g, u, std::move(done), "211");
}

bool piercingArrowSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    volley(f, aimedAt({{0, -12}}), 150, 0, arrowShot, {100, 15, false, Facing::Ahead});
    return true;
}

// Two arrows along the neighbouring columns: their starts beside the user carry no sign.
bool twinArrowSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    volley(f, {{{0, -12}, {51, 0}}, {{0, -12}, {-51, 0}}}, 0, 150, arrowShot,
           {100, 15, false, Facing::Ahead});
    return true;
}

bool fourWaySpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const MakeShot ball = [](const SpecialFiring& s) -> ObjectPtr {
        return s.weapon(*s.user, "116_1", 0, 0, s.d * 0.5);
    };
    volley(f, drawnAims(f, 10, {{0, -2}, {2, 0}, {0, 2}, {-2, 0}}), 150, 0, ball,
           {1, 10, false, Facing::Ahead});
    return true;
}

// Each ice ball throws off a snowflake or two from an invisible copy that lives 200 ms.
bool blizzardSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const MakeShot ice = [](const SpecialFiring& s) -> ObjectPtr {
        auto img = s.weapon(*s.user, "116_1", 0, 0, s.d * 0.5, 0, 0.8);
        hueFilter(*img, 220);
        auto copy = s.weapon(*s.user, "116_1", 0, -25 * s.d, s.d * 0.5, 0, 0);
        s.screen.shots().setParticle(*s.user, copy, weaponFrames("snow", 1, 3), 100, 1000, {100},
                                     180, 0.5);
        s.removeAt(200, copy);
        return img;
    };
    volley(f, drawnAims(f, 10, {{-1, -3}, {0, -3}, {1, -3}}), 150, 0, ice,
           {1, 10, true, Facing::Ahead});
    return true;
}

bool fireballSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto veil = f.veil(255, 100, 0, 150);
    f.to(veil, {{"alpha", 1}}, 500);
    f.to(veil, {{"alpha", 0}}, 500, 500);
    f.removeAt(1000, veil);
    volley(f, aimedAt({{-2, -2}, {2, -2}, {0, -3}}), 0, 0, loopingShot("172", 0.65, true),
           {100, 3, false, Facing::Backward});
    return true;
}

// A spinning blade: the group carries the rotation, the trail and the flight.
bool bladeSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    const MakeShot blade = [](const SpecialFiring& s) -> ObjectPtr {
        auto grp = s.group(*s.user, 0, 0);
        auto img = s.weapon(*grp, "34_1", 0, 0, s.d * 0.75);
        s.spin(img, 250);
        trail(s, grp, {weaponPath("34_1")}, {fadeTo(s.d * 0.5, 250), fadeTo(s.d * 0.25, 500)});
        return grp;
    };
    volley(f, aimedAt({{-3, -3}, {3, -3}, {-3, 3}, {3, 3}}), 0, 0, blade,
           {100, 8, true, Facing::Ahead});
    return true;
}

// The portal at the user: grows, holds, widens, fades from 1750 ms and goes at 2500.
void portal(const SpecialFiring& f) {
    auto grp = f.group(*f.screen.layers().effectGroup, f.user->x, f.user->y);
    grp->xScale = grp->yScale = 0.1;
    auto img = f.weapon(*grp, "5_3", 0, 0, 1);
    f.to(img, {{"rotation", 720}}, 2500);
    f.to(grp, {{"xScale", 0.5}, {"yScale", 0.2}}, 250);
    f.to(grp, {{"xScale", 1.5}, {"yScale", 0.25}}, 1250, 1250);
    f.to(grp, {{"alpha", 0}}, 750, 1750);
    f.removeAt(2500, grp);
}

// Orbs grow for 500 ms, start their spins and only then fly; each bursts where it ends.
bool starGateSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    portal(f);
    const std::vector<Aimed> aims =
        drawnAims(f, 10, {{-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3}});
    const ShotCounterPtr count = f.shots(static_cast<int>(aims.size()));
    const ShotBurst burst = [](const SpecialFiring& s, const ObjectPtr& orb) {
        auto b = s.weapon(*s.screen.layers().effectGroup, "5_2", s.user->x + orb->x,
                          s.user->y + orb->y, 1);
        s.to(b, {{"alpha", 0}}, 300);
        s.removeAt(300, b);
    };
    for (std::size_t k = 0; k < aims.size(); ++k) {
        f.dealAt(150 * static_cast<double>(k + 1), [f, a = aims[k], count, burst] {
            auto orb = f.group(*f.user, 0, 0);
            f.track(orb);
            orb->xScale = orb->yScale = 0.1;
            auto inner = orb->newGroup();
            auto img = f.weapon(*inner, "5_1", 0, -10, 1);
            f.to(orb, {{"xScale", 0.75}, {"yScale", 0.75}}, 500);
            f.dealAt(500, [f, a, orb, inner, img, count, burst] {
                // A removed orb still counts: its flight ends at its first step.
                f.spin(inner, 1000);
                repeatMotion(f.screen.game.platform.tweens(), img, 1000, {{"rotation", -360}});
                fly(f, orb, a, {1, 3, true, Facing::Free}, count, burst);
            });
        });
    }
    return true;
}

// The bow draws first; the three arrows leave at 300 ms.
bool arrowFanSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    auto bow = f.anim(*f.screen.layers().effectGroup, specialFrames("arrow1", 1, 6), 3, 1,
                      f.user->x, f.user->y - 75 * f.d, f.d * 0.75, f.d * 0.75);
    f.play(bow);
    const MakeShot arrow = [](const SpecialFiring& s) -> ObjectPtr {
        const std::string path = specialFrames("arrow1", 4, 4).front();
        auto img = s.image(*s.user, path, 0, 0, 0.5, 0.5);
        trail(s, img, {path}, {fadeTo(s.d * 0.5, 200)});
        return img;
    };
    volley(f, aimedAt({{0, -4}, {3, -3}, {-3, -3}}), 0, 300, arrow,
           {100, 20, true, Facing::Unsigned});
    return true;
}

// The 14 frames of the light spear: e_p 1 to 6, then 5 and 6 four times more.
const std::vector<std::string>& spearFrames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> fr = weaponFrames("e_p", 1, 6);
        for (int i = 0; i < 4; ++i) {
            fr.push_back(weaponPath("e_p_5"));
            fr.push_back(weaponPath("e_p_6"));
        }
        return fr;
    }();
    return frames;
}

struct Thrust {
    std::vector<std::string> frames;
    double xScale, yScale;  // at the start, times d
    double stretchTo;       // vertical scale, times d
    double stretchMs;
    double fadeMs;
};

// The thrust inside the user; at the animation's end the three cells ahead take the user's
// normal hit, then done.
void thrust(const SpecialFiring& f, const Thrust& t) {
    auto a = f.anim(*f.user, t.frames, 2, 1, 0, 0, f.d * t.xScale, f.d * t.yScale);
    f.to(a, {{"yScale", f.d * t.stretchTo}, {"y", -80 * f.d}}, t.stretchMs, 0, E::InQuad);
    f.to(a, {{"alpha", 0}}, t.fadeMs, t.stretchMs);
    f.play(a, f.finisher([f] {
        f.cellsNormal(f.turn(std::vector<Offset>{{0, -1}, {0, -2}, {0, -3}}));
    }));
}

bool lightSpearSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    thrust(f, {spearFrames(), 1, 0.1, 1.5, 240, 200});
    return true;
}

bool quickThrustSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    std::vector<std::string> frames = specialFrames("thrust2", 2, 3);
    const std::string first = specialFrames("thrust2", 1, 1).front();
    frames.push_back(first);
    frames.push_back(first);
    thrust(f, {std::move(frames), 0.5, 0.1, 0.5, 200, 200});
    return true;
}

// Four beams thrown along the cross; the twelve cells take attack x power at 600 ms.
bool lightCrossSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring f(g, u, std::move(done));
    struct Beam {
        double rotation, x, y;
    };
    constexpr std::array<Beam, 4> beams{{{0, 0, -80}, {180, 0, 80}, {270, -80, 0}, {90, 80, 0}}};
    for (const Beam& b : beams) {
        auto a = f.anim(*f.user, spearFrames(), 2, 1, 0, 0, f.d * 1, f.d * 1.5);
        a->rotation = b.rotation;
        f.to(a, {{"x", b.x * f.d}, {"y", b.y * f.d}}, 240, 0, E::InQuad);
        f.to(a, {{"alpha", 0}}, 500, 240);
        f.screen.shots().setParticle(*f.user, a, {weaponPath("34_1")}, 50, 500, {60}, 360, 0.4);
        f.play(a);
    }
    static const std::vector<Offset> cross{{0, -1}, {0, -2}, {0, -3}, {0, 1}, {0, 2}, {0, 3},
                                           {-1, 0}, {-2, 0}, {-3, 0}, {1, 0}, {2, 0}, {3, 0}};
    f.at(600, f.finisher([f] { f.cellsScaled(f.turn(cross)); }));
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.special.9", flameRingSpecial},
    ScriptInstall{"data.special.10", piercingArrowSpecial},
    ScriptInstall{"data.special.12", fourWaySpecial},
    ScriptInstall{"data.special.29", blizzardSpecial},
    ScriptInstall{"data.special.30", lightSpearSpecial},
    ScriptInstall{"data.special.31", lightCrossSpecial},
    ScriptInstall{"data.special.33", fireballSpecial},
    ScriptInstall{"data.special.36", bladeSpecial},
    ScriptInstall{"data.special.39", starGateSpecial},
    ScriptInstall{"data.special.68", arrowFanSpecial},
    ScriptInstall{"data.special.79", quickThrustSpecial},
    ScriptInstall{"data.special.81", wispRingSpecial},
    ScriptInstall{"data.special.85", twinArrowSpecial},
};

}  // namespace

const ScriptFamilyTable& shotSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::ShotSpecials, kFinished, kInstalls};
    return table;
}

}  // namespace game
