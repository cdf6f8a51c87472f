#include "core/push_button.h"
#include "core/long_touch.h"

#include "core/game.h"
#include "core/motions.h"

namespace game {

namespace {

using platform::ObjectPtr;
using platform::TouchPhase;

constexpr double kPressScale = 1.1;
constexpr double kTapScale = 1.2;
constexpr double kLongTouchCancelMs = 100;
constexpr double kBounceWaitMs = 40;
constexpr double kBounceBackMs = 40;
constexpr double kHandlerWaitMs = 10;
// The lock is free from 90 ms after the tap. Frames fall at 1000/60 ms, so
// the handler runs in the first frame at or after that time, after the
// frame's input: counting the lock by time lets a tap in that same frame
// through, as a tap 100 ms after another must be.
constexpr double kLockMs = kBounceWaitMs + kBounceBackMs + kHandlerWaitMs;

void takeLock(Game& game, const ObjectPtr& obj) {
    game.ui.tapPushFlag = obj;
    game.ui.tapPushRelease = game.platform.clock().nowMs() + kLockMs;
}

// Lets go only of the lock the button still holds (a later tap may have taken it).
void releaseLock(Game& game, const ObjectPtr& obj) {
    if (game.ui.tapPushFlag.lock() == obj) game.ui.tapPushFlag.reset();
}

void setScales(platform::DisplayObject& o, double sx, double sy) {
    o.xScale = sx;
    o.yScale = sy;
}

// The rest scales when a motion recorded them (the object is set to them),
// else the current scales.
RestScales baseScales(platform::DisplayObject& o) {
    if (auto rest = restScalesOf(o)) {
        setScales(o, rest->x, rest->y);
        return *rest;
    }
    return {o.xScale, o.yScale};
}

bool onPress(Game& game, const std::weak_ptr<platform::DisplayObject>& weak,
             const platform::TouchEvent& e) {
    auto o = weak.lock();
    if (!platform::alive(o) || tapLockHeld(game)) return false;
    auto& tweens = game.platform.tweens();
    if (e.phase == TouchPhase::Began) {
        tweens.pauseAll(o.get());
        game.platform.stage().setFocus(o, e.id);
        o->vars["isFocus"] = true;
        o->vars["PushDxScale"] = o->xScale;
        o->vars["PushDyScale"] = o->yScale;
        const RestScales base = baseScales(*o);
        setScales(*o, base.x * kPressScale, base.y * kPressScale);
        // Holding a button never opens the status card of a unit under it.
        tweens.delay(kLongTouchCancelMs, [&game] { cancelLongTouch(game); });
        return false;
    }
    if (e.phase == TouchPhase::Moved || !o->vars.value("isFocus", false)) return false;
    game.platform.stage().setFocus(nullptr, e.id);
    o->vars["isFocus"] = false;
    setScales(*o, o->vars.value("PushDxScale", o->xScale), o->vars.value("PushDyScale", o->yScale));
    tweens.resumeAll(o.get());
    return false;
}

bool onTap(Game& game, const std::weak_ptr<platform::DisplayObject>& weak,
           const platform::TapEvent& e) {
    auto o = weak.lock();
    if (!platform::alive(o) || tapLockHeld(game)) return true;
    auto& tweens = game.platform.tweens();
    game.sound.play("sound/click.wav");
    takeLock(game, o);
    tweens.cancelAll(o.get());  // an endless motion on it ends here
    const RestScales base = baseScales(*o);
    setScales(*o, base.x * kTapScale, base.y * kTapScale);

    platform::TapEvent tap = e;
    tap.target = o;
    // The way back waits 40 ms as the tween's own delay: a removed button
    // stops it, and with it the handler.
    platform::TweenParams back;
    back.props = {{"xScale", base.x}, {"yScale", base.y}};
    back.delay = kBounceWaitMs;
    back.time = kBounceBackMs;
    back.onComplete = [&game, weak, tap] {
        game.platform.tweens().delay(kHandlerWaitMs, [&game, weak, tap] {
            auto button = weak.lock();
            if (!platform::alive(button)) return;
            releaseLock(game, button);
            if (auto* fn = button->attachedAs<PushHandler>("pushFunc"); fn && *fn) {
                PushHandler handler = *fn;  // the handler may remove its button
                handler(tap);
            }
        });
    };
    tweens.to(o, std::move(back));
    return true;
}

}  // namespace

bool tapLockHeld(Game& game) {
    constexpr double kSlackMs = 1e-6;
    if (platform::alive(game.ui.tapPushFlag) &&
        game.platform.clock().nowMs() + kSlackMs < game.ui.tapPushRelease)
        return true;
    game.ui.tapPushFlag.reset();
    return false;
}

void Push(Game& game, const ObjectPtr& obj, PushHandler handler, bool pressFeedback) {
    if (!platform::alive(obj)) return;
    obj->attached["pushFunc"] = std::move(handler);
    std::weak_ptr<platform::DisplayObject> weak = obj;
    if (pressFeedback)
        obj->addTouchListener(
            [&game, weak](const platform::TouchEvent& e) { return onPress(game, weak, e); });
    obj->addTapListener(
        [&game, weak](const platform::TapEvent& e) { return onTap(game, weak, e); });
}

}  // namespace game
