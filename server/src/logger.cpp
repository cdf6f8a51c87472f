/*
 * Writes the log lines that pass the level filter, either to a sink or, with a UTC time and a
 * level name, to stderr. One mutex covers replacing the sink and using it, so a sink is not
 * swapped during a call and lines of several threads do not mix.
 */
#include "logger.h"

#include <cstdio>
#include <ctime>

namespace tableserver {

namespace {
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Logger::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Logger::setMinLevel(LogLevel level) {
    min_ = level;
}

void Logger::write(LogLevel level, std::string_view text) {
    if (!enabled(level)) return;
    std::lock_guard lock(mutex_);
    if (sink_) {
        sink_(level, text);
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "%s [%s] %.*s\n", stamp, levelName(level), static_cast<int>(text.size()),
                 text.data());
    std::fflush(stderr);
}

}  // namespace tableserver
