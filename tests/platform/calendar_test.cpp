/*
 * Checks the conversion between Unix seconds and local date parts, and the clock that counts
 * frames. One instant is read in UTC and in Tokyo, where even the date differs, then turned back
 * into the same second. Calendars hold their own zone, so several can be used in turn.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// 2024-02-29 15:30:05 UTC, a Thursday; in Tokyo (UTC+9) already Friday 00:30:05.
constexpr std::int64_t kLeapDay = 1709220605;

TEST(CalendarTest, DatePartsInTwoZones) {
    struct Row {
        const char* zone;
        int year, month, day, hour, wday;
    };
    // Weekdays count from Sunday as 1, so Thursday is 5 and Friday is 6.
    const Row rows[] = {
        {"UTC", 2024, 2, 29, 15, 5},
        {"Asia/Tokyo", 2024, 3, 1, 0, 6},
    };
    for (const auto& r : rows) {
        Calendar cal(r.zone);
        const DateParts d = cal.toLocal(kLeapDay);
        EXPECT_EQ(d.year, r.year) << r.zone;
        EXPECT_EQ(d.month, r.month) << r.zone;
        EXPECT_EQ(d.day, r.day) << r.zone;
        EXPECT_EQ(d.hour, r.hour) << r.zone;
        EXPECT_EQ(d.min, 30) << r.zone;
        EXPECT_EQ(d.sec, 5) << r.zone;
        EXPECT_EQ(d.wday, r.wday) << r.zone;
        EXPECT_EQ(cal.fromLocal(d), kLeapDay) << r.zone;
    }
}

TEST(CalendarTest, FormatInTheZone) {
    Calendar cal("Asia/Tokyo");
    EXPECT_EQ(cal.format("%Y/%m/%d %H:%M:%S", kLeapDay), "2024/03/01 00:30:05");
    cal.setTimeZone("UTC");
    EXPECT_EQ(cal.format("%Y/%m/%d %H:%M", kLeapDay), "2024/02/29 15:30");
    EXPECT_EQ(cal.format("", kLeapDay), "");
}

TEST(CalendarTest, LocalMidnightAndNormalisation) {
    Calendar tokyo("Asia/Tokyo");
    // In Tokyo this is 1 March, 00:30:05, so the day's end is 23:59:59 on 1 March, not on 29
    // February.
    DateParts d = tokyo.toLocal(kLeapDay);
    d.hour = 23;
    d.min = 59;
    d.sec = 59;
    // The end of the local day, plus one second, is the next local midnight.
    const std::int64_t nextMidnight = tokyo.fromLocal(d) + 1;
    EXPECT_EQ(tokyo.format("%Y/%m/%d %H:%M:%S", nextMidnight), "2024/03/02 00:00:00");
    EXPECT_EQ(nextMidnight, 1709305200);  // 2024-03-01 15:00 UTC

    // Parts out of range carry over: day 32 of December 2023 becomes 1 January 2024.
    DateParts overflow{2023, 12, 32, 0, 0, 0};  // the 32nd of December
    const DateParts n = Calendar("UTC").toLocal(Calendar("UTC").fromLocal(overflow));
    EXPECT_EQ(n.year, 2024);
    EXPECT_EQ(n.month, 1);
    EXPECT_EQ(n.day, 1);
}

TEST(CalendarTest, TwoCalendarsDoNotDisturbEachOther) {
    Calendar utc("UTC"), tokyo("Asia/Tokyo");
    // Tokyo is asked again after UTC, to show that the other calendar's use left no zone behind.
    EXPECT_EQ(tokyo.toLocal(0).hour, 9);
    EXPECT_EQ(utc.toLocal(0).hour, 0);
    EXPECT_EQ(tokyo.toLocal(0).hour, 9);
}

TEST(ClockTest, VirtualTimeAndUnixBase) {
    Clock c;
    c.setUnixBase(1000);
    // 60 frames make 1000 ms, so the Unix time is the base of 1000 plus 1 second.
    for (int i = 0; i < 60; ++i) c.advanceFrame();
    EXPECT_DOUBLE_EQ(c.nowMs(), 1000);
    EXPECT_DOUBLE_EQ(c.unixNow(), 1001);
    EXPECT_EQ(c.frame(), 60u);
}

}  // namespace
}  // namespace platform
