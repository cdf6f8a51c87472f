#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/handle.h"

namespace platform {

using TimerHandle = Handle<struct TimerTag>;

struct TimerEvent {
    TimerHandle source;
    int count = 0;  // how many times it has fired, this time included
};

// Timers fire at frame boundaries, at most once per frame each, and never in
// the frame they were made in (a 0 ms timer fires in the next one). A repeating
// timer's next due time is its last due time plus its delay, so it keeps no
// drift; when a frame is late it catches up one firing per frame.
class Timers {
  public:
    explicit Timers(const class Clock& clock) : clock_(clock) {}

    // iterations: how many times it fires; 0 (or below) fires for ever.
    TimerHandle performWithDelay(double ms, std::function<void(const TimerEvent&)> fn,
                                 int iterations = 1);
    void cancel(TimerHandle h);
    void pause(TimerHandle h);
    void resume(TimerHandle h);
    bool isActive(TimerHandle h) const;
    void cancelEverything();
    std::size_t count() const;

    void step();

  private:
    struct Timer {
        std::uint64_t id;
        double delay, due;
        double created = 0;  // frame time it was made at
        int iterations, fired = 0;
        std::function<void(const TimerEvent&)> fn;
        bool paused = false;
        double remaining = 0;
        bool dead = false;
    };
    Timer* find(std::uint64_t id);
    const Timer* find(std::uint64_t id) const;

    const Clock& clock_;
    std::vector<Timer> timers_;  // in creation order, so ids are sorted
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
