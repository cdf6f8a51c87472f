#pragma once

// What every boss attack shares: one run per call of func (the boss, its done called once,
// the draws), the anchor cell of the body, offsets in cells as they act on the screen, the
// turn's parity, shots counted until the last has ended, and the ring of twenty points.
//
// Offsets, scales and rotations given to these helpers are screen values for the boss: the
// side sign is already in them, nothing is turned again. Every range module carries
// bossAttackRange() of the script catalogue; the registry gives it to them.
//
// A module body, in short:
//   bool attack(BattleScreen& g, BattleUnit& u, ActionDone done) {
//       BossRun run(g, u, std::move(done));
//       auto count = shotCount(run.orFinish(nullptr));     // done when the last shot ends
//       count->add(1);                                     // counted before it can end
//       auto shot = run.shotImage("184_1", -0.5);
//       run.fly(shot, {0.5, 4}, ShotTurn::aimedPlus(90), 4, count);
//       return true;
//   }

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/framereel.h"
#include "core/script_registry.h"
#include "data/attack/attack_run.h"
#include "platform/display.h"
#include "screens/battle/battle_screen.h"

namespace game {

// A point in cells from the centre of the boss's picture: x to the right, y down the screen.
struct CellOffset {
    double x = 0;
    double y = 0;
};

// The lower-left cell of the boss's 2 x 2 body: posXY of its centre gives the upper-left one.
CellPos anchorCell(const BattleScreen& screen, const BattleUnit& boss);
// The offset in px on the screen.
platform::Point screenOffset(const BattleScreen& screen, CellOffset at);
// turn mod 2 = 1; turn 1 is odd.
bool oddTurn(const BattleScreen& screen);

// How a shot is turned: a fixed rotation, or the aimed angle in degrees plus a constant.
struct ShotTurn {
    bool aimed = false;
    double degrees = 0;
    static ShotTurn fixed(double deg) { return {false, deg}; }
    static ShotTurn aimedPlus(double deg) { return {true, deg}; }
};

// The shots of an attack not yet ended. Count every shot of a volley (add) before the first
// can end; each shot's end takes one off (end); when the count comes back to 0 `then` runs,
// once. A volley that holds one count for itself while it launches (add(1) first, end() after
// the last launch) ends at once when it launched nothing.
class ShotCount {
  public:
    explicit ShotCount(std::function<void()> then) : then_(std::move(then)) {}
    void add(int n = 1) { left_ += n; }
    void end();
    int left() const { return left_; }

  private:
    int left_ = 0;
    bool ran_ = false;
    std::function<void()> then_;
};
using ShotCountPtr = std::shared_ptr<ShotCount>;
ShotCountPtr shotCount(std::function<void()> then);

// One boss attack, from the call of func to its done. Copies share the same done.
class BossRun {
  public:
    BossRun(BattleScreen& screen, BattleUnit& boss, ActionDone done);

    BattleScreen& screen;
    UnitPtr boss;
    // Delays, tweens and sprites (its sign is -1: give it values as a party unit would).
    AttackRun run;

    // The boss still on the field and not fallen.
    bool standing() const { return boss->living(); }
    // Calls done the first time only.
    void finish() const;
    bool finished() const;
    // fn when the boss still stands, otherwise done: a boss that fell during its own attack is
    // neither moved nor written back, the rest of the attack is skipped. nullptr: just done.
    std::function<void()> orFinish(std::function<void()> fn) const;
    // After ms (visit-scoped): orFinish(fn).
    void next(double ms, std::function<void()> fn) const;

    // A draw from lo to hi, both included, through the screen's one random source.
    long long draw(long long lo, long long hi) const;
    CellPos anchor() const { return anchorCell(screen, *boss); }
    bool odd() const { return oddTurn(screen); }

    // "image/document/weapon/<name>.png" in the boss's group at its centre, scaled on both
    // axes by the screen scale.
    std::shared_ptr<platform::Image> shotImage(std::string_view name, double scale) const;
    // A frame animation of weapon frames in the boss's group at its centre, started.
    std::shared_ptr<FrameAnim> shotAnim(const std::vector<std::string>& frames, int fps, int loop,
                                        double scale) const;

    // Aims the shot at the point with getGridTarget, turns it and flies it with
    // linearMovement (one hit, "avoid"); its end takes one off the count, which must already
    // include it. A point at (0, 0) ends after the first step.
    void fly(const platform::ObjectPtr& shot, CellOffset at, ShotTurn turn, double step,
             const ShotCountPtr& count) const;

  private:
    struct Done;
    std::shared_ptr<Done> done_;
};

// The twenty ring points in firing order: the right side downward, the bottom from right to
// left, the left side upward.
const std::array<CellOffset, 20>& ringPoints();

// Makes one ring shot in the boss's group (its scale included; the ring turns it to 180).
using RingShotMaker = std::function<platform::ObjectPtr(const BossRun&)>;

// For each ring point in order a draw from 1 to oneIn; a 1 makes the shot and flies it at
// once at `step`, rotation 180. `then` runs when the last fired shot has ended, or at once
// after the last draw when none fired. Gives the number fired.
int ringVolley(const BossRun& run, int oneIn, double step, const RingShotMaker& make,
               std::function<void()> then);

}  // namespace game
