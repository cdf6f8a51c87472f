/*
 * Runs delayed and repeating callbacks on the clock's time, when step is called. Timers are kept
 * in order of id, which find relies on for its binary search. Cancelling only marks a timer dead;
 * step removes the dead ones at its end, so positions hold while callbacks run.
 */
#include "platform/timer.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"

namespace platform {

namespace {
constexpr double kSlackMs = 1e-6;  // frame times are sums of 1000/60 ms
}

TimerHandle Timers::performWithDelay(double ms, std::function<void(const TimerEvent&)> fn,
                                     int iterations) {
    if (!fn) return {};
    Timer t;
    t.id = nextId_++;
    // Negative delays and iteration counts become 0; 0 iterations means repeat until cancelled.
    t.delay = std::max(0.0, ms);
    t.due = clock_.nowMs() + t.delay;
    t.created = clock_.nowMs();
    t.iterations = std::max(0, iterations);
    t.fn = std::move(fn);
    timers_.push_back(std::move(t));
    return TimerHandle{timers_.back().id};
}

Timers::Timer* Timers::find(std::uint64_t id) {
    return const_cast<Timer*>(std::as_const(*this).find(id));
}

const Timers::Timer* Timers::find(std::uint64_t id) const {
    auto it = std::lower_bound(timers_.begin(), timers_.end(), id,
                               [](const Timer& t, std::uint64_t v) { return t.id < v; });
    return (it != timers_.end() && it->id == id && !it->dead) ? &*it : nullptr;
}

void Timers::cancel(TimerHandle h) {
    if (auto* t = find(h.id)) t->dead = true;
}

void Timers::pause(TimerHandle h) {
    auto* t = find(h.id);
    if (!t || t->paused) return;
    t->paused = true;
    // Due at 500 and paused at 300 leaves 200; resumed at 900, it is due at 1100. An overdue timer
    // keeps 0.
    t->remaining = std::max(0.0, t->due - clock_.nowMs());
}

void Timers::resume(TimerHandle h) {
    auto* t = find(h.id);
    if (!t || !t->paused) return;
    t->paused = false;
    t->due = clock_.nowMs() + t->remaining;
}

// A paused timer still counts as active.
bool Timers::isActive(TimerHandle h) const {
    return find(h.id) != nullptr;
}

void Timers::cancelEverything() {
    for (auto& t : timers_) t.dead = true;
}

std::size_t Timers::count() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

void Timers::step() {
    const double now = clock_.nowMs();
    // Timers made while this step runs wait for the next frame.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n && i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.dead || t.paused) continue;
        // Never in the frame it was made in, as with tweens.
        if (now <= t.created + kSlackMs) continue;
        if (now + kSlackMs < t.due) continue;
        ++t.fired;
        const TimerEvent e{TimerHandle{t.id}, t.fired};
        // Marked before the call, so a timer is already inactive during its last callback. The
        // next due time builds on the old one: a delay of 100 fired late at 130 is next due at
        // 200. A timer fires at most once a step, even when several periods behind.
        if (t.iterations > 0 && t.fired >= t.iterations)
            t.dead = true;
        else
            t.due += t.delay;
        // The callback may add timers (moving this one): call a copy.
        auto fn = t.fn;
        fn(e);
    }
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

}  // namespace platform
