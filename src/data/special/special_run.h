#pragma once

// What every special-move script shares: one SpecialFiring per call of func holds the user,
// its direction sign d, its record and its done, and gives the script
//   - offsets turned for the user's side and the user's cell (a boss's top-left cell);
//   - the dealing calls by the specials' conventions (damage "avoid", heals and support
//     floored, SP, status effects by name, revives), each skipped once the user no longer
//     stands, once done has run, or for a fallen target;
//   - delays that complete even when the sprite they are for is gone, and tweens whose
//     completions do nothing once their sprite was removed;
//   - the flash veil, frame animations, still images, spins and filters;
//   - draws in closed ranges from the game's one random source;
//   - the three completion schemes under the done-exactly-once rule.
//
// Values given to the drawing helpers are used as they stand: where a value carries the sign,
// the script multiplies it by d itself (f.d * 50), so every call reads like the member's row.
//
// The fallen user: a unit can fall to a blow reflected back at it while its special plays (an
// enemy leaves the field, a party unit stays downed on its cell). From then on nothing more is
// dealt, its shots still in flight are taken off, and done is called once on the next frame, so
// no launch skipped and no shot that never reports its end can hold the battle.
//
// A module body, in short:
//   bool healAll(BattleScreen& g, BattleUnit& u, ActionDone done) {
//       SpecialFiring f(g, u, std::move(done));
//       for (const UnitPtr& a : f.livingAllies()) f.heal(a, a->maxhp * f.record.power);
//       f.finishAfter(500);                       // a delay of the whole length
//       return true;
//   }
// Shots:   auto count = f.shots(3);  ...each shot's end: count->end();   // done at 0
// Effects: f.play(anim, f.finisher([f] { ...deal the last effect... }));

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw_kit.h"
#include "core/framereel.h"
#include "core/script_registry.h"
#include "platform/display.h"
#include "platform/easing.h"
#include "rules/special_data.h"
#include "screens/battle/battle_screen.h"

namespace game {

using CellOffsets = std::vector<BattleScreen::Offset>;

// +1 for a party unit, -1 for an enemy or boss.
double directionSign(const BattleUnit& unit);
// Both components times d: an enemy's pattern is the party pattern turned 180 degrees.
BattleScreen::Offset turned(BattleScreen::Offset o, double d);
CellOffsets turned(std::span<const BattleScreen::Offset> offsets, double d);

// "image/document/weapon/<name>.png".
std::string weaponPath(std::string_view name);
// "image/document/special/<set>/<n>.png" for n from first to last.
std::vector<std::string> specialFrames(std::string_view set, int first, int last);
// "image/document/weapon/<name>_<n>.png" for n from first to last.
std::vector<std::string> weaponFrames(std::string_view name, int first, int last);
// When a once-animation of frameCount frames at fps ticks per frame ends and calls its end:
// (frameCount + 1) x fps ticks of 1/60 s.
double animEndMs(int frameCount, int fps);

// Outstanding shots: set to their number before the first launch, lowered by each shot's end;
// its action runs once, when the count reaches zero (also when several end in one frame).
class ShotCounter {
  public:
    ShotCounter(int n, std::function<void()> then) : left_(n), then_(std::move(then)) {}
    void add(int n = 1) { left_ += n; }
    void end();
    int left() const { return left_; }

  private:
    int left_;
    bool ran_ = false;
    std::function<void()> then_;
};
using ShotCounterPtr = std::shared_ptr<ShotCounter>;

// One firing of a special, from the call of func to its done. Copies share the same done and
// may be captured by value in delays and completions.
class SpecialFiring {
  public:
    SpecialFiring(BattleScreen& screen, BattleUnit& user, ActionDone done);

    BattleScreen& screen;
    UnitPtr user;
    double d;              // direction sign
    SpecialRecord record;  // getSpecialData of the user's special

    // --- the user and its targets ---
    // The user still on the field with hp above 0: it may still deal.
    bool standing() const;
    // The cell that holds the user's point; for a boss its top-left cell.
    CellPos cell() const;
    BattleScreen::Offset turn(BattleScreen::Offset o) const { return turned(o, d); }
    CellOffsets turn(std::span<const BattleScreen::Offset> offsets) const {
        return turned(offsets, d);
    }
    // enemyAll / fellowAll as listed (a boss once per cell in the window, fallen party units
    // among the allies), and the same with only those whose hp is above 0.
    UnitList opponents() const;
    UnitList allies() const;
    UnitList livingOpponents() const;
    UnitList livingAllies() const;
    // getRelativeTarget / getRelativeFellow at an offset used as given (turn it first when
    // the member multiplies it by d).
    UnitPtr opponentAt(BattleScreen::Offset o) const;
    UnitPtr allyAt(BattleScreen::Offset o) const;

    // --- dealing: nothing once the user is gone or done has run, nothing to a fallen target ---
    // damageFunc(target, user, amount, atb, "avoid").
    void hit(const UnitPtr& target, double amount, int atb) const;
    // The direct hit: the user's attack x power with the special's atb.
    void strike(const UnitPtr& target) const;
    // The user's normal hit on the opponents at the offsets (listAttackFunc, "avoid").
    void cellsNormal(const CellOffsets& offsets) const;
    // attack x power with the special's atb on the opponents at the offsets (listAttackFuncB).
    void cellsScaled(const CellOffsets& offsets) const;
    // skillPostFunc "heal" with floor(amount).
    void heal(const UnitPtr& ally, double amount) const;
    // skillPostFunc "AttackSupport" with floor(amount) for turns.
    void support(const UnitPtr& ally, double amount, int turns) const;
    // skillPostFunc "AllRecover".
    void cure(const UnitPtr& ally) const;
    // addSP.
    void addSP(const UnitPtr& ally, double n) const;
    // "set" + name (an entry of kAbnormalityList) with (target, turns, plus): true when it took.
    bool status(std::string_view name, const UnitPtr& target, int turns, double plus) const;
    // The record's abn for its turn with its power as plus.
    bool recordStatus(const UnitPtr& target) const;
    void supportEffect(const UnitPtr& unit) const;
    void skillEffect(const UnitPtr& unit) const;
    // reviveFunc on a fallen party unit; then runs after its revive effect.
    void revive(const UnitPtr& fallen, double rate, std::function<void()> then) const;
    // enemyRevive ("first" or "all"): false when nobody can come back.
    bool reviveEnemies(std::string_view which, double rate, std::function<void()> then) const;

    // --- completion, exactly once ---
    void finish() const;
    bool finished() const;
    // A delay of the whole length: done at ms.
    void finishAfter(double ms) const;
    // For the end callback of the effect that deals last: runs last (when given and the firing
    // is still on) and then done.
    std::function<void()> finisher(std::function<void()> last = nullptr) const;
    // n outstanding shots; done when the last has ended. n = 0 finishes at once.
    ShotCounterPtr shots(int n) const;
    // A shot of the firing, from its making to its end: taken off should the user fall
    // meanwhile.
    void track(const platform::ObjectPtr& shot) const;

    // --- time ---
    // fn after ms on the screen's visit-scoped clock: completes whatever became of the
    // sprites meanwhile.
    void at(double ms, std::function<void()> fn) const;
    // The same, skipped once the user is gone or done has run (for steps that deal).
    void dealAt(double ms, std::function<void()> fn) const;

    // --- drawing (values as the member states them; multiply by d where it carries it) ---
    DrawEnv env() const;
    // The stage centre in map space: x 160, y = 240 minus the map's scroll.
    platform::Point stageCentre() const;
    std::shared_ptr<platform::Image> image(platform::Group& parent, std::string_view path, double x,
                                           double y, double xScale, double yScale,
                                           double rotation = 0, double alpha = 1) const;
    std::shared_ptr<platform::Image> weapon(platform::Group& parent, std::string_view name,
                                            double x, double y, double scale, double rotation = 0,
                                            double alpha = 1) const;
    std::shared_ptr<platform::Group> group(platform::Group& parent, double x, double y) const;
    // A frame animation of the paths inserted into parent, not started: animTimer 0, frame 0,
    // fps ticks per frame, loop (1 once, 0 for ever), maxFrame the number of paths.
    std::shared_ptr<FrameAnim> anim(platform::Group& parent, const std::vector<std::string>& paths,
                                    int fps, int loop, double x, double y, double xScale,
                                    double yScale) const;
    // Starts it; a once-animation is removed after its last frame and onEnd runs then, at
    // animEndMs. An animation removed before that never calls onEnd.
    void play(const std::shared_ptr<FrameAnim>& anim, std::function<void()> onEnd = nullptr) const;
    // The flash veil: 420 x 580 in frontEffectGroup centred on the stage, filled with the
    // RGBA colour, at the given alpha.
    std::shared_ptr<platform::Rect> veil(double r, double g, double b, double a,
                                         double alpha = 0) const;
    // The usual shape over T: in over 0.2 T, out over 0.6 T, 0.2 T at alpha 0, removed.
    std::shared_ptr<platform::Rect> usualVeil(double r, double g, double b, double a,
                                              double totalMs) const;
    // A visit-scoped tween; then runs at its end only while obj still exists.
    void to(const platform::ObjectPtr& obj, DisplayProps props, double time, double delay = 0,
            platform::Easing easing = platform::Easing::Linear,
            std::function<void()> then = nullptr) const;
    // Props tweened from the given values to the object's own.
    void from(const platform::ObjectPtr& obj, DisplayProps props, double time, double delay = 0,
              platform::Easing easing = platform::Easing::Linear,
              std::function<void()> then = nullptr) const;
    // Removes obj at ms when it still exists.
    void removeAt(double ms, const platform::ObjectPtr& obj) const;
    // Turns obj endlessly by 360 degrees every ms.
    void spin(const platform::ObjectPtr& obj, double ms) const;

    // --- draws, both ends included, through the screen's one random source ---
    long long draw(long long lo, long long hi) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// Removes the object when it still exists (a removed object has lost its width).
void removeIfShown(const platform::ObjectPtr& obj);
void hueFilter(platform::DisplayObject& obj, double angle);
void exposureFilter(platform::DisplayObject& obj, double exposure);
void invertFilter(platform::DisplayObject& obj);

}  // namespace game
