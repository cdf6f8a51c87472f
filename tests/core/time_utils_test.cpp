/*
 * Checks the two countdown formats and the step from local date parts to Unix time. The calendar
 * and the current time are handed to mkTime, so the expected values depend neither on the clock
 * nor on the zone of the machine running the tests. The tests are independent of each other.
 */
#include "core/time_utils.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(MakeCountDown, FormatsDaysHoursMinutesSeconds) {
    // Hours appear when they are not zero, even behind a day count: 86400 gives "1日00:00". For
    // 1000000, 11 days take 950400; the remaining 49600 seconds are 13:46:40. Fractions are cut
    // off and negative times show as zero.
    const struct {
        double seconds;
        std::string text;
    } cases[] = {
        {0, "00:00"},
        {59, "00:59"},
        {360, "06:00"},
        {3599, "59:59"},
        {3600, "01:00:00"},
        {86400, "1日00:00"},
        {86400 + 3600 + 60 + 1, "1日01:01:01"},
        {1000000, "11日13:46:40"},
        {59.7, "00:59"},
        {0.5, "00:00"},
        {-5, "00:00"},
        {36000, "10:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(makeCountDown(c.seconds), c.text) << c.seconds;
}

TEST(MakeCountDown, ReadsATextHoldingANumber) {
    EXPECT_EQ(makeCountDown(std::string_view("360")), "06:00");
    EXPECT_EQ(makeCountDown(std::string_view("abc")), "00:00");
}

TEST(MakeCountDownB, ShowsTheLargestUnitOnly) {
    // Days round up while the smaller units round down: 86401 is already "2日", but 7199 is still
    // "1時間".
    const struct {
        double seconds;
        std::string text;
    } cases[] = {
        {86400, "1日"}, {86401, "2日"}, {7199, "1時間"}, {3600, "1時間"},
        {120, "2分"},   {119, "1分"},   {59, "59秒"},    {0, "0秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(makeCountDownB(c.seconds), c.text) << c.seconds;
}

TEST(MkTime, TurnsLocalPartsIntoUnixTime) {
    const platform::Calendar utc("UTC");
    const platform::Calendar tokyo("Asia/Tokyo");
    const std::int64_t now = 1418694312;  // 2014-12-16 01:45:12 UTC, 10:45:12 in Tokyo
    EXPECT_EQ(mkTime(utc, now, 2014, 12, 16, 10, 0, 0), 1418724000);
    // Tokyo is nine hours ahead of UTC, so its 10:00 comes nine hours earlier.
    EXPECT_EQ(mkTime(tokyo, now, 2014, 12, 16, 10, 0, 0), 1418724000 - 9 * 3600);
    // Parts may be texts of digits, as split from "2014-12-16-10-00-00".
    EXPECT_EQ(mkTime(tokyo, now, "2014", "12", "16", "10", "00", "00"),
              mkTime(tokyo, now, 2014, 12, 16, 10, 0, 0));
}

TEST(MkTime, MissingPartsTakeTodayAndMidnight) {
    const platform::Calendar tokyo("Asia/Tokyo");
    const std::int64_t now = 1418694312;            // 2014-12-16 10:45:12 in Tokyo
    const std::int64_t todayMidnight = 1418655600;  // 2014-12-16 00:00:00 in Tokyo
    EXPECT_EQ(mkTime(tokyo, now), todayMidnight);
    // The empty braces hold the places of year, month and day; the minute and second left out
    // count as zero.
    EXPECT_EQ(mkTime(tokyo, now, {}, {}, {}, 12), todayMidnight + 12 * 3600);
    // The next local midnight, as the quest list asks for it.
    EXPECT_EQ(mkTime(tokyo, now, {}, {}, {}, 23, 59, 59) + 1, todayMidnight + 86400);
    // Just after midnight UTC it is still the previous day in another zone.
    const platform::Calendar newYork("America/New_York");
    // The given time is 2014-12-16 00:00 UTC, which is 19:00 on the 15th in New York, so "today"
    // has to be taken in the calendar's zone.
    EXPECT_EQ(newYork.toLocal(mkTime(newYork, 1418688000)).day, 15);
}

}  // namespace
}  // namespace game
