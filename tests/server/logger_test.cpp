/*
 * Tests how Logger::clean() escapes and cuts text, and how many lines reach the sink within one
 * second.
 */
#include "logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tableserver {
namespace {

TEST(Logger, CleansEveryLine) {
    // The last case is 8 bytes, two letters and two 3-byte characters: with max 4 the first of
    // these would end at byte 5, so only "ab" stays.
    const struct {
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"plain text", 100, "plain text"},
        {"a\nb\rc\td", 100, "a\\nb\\rc\\td"},
        {std::string("nul\0bell\x07"
                     "del\x7f",
                     13),
         100, "nul\\x00bell\\x07del\\x7f"},
        {"back\\slash", 100, "back\\\\slash"},
        {"名前", 100, "名前"},
        {"abcdefghij", 4, "abcd... (10 bytes)"},
        // Cut before a character that does not fit whole.
        {"ab名前", 4, "ab... (8 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Logger::clean(c.in, c.max), c.out) << c.in;
}

TEST(Logger, WritesAtMostItsRatePerSecond) {
    Logger log(LogLevel::Info, 1024, 10);
    std::vector<std::string> lines;
    log.setSink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    for (int i = 0; i < 1000; ++i) log.warn("database down");
    EXPECT_EQ(lines.size(), 10u);
    // An error gets no allowance of its own: the ten warnings have used it up.
    log.write(LogLevel::Error, "x\ny");
    EXPECT_EQ(lines.size(), 10u);
}

}  // namespace
}  // namespace tableserver
