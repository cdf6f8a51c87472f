/*
 * Reads a Range header against a file's size and gives one span to send. Each range widens the
 * span from `lo` to `hi`, a range beyond the end is passed over, and one malformed range makes the
 * whole header count for nothing. With size 1000, "bytes=0-99,200-299" gives first 0 and length
 * 300.
 */
#include "http_range.h"

#include <algorithm>
#include <limits>

namespace tableserver {

namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only; a number too large for 64 bits saturates, which reads as
// "beyond the end" for any real file.
bool number(std::string_view s, std::uint64_t& out) {
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        // The test comes before the multiplication, so nothing wraps, and a value once at kNone
        // stays there.
        out = out > (kNone - d) / 10 ? kNone : out * 10 + d;
    }
    return true;
}

}  // namespace

ByteRange parseByteRange(std::string_view header, std::uint64_t size) {
    ByteRange whole;
    header = trim(header);
    if (header.substr(0, 6) != "bytes=") return whole;
    header.remove_prefix(6);
    std::uint64_t lo = kNone;
    std::uint64_t hi = 0;
    bool any = false;
    // `any` makes the loop run at least once: "bytes=" alone then finds no dash and gives the
    // whole file. A comma at the very end adds no range.
    while (!header.empty() || !any) {
        auto comma = header.find(',');
        std::string_view range = trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        auto dash = range.find('-');
        if (dash == std::string_view::npos) return whole;
        std::string_view a = trim(range.substr(0, dash));
        std::string_view b = trim(range.substr(dash + 1));
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        any = true;
        if (a.empty()) {
            // The last `b` bytes.
            std::uint64_t suffix = 0;
            if (!number(b, suffix)) return whole;
            if (suffix == 0 || size == 0) continue;
            // With size 1000, "-500" gives 500 to 999, and "-2000" is cut down to 0 to 999.
            first = size - std::min(suffix, size);
            last = size - 1;
        } else {
            if (!number(a, first)) return whole;
            if (b.empty()) {
                last = kNone;
            } else if (!number(b, last) || last < first) {
                return whole;
            }
            // For an empty file this passes over each range with a start.
            if (first >= size) continue;
            last = std::min(last, size - 1);
        }
        lo = std::min(lo, first);
        hi = std::max(hi, last);
    }
    // A range that was taken has `first` below the size, so kNone here means that none was.
    if (lo == kNone) return {ByteRange::Kind::Unsatisfiable, 0, 0};
    return {ByteRange::Kind::Part, lo, hi - lo + 1};
}

}  // namespace tableserver
