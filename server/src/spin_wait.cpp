#include "spin_wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tableserver {

namespace {

using Clock = std::chrono::steady_clock;

// Beyond this many requests in hand the processors have work enough: a
// spinning thread would take time from the requests and the database.
const int kSpinLimit = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);

constexpr int kMostSkipped = 64;

std::atomic<int> gSpinning{0};
std::atomic<int> gInHand{0};

}  // namespace

RequestInHand::RequestInHand() {
    gInHand.fetch_add(1, std::memory_order_relaxed);
}

RequestInHand::~RequestInHand() {
    gInHand.fetch_sub(1, std::memory_order_relaxed);
}

int spinThenPoll(pollfd* fds, nfds_t count, unsigned spinMicros, int timeoutMs) {
    // A thread whose spin ran out sleeps at once for its next waits, twice
    // as many after each further miss: where the peers answer slowly (a busy
    // host) spinning would only take their time.
    thread_local int skip = 0;
    thread_local int penalty = 0;
    if (spinMicros > 0 && timeoutMs != 0 && gInHand.load(std::memory_order_relaxed) <= kSpinLimit) {
        if (skip > 0) {
            --skip;
        } else if (gSpinning.fetch_add(1, std::memory_order_relaxed) < kSpinLimit) {
            const auto until = Clock::now() + std::chrono::microseconds(spinMicros);
            int rc = 0;
            do {
                rc = ::poll(fds, count, 0);
            } while ((rc == 0 || (rc < 0 && errno == EINTR)) && Clock::now() < until);
            gSpinning.fetch_sub(1, std::memory_order_relaxed);
            if (rc > 0 || (rc < 0 && errno != EINTR)) {
                penalty = 0;
                return rc;
            }
            penalty = std::min(kMostSkipped, std::max(1, penalty * 2));
            skip = penalty;
        } else {
            gSpinning.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    int rc;
    do {
        rc = ::poll(fds, count, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

}  // namespace tableserver
