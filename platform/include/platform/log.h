#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// One small logger for the whole program. Debug lines are dropped unless
// debug output is switched on. Never pass a secret, a password or a token.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static Log& get();

    void setDebug(bool on) { debug_ = on; }
    bool debug() const { return debug_; }
    void setMinLevel(LogLevel l) { min_ = l; }
    // Replace where lines go (default: standard error). Tests capture lines this way.
    void setSink(Sink sink);
    void resetSink();

    void write(LogLevel level, std::string_view text);

    // Logs the line only the first time this key is seen (a file that keeps failing, say).
    void once(LogLevel level, const std::string& key, std::string_view text);

    // Back to the start-up state: no sink, default levels, no "once" key seen.
    // Tests call it before each case so no case sees another's keys.
    void reset();

  private:
    bool debug_ = false;
    LogLevel min_ = LogLevel::Info;
    Sink sink_;
    std::set<std::string> onceKeys_;
};

inline void logDebug(std::string_view t) {
    Log::get().write(LogLevel::Debug, t);
}
inline void logInfo(std::string_view t) {
    Log::get().write(LogLevel::Info, t);
}
inline void logWarn(std::string_view t) {
    Log::get().write(LogLevel::Warn, t);
}
inline void logError(std::string_view t) {
    Log::get().write(LogLevel::Error, t);
}

}  // namespace platform
