/*
 * Turns date parts into Unix time and a number of seconds into countdown text. TimePart reduces
 * each input to a number or nothing, and mkTime fills the gaps before the calendar converts the
 * result. The countdowns split seconds by 86400, 3600 and 60, largest unit first, and take their
 * unit words from the keyed texts.
 */
#include "core/time_utils.h"

#include <cmath>
#include <cstdio>

#include "core/text_data.h"
#include "core/text_utils.h"
#include "platform/json.h"
#include "platform/log.h"

namespace game {

TimePart::TimePart(std::string_view digits) {
    // At most 18 digits fit a long long, so stoll cannot overflow here. An empty text stays
    // missing without a log line.
    if (!digits.empty() && isHanAlphaNum(digits) && digits.size() < 19) {
        value_ = std::stoll(std::string(digits));
    } else if (!digits.empty()) {
        platform::Log::get().once(platform::LogLevel::Warn, "mkTime-part:" + std::string(digits),
                                  "a date part is not a number: " + std::string(digits));
    }
}

std::int64_t mkTime(const platform::Calendar& calendar, std::int64_t nowUnix, TimePart year,
                    TimePart month, TimePart day, TimePart hour, TimePart min, TimePart sec) {
    const platform::DateParts today = calendar.toLocal(nowUnix);
    auto pick = [](const TimePart& part, long long fallback) {
        return static_cast<int>(part.value().value_or(fallback));
    };
    platform::DateParts parts;
    parts.year = pick(year, today.year);
    parts.month = pick(month, today.month);
    parts.day = pick(day, today.day);
    parts.hour = pick(hour, 0);
    parts.min = pick(min, 0);
    parts.sec = pick(sec, 0);
    return calendar.fromLocal(parts);
}

namespace {

std::string twoDigits(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(value));
    return buf;
}

}  // namespace

std::string makeCountDown(double seconds, std::string_view lang) {
    // Infinity and NaN count as 0. For 90061 the steps leave 3661, 61 and 1, which gives one day
    // and "01:01:01".
    double rest = std::isfinite(seconds) ? seconds : 0;
    std::string out;
    if (rest >= 86400) {
        const double days = std::floor(rest / 86400);
        out += getTextData("time.days", lang, {platform::numberToText(days)});
        rest -= days * 86400;
    }
    if (rest >= 3600) {
        const double hours = std::floor(rest / 3600);
        out += twoDigits(hours) + ":";
        rest -= hours * 3600;
    }
    // Minutes are written even when there are none, so 3605 gives "01:00:05".
    if (rest >= 60) {
        const double minutes = std::floor(rest / 60);
        out += twoDigits(minutes) + ":";
        rest -= minutes * 60;
    } else {
        out += "00:";
    }
    // A negative input skips the branches above and ends here as "00:00".
    out += rest > 0 ? twoDigits(std::floor(rest)) : "00";
    return out;
}

std::string makeCountDown(std::string_view seconds, std::string_view lang) {
    return makeCountDown(platform::textToNumber(seconds).value_or(0), lang);
}

std::string makeCountDownB(double seconds, std::string_view lang) {
    if (!std::isfinite(seconds)) seconds = 0;
    const auto in = [lang](const char* unit, double n) {
        return getTextData(unit, lang, {platform::numberToText(n)});
    };
    // Days round up while the smaller units round down: 86401 gives 2 days, but 7199 gives 1 hour.
    if (seconds >= 86400) return in("time.days", std::ceil(seconds / 86400));
    if (seconds >= 3600) return in("time.hours", std::floor(seconds / 3600));
    if (seconds >= 60) return in("time.minutes", std::floor(seconds / 60));
    return in("time.seconds", seconds);
}

}  // namespace game
