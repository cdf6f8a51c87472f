/*
 * Draws random integers, fractions and UUIDs, either from the engine of a Random object or from
 * the system's secure source. Both intIn versions turn their bounds into an unsigned span and
 * share drawUpTo, differing only in the generator they pass.
 */
#include "platform/random.h"

#include <sys/random.h>
#include <uuid/uuid.h>

#include <stdexcept>
#include <utility>

namespace platform {

namespace {
// Unbiased draw of [0, span] from a 64-bit source by rejection.
template <class Next>
std::uint64_t drawUpTo(std::uint64_t span, Next next) {
    // With the full span, span + 1 would wrap to 0 and the remainder below would divide by zero.
    if (span == UINT64_MAX) return next();
    const std::uint64_t range = span + 1;
    // The limit is a multiple of range. For range 6, UINT64_MAX leaves 3, so the top 4 values are
    // drawn again and the others spread evenly.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    std::uint64_t v;
    do {
        v = next();
    } while (v >= limit);
    return v % range;
}
}  // namespace

long long Random::intIn(long long lo, long long hi) {
    if (lo > hi) std::swap(lo, hi);
    // Subtracting as unsigned avoids signed overflow for far apart bounds; -5 and 5 give 10.
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    return lo + static_cast<long long>(drawUpTo(span, [this] { return engine_(); }));
}

double Random::fraction() {
    // 53 random bits: uniform in [0, 1).
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

namespace secure_random {

std::uint64_t next() {
    std::uint64_t v = 0;
    auto* p = reinterpret_cast<unsigned char*>(&v);
    std::size_t got = 0;
    while (got < sizeof v) {
        // getrandom may deliver fewer bytes than asked for, so the loop continues after those
        // already got.
        ssize_t n = getrandom(p + got, sizeof v - got, 0);
        if (n <= 0) throw std::runtime_error("no secure random source");
        got += static_cast<std::size_t>(n);
    }
    return v;
}

long long intIn(long long lo, long long hi) {
    if (lo > hi) std::swap(lo, hi);
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    return lo + static_cast<long long>(drawUpTo(span, next));
}

std::string uuidV4() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the closing null.
    char out[37];
    uuid_unparse_upper(id, out);
    return out;
}

}  // namespace secure_random
}  // namespace platform
