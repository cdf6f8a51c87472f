#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Virtual time of the frame loop. Both backends count whole frames of
// 1000/60 ms, so that timing behaves the same headless and on screen.
class Clock {
  public:
    // Milliseconds since start, as of the frame being processed.
    double nowMs() const { return static_cast<double>(frame_) * 1000.0 / 60.0; }
    std::uint64_t frame() const { return frame_; }
    void advanceFrame() { ++frame_; }

    // Wall-clock Unix seconds: a base fixed at start plus the virtual time.
    // Headless runs set the base so that they repeat.
    void setUnixBase(double unixSeconds) { unixBase_ = unixSeconds; }
    double unixNow() const { return unixBase_ + nowMs() / 1000.0; }

  private:
    std::uint64_t frame_ = 0;
    double unixBase_ = 0;
};

// Broken-down local time.
struct DateParts {
    int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, min = 0, sec = 0;
    int wday = 1;  // 1 = Sunday ... 7 = Saturday
    int yday = 1;  // 1-366
    bool isdst = false;
};

// The local calendar of a time zone that is a setting (an IANA name such as
// "Asia/Tokyo", or "UTC").
class Calendar {
  public:
    explicit Calendar(std::string timeZone = "UTC") : tz_(std::move(timeZone)) {}
    void setTimeZone(std::string tz) { tz_ = std::move(tz); }
    const std::string& timeZone() const { return tz_; }

    DateParts toLocal(std::int64_t unixSeconds) const;
    // Local date and time to Unix seconds (out-of-range parts normalise, as mktime does).
    std::int64_t fromLocal(const DateParts& parts) const;
    // strftime-style formatting in the zone ("%Y/%m/%d %H:%M:%S").
    std::string format(const std::string& fmt, std::int64_t unixSeconds) const;

  private:
    void apply() const;
    std::string tz_;
};

}  // namespace platform
