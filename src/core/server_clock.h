#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/http_client.h"
#include "platform/handle.h"
#include "platform/timer.h"

namespace game {

class Game;

// The server clock `TimeMaster`: read from the server at launch, then one
// second more every 1000 ms for the rest of the run, and read again on
// each resume. Kept across screens: its timer and requests belong to no
// screen's visit.
class ServerClock {
  public:
    static constexpr double kTickMs = 1000;
    // A launch request that failed (after the protocol's resends) is asked
    // again after this pause, until it answers.
    static constexpr double kRetryMs = 3000;

    explicit ServerClock(Game& game);
    ~ServerClock();
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;

    // The launch request.
    void start();
    // The request on resume: an answer replaces the value, a failure
    // changes nothing.
    void resume();

    // True once the 1000 ms timer runs.
    bool running() const { return static_cast<bool>(tick_); }
    bool retryPending() const { return static_cast<bool>(retry_); }

    // The clock in a reply: a positive decimal number; nothing otherwise.
    static std::optional<std::int64_t> readClock(const HttpResult& result);

  private:
    void ask();
    void set(std::int64_t unixSeconds);

    Game& game_;
    platform::TimerHandle tick_;
    platform::TimerHandle retry_;
    platform::CallbackGuard guard_;
};

}  // namespace game
