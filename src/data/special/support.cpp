// Specials that heal, support, revive or inflict status effects.
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <utility>

#include "core/game.h"
#include "data/script_families.h"
#include "data/special/special_run.h"
#include "rules/special_data.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

constexpr bool kFinished = true;

using Offset = BattleScreen::Offset;

// The eight neighbours, read for fellows as they stand (no turn).
constexpr std::array<Offset, 8> kNeighbours{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}}};
// Columns -1..1 of the three rows ahead.
constexpr std::array<Offset, 9> kBlockAhead{
    {{-1, -1}, {0, -1}, {1, -1}, {-1, -2}, {0, -2}, {1, -2}, {-1, -3}, {0, -3}, {1, -3}}};
// The 5 x 5 square without its centre and corners.
constexpr std::array<Offset, 20> kRing{
    {{1, 2},  {0, 2},  {-1, 2}, {2, 1},  {1, 1},  {0, 1},   {-1, 1},  {-2, 1}, {2, 0},  {1, 0},
     {-1, 0}, {-2, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}}};
// Column-plus-row distance 1 or 2; the darts fly to the first eight.
constexpr std::array<Offset, 12> kDiamond{{{0, -2},
                                           {1, -1},
                                           {2, 0},
                                           {1, 1},
                                           {0, 2},
                                           {-1, 1},
                                           {-2, 0},
                                           {-1, -1},
                                           {-1, 0},
                                           {0, -1},
                                           {1, 0},
                                           {0, 1}}};

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// The living opponents on the cells at the offsets (turned for the side), in their order.
UnitList opponentsOn(const SpecialFiring& f, std::span<const Offset> offsets) {
    UnitList out;
    for (const Offset& o : f.turn(offsets))
        if (UnitPtr t = f.opponentAt(o); t && t->living()) out.push_back(t);
    return out;
}

// At ms, the record's status on the living opponents of the cells (turned for the side).
void recordStatusOn(const SpecialFiring& f, std::span<const Offset> offsets, double ms) {
    f.dealAt(ms, [f, offsets] {
        for (const UnitPtr& o : opponentsOn(f, offsets)) f.recordStatus(o);
    });
}

UnitList userAlone(const SpecialFiring& f) {
    return f.user->living() ? UnitList{f.user} : UnitList{};
}

bool emptySpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    SpecialFiring(g, u, std::move(done)).finish();
    return true;
}

// Support without a drawing of its own: dealt at once, done after 500 ms.
enum class Plain { Heal, Support, Cure };
bool plainSupport(BattleScreen& g, BattleUnit& u, ActionDone done, bool alone, Plain what) {
    const SpecialFiring f(g, u, std::move(done));
    for (const UnitPtr& a : alone ? userAlone(f) : f.livingAllies()) {
        if (what == Plain::Heal) f.heal(a, a->maxhp * f.record.power);
        if (what == Plain::Support) f.support(a, a->attack * f.record.power, f.record.turn);
        if (what == Plain::Cure) f.cure(a);
    }
    f.finishAfter(500);
    return true;
}

bool healAllies(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return plainSupport(g, u, std::move(done), false, Plain::Heal);
}
bool supportAllies(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return plainSupport(g, u, std::move(done), false, Plain::Support);
}
bool supportSelf(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return plainSupport(g, u, std::move(done), true, Plain::Support);
}
bool cureAllies(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return plainSupport(g, u, std::move(done), false, Plain::Cure);
}
bool healSelf(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return plainSupport(g, u, std::move(done), true, Plain::Heal);
}

// Three drifting leaves; the user heals at 1000 ms.
bool leavesHeal(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    for (int i = 0; i < 3; ++i) {
        const double scale = static_cast<double>(f.draw(40, 60)) / 100;
        const double rotation = static_cast<double>(f.draw(1, 360));
        auto leaf = f.weapon(*f.user, "leaf_1", 0, -50, scale, rotation, 0);
        exposureFilter(*leaf, 1);
        const auto t = static_cast<double>(f.draw(1000, 2000));
        const auto x = static_cast<double>(f.draw(-20, 20));
        const auto turn = static_cast<double>(f.draw(-20, 20));
        f.to(leaf, {{"x", x}, {"y", 25}, {"rotation", rotation + turn}}, t);
        f.to(leaf, {{"alpha", 0.8}}, 0.2 * t);
        f.to(leaf, {{"alpha", 0}}, 0.1 * t, 0.9 * t);
        f.removeAt(t, leaf);
    }
    f.dealAt(1000, [f] { f.heal(f.user, f.user->maxhp * f.record.power); });
    f.finishAfter(2000);
    return true;
}

// Ten swirls; at 2500 ms the allies on the eight neighbour cells gain SP.
bool swirlSP(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    for (int k = 1; k <= 10; ++k) {
        f.at(10 + 100 * k, [f] {
            if (!f.user->exists()) return;
            auto holder = f.group(*f.user, 0, 0);
            f.to(holder, {{"rotation", 720}}, 1500);
            f.removeAt(1500, holder);
            auto swirl = f.weapon(*holder, "47_" + std::to_string(f.draw(1, 5)), 0, 0, 0.5, 0, 0);
            f.to(swirl, {{"x", 75}, {"xScale", 1}, {"yScale", 1}, {"rotation", -720}}, 1500);
            f.to(swirl, {{"alpha", 1}}, 150);
            f.to(swirl, {{"alpha", 0}}, 450, 1050);
        });
    }
    f.at(2500, f.finisher([f] {
        for (const Offset& o : kNeighbours) {
            UnitPtr a = f.allyAt(o);
            if (!a || !a->living()) continue;
            f.addSP(a, f.record.power);
            f.supportEffect(a);
        }
    }));
    return true;
}

// A spinning ring on each ally; at 1000 ms attack support, SP and the support effect again.
bool ringSupport(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    for (const UnitPtr& a : f.livingAllies()) {
        auto ring = f.weapon(*g.layers().effectGroup, "21_3", a->x, a->y, 0.75, 0, 0);
        f.to(ring, {{"rotation", 1800}, {"alpha", 1}}, 1000);
        f.to(ring, {{"xScale", 3}, {"yScale", 3}, {"rotation", 3600}, {"alpha", 0}}, 1000, 1000);
        f.removeAt(2000, ring);
        f.dealAt(1000, [f, a] {
            if (!a->living()) return;
            f.support(a, a->attack * f.record.power, f.record.turn);
            f.addSP(a, f.record.sp);
            f.supportEffect(a);
        });
    }
    f.finishAfter(2000);
    return true;
}

// An enemy's revive: done when enemyRevive reports (once, however many come back), or after
// 500 ms when nobody can. False for a party unit, which revives its allies itself.
bool enemyRevives(const SpecialFiring& f, const char* which) {
    if (f.user->isParty()) return false;
    if (!f.reviveEnemies(which, f.record.power, f.finisher())) f.finishAfter(500);
    return true;
}

bool downed(const UnitPtr& u) {
    return u && u->exists() && u->hp <= 0;
}

// The first downed ally looked for from the first or the last (a coin flip) comes back.
bool reviveOneSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    if (enemyRevives(f, "first")) return true;
    const UnitList fellows = f.allies();
    const bool fromFirst = f.draw(0, 1) == 0;
    UnitPtr chosen;
    for (std::size_t i = 0; i < fellows.size() && !chosen; ++i) {
        const UnitPtr& a = fromFirst ? fellows[i] : fellows[fellows.size() - 1 - i];
        if (downed(a)) chosen = a;
    }
    if (chosen)
        f.revive(chosen, f.record.power, f.finisher());
    else
        f.finishAfter(500);
    return true;
}

// Every downed ally comes back.
bool reviveAllSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    if (enemyRevives(f, "all")) return true;
    bool any = false;
    for (const UnitPtr& a : f.allies()) {
        if (!downed(a)) continue;
        any = true;
        f.revive(a, f.record.power, nullptr);
    }
    f.finishAfter(any ? 2000 : 500);
    return true;
}

// A dark cloud; at its end each opponent draws one of the five status effects.
bool randomStatus(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    const platform::Point c = f.stageCentre();
    f.play(f.anim(*g.layers().effectGroup, specialFrames("dark1", 0, 9), 3, 1, c.x, c.y - 80 * f.d,
                  1, 1));
    // The cloud's length on the clock: the effect lands even when its layer was cleared.
    f.at(animEndMs(10, 3), f.finisher([f] {
        for (const UnitPtr& o : f.livingOpponents()) {
            const std::string_view name =
                kAbnormalityList[static_cast<std::size_t>(f.draw(1, 5) - 1)];
            const double plus = name == "Poison"          ? 0.2
                                : name == "AttackSupport" ? o->attack / 2
                                                          : 0;
            f.status(name, o, 3, plus);
        }
    }));
    return true;
}

// A web flies to each opponent and confines it at 800 ms.
bool webs(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    std::vector<std::string> frames = weaponFrames("spider", 1, 3);
    frames.insert(frames.begin(), frames.front());
    frames.insert(frames.end(), 6, weaponPath("spider_4"));
    for (const UnitPtr& o : f.livingOpponents()) {
        const double angle = degrees(std::atan2(o->y - f.user->y, o->x - f.user->x)) + 90;
        auto web = f.anim(*g.layers().effectGroup, frames, 3, 1, f.user->x, f.user->y - 50 * f.d,
                          0.75, 0.75);
        web->rotation = angle;
        web->alpha = 0;
        f.play(web);
        f.to(web, {{"alpha", 1}}, 200);
        f.to(web, {{"x", o->x}, {"y", o->y}}, 800);
        f.dealAt(800, [f, o, web, &g] {
            removeIfShown(web);
            f.status("Confine", o, 5, 0);
            auto mark = f.weapon(*g.layers().effectGroup, "spider", o->x, o->y, 0.2, 0, 0);
            f.to(mark, {{"xScale", 0.65}, {"yScale", 0.65}, {"alpha", 1}}, 200);
            f.to(mark, {{"alpha", 0}}, 400, 300);
            f.removeAt(700, mark);
        });
    }
    f.usualVeil(50, 35, 50, 150, 2000);
    f.finishAfter(2000);
    return true;
}

// A gas cloud ahead; at its end the opponents of the block ahead are poisoned.
bool gasAhead(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    f.play(f.anim(*g.layers().effectGroup, weaponFrames("gas", 1, 12), 4, 1, f.user->x,
                  f.user->y - 85 * f.d, 0.85 * f.d, 0.85 * f.d));
    f.at(animEndMs(12, 4), f.finisher([f] {
        for (const UnitPtr& o : opponentsOn(f, kBlockAhead))
            f.status("Poison", o, f.record.turn, f.record.power);
    }));
    return true;
}

// Opponents lose half their hp, allies double theirs, at 1700 ms under two veils.
bool exchange(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    const UnitList opponents = f.opponents();
    const UnitList allies = f.allies();
    auto dim = f.veil(100, 0, 100, 50);
    f.to(dim, {{"alpha", 1}}, 1000);
    f.to(dim, {{"alpha", 0}}, 600, 1500);
    f.removeAt(2500, dim);
    f.at(1500, [f] {
        auto white = f.veil(255, 255, 255, 150);
        f.to(white, {{"alpha", 1}}, 200);
        f.to(white, {{"alpha", 0}}, 400, 200);
        f.removeAt(600, white);
    });
    f.dealAt(1700, [f, opponents, allies] {
        // A boss listed once per cell is halved once per listing, each time on what is left.
        for (const UnitPtr& o : opponents)
            if (o->living()) f.hit(o, std::floor(o->hp * 0.5), 0);
        for (const UnitPtr& a : allies)
            if (a->living()) f.heal(a, a->hp);
    });
    f.finishAfter(2500);
    return true;
}

// A shock veil; when it has faded (600 ms) the record's status falls on the ring.
bool shockRing(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    auto veil = f.veil(200, 200, 0, 200);
    f.to(veil, {{"alpha", 1}}, 100);
    f.to(veil, {{"alpha", 0}}, 500, 100);
    f.removeAt(1000, veil);
    recordStatusOn(f, kRing, 600);
    f.finishAfter(1000);
    return true;
}

// A mark sinks onto each opponent; the record's status falls 1050-1500 ms after the start.
bool fallingMarks(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    for (const UnitPtr& o : f.livingOpponents()) {
        auto mark = f.weapon(*g.layers().effectGroup, "5_2", o->x, o->y - 40, 0.75, 0, 0);
        mark->setFillColor(200, 230, 0, 200);
        const auto wait = static_cast<double>(50 * f.draw(1, 10));
        f.to(mark, {{"alpha", 1}}, 300, wait);
        f.to(mark, {{"alpha", 0}}, 200, wait + 300);
        f.to(mark, {{"y", o->y}, {"xScale", 1}, {"yScale", 1}}, 500, wait);
        f.dealAt(wait + 1000, [f, o] {
            if (o->living()) f.recordStatus(o);
        });
        f.to(mark, {{"alpha", 0}}, 300, wait + 1000);
        f.removeAt(wait + 1300, mark);
    }
    f.usualVeil(150, 200, 100, 50, 2000);
    f.finishAfter(2000);
    return true;
}

// Poison clouds all over the stage; at 1500 ms every opponent is poisoned.
bool poisonClouds(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    const double scroll = g.layers().mapBaseGroup ? g.layers().mapBaseGroup->y : 0;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "gas_" + std::to_string(f.draw(8, 10));
        const auto x = static_cast<double>(f.draw(10, 310));
        const auto y = static_cast<double>(f.draw(10, 410)) - scroll;
        const double scale = static_cast<double>(f.draw(5, 10)) / 10;
        auto cloud = f.weapon(*g.layers().effectGroup, name, x, y, scale, 0, 0);
        const auto wait = static_cast<double>(100 * f.draw(1, 10));
        const auto drift = static_cast<double>(10 * f.draw(-5, 5));
        f.to(cloud, {{"alpha", 1}}, 600, wait);
        f.to(cloud, {{"alpha", 0}}, 800, wait + 1200);
        f.to(cloud, {{"x", x + drift}}, 2000, wait);
        f.removeAt(wait + 2000, cloud);
    }
    auto veil = f.veil(200, 0, 100, 150);
    f.to(veil, {{"alpha", 1}}, 1500);
    f.to(veil, {{"alpha", 0}}, 1500, 1500);
    f.removeAt(3000, veil);
    f.dealAt(1500, [f] {
        for (const UnitPtr& o : f.livingOpponents())
            if (f.status("Poison", o, 3, f.record.power)) f.skillEffect(o);
    });
    f.finishAfter(3000);
    return true;
}

// Eight darts to the diamond; at 300 ms the record's status falls on its twelve cells.
bool darts(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    const CellOffsets aims = f.turn(std::span(kDiamond).first(8));
    for (const Offset& o : aims) {
        const double tx = o.x * g.grid;
        const double ty = o.y * g.grid;
        auto dart = f.weapon(*f.user, "4_1", 0, 0, 0.3, degrees(std::atan2(ty, tx)) + 90);
        hueFilter(*dart, 320);
        g.shots().setParticle(*f.user, dart, {weaponPath("82_1"), weaponPath("82_2")}, 100, 100,
                              {0}, 180, 0.3);
        f.to(dart, {{"x", tx}, {"y", ty}}, 300);
        f.to(dart, {{"alpha", 0}}, 500, 300);
        f.removeAt(800, dart);
    }
    recordStatusOn(f, kDiamond, 300);
    f.finishAfter(800);
    return true;
}

// A seal opens at the stage centre; the record's status falls on every opponent at 1100 ms.
bool seal(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const SpecialFiring f(g, u, std::move(done));
    auto veil = f.veil(100, 100, 200, 200);
    const platform::Point c = f.stageCentre();
    auto mark =
        f.image(*g.layers().frontEffectGroup, weaponPath("37_1"), c.x, c.y, 0.75, 0.1, 0, 0);
    f.to(mark, {{"alpha", 1}}, 200);
    f.to(mark, {{"yScale", 0.75}}, 100, 1000);
    f.dealAt(1100, [f, veil] {
        for (const UnitPtr& o : f.livingOpponents()) f.recordStatus(o);
        f.to(veil, {{"alpha", 1}}, 100);
        f.to(veil, {{"alpha", 0}}, 100, 100);
    });
    f.removeAt(1300, veil);
    f.to(mark, {{"alpha", 0}}, 1000, 2000);
    f.removeAt(3000, mark);
    f.finishAfter(3000);
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.special.0", emptySpecial},
    ScriptInstall{"data.special.1", healAllies},
    ScriptInstall{"data.special.2", leavesHeal},
    ScriptInstall{"data.special.3", supportAllies},
    ScriptInstall{"data.special.4", supportSelf},
    ScriptInstall{"data.special.5", cureAllies},
    ScriptInstall{"data.special.6", reviveOneSpecial},
    ScriptInstall{"data.special.7", reviveAllSpecial},
    ScriptInstall{"data.special.15", randomStatus},
    ScriptInstall{"data.special.17", webs},
    ScriptInstall{"data.special.18", healSelf},
    ScriptInstall{"data.special.20", swirlSP},
    ScriptInstall{"data.special.22", gasAhead},
    ScriptInstall{"data.special.23", exchange},
    ScriptInstall{"data.special.25", shockRing},
    ScriptInstall{"data.special.26", fallingMarks},
    ScriptInstall{"data.special.28", ringSupport},
    ScriptInstall{"data.special.32", poisonClouds},
    ScriptInstall{"data.special.34", darts},
    ScriptInstall{"data.special.35", seal},
};

}  // namespace

const ScriptFamilyTable& supportSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::SupportSpecials, kFinished, kInstalls};
    return table;
}

}  // namespace game
