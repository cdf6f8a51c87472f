#pragma once

#include <poll.h>

namespace tableserver {

// Waits for `fds` as poll() does, but first polls without sleeping for up to
// `spinMicros`: on hosts where waking a sleeping thread takes longer than a
// quick peer needs to answer, the thread that stays awake gets the answer
// sooner and spares the wake-up. Threads spin only while few requests are in
// hand (see RequestInHand) and the host is not crowded with other work, and
// never more than half the processors at once, so that spinning never takes
// the time the requests themselves need.
// Returns as poll() does; 0 on a time-out.
int spinThenPoll(pollfd* fds, nfds_t count, unsigned spinMicros, int timeoutMs);

// Counts a request as in hand for its lifetime.
class RequestInHand {
  public:
    RequestInHand();
    ~RequestInHand();
    RequestInHand(const RequestInHand&) = delete;
    RequestInHand& operator=(const RequestInHand&) = delete;
};

}  // namespace tableserver
