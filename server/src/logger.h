#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tableserver {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// The server's one logger, shared by its threads. Lines carry the level and
// what happened; never a request body, a password or a token. Lines may hold
// client text: control characters are escaped, a line is cut at `maxLine`
// bytes, and beyond `linesPerSecond` lines (0: no limit) are counted
// instead of written.
class Logger {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    explicit Logger(LogLevel min = LogLevel::Info, size_t maxLine = 1024, int linesPerSecond = 200)
        : min_(min), maxLine_(maxLine), linesPerSecond_(linesPerSecond) {}

    // `text` as one safe line: "\", control bytes and DEL escaped, cut at
    // `max` bytes (on a character boundary) with the length it had.
    static std::string clean(std::string_view text, size_t max);
    void setSink(Sink sink);
    void setMinLevel(LogLevel level);

    // Cheap enough to ask before building a line.
    bool enabled(LogLevel level) const { return level >= min_.load(std::memory_order_relaxed); }
    void write(LogLevel level, std::string_view text);
    void debug(std::string_view t) { write(LogLevel::Debug, t); }
    void info(std::string_view t) { write(LogLevel::Info, t); }
    void warn(std::string_view t) { write(LogLevel::Warn, t); }
    void error(std::string_view t) { write(LogLevel::Error, t); }

  private:
    void emit(LogLevel level, std::string_view line);

    std::mutex mutex_;
    std::atomic<LogLevel> min_;
    size_t maxLine_;
    int linesPerSecond_;
    Sink sink_;
    std::chrono::steady_clock::time_point window_{};
    int linesInWindow_ = 0;
    long long dropped_ = 0;
};

}  // namespace tableserver
