#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tableserver {

// Counts events per key (an address, an account): once `free` have been
// counted the key waits, and each event after a wait makes it wait again,
// from `firstWait` doubling up to `maxWait`. A key quiet for `maxWait` starts
// afresh. Kept in memory, for at most `capacity` keys (the quietest go
// first).
class Throttle {
  public:
    using Clock = std::chrono::steady_clock;

    Throttle(int free, std::chrono::seconds firstWait, std::chrono::seconds maxWait,
             size_t capacity = 100000);

    // Whether `key` must wait now.
    bool waits(const std::string& key, Clock::time_point now = Clock::now());
    // Counts one event of `key` (one not made while it waits).
    void count(const std::string& key, Clock::time_point now = Clock::now());
    void clear(const std::string& key);

  private:
    struct Entry {
        int events = 0;
        Clock::time_point until{};  // no event before this
        Clock::time_point last{};
    };
    void prune(Clock::time_point now);

    int free_;
    std::chrono::seconds firstWait_;
    std::chrono::seconds maxWait_;
    size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tableserver
