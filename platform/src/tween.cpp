/*
 * Moves numeric properties of shared targets from start to end values over time, one `step()` per
 * frame. Creation, cancelling and pausing only add entries or set flags; `step()` reads the clock,
 * writes the properties, runs completions and at its end erases the dead entries. Entries stay
 * sorted by id, because ids only grow and entries are appended, and the handle lookups depend on
 * that order. Plain tables are kept alive by their tween, while other targets are only watched and
 * their tween ends with them.
 */
#include "platform/tween.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/log.h"

namespace platform {

namespace {
// Frame times are sums of 1000/60 ms: compare them with a little slack.
constexpr double kSlackMs = 1e-6;
}  // namespace

std::optional<double> PlainTable::getProperty(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

TweenHandle Tweens::add(std::shared_ptr<Tweenable> target, TweenParams params,
                        std::vector<std::pair<std::string, double>> fromValues) {
    Tween t;
    t.id = nextId_++;
    t.target = target;
    t.raw = target.get();
    t.plain = target->isPlainTable();
    if (t.plain) t.keep = target;
    t.to.assign(params.props.begin(), params.props.end());
    t.from = std::move(fromValues);
    // Start values are already known for `from()`, and a tween without properties needs none.
    // Otherwise `step()` reads them once the delay is over, so changes made to the target before
    // then count.
    t.started = !t.from.empty() || t.to.empty();
    t.startMs = clock_.nowMs();
    t.time = std::max(0.0, params.time);
    t.delay = std::max(0.0, params.delay);
    t.easing = params.easing;
    t.onComplete = std::move(params.onComplete);
    tweens_.push_back(std::move(t));
    return TweenHandle{tweens_.back().id};
}

TweenHandle Tweens::to(std::shared_ptr<Tweenable> target, TweenParams params) {
    if (!target) {
        logWarn("tween: no target");
        return {};
    }
    return add(std::move(target), std::move(params), {});
}

TweenHandle Tweens::from(std::shared_ptr<Tweenable> target, TweenParams params) {
    if (!target) {
        logWarn("tween: no target");
        return {};
    }
    const bool plain = target->isPlainTable();
    // `ends` and `starts` skip the same names and are both in name order, so index k means the
    // same property in `t.from` and `t.to`.
    std::map<std::string, double> ends;
    std::vector<std::pair<std::string, double>> starts;
    for (const auto& [name, start] : params.props) {
        auto now = target->getProperty(name);
        if (!now && !plain) continue;  // the object has no such property
        ends[name] = now.value_or(0);
        starts.emplace_back(name, start);
        // Set at once, so the target shows its start value before the first step and during the
        // delay.
        target->setProperty(name, start);
    }
    params.props = std::move(ends);
    if (starts.empty()) params.props.clear();
    return add(std::move(target), std::move(params), std::move(starts));
}

TweenHandle Tweens::delay(double ms, std::function<void()> onComplete) {
    TweenParams p;
    p.time = ms;
    p.onComplete = std::move(onComplete);
    // The table has no other owner: the strong reference taken in `add()` keeps it until the tween
    // is erased. With no properties to move, only the completion is left.
    return to(std::make_shared<PlainTable>(), std::move(p));
}

Tweens::Tween* Tweens::find(std::uint64_t id) {
    // A binary search over the ids. A dead entry counts as not found even while it still waits to
    // be erased.
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                               [](const Tween& t, std::uint64_t v) { return t.id < v; });
    return (it != tweens_.end() && it->id == id && !it->dead) ? &*it : nullptr;
}

const Tweens::Tween* Tweens::find(std::uint64_t id) const {
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                               [](const Tween& t, std::uint64_t v) { return t.id < v; });
    return (it != tweens_.end() && it->id == id && !it->dead) ? &*it : nullptr;
}

void Tweens::cancel(TweenHandle h) {
    // Only marked, as a completion may call this while `step()` is walking the vector.
    if (auto* t = find(h.id)) t->dead = true;
}

void Tweens::cancelAll(const Tweenable* target) {
    for (auto& t : tweens_) {
        if (t.raw == target) t.dead = true;
    }
}

void Tweens::pause(TweenHandle h) {
    if (auto* t = find(h.id)) t->paused = true;
}

void Tweens::resume(TweenHandle h) {
    if (auto* t = find(h.id)) t->paused = false;
}

void Tweens::pauseAll(const Tweenable* target) {
    for (auto& t : tweens_) {
        if (t.raw == target && !t.dead) t.paused = true;
    }
}

void Tweens::resumeAll(const Tweenable* target) {
    for (auto& t : tweens_) {
        if (t.raw == target && !t.dead) t.paused = false;
    }
}

void Tweens::cancelEverything() {
    for (auto& t : tweens_) t.dead = true;
}

bool Tweens::isRunning(TweenHandle h) const {
    return find(h.id) != nullptr;
}

std::size_t Tweens::count() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

void Tweens::step() {
    const double now = clock_.nowMs();
    // Tweens made during this step (by completions) are left for the next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n && i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        if (t.dead) continue;
        // No lock per tween and frame: only display objects and plain tables are tweened, and
        // setting their properties frees nothing, so a target alive now stays so for this step.
        Tweenable* target = (t.plain || !t.target.expired()) ? t.raw : nullptr;
        if (!target || !target->tweenAlive()) {
            t.dead = true;  // its object is gone: stop without completing
            continue;
        }
        // First-frame rule: nothing happens in the frame the tween was made in.
        if (now <= t.startMs + kSlackMs) continue;
        if (t.paused) {
            // Shift the start by the frame it misses, so it resumes where it stopped.
            t.startMs += now - std::max(lastStepMs_, t.startMs);
            continue;
        }
        // Made at 100 with a delay of 50, a tween is at -10 when the clock says 140 and waits; at
        // 160 it is 10 ms into its run.
        const double elapsed = now - t.startMs - t.delay;
        if (elapsed < -kSlackMs) continue;
        if (!t.started) {
            t.started = true;
            std::vector<std::pair<std::string, double>> to;
            for (auto& [name, end] : t.to) {
                auto v = target->getProperty(name);
                if (!v && !t.plain) {
                    Log::get().once(LogLevel::Warn, "tween-prop:" + name,
                                    "tween: unknown property " + name);
                    continue;
                }
                t.from.emplace_back(name, v.value_or(0));
                to.emplace_back(name, end);
            }
            // Replaced by the filtered list, so a property left out above is missing from both
            // lists and the indices still match.
            t.to = std::move(to);
        }
        // A zero time would divide by zero, so such a tween is done in its first active step.
        double p = t.time <= 0 ? 1.0 : std::clamp(elapsed / t.time, 0.0, 1.0);
        if (p >= 1.0 - 1e-9) p = 1.0;
        const bool done = p >= 1.0;
        for (std::size_t k = 0; k < t.to.size(); ++k) {
            const double a = t.from[k].second, b = t.to[k].second;
            double v;
            if (done)
                v = t.easing == Easing::ContinuousLoop ? a : b;  // exact end values
            else
                v = a + (b - a) * ease(t.easing, p);
            target->setProperty(t.to[k].first, v);
        }
        if (done) {
            t.dead = true;
            // Moved to a local first: the callback may add a tween, which can reallocate `tweens_`
            // and leave `t` dangling. Nothing may touch `t` after the call.
            auto fn = std::move(t.onComplete);
            t.onComplete = nullptr;
            if (fn) fn();  // may add, cancel or pause tweens
        }
    }
    // Set after the loop, since the pause shift above needs the time of the previous step.
    lastStepMs_ = now;
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace platform
