#include "core/visit_scope.h"

#include <algorithm>

#include "platform/platform.h"

namespace game {

void VisitScope::prune() {
    // Keeps the lists near as short as what still runs; swept only once they have doubled, so a
    // visit with many long tweens does not look every one up at each start. A finished handle
    // left in a list meanwhile is harmless: cancelling it does nothing.
    if (timers_.size() + tweens_.size() < pruneAt_) return;
    std::erase_if(timers_, [this](auto h) { return !platform_.timers().isActive(h); });
    std::erase_if(tweens_, [this](auto h) { return !platform_.tweens().isRunning(h); });
    pruneAt_ = std::max<std::size_t>(kFirstPrune, 2 * (timers_.size() + tweens_.size()));
}

platform::TimerHandle VisitScope::performWithDelay(
    double ms, std::function<void(const platform::TimerEvent&)> fn, int iterations) {
    prune();
    const auto h = platform_.timers().performWithDelay(ms, std::move(fn), iterations);
    timers_.push_back(h);
    return h;
}

void VisitScope::cancelTimer(platform::TimerHandle h) {
    platform_.timers().cancel(h);
}

platform::TweenHandle VisitScope::track(platform::TweenHandle h) {
    prune();
    tweens_.push_back(h);
    return h;
}

platform::TweenHandle VisitScope::to(std::shared_ptr<platform::Tweenable> target,
                                     platform::TweenParams params) {
    return track(platform_.tweens().to(std::move(target), std::move(params)));
}

platform::TweenHandle VisitScope::from(std::shared_ptr<platform::Tweenable> target,
                                       platform::TweenParams params) {
    return track(platform_.tweens().from(std::move(target), std::move(params)));
}

platform::TweenHandle VisitScope::delay(double ms, std::function<void()> onComplete) {
    return track(platform_.tweens().delay(ms, std::move(onComplete)));
}

int VisitScope::onFrame(platform::FrameListener fn) {
    const int id = platform_.addFrameListener(std::move(fn));
    frames_.emplace_back(
        id, platform::Subscription([p = &platform_, id] { p->removeFrameListener(id); }));
    return id;
}

void VisitScope::stopFrame(int id) {
    // Its subscription removes the listener.
    std::erase_if(frames_, [id](const auto& f) { return f.first == id; });
}

void VisitScope::end() {
    active_ = false;
    guard_.reset();
    // Taken out first: a cancelled tween's owner may start another through us.
    auto timers = std::exchange(timers_, {});
    auto tweens = std::exchange(tweens_, {});
    auto frames = std::exchange(frames_, {});
    for (auto h : timers) platform_.timers().cancel(h);
    for (auto h : tweens) platform_.tweens().cancel(h);
    frames.clear();
}

std::size_t VisitScope::pending() const {
    std::size_t n = frames_.size();
    for (auto h : timers_)
        if (platform_.timers().isActive(h)) ++n;
    for (auto h : tweens_)
        if (platform_.tweens().isRunning(h)) ++n;
    return n;
}

}  // namespace game
