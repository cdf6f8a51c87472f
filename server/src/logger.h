#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tableserver {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// The server's one logger, shared by its threads. Lines carry the level and
// what happened; never a request body, a password or a token.
class Logger {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    explicit Logger(LogLevel min = LogLevel::Info) : min_(min) {}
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
    std::mutex mutex_;
    std::atomic<LogLevel> min_;
    Sink sink_;
};

}  // namespace tableserver
