#pragma once

// What an attack script needs of one run: the acting unit, its side sign, delays counted from
// the call of func, strikes and its sprites.
//
// The steps keep their times whatever becomes of the attacker: one felled during its own attack
// (by a reflected blow) still deals its remaining strikes and is done at its time. A downed
// party unit stays on its cell and goes on as if it stood; an enemy felled leaves the field, so
// it finds no cell and nobody in range any more, and its shots go with its group.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/framereel.h"
#include "core/script_registry.h"
#include "platform/display.h"
#include "platform/easing.h"
#include "platform/tween.h"
#include "screens/battle/battle_screen.h"

namespace game {

class AttackRun;

// The nearest opponent in range and the rotation that turns artwork drawn pointing up (ahead
// of a party unit) toward it, in degrees within (-180, 180].
struct Aim {
    NearTarget near;
    double angle = 0;
};
Aim aimAtNearest(const AttackRun& r);

class AttackRun {
  public:
    AttackRun(BattleScreen& onScreen, BattleUnit& acting);

    BattleScreen& screen;
    UnitPtr unit;
    double sign;  // +1 for a party unit, -1 for the others

    double s(double v) const { return v * sign; }
    // False once the unit has left the field (an enemy felled); a downed party unit stays on.
    bool onField() const { return unit->exists(); }

    // Every step that must happen waits on the screen's visit-scoped delays, never on a tween
    // of a sprite or of the unit: those stop when their object is removed.
    void at(double ms, std::function<void()> fn) const;
    // done, once, at its time, whatever became of the unit meanwhile.
    void finish(double ms, ActionDone done) const;
    // Every opponent on the reached cells at that moment.
    void wholeRange(double ms) const;
    // The units on the cells at these offsets, as a party unit uses them (turned by the sign).
    void cells(double ms, std::vector<BattleScreen::Offset> offsets) const;
    // The same, as they stand on the screen for both sides.
    void screenCells(double ms, std::vector<BattleScreen::Offset> offsets) const;
    void removeAt(double ms, const platform::ObjectPtr& obj) const;
    // Sets the unit back to its point and scales of now, at ms: its return never rests on
    // the tweens that moved it.
    void restoreUnitAt(double ms) const;

    // "image/document/weapon/<name>.png" at the signed point, scaled by the signed scale.
    std::shared_ptr<platform::Image> weapon(platform::Group& parent, std::string_view name,
                                            double x, double y, double scale,
                                            double rotation = 0) const;
    std::shared_ptr<platform::Image> image(platform::Group& parent, std::string_view path, double x,
                                           double y, double scale, double rotation = 0) const;
    // A frame animation of weapon frames in the parent at the signed point and scale, not yet
    // started.
    std::shared_ptr<FrameAnim> anim(platform::Group& parent, const std::vector<std::string>& frames,
                                    int fps, int loop, double x, double y, double scale) const;
    void play(const std::shared_ptr<FrameAnim>& anim) const;
    // An endless animation of weapon frames in the unit at (0, 0), at one scale for both sides,
    // started.
    std::shared_ptr<FrameAnim> playing(const std::vector<std::string>& frames, int fps,
                                       double scale) const;
    std::shared_ptr<platform::Group> group(platform::Group& parent, double x, double y) const;

    // A decorative tween starting `delay` ms after now; its values are taken as given.
    void to(const platform::ObjectPtr& obj, std::map<std::string, double> props, double time,
            double delay = 0, platform::Easing easing = platform::Easing::Linear) const;
    // Props tweened from the given values to the object's own.
    void from(const platform::ObjectPtr& obj, std::map<std::string, double> props, double time,
              double delay = 0, platform::Easing easing = platform::Easing::Linear) const;
};

// Counts the parts of an attack down and calls done with the last.
struct Countdown {
    int left;
    ActionDone done;
    void operator()() {
        if (--left == 0) done();
    }
};
using CountPtr = std::shared_ptr<Countdown>;
CountPtr countdown(int n, ActionDone done);

// The 16 frames of the e_b impact.
const std::vector<std::string>& impactFrames();
// An impact played once in the effect layer at a point: the target (if any) hit at 200, the
// animation grown to 0.75 over 300 ms when asked, faded over 200 ms and done at 500.
void impactOn(const AttackRun& r, const std::vector<std::string>& frames, platform::Point at,
              double scale, double rotation, bool grow, UnitPtr target, ActionDone done);

}  // namespace game
