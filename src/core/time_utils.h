#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace game {

// One part of a local date and time as callers have it: a number, a text of
// digits (pieces of "2014-12-16-10-00-00"), or missing.
class TimePart {
  public:
    TimePart() = default;
    template <std::integral T>
    TimePart(T value) : value_(static_cast<long long>(value)) {}
    TimePart(std::string_view digits);
    TimePart(const char* digits) : TimePart(std::string_view(digits ? digits : "")) {}
    TimePart(const std::string& digits) : TimePart(std::string_view(digits)) {}

    // Nothing when missing or when the text holds no number.
    const std::optional<long long>& value() const { return value_; }

  private:
    std::optional<long long> value_;
};

// Unix time of a local date and time in the calendar's zone. A missing year,
// month or day is taken from the local date of `nowUnix`; a missing hour,
// minute or second is 0.
std::int64_t mkTime(const platform::Calendar& calendar, std::int64_t nowUnix, TimePart year = {},
                    TimePart month = {}, TimePart day = {}, TimePart hour = {}, TimePart min = {},
                    TimePart sec = {});

// "1日01:01:01", "59:59", "00:00": days when there are any, hours only when
// the rest is an hour or more, then minutes and seconds in two digits.
std::string makeCountDown(double seconds, std::string_view lang = "ja");
// The same for a text holding a number; any other text counts as 0.
std::string makeCountDown(std::string_view seconds, std::string_view lang = "ja");

// The largest unit only: days rounded up ("2日"), else whole hours ("1時間"),
// whole minutes ("2分") or the seconds themselves ("59秒").
std::string makeCountDownB(double seconds, std::string_view lang = "ja");

}  // namespace game
