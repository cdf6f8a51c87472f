/*
 * Sets the game's clock from server replies and counts it on locally between them. Launch goes
 * through ask, which repeats itself on a timer until the clock runs; resume asks just once. Both
 * hand a good reply to set, which starts the ticking the first time and later only replaces the
 * value.
 */
#include "core/server_clock.h"

#include "core/game.h"
#include "platform/log.h"

namespace game {

ServerClock::ServerClock(Game& game) : game_(game) {}

ServerClock::~ServerClock() {
    game_.platform.timers().cancel(tick_);
    game_.platform.timers().cancel(retry_);
}

std::optional<std::int64_t> ServerClock::readClock(const HttpResult& result) {
    // A reply that is no whole number, or one below 1, counts as a failure, so the clock is never
    // set to zero.
    const auto seconds = readWhole(classifyReply(result));
    if (!seconds || *seconds < 1) return std::nullopt;
    return seconds;
}

void ServerClock::start() {
    ask();
}

void ServerClock::ask() {
    game_.remote.getDBtime(guard_.wrap([this](const HttpResult& r) {
        if (auto t = readClock(r)) {
            set(*t);
            return;
        }
        // A resume request may have started the clock while this one was failing; no retry is
        // needed then.
        if (running()) return;
        platform::Log::get().once(platform::LogLevel::Warn, "server-clock-retry",
                                  "the server clock did not answer; asking again every few "
                                  "seconds");
        game_.platform.timers().cancel(retry_);
        retry_ = game_.platform.timers().performWithDelay(
            kRetryMs, guard_.wrap([this](const platform::TimerEvent&) {
                retry_ = {};
                ask();
            }));
    }));
}

void ServerClock::resume() {
    game_.remote.getDBtime(guard_.wrap([this](const HttpResult& r) {
        if (auto t = readClock(r)) set(*t);
    }));
}

void ServerClock::set(std::int64_t unixSeconds) {
    game_.state.TimeMaster = unixSeconds;
    // The running timer is left alone, so a new value doesn't add a second tick.
    if (running()) return;
    // The first answer, at launch or on a resume: the clock starts ticking,
    // and a launch request waiting to be asked again is no longer needed.
    game_.platform.timers().cancel(retry_);
    retry_ = {};
    tick_ = game_.platform.timers().performWithDelay(
        kTickMs, [this](const platform::TimerEvent&) { ++game_.state.TimeMaster; }, 0);
}

}  // namespace game
