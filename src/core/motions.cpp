/*
 * Runs endless motions as chains of tweens in which the completion of one leg starts the next.
 * repeatMotion, repeatMotionB and roopMotion first record the object's current values in its vars
 * and begin after a 1 ms wait; flashing records nothing and begins at once. Legs hold the object
 * weakly and stop when it is no longer alive. They hold the Tweens by reference, so it must
 * outlive the motions.
 */
#include "core/motions.h"

#include <array>

namespace game {

namespace {

using platform::ObjectPtr;
using platform::TweenParams;

constexpr std::array<const char*, 6> kRestProps = {"x",      "y",     "xScale",
                                                   "yScale", "alpha", "rotation"};

// A name outside kRestProps would come out as "Drotation", so this is called only with names from
// that list.
std::string restKey(const std::string& prop) {
    if (prop == "x" || prop == "y") return "D" + prop;
    if (prop == "xScale") return "DxScale";
    if (prop == "yScale") return "DyScale";
    if (prop == "alpha") return "Dalpha";
    return "Drotation";
}

// Swaps the first letter of the rest key: "DxScale" becomes "AxScale".
std::string targetKey(const std::string& prop) {
    std::string k = restKey(prop);
    k[0] = 'A';
    return k;
}

// Takes whatever the object shows now as its rest state and overwrites an earlier record. Started
// again in mid-motion, an object that rests at xScale 0.5 but stands at 0.6 would rest at 0.6 from
// then on.
void recordRest(platform::DisplayObject& obj, double ms) {
    for (const char* p : kRestProps) obj.vars[restKey(p)] = *obj.getProperty(p);
    obj.vars["tTime"] = ms;
}

MotionProps restState(const platform::DisplayObject& obj) {
    MotionProps rest;
    for (const char* p : kRestProps) rest[p] = obj.vars.value(restKey(p), 0.0);
    return rest;
}

void tweenTo(platform::Tweens& tweens, const ObjectPtr& obj, const MotionProps& props, double ms,
             std::function<void()> next) {
    TweenParams p;
    p.props = props;
    p.time = ms;
    p.onComplete = std::move(next);
    tweens.to(obj, std::move(p));
}

// A wait bound to the object (the first step of every motion waits 1 ms), so
// that a cancel or a removal in between ends it too.
void afterOnObject(platform::Tweens& tweens, const ObjectPtr& obj, double ms,
                   std::function<void()> next) {
    tweenTo(tweens, obj, {}, ms, std::move(next));
}

// With rest y 100 and target y 90 the object slides from 100 to 90, snaps to 100 and slides again.
// The snap sets all six rest properties, so a change made to one of them from elsewhere lasts no
// longer than the current leg.
void repeatLeg(platform::Tweens& tweens, const std::weak_ptr<platform::DisplayObject>& weak,
               double ms, const MotionProps& target, const MotionProps& rest) {
    auto obj = weak.lock();
    if (!platform::alive(obj)) return;
    applyProps(*obj, rest);
    tweenTo(tweens, obj, target, ms,
            [&tweens, weak, ms, target, rest] { repeatLeg(tweens, weak, ms, target, rest); });
}

// Each leg passes its two ends on swapped. Nothing is snapped: a leg starts from where the object
// stands and moves only the properties it was given.
void pingPongLeg(platform::Tweens& tweens, const std::weak_ptr<platform::DisplayObject>& weak,
                 double ms, const MotionProps& to, const MotionProps& back) {
    auto obj = weak.lock();
    if (!platform::alive(obj)) return;
    tweenTo(tweens, obj, to, ms,
            [&tweens, weak, ms, to, back] { pingPongLeg(tweens, weak, ms, back, to); });
}

// Index 0 is the rest state and 1 to `count` are the steps, so two steps run 0, 1, 2, 0 and a
// round lasts three times `ms`. A step is set on top of the one before: a property that step 1
// sets and step 2 leaves out stays until the rest state returns. With no steps the rest state is
// simply set again each time.
void roopStep(platform::Tweens& tweens, const std::weak_ptr<platform::DisplayObject>& weak,
              double ms, const std::vector<MotionProps>& steps, int index) {
    auto obj = weak.lock();
    if (!platform::alive(obj)) return;
    const int count = static_cast<int>(steps.size());
    // The rest values are read from vars on every round, unlike in repeatLeg, which carries the
    // copy made at the start.
    if (index == 0)
        applyProps(*obj, restState(*obj));
    else
        applyProps(*obj, steps[static_cast<std::size_t>(index - 1)]);
    obj->vars["index"] = index;
    const int next = index >= count ? 0 : index + 1;
    afterOnObject(tweens, obj, ms,
                  [&tweens, weak, ms, steps, next] { roopStep(tweens, weak, ms, steps, next); });
}

void flashLeg(platform::Tweens& tweens, const std::weak_ptr<platform::DisplayObject>& weak,
              double to) {
    auto obj = weak.lock();
    if (!platform::alive(obj)) return;
    // `to` is where this leg ends; the next leg takes the other of 0.5 and 0.
    tweenTo(tweens, obj, {{"filter.exposure", to}}, 300,
            [&tweens, weak, to] { flashLeg(tweens, weak, to > 0 ? 0 : 0.5); });
}

}  // namespace

std::optional<RestScales> restScalesOf(const platform::DisplayObject& obj) {
    const auto& v = obj.vars;
    // Both keys are looked for before they are indexed, since a const lookup cannot add a missing
    // one.
    if (!v.contains("DxScale") || !v.contains("DyScale")) return std::nullopt;
    if (!v["DxScale"].is_number() || !v["DyScale"].is_number()) return std::nullopt;
    return RestScales{v["DxScale"].get<double>(), v["DyScale"].get<double>()};
}

namespace {
// Records the rest state and the motion's full target on the object (the
// target's properties over the rest values); gives the rest state.
MotionProps startMotion(platform::DisplayObject& obj, double ms, const MotionProps& target) {
    recordRest(obj, ms);
    const MotionProps rest = restState(obj);
    MotionProps fullTarget = rest;
    for (const auto& [k, v] : target) fullTarget[k] = v;
    // A property the target leaves out is recorded with its rest value: rest x 50, y 80 and target
    // y 70 give "Ax" 50 and "Ay" 70.
    for (const char* p : kRestProps) obj.vars[targetKey(p)] = fullTarget[p];
    return rest;
}
}  // namespace

void repeatMotion(platform::Tweens& tweens, const ObjectPtr& obj, double ms,
                  const MotionProps& target) {
    if (!platform::alive(obj)) return;
    const MotionProps rest = startMotion(*obj, ms, target);
    std::weak_ptr<platform::DisplayObject> weak = obj;
    afterOnObject(tweens, obj, 1,
                  [&tweens, weak, ms, target, rest] { repeatLeg(tweens, weak, ms, target, rest); });
}

void repeatMotionB(platform::Tweens& tweens, const ObjectPtr& obj, double ms,
                   const MotionProps& target) {
    if (!platform::alive(obj)) return;
    startMotion(*obj, ms, target);
    // Back goes to the rest values of the properties the target moves.
    MotionProps back;
    for (const auto& [k, v] : target) {
        (void)v;
        // Read from the object, which has not moved yet, and not from the recorded six, so a
        // target property outside those gets its way back too; one the object cannot give returns
        // to 0.
        back[k] = obj->getProperty(k).value_or(0);
    }
    std::weak_ptr<platform::DisplayObject> weak = obj;
    afterOnObject(tweens, obj, 1, [&tweens, weak, ms, target, back] {
        pingPongLeg(tweens, weak, ms, target, back);
    });
}

void roopMotion(platform::Tweens& tweens, const ObjectPtr& obj, double ms,
                const std::vector<MotionProps>& steps) {
    if (!platform::alive(obj)) return;
    recordRest(*obj, ms);
    obj->vars["index"] = 0;
    obj->vars["indexMax"] = steps.size();
    std::weak_ptr<platform::DisplayObject> weak = obj;
    afterOnObject(tweens, obj, 1,
                  [&tweens, weak, ms, steps] { roopStep(tweens, weak, ms, steps, 0); });
}

// Leaves the recorded rest state alone, so restScalesOf still gives what another motion stored.
void flashing(platform::Tweens& tweens, const ObjectPtr& obj) {
    if (!platform::alive(obj)) return;
    obj->setFilter(platform::FilterKind::Exposure);
    obj->filter.exposure = 0;
    flashLeg(tweens, obj, 0.5);
}

}  // namespace game
