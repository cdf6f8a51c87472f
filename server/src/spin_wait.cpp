#include "spin_wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tableserver {

namespace {

using Clock = std::chrono::steady_clock;

// Beyond this many requests in hand the processors have work enough: a
// spinning thread would take time from the requests and the database.
const int kSpinLimit = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);

constexpr int kMostSkipped = 64;
constexpr std::chrono::milliseconds kLookEvery{5};
const int kProcessors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

std::atomic<int> gSpinning{0};
std::atomic<int> gInHand{0};
std::atomic<bool> gCrowded{false};
std::atomic<Clock::rep> gLookedAt{0};

// Threads the kernel has running or ready to run (the fourth field of
// /proc/loadavg, "running/total"), or -1.
int runnableThreads() {
    int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* p = text;
    for (int field = 0; field < 3 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p) ++p;
    }
    return p ? std::atoi(p) : -1;
}

// Whether the host runs more than twice as many threads as it has
// processors (other work beside the server): then a spinning thread only
// delays its peers. Looked at every few milliseconds by whoever comes first.
bool hostCrowded(Clock::time_point now) {
    Clock::rep last = gLookedAt.load(std::memory_order_relaxed);
    const Clock::rep stamp = now.time_since_epoch().count();
    if (stamp - last >= Clock::duration(kLookEvery).count() &&
        gLookedAt.compare_exchange_strong(last, stamp, std::memory_order_relaxed)) {
        const int runnable = runnableThreads();
        gCrowded.store(runnable < 0 || runnable > 2 * kProcessors, std::memory_order_relaxed);
    }
    return gCrowded.load(std::memory_order_relaxed);
}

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
        const auto start = Clock::now();
        if (skip > 0) {
            --skip;
        } else if (hostCrowded(start)) {
            // Sleep as a plain poll does.
        } else if (gSpinning.fetch_add(1, std::memory_order_relaxed) < kSpinLimit) {
            const auto until = start + std::chrono::microseconds(spinMicros);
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
