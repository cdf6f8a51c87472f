/*
 * Turns counts of events per string key into growing waits, held in memory. Callers ask waits()
 * before an event and report it with count(), which moves the key's deadline; clear() forgets the
 * key. One mutex guards the shared map, and count() runs prune() under it when a new key finds the
 * map full.
 */
#include "throttle.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tableserver {

Throttle::Throttle(int free, std::chrono::seconds firstWait, std::chrono::seconds maxWait,
                   size_t capacity)
    : free_(std::max(0, free)),
      firstWait_(firstWait),
      maxWait_(std::max(maxWait, firstWait)),
      capacity_(capacity ? capacity : 1) {}

bool Throttle::waits(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.until > now;
}

void Throttle::count(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && now - it->second.last >= maxWait_ && it->second.until <= now) {
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        if (entries_.size() >= capacity_) prune(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    ++e.events;
    e.last = now;
    if (e.events >= free_) {
        // With 5 free, a first wait of 60 s and a longest of 3600 s, the fifth event waits 60 s,
        // the sixth 120 s, and the eleventh's 3840 s is cut to 3600 s. The cap of 30 keeps the
        // shift in range.
        const int doublings = std::min(e.events - free_, 30);
        auto wait = firstWait_ * (1LL << doublings);
        if (wait > maxWait_ || wait < firstWait_) wait = maxWait_;
        e.until = now + wait;
    }
}

void Throttle::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

// The caller already holds mutex_, which is not recursive, so this must not lock it.
void Throttle::prune(Clock::time_point now) {
    // Keys whose wait is over and that have been quiet longest go first.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.until <= now && now - it->second.last >= maxWait_) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (entries_.size() < capacity_) return;
    // Still full: the quietest eighth goes at once.
    std::vector<std::pair<Clock::time_point, std::string>> ages;
    ages.reserve(entries_.size());
    for (const auto& [key, e] : entries_) ages.emplace_back(e.last, key);
    // At least one key goes, so a capacity below 8 still gains a slot.
    const size_t drop = std::max<size_t>(1, ages.size() / 8);
    std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(drop - 1),
                     ages.end());
    for (size_t i = 0; i < drop; ++i) entries_.erase(ages[i].second);
}

}  // namespace tableserver
