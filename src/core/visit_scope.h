#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // A per-frame listener for the rest of the visit (or until stopFrame).
    int onFrame(platform::FrameListener fn);
    void stopFrame(int id);
    // A callback (an HTTP answer, an alert's answer) that does nothing once
    // the visit has ended.
    template <class F>
    auto guard(F fn) const {
        return guard_.wrap(std::move(fn));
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
