/*
 * Filters, escapes and limits log lines, then passes them to a sink or to stderr. write drops
 * lines below the minimum level, has clean make the text a single bounded line, applies the limit
 * per second and calls emit; once does the same but lets each key through a single time. The mutex
 * covers the sink, the keys and the rate counters.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace platform {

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

Log::Log(Settings settings) : settings_(settings), min_(settings.min) {}

Log& Log::get() {
    // Built at the first call; C++ guarantees that this happens once even if several threads
    // arrive together.
    static Log log(Settings{LogLevel::Info, std::numeric_limits<size_t>::max(), 0, false});
    return log;
}

void Log::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Goes back to the level given at construction. Keys used by once may log again, and dropped lines
// not yet reported are forgotten.
void Log::reset() {
    std::lock_guard lock(mutex_);
    min_ = settings_.min;
    sink_ = nullptr;
    onceKeys_.clear();
    window_ = {};
    linesInWindow_ = 0;
    dropped_ = 0;
}

std::string Log::clean(std::string_view text, size_t max) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), max) + 16);
    size_t i = 0;
    // The limit is tested before each character, so an escape may overrun it: with max 10 and 9
    // bytes written, \x1b still goes in whole and makes 13.
    for (; i < text.size() && out.size() < max; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Doubled, so that a backslash followed by n in the text differs from an escaped newline.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    if (i < text.size()) {
        // Never end inside a UTF-8 character.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
            out.pop_back();
        }
        // Removes the lead byte whose continuation bytes went above. A complete multibyte
        // character at the cut goes too.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

void Log::write(LogLevel level, std::string_view text) {
    if (!enabled(level)) return;
    std::string line = clean(text, settings_.maxLine);
    std::lock_guard lock(mutex_);
    if (settings_.linesPerSecond > 0) {
        auto now = std::chrono::steady_clock::now();
        // A window opens with the first line at least a second after the last one opened. Drops
        // are therefore reported only when another line arrives, and the report itself is not
        // counted.
        if (now - window_ >= std::chrono::seconds(1)) {
            window_ = now;
            linesInWindow_ = 0;
            if (dropped_ > 0) {
                emit(LogLevel::Warn, std::to_string(dropped_) + " log lines dropped (too many)");
                dropped_ = 0;
            }
        }
        if (linesInWindow_ >= settings_.linesPerSecond) {
            ++dropped_;
            return;
        }
        ++linesInWindow_;
    }
    emit(level, line);
}

void Log::once(LogLevel level, const std::string& key, std::string_view text) {
    {
        // This scope must end before write is called, because write locks the same mutex.
        std::lock_guard lock(mutex_);
        if (!onceKeys_.insert(key).second) return;
    }
    write(level, text);
}

// Called with the mutex held.
void Log::emit(LogLevel level, std::string_view text) {
    if (sink_) {
        sink_(level, text);
        return;
    }
    if (settings_.stamped) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::fprintf(stderr, "%s ", stamp);
    }
    // The precision is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                 text.data());
    std::fflush(stderr);
}

}  // namespace platform
