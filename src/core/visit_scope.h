#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/handle.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/tween.h"

namespace platform {
class Platform;
}

namespace game {

// One visit of a screen: from the scene manager's call of its init to the
// call of its final. What a screen starts through its visit scope is
// visit-scoped: the manager ends the scope just before final, which cancels
// every timer, tween, delay and per-frame listener still running and cuts
// the callbacks wrapped with guard(), so nothing of a left screen runs into
// the next one.
//
// Visit-scoped is the default for what a screen starts:
//     visit().performWithDelay(500, [this](const platform::TimerEvent&) { ... });
//     visit().to(gameGroup_, tp);   visit().delay(90, [this] { ... });
//     visit().onFrame([this](const platform::FrameEvent& e) { ... });
//     remote.loadDB(..., visit().guard([this](const HttpResult& r) { draw(r); }));
// Kept (outlives the visit) is the exception, and says so where it is made:
// it goes straight to game.platform.timers() / tweens() with a comment
// "kept: <why>". The frame's kept pieces are the HUD timer (a screen that
// neither builds nor removes the HUD leaves it ticking), the server clock,
// the loading overlay, fades and slides, message windows' close sequences,
// the long-touch state and server chains (a save under way finishes).
//
// Tweens on a screen's own display objects stop anyway when final removes
// them; the scope matters for delays, timers, listeners and completions.
//
// Object-bound work (a delay, timer, completion or answer started on an
// object) acts on that object and is skipped once the object has been
// removed, as the object's own tweens stop: the callback receives the object,
// alive, and nothing holds the object meanwhile.
//     visit().delay(row, 100, [this](const auto& row) { visit().to(row, tp); });
//     visit().to(line, move, [](const auto& line) { line->removeSelf(); });
class VisitScope {
  public:
    explicit VisitScope(platform::Platform& platform) : platform_(platform) {}
    ~VisitScope() { end(); }
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;

    platform::TimerHandle performWithDelay(double ms,
                                           std::function<void(const platform::TimerEvent&)> fn,
                                           int iterations = 1);
    platform::TweenHandle to(std::shared_ptr<platform::Tweenable> target,
                             platform::TweenParams params);
    platform::TweenHandle from(std::shared_ptr<platform::Tweenable> target,
                               platform::TweenParams params);
    platform::TweenHandle delay(double ms, std::function<void()> onComplete);
    // Object-bound: fn(obj) after ms, unless obj was removed by then.
    template <class T, class F>
    platform::TweenHandle delay(const std::shared_ptr<T>& obj, double ms, F fn) {
        return delay(ms, bound(obj, std::move(fn)));
    }
    // Object-bound timer: fn(obj) or fn(obj, event) at each firing while obj stands; a
    // repeating one ends at the first firing that finds obj removed.
    template <class T, class F>
    platform::TimerHandle performWithDelay(const std::shared_ptr<T>& obj, double ms, F fn,
                                           int iterations = 1) {
        return performWithDelay(
            ms,
            [this, w = std::weak_ptr<T>(obj),
             fn = std::move(fn)](const platform::TimerEvent& e) mutable {
                auto o = w.lock();
                if (!platform::alive(o)) return cancelTimer(e.source);
                if constexpr (std::is_invocable_v<F&, const std::shared_ptr<T>&,
                                                  const platform::TimerEvent&>)
                    fn(o, e);
                else
                    fn(o);
            },
            iterations);
    }
    // A tween of obj whose completion receives obj (a removed object's tween never completes).
    template <class T, class F>
    platform::TweenHandle to(const std::shared_ptr<T>& obj, platform::TweenParams params,
                             F onComplete) {
        params.onComplete = bound(obj, std::move(onComplete));
        return to(obj, std::move(params));
    }
    template <class T, class F>
    platform::TweenHandle from(const std::shared_ptr<T>& obj, platform::TweenParams params,
                               F onComplete) {
        params.onComplete = bound(obj, std::move(onComplete));
        return from(obj, std::move(params));
    }
    // A per-frame listener for the rest of the visit (or until stopFrame).
    int onFrame(platform::FrameListener fn);
    void stopFrame(int id);
    // A callback (an HTTP answer, an alert's answer) that does nothing once
    // the visit has ended.
    template <class F>
    auto guard(F fn) const {
        return guard_.wrap(std::move(fn));
    }
    // Object-bound: fn(obj, args...) only while the visit lasts and obj stands.
    template <class T, class F>
    auto guard(const std::shared_ptr<T>& obj, F fn) const {
        return guard_.wrap([w = std::weak_ptr<T>(obj), fn = std::move(fn)](auto&&... args) mutable {
            if (auto o = w.lock(); platform::alive(o)) fn(o, std::forward<decltype(args)>(args)...);
        });
    }

    // Called by the scene manager: begin() before init, end() before final.
    // end() is safe to call twice; outside a visit the scope still runs what
    // is started through it, until the next end().
    void begin() { active_ = true; }
    void end();
    bool active() const { return active_; }
    // Timers, tweens and listeners started through the scope and still running.
    std::size_t pending() const;

  private:
    template <class T, class F>
    static auto bound(const std::shared_ptr<T>& obj, F fn) {
        return [w = std::weak_ptr<T>(obj), fn = std::move(fn)]() mutable {
            if (auto o = w.lock(); platform::alive(o)) fn(o);
        };
    }
    void cancelTimer(platform::TimerHandle h);
    void prune();
    platform::TweenHandle track(platform::TweenHandle h);

    platform::Platform& platform_;
    std::vector<platform::TimerHandle> timers_;
    std::vector<platform::TweenHandle> tweens_;
    std::vector<std::pair<int, platform::Subscription>> frames_;
    platform::CallbackGuard guard_;
    bool active_ = false;
    static constexpr std::size_t kFirstPrune = 32;
    std::size_t pruneAt_ = kFirstPrune;
};

}  // namespace game
