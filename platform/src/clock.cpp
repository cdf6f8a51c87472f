/*
 * Converts between Unix seconds and calendar parts, and formats dates, in a configurable time
 * zone. The C library takes its zone from the TZ environment variable, which the whole process
 * shares, so each conversion calls apply first. DateParts counts months, weekdays and days of the
 * year from 1, unlike std::tm.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <ctime>
#include <vector>

namespace platform {

void Calendar::apply() const {
    // The zone is a setting: the C library reads it from TZ. "UTC" needs no
    // zone file.
    const std::string tz = tz_.empty() || tz_ == "UTC" ? std::string("UTC0") : tz_;
    const char* current = std::getenv("TZ");
    if (!current || tz != current) setenv("TZ", tz.c_str(), 1);
    tzset();
}

DateParts Calendar::toLocal(std::int64_t unixSeconds) const {
    apply();
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    DateParts d;
    // A time that cannot be converted gives default parts rather than an error.
    if (!localtime_r(&t, &tm)) return d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.min = tm.tm_min;
    d.sec = tm.tm_sec;
    // Sunday is 1 and Saturday 7.
    d.wday = tm.tm_wday + 1;
    d.yday = tm.tm_yday + 1;
    d.isdst = tm.tm_isdst > 0;
    return d;
}

std::int64_t Calendar::fromLocal(const DateParts& p) const {
    apply();
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    // mktime normalises parts that are out of range, so month 13 becomes January of the next year.
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.min;
    tm.tm_sec = p.sec;
    tm.tm_isdst = -1;  // let the zone decide
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string Calendar::format(const std::string& fmt, std::int64_t unixSeconds) const {
    if (fmt.empty()) return {};
    apply();
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    std::vector<char> buf(64 + fmt.size() * 4);
    // strftime returns 0 both for a buffer that is too small and for an empty result, so the
    // number of attempts is limited.
    for (int tries = 0; tries < 6; ++tries) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const std::size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &tm);
#pragma GCC diagnostic pop
        if (n > 0) return std::string(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
    return {};  // formats that give nothing at all ("%p" in some locales)
}

}  // namespace platform
