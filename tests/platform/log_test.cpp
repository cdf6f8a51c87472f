/*
 * Checks what a log line looks like when it reaches the sink and how many lines get there.
 * Log::clean is tested alone on strings; the other tests collect lines through a sink that appends
 * to a local vector. A Log made with limits is set against the shared logger, which has none.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Log, CleansEveryLine) {
    // Control bytes become visible escapes and a backslash is doubled, so an escape cannot be
    // mistaken for original text. The explicit length 13 keeps the embedded zero byte, and the
    // literal is split because \x07 would otherwise swallow the d and e behind it as hex digits.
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
    // With a limit of 4, "ab名前" has two bytes left for a character of three, so the cut falls
    // after ab. The note gives the uncut length, 2 + 3 + 3 = 8 bytes.
    for (const auto& c : cases) EXPECT_EQ(Log::clean(c.in, c.max), c.out) << c.in;
}

TEST(Log, WritesAtMostItsRatePerSecond) {
    Log log(LogLevel::Info, 1024, 10);
    std::vector<std::string> lines;
    log.setSink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    for (int i = 0; i < 1000; ++i) log.warn("database down");
    EXPECT_EQ(lines.size(), 10u);
    // A more severe level gets no extra allowance: this line falls to the same limit.
    log.write(LogLevel::Error, "x\ny");
    EXPECT_EQ(lines.size(), 10u);
}

// The game's logger keeps every line whole: no cut, no rate; debug lines only when asked.
TEST(Log, TheGamesLoggerKeepsEveryLineAndDebugOnlyWhenAsked) {
    Log& log = Log::get();
    std::vector<std::string> lines;
    log.setSink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    const std::string longLine(5000, 'x');
    for (int i = 0; i < 500; ++i) log.warn(longLine);
    log.debug("hidden");
    log.setDebug(true);
    log.debug("shown");
    log.once(LogLevel::Warn, "k", "first");
    log.once(LogLevel::Warn, "k", "second");
    log.once(LogLevel::Warn, "j", "other key");
    // 500 long lines, "shown", and one line for each of the two keys. "second" is missing because
    // once() goes by the key, not the text.
    ASSERT_EQ(lines.size(), 503u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[500], "shown");
    EXPECT_EQ(lines[501], "first");
    EXPECT_EQ(lines[502], "other key");
    // The logger outlives this test, so the debug switch must not stay on for others.
    log.reset();
    EXPECT_FALSE(log.debug());
}

}  // namespace
}  // namespace platform
