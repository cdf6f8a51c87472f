/*
 * Remembers texts for a limited time, with a map from text to expiry and a queue of the same texts
 * in order of first arrival. Both hold the same keys and change together under one mutex. Expired
 * entries leave during calls to add and contains, so no timer is needed.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tableserver {

// Requests seen lately, by their text: each is kept for `lifetime`, and the
// oldest go first once `capacity` are kept.
class RecentRequests {
  public:
    using Clock = std::chrono::steady_clock;

    // A capacity of 0 becomes 1: with 0 the loop in add would go on dropping from an empty queue.
    RecentRequests(std::chrono::seconds lifetime, size_t capacity)
        : lifetime_(lifetime), capacity_(capacity ? capacity : 1) {}

    void add(std::string_view text, Clock::time_point now = Clock::now()) {
        std::lock_guard lock(mutex_);
        expire(now);
        while (order_.size() >= capacity_) drop();
        std::string key(text);
        if (auto it = until_.find(key); it != until_.end()) {
            it->second = now + lifetime_;
            return;
        }
        until_.emplace(key, now + lifetime_);
        order_.push_back(std::move(key));
    }

    bool contains(std::string_view text, Clock::time_point now = Clock::now()) {
        std::lock_guard lock(mutex_);
        expire(now);
        auto it = until_.find(std::string(text));
        // The expiry is tested again because expire stops at the first live entry. With a lifetime
        // of 10 s and room to spare, A added at 0 and again at 8 lives until 18; B, added at 1,
        // still sits behind it at 12 though it ended at 11.
        return it != until_.end() && it->second > now;
    }

  private:
    void expire(Clock::time_point now) {
        while (!order_.empty()) {
            auto it = until_.find(order_.front());
            if (it != until_.end() && it->second > now) return;
            drop();
        }
    }
    void drop() {
        // The map goes first, since its key is read from the front of the queue.
        until_.erase(order_.front());
        order_.pop_front();
    }

    std::chrono::seconds lifetime_;
    size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> until_;
    std::deque<std::string> order_;
};

}  // namespace tableserver
