#include "platform/log.h"

#include <cstdio>

namespace platform {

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

Log& Log::get() {
    static Log log;
    return log;
}

void Log::setSink(Sink sink) {
    sink_ = std::move(sink);
}
void Log::resetSink() {
    sink_ = nullptr;
}

void Log::reset() {
    debug_ = false;
    min_ = LogLevel::Info;
    sink_ = nullptr;
    onceKeys_.clear();
}

void Log::write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Debug && !debug_) return;
    if (level < min_ && !(level == LogLevel::Debug && debug_)) return;
    if (sink_) {
        sink_(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                 text.data());
}

void Log::once(LogLevel level, const std::string& key, std::string_view text) {
    if (!onceKeys_.insert(key).second) return;
    write(level, text);
}

}  // namespace platform
