#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

const char* levelName(LogLevel level);

// The one logger of the game and the server. Lines carry the level and what
// happened; never a request body, a secret, a password or a token. Lines may
// hold outside text: control characters are escaped, a line is cut at
// `maxLine` bytes, and beyond `linesPerSecond` lines (0: no limit) are
// counted instead of written. Safe to share between threads.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    struct Settings {
        LogLevel min = LogLevel::Info;
        size_t maxLine = 1024;
        int linesPerSecond = 200;
        bool stamped = true;  // lines on standard error start with the UTC time
    };

    Log() : Log(Settings{}) {}
    explicit Log(Settings settings);
    // The server's form: a level, a line length and a rate.
    explicit Log(LogLevel min, size_t maxLine = 1024, int linesPerSecond = 200)
        : Log(Settings{min, maxLine, linesPerSecond, true}) {}

    // The game's logger: every line, uncut, unstamped, debug lines off.
    static Log& get();

    // `text` as one safe line: "\", control bytes and DEL escaped, cut at
    // `max` bytes (on a character boundary) with the length it had.
    static std::string clean(std::string_view text, size_t max);

    // Replace where lines go (default: standard error). Tests capture lines this way.
    void setSink(Sink sink);
    void resetSink() { setSink(nullptr); }
    void setMinLevel(LogLevel level) { min_ = level; }
    // Debug output on (the debug level) or off (back to info).
    void setDebug(bool on) { min_ = on ? LogLevel::Debug : LogLevel::Info; }
    bool debug() const { return enabled(LogLevel::Debug); }

    // Cheap enough to ask before building a line.
    bool enabled(LogLevel level) const { return level >= min_.load(std::memory_order_relaxed); }
    void write(LogLevel level, std::string_view text);
    // Logs the line only the first time this key is seen (a file that keeps failing, say).
    void once(LogLevel level, const std::string& key, std::string_view text);
    void debug(std::string_view t) { write(LogLevel::Debug, t); }
    void info(std::string_view t) { write(LogLevel::Info, t); }
    void warn(std::string_view t) { write(LogLevel::Warn, t); }
    void error(std::string_view t) { write(LogLevel::Error, t); }

    // Back to the settings it was made with: no sink, no "once" key seen.
    // Tests call it before each case so no case sees another's keys.
    void reset();

  private:
    void emit(LogLevel level, std::string_view line);

    Settings settings_;
    std::mutex mutex_;
    std::atomic<LogLevel> min_;
    Sink sink_;
    std::set<std::string> onceKeys_;
    std::chrono::steady_clock::time_point window_{};
    int linesInWindow_ = 0;
    long long dropped_ = 0;
};

inline void logDebug(std::string_view t) {
    Log::get().debug(t);
}
inline void logInfo(std::string_view t) {
    Log::get().info(t);
}
inline void logWarn(std::string_view t) {
    Log::get().warn(t);
}
inline void logError(std::string_view t) {
    Log::get().error(t);
}

}  // namespace platform
