/*
 * Runs the shared mechanics of one special move: aiming, dealing, timing, drawing and reporting
 * the end. A SpecialFiring can be copied freely into delays and callbacks, because its copies hold
 * one State through a shared pointer and so agree on whether done has run. The constructor also
 * registers a per-frame check that ends the firing if the user falls. Dealing calls test the user,
 * the finished flag and usually the target at the moment they run, so a late callback becomes
 * harmless after the end. The ways to complete, by delay, effect end or shot count, lead to
 * finish(), which lets only the first call through.
 */
#include "data/special/special_run.h"

#include <cmath>
#include <utility>

#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/script_contract.h"

namespace game {

double directionSign(const BattleUnit& unit) {
    return sideSign(unit);
}

BattleScreen::Offset turned(BattleScreen::Offset o, double d) {
    // Only the sign of d counts, so the result stays in whole cells: with d = -1 the offset (2,
    // -1) becomes (-2, 1), and d = 0 counts as positive.
    const int s = d < 0 ? -1 : 1;
    return {s * o.x, s * o.y};
}

CellOffsets turned(std::span<const BattleScreen::Offset> offsets, double d) {
    CellOffsets out;
    out.reserve(offsets.size());
    for (const BattleScreen::Offset& o : offsets) out.push_back(turned(o, d));
    return out;
}

std::string weaponPath(std::string_view name) {
    return "image/document/weapon/" + std::string(name) + ".png";
}

std::vector<std::string> specialFrames(std::string_view set, int first, int last) {
    std::vector<std::string> out;
    // Both ends are included: 1 to 3 gives three paths, and a last below first gives an empty
    // list.
    for (int n = first; n <= last; ++n)
        out.push_back("image/document/special/" + std::string(set) + "/" + std::to_string(n) +
                      ".png");
    return out;
}

std::vector<std::string> weaponFrames(std::string_view name, int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(weaponPath(std::string(name) + "_" + std::to_string(n)));
    return out;
}

double animEndMs(int frameCount, int fps) {
    // Ten frames at 3 ticks each give 11 * 3 = 33 ticks, which is 550 ms. A step timed to the end
    // of an animation has to count that extra frame.
    return (frameCount + 1) * fps * 1000.0 / 60.0;
}

void ShotCounter::end() {
    // The count drops on every call, even after the action has run. With three shots the calls
    // leave 2, 1 and 0, and the third runs the action; a fourth leaves -1 and stops at ran_.
    // Raising the count again with add() does not re-arm it.
    if (--left_ > 0 || ran_) return;
    // Set before the call, so an action that reaches end() again cannot run itself twice.
    ran_ = true;
    if (then_) then_();
}

void removeIfShown(const platform::ObjectPtr& obj) {
    if (obj && obj->exists()) obj->removeSelf();
}

void hueFilter(platform::DisplayObject& obj, double angle) {
    obj.setFilter(platform::FilterKind::Hue);
    obj.filter.angle = angle;
}

void exposureFilter(platform::DisplayObject& obj, double exposure) {
    obj.setFilter(platform::FilterKind::Exposure);
    obj.filter.exposure = exposure;
}

void invertFilter(platform::DisplayObject& obj) {
    obj.setFilter(platform::FilterKind::Invert);
}

// The part of a firing that its copies must share. If called were a plain member of SpecialFiring,
// each captured copy would have its own flag and done could run more than once.
struct SpecialFiring::State {
    ActionDone done;
    bool called = false;
    // Handle of the per-frame check; -1 means none is registered.
    int watcher = -1;
    // Weak references, so that tracking a shot does not keep its object alive.
    std::vector<platform::WeakObject> shots;
};

// The unit must already be owned by a shared_ptr, since shared_from_this() throws otherwise.
// Direction and record are taken once here, while attack is read from the user at each blow.
SpecialFiring::SpecialFiring(BattleScreen& onScreen, BattleUnit& acting, ActionDone done)
    : screen(onScreen),
      user(std::static_pointer_cast<BattleUnit>(acting.shared_from_this())),
      d(directionSign(acting)),
      record(getSpecialData(acting.special)),
      state_(std::make_shared<State>(State{std::move(done), false, -1, {}})) {
    // The fallen user: checked once per frame, so done follows on the frame after the fall.
    state_->watcher = screen.visit().onFrame([self = *this](const platform::FrameEvent&) {
        if (!self.finished() && !self.standing()) self.finish();
    });
}

bool SpecialFiring::standing() const {
    return user->living();
}

CellPos SpecialFiring::cell() const {
    return screen.cellOf(*user);
}

namespace {

// Works on its own copy of the list and drops null and fallen entries. Order and repeats are kept,
// so a boss listed for several cells is still met several times by a loop over the result.
UnitList living(UnitList all) {
    std::erase_if(all, [](const UnitPtr& u) { return !u || !u->living(); });
    return all;
}

bool alive(const UnitPtr& u) {
    return u && u->living();
}

}  // namespace

UnitList SpecialFiring::opponents() const {
    return screen.targets().enemyAll(*user);
}

UnitList SpecialFiring::allies() const {
    return screen.targets().fellowAll(*user);
}

UnitList SpecialFiring::livingOpponents() const {
    return living(opponents());
}

UnitList SpecialFiring::livingAllies() const {
    return living(allies());
}

UnitPtr SpecialFiring::opponentAt(BattleScreen::Offset o) const {
    return screen.targets().getRelativeTarget(user.get(), o.x, o.y);
}

UnitPtr SpecialFiring::allyAt(BattleScreen::Offset o) const {
    return screen.targets().getRelativeFellow(user.get(), o.x, o.y);
}

void SpecialFiring::hit(const UnitPtr& target, double amount, int atb) const {
    // The target is tested at each blow, so in a series of hits those after the fatal one are
    // skipped. A null target is accepted and ignored, which lets a lookup result be passed
    // straight in.
    if (!standing() || finished() || !alive(target)) return;
    screen.damageFunc(target, user, amount, atb, "avoid");
}

void SpecialFiring::strike(const UnitPtr& target) const {
    // An attack of 200 with a power of 1.5 asks for 300 damage.
    hit(target, user->attack * record.power, record.atb);
}

// The offsets are passed on as given, so the caller turns them for the user's side first.
void SpecialFiring::cellsNormal(const CellOffsets& offsets) const {
    if (!standing() || finished()) return;
    screen.targets().listAttackFunc(user, offsets, "avoid");
}

void SpecialFiring::cellsScaled(const CellOffsets& offsets) const {
    if (!standing() || finished()) return;
    screen.targets().listAttackFuncB(user, offsets, "avoid", user->attack * record.power,
                                     record.atb);
}

void SpecialFiring::heal(const UnitPtr& ally, double amount) const {
    if (!standing() || finished() || !alive(ally)) return;
    // Rounded down to a whole amount: 33.7 heals 33.
    screen.services().skillPost("heal", ally, std::floor(amount), 2);
}

void SpecialFiring::support(const UnitPtr& ally, double amount, int turns) const {
    if (!standing() || finished() || !alive(ally)) return;
    screen.services().skillPost("AttackSupport", ally, std::floor(amount), turns);
}

void SpecialFiring::cure(const UnitPtr& ally) const {
    if (!standing() || finished() || !alive(ally)) return;
    screen.services().skillPost("AllRecover", ally, 0, 2);
}

void SpecialFiring::addSP(const UnitPtr& ally, double n) const {
    if (!standing() || finished() || !alive(ally)) return;
    screen.services().giveSP(ally, n);
}

bool SpecialFiring::status(std::string_view name, const UnitPtr& target, int turns,
                           double plus) const {
    // False therefore means either that the call was skipped or that the effect did not take.
    if (!standing() || finished() || !alive(target)) return false;
    return screen.services().setStatus(std::string(name), target, turns, plus);
}

bool SpecialFiring::recordStatus(const UnitPtr& target) const {
    return status(record.abn, target, record.turn, record.power);
}

void SpecialFiring::supportEffect(const UnitPtr& unit) const {
    // Asks only that the unit exists, so unlike the dealing calls this cue can also show on a
    // downed unit or after the firing has ended.
    if (unit && unit->exists()) screen.services().showCue("support", unit);
}

void SpecialFiring::skillEffect(const UnitPtr& unit) const {
    if (unit && unit->exists()) screen.services().showCue("skill", unit);
}

void SpecialFiring::revive(const UnitPtr& fallen, double rate, std::function<void()> then) const {
    // A fallen unit is expected here, so the test is exists() and not alive(). On an early return
    // then is dropped without being called; a script that finishes inside it needs another way to
    // finish when the unit is null or gone.
    if (!standing() || finished() || !fallen || !fallen->exists()) return;
    screen.services().reviveFunc(fallen, rate, std::move(then));
}

bool SpecialFiring::reviveEnemies(std::string_view which, double rate,
                                  std::function<void()> then) const {
    if (!standing() || finished()) return false;
    return screen.services().enemyRevive(std::string(which), rate, std::move(then));
}

// Ends the firing. The order matters: the flag goes up first, then shots and watcher are cleared,
// and done comes last, so anything that calls back into the firing from done finds it already
// closed.
void SpecialFiring::finish() const {
    if (state_->called) return;
    state_->called = true;
    // Shots are taken off only when the user has fallen; with the user standing, those still in
    // flight play on.
    if (!standing()) {
        // Their ends still count down, but nothing they pass over is struck any more.
        for (const platform::WeakObject& w : state_->shots)
            if (const auto shot = w.lock()) removeIfShown(shot);
    }
    state_->shots.clear();
    if (state_->watcher >= 0) {
        screen.visit().stopFrame(state_->watcher);
        state_->watcher = -1;
    }
    if (state_->done) state_->done();
}

bool SpecialFiring::finished() const {
    return state_->called;
}

void SpecialFiring::finishAfter(double ms) const {
    // The delay is not cancelled if the firing ends earlier; finish() then simply returns.
    at(ms, [self = *this] { self.finish(); });
}

std::function<void()> SpecialFiring::finisher(std::function<void()> last) const {
    return [self = *this, last = std::move(last)] {
        // Tests only the finished flag. With a fallen user last still runs, but the dealing calls
        // inside it skip themselves, and finish() follows in either case.
        if (last && !self.finished()) last();
        self.finish();
    };
}

ShotCounterPtr SpecialFiring::shots(int n) const {
    auto count = std::make_shared<ShotCounter>(n, [self = *this] { self.finish(); });
    // The counter is still returned for n = 0, so callers need no null check. A stray end() on it
    // goes to -1 and runs the action, which finish() ignores because the firing is already closed.
    if (n <= 0) finish();
    return count;
}

void SpecialFiring::track(const platform::ObjectPtr& shot) const {
    // Expired entries are swept on each addition, so a long volley does not pile up dead
    // references.
    std::erase_if(state_->shots, [](const platform::WeakObject& w) { return w.expired(); });
    state_->shots.emplace_back(shot);
}

void SpecialFiring::at(double ms, std::function<void()> fn) const {
    screen.visit().delay(ms, std::move(fn));
}

void SpecialFiring::dealAt(double ms, std::function<void()> fn) const {
    at(ms, [self = *this, fn = std::move(fn)] {
        // Checked when the delay runs out, not when it is set, so a user who falls in between
        // deals nothing.
        if (self.standing() && !self.finished()) fn();
    });
}

DrawEnv SpecialFiring::env() const {
    return screen.game.drawEnv();
}

platform::Point SpecialFiring::stageCentre() const {
    // Subtracting the scroll cancels it: with the map group at y = -100 the result is 340, which
    // lands at 240 on the stage. Without a map group the scroll counts as 0.
    return {160, 240 - (screen.layers().mapBaseGroup ? screen.layers().mapBaseGroup->y : 0)};
}

std::shared_ptr<platform::Image> SpecialFiring::image(platform::Group& parent,
                                                      std::string_view path, double x, double y,
                                                      double xScale, double yScale, double rotation,
                                                      double alpha) const {
    auto img = setImage(env(), parent, path);
    img->x = x;
    img->y = y;
    img->xScale = xScale;
    img->yScale = yScale;
    img->rotation = rotation;
    img->alpha = alpha;
    return img;
}

std::shared_ptr<platform::Image> SpecialFiring::weapon(platform::Group& parent,
                                                       std::string_view name, double x, double y,
                                                       double scale, double rotation,
                                                       double alpha) const {
    return image(parent, weaponPath(name), x, y, scale, scale, rotation, alpha);
}

std::shared_ptr<platform::Group> SpecialFiring::group(platform::Group& parent, double x,
                                                      double y) const {
    auto g = parent.newGroup();
    g->x = x;
    g->y = y;
    return g;
}

std::shared_ptr<FrameAnim> SpecialFiring::anim(platform::Group& parent,
                                               const std::vector<std::string>& paths, int fps,
                                               int loop, double x, double y, double xScale,
                                               double yScale) const {
    auto a = framereel::newAnim(env(), paths);
    parent.insert(a);
    a->animTimer = 0;
    a->frame = 0;
    a->fps = fps;
    a->loop = loop;
    // Taken from the list, so the frame count cannot disagree with the paths loaded.
    a->maxFrame = static_cast<int>(paths.size());
    a->x = x;
    a->y = y;
    a->xScale = xScale;
    a->yScale = yScale;
    return a;
}

void SpecialFiring::play(const std::shared_ptr<FrameAnim>& a, std::function<void()> onEnd) const {
    // The ticker runs on the animation itself and stops when it is removed with its layer.
    transSimpleAnimationFunc(screen.game.platform.tweens(), a, std::move(onEnd));
}

std::shared_ptr<platform::Rect> SpecialFiring::veil(double r, double g, double b, double a,
                                                    double alpha) const {
    const platform::Point c = stageCentre();
    // The size reaches past the centre by 210 to each side and 290 up and down. The fill's own
    // alpha a and the object's alpha are separate: tweens move the second, while the first limits
    // how dense the colour gets.
    auto rect = screen.layers().frontEffectGroup->newRect(c.x, c.y, 420, 580);
    rect->setFillColor(r, g, b, a);
    rect->alpha = alpha;
    return rect;
}

std::shared_ptr<platform::Rect> SpecialFiring::usualVeil(double r, double g, double b, double a,
                                                         double totalMs) const {
    auto rect = veil(r, g, b, a);
    to(rect, {{"alpha", 1}}, 0.2 * totalMs);
    // The delay equals the length of the fade in, so the two tweens do not overlap. For 1000 ms
    // the veil rises until 200, fades until 800 and is removed at 1000.
    to(rect, {{"alpha", 0}}, 0.6 * totalMs, 0.2 * totalMs);
    removeAt(totalMs, rect);
    return rect;
}

void SpecialFiring::to(const platform::ObjectPtr& obj, DisplayProps props, double time,
                       double delay, platform::Easing easing, std::function<void()> then) const {
    screen.visit().to(obj, tween(std::move(props), time, delay, easing, std::move(then)));
}

void SpecialFiring::from(const platform::ObjectPtr& obj, DisplayProps props, double time,
                         double delay, platform::Easing easing, std::function<void()> then) const {
    screen.visit().from(obj, tween(std::move(props), time, delay, easing, std::move(then)));
}

void SpecialFiring::removeAt(double ms, const platform::ObjectPtr& obj) const {
    at(ms, remover(obj));
}

void SpecialFiring::spin(const platform::ObjectPtr& obj, double ms) const {
    // kept: the spin lives as long as its sprite, which the effect removes
    repeatMotion(screen.game.platform.tweens(), obj, ms, {{"rotation", 360}});
}

long long SpecialFiring::draw(long long lo, long long hi) const {
    return screen.services().scriptDrawIn(lo, hi);
}

}  // namespace game
