// Specials that play a table of timed animations and strike every opponent.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/script_families.h"
#include "data/special/opponent_wave.h"
#include "data/special/special_run.h"
#include "data/special/timed_event_tables.h"
#include "platform/easing.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

constexpr bool kFinished = true;

using platform::Easing;

// What a member's rows need beyond their animation: run when row `row` (from 1) is placed.
using RowSteps = void (*)(const SpecialFiring& f, const std::shared_ptr<FrameAnim>& anim, int row);
// Run at row `row`'s end, after its wave.
using RowEnd = void (*)(const SpecialFiring& f, int row);

// A null member means that the special has no step at that point; each one is tested before it is
// called.
struct MemberSteps {
    void (*before)(const SpecialFiring&) = nullptr;  // at the call of func
    RowSteps placed = nullptr;
    RowEnd ended = nullptr;
};

// Plays the member's table from `startMs`: each row at its own time, its end dealing a wave when
// the row is a wave row, and the last row's end calling done.
void playTable(const SpecialFiring& f, const OpponentWave& wave, const TimedEventTable& table,
               MemberSteps steps) {
    const auto rows = table.rows;
    // Rows are scheduled independently, so the array need not be in time order. A table without
    // rows schedules nothing and leaves no last row to call done.
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const int row = static_cast<int>(j) + 1;
        // The table is captured by value, but its row span still points at the static arrays,
        // which outlive the callback.
        f.at(table.startMs + rows[j].time, [f, wave, table, steps, row] {
            const PlacedEvent p = placeEvent(table, row, f.d);
            const EffectEvent& e = table.rows[static_cast<std::size_t>(row) - 1];
            // Offsets are added to the stage centre (160, 240): the first knife row lands on (220,
            // 300) for d = 1 and on (100, 180) for d = -1. Absolute tables skip that addition.
            const platform::Point at =
                table.absolute ? stagePoint(f, p.x, p.y) : stagePoint(f, 160 + p.x, 240 + p.y);
            auto anim = f.anim(*f.screen.layers().effectGroup,
                               specialFrames(p.set, e.name, e.name + p.frames - 1), table.fps,
                               p.loop, at.x, at.y, p.xs, p.ys);
            // Taken from the raw row, as PlacedEvent carries no rotation. It is set before play
            // and before the placed step, which may tween it.
            anim->rotation = e.rotation;
            // Last by position in the array, not by time: a row put after it, even with an earlier
            // time, would take over calling done.
            const bool last = row == static_cast<int>(table.rows.size());
            std::function<void()> end = [f, wave, dealsWave = e.wave, steps, row] {
                if (dealsWave) wave();
                if (steps.ended) steps.ended(f, row);
            };
            if (last) end = f.finisher(end);
            f.play(anim, std::move(end));
            // Runs after the row is positioned and playing, so the steps can tween relative to the
            // animation's current y and alpha.
            if (steps.placed) steps.placed(f, anim, row);
        });
    }
}

// Returns at once while the sequence plays on; the scheduled callbacks keep their own copies of f.
// The member must be one that timedEventTable knows, or done is left without a row to call it.
bool runTable(BattleScreen& g, BattleUnit& u, ActionDone done, int member, MemberSteps steps = {}) {
    SpecialFiring f(g, u, std::move(done));
    const TimedEventTable& table = timedEventTable(member);
    OpponentWave wave(f, table.ownAttribute);
    // The opening steps count their time from this call, not from the table's startMs, so the two
    // have to be matched by hand.
    if (steps.before) steps.before(f);
    playTable(f, wave, table, steps);
    return true;
}

// --- 67: a whirl shrinks, a leaf burst, then five gusts ---

void whirlAndLeaves(const SpecialFiring& f) {
    // The whirl takes 900 ms and the leaves 300 more, which ends the opening at 1200, exactly the
    // startMs of this member's table.
    const platform::Point c = f.stageCentre();
    auto whirl = f.image(*f.screen.layers().effectGroup, "image/document/special/wind2/7.png", c.x,
                         c.y, 1, 1, 0, 0);
    f.to(whirl, {{"alpha", 1}}, 180);
    // The fade waits 630 ms and lasts 270, ending at 900 together with the shrinking and the
    // removal.
    f.to(whirl, {{"alpha", 0}}, 270, 630);
    f.to(whirl, {{"xScale", 0.1}, {"yScale", 0.1}, {"rotation", 180}}, 900);
    f.removeAt(900, whirl);
    f.at(900, [f] {
        const platform::Point centre = f.stageCentre();
        auto leaves = f.image(*f.screen.layers().effectGroup, "image/document/special/wind2/8.png",
                              centre.x, centre.y, 0.1, 0.1, 0, 0);
        f.to(leaves, {{"alpha", 1}}, 60);
        f.to(leaves, {{"alpha", 0}}, 240, 60);
        f.to(leaves, {{"xScale", 3}, {"yScale", 3}}, 300);
        f.removeAt(300, leaves);
        f.screen.shots().setParticle(
            *f.screen.layers().effectGroup, leaves,
            {weaponPath("leaf_1"), weaponPath("leaf_2"), weaponPath("leaf_3")}, 10, 500, {200}, 360,
            1);
    });
}

bool whirlwind(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 67, {.before = whirlAndLeaves});
}

// --- 69: seven stars rise, then light under a rising white ---

void risingStars(const SpecialFiring& f) {
    // The stars all start at the user and differ in how long they take to light up, which staggers
    // their rise by 200 ms.
    for (int i = 1; i <= 7; ++i) {
        auto star = f.group(*f.screen.layers().effectGroup, f.user->x, f.user->y);
        // The picture spins inside its group, so the group can be moved and faded without
        // disturbing the spin.
        auto img = f.weapon(*star, "34_1", 0, 0, 0.75 * f.d);
        f.spin(img, 250);
        f.screen.shots().setParticle(*f.screen.layers().effectGroup, star, {weaponPath("34_1")}, 10,
                                     500, {50}, 90, 0.25);
        star->alpha = 0;
        // Star 1 is lit at 300 ms and star 7 at 1500. Each then rises for 600 ms, fades for 500
        // and is removed, so they are gone at 1400 and 2600.
        const double in = 100 + 200.0 * i;
        f.to(star, {{"alpha", 1}}, in);
        f.at(in, [f, star] {
            const platform::Point top = stagePoint(f, 160, 75);
            f.to(star, {{"x", top.x}, {"y", top.y}}, 600);
            f.to(star, {{"alpha", 0}}, 500, 600);
            f.removeAt(1100, star);
        });
    }
}

// Gives the endlessly looping row 1 its end; row 2 plays once and needs no step.
void starLight(const SpecialFiring& f, const std::shared_ptr<FrameAnim>& anim, int row) {
    if (row != 1) return;
    f.from(anim, {{"alpha", 0}}, 300);
    // Row 1 is placed at 2100, so this fade starts at 3700, 200 ms after row 2 has appeared. The
    // white veil below is removed at the same moment, at full strength.
    f.to(anim, {{"alpha", 0}}, 300, 1600);
    f.removeAt(1900, anim);
    auto white = f.veil(255, 255, 255, 200, 0);
    f.to(white, {{"alpha", 1}}, 1600);
    f.removeAt(1600, white);
}

bool starryNight(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 69, {.before = risingStars, .placed = starLight});
}

// --- 71: a dark gate under a rising veil, seven shapes rising from below ---

void darkShapes(const SpecialFiring& f, const std::shared_ptr<FrameAnim>& anim, int row) {
    // The numbers are positions in kDarkGate: 2 is the looping animation and 3 to 9 are the rising
    // shapes. Rows 1 and 10 play once and are left alone.
    if (row == 2) {
        f.from(anim, {{"alpha", 0}}, 300);
        f.removeAt(2100, anim);
        auto veil = f.veil(60, 0, 60, 200, 0);
        f.to(veil, {{"alpha", 1}}, 2200);
        f.removeAt(2200, veil);
    } else if (row >= 3 && row <= 9) {
        // Drawn anew for each shape, so seven shapes placed at the same moment drift apart. The
        // turn is a multiple of 5 from -15 to 15 degrees.
        const double rise = static_cast<double>(f.draw(1500, 1800));
        const double turn = static_cast<double>(f.draw(-3, 3)) * 5;
        // The rise is not multiplied by the direction sign, as this table's rows are not signed
        // either: the shapes go up for both sides.
        f.to(anim, {{"y", anim->y - 300}, {"rotation", turn}}, rise, 200, Easing::InQuad);
        f.to(anim, {{"alpha", 0}}, 200, 200 + rise);
        // 200 ms of waiting, the rise and 200 ms of fading: a rise of 1500 gives a removal at 1900
        // after placing.
        f.removeAt(400 + rise, anim);
    }
}

bool darkGate(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 71, {.placed = darkShapes});
}

// --- 73: knives; after the seventh, three blades cross ---

void bladeB(const SpecialFiring& f, double side, double turn1, double turn2, double endY) {
    // This is where the first blade stands after 400 ms, when both side blades are started, so
    // they seem to split off from it.
    const platform::Point from = stagePoint(f, 160, 240 + 130 * f.d);
    auto blade = f.weapon(*f.screen.layers().effectGroup, "60_1", from.x, from.y, f.d);
    // Side is 1 or -1 and picks the direction of the swing; with the sign d the whole figure turns
    // about the centre for the other side.
    const platform::Point mid = stagePoint(f, 160 + side * 70 * f.d, 240 + 150 * f.d);
    const platform::Point end = stagePoint(f, 160, 240 + endY * f.d);
    f.to(blade, {{"x", mid.x}, {"y", mid.y}, {"rotation", turn1}}, 300, 0, Easing::OutCirc);
    f.to(blade, {{"x", end.x}, {"y", end.y}, {"rotation", turn2}, {"alpha", 0}}, 100, 300);
    f.removeAt(400, blade);
}

// The first blade spins from 80 to 130 away from the centre in 400 ms, drifts to 150 by 700 and
// fades while moving back to 110 by 800. The side blades start at 400 and last 400, so all three
// vanish together.
void crossingBlades(const SpecialFiring& f) {
    const platform::Point a = stagePoint(f, 160, 240 + 80 * f.d);
    auto blade = f.weapon(*f.screen.layers().effectGroup, "60_1", a.x, a.y, f.d);
    f.to(blade, {{"y", stagePoint(f, 160, 240 + 130 * f.d).y}, {"rotation", 720}}, 400, 0,
         Easing::OutCirc);
    f.to(blade, {{"y", stagePoint(f, 160, 240 + 150 * f.d).y}}, 300, 400);
    f.to(blade, {{"y", stagePoint(f, 160, 240 + 110 * f.d).y}, {"alpha", 0}}, 100, 700);
    f.removeAt(800, blade);
    f.at(400, [f] {
        bladeB(f, 1, -35, -15, 90);
        bladeB(f, -1, 35, 15, 110);
    });
}

// Runs after the wave of row 7. Done does not wait for the blades; it hangs on the end of the
// table's last row.
void knifeEnd(const SpecialFiring& f, int row) {
    if (row == 7) crossingBlades(f);
}

bool knifeFlurry(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 73, {.ended = knifeEnd});
}

// --- 75: thrusts; the first and the last lunge up the screen ---

void thrustSteps(const SpecialFiring& f, const std::shared_ptr<FrameAnim>& anim, int row) {
    // Read from the table so that the closing lunge follows the last row if rows are added; the
    // number must match the one given to runTable.
    const int rows = static_cast<int>(timedEventTable(75).rows.size());
    if (row == 1 || row == rows) {
        // For d = 1 the first row moves from y offset 150 to -25 and the last from 50 to -200; for
        // d = -1 both go down the screen instead.
        const double by = row == 1 ? 175 : 250;
        f.to(anim, {{"y", anim->y - by * f.d}}, 400, 0, Easing::InExpo);
        return;
    }
    // The remaining rows dart in from 150 behind their place within 50 ms and fade in the next 50,
    // so each is seen for about 100 ms however long its frames run.
    f.from(anim, {{"y", anim->y + 150 * f.d}, {"alpha", 0}}, 50);
    f.to(anim, {{"alpha", 0}}, 50, 50);
}

bool thrusts(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 75, {.placed = thrustSteps});
}

// --- 77: a slash storm, no extra steps ---

bool slashStorm(BattleScreen& g, BattleUnit& u, ActionDone done) {
    return runTable(g, u, std::move(done), 77);
}

// The number in each name is the member its function passes to runTable. A new member needs an
// entry here as well as a table and a case in timedEventTable.
constexpr std::array kInstalls{
    ScriptInstall{"data.special.67", whirlwind}, ScriptInstall{"data.special.69", starryNight},
    ScriptInstall{"data.special.71", darkGate},  ScriptInstall{"data.special.73", knifeFlurry},
    ScriptInstall{"data.special.75", thrusts},   ScriptInstall{"data.special.77", slashStorm},
};

}  // namespace

const ScriptFamilyTable& timedEventSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::TimedEventSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
