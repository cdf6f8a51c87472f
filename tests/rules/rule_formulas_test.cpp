/*
 * Checks the number rules that need no game state, as tables of input and expected result. They
 * cover level limits, win points, quest types, clamped adders, running counts and the raid clock.
 * The adders return the new value together with whether it must be saved, so their tables test
 * both at once. Rows sit on either side of the limits, where an off-by-one change would show.
 */
#include "rules/rule_formulas.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(RuleFormulas, LevelLimits) {
    struct Case {
        std::int64_t lv;
        std::int64_t power;
        std::int64_t cost;
        std::int64_t friends;
    };
    // The rows fit whole-number formulas: lv + 19 up to 100 for power, 25 + 2 * lv / 3 up to 50
    // for cost, and 20 + lv / 3 up to 50 for friends. Level 38 gives 57, 25 + 25 = 50 and 20 + 12
    // = 32.
    const std::vector<Case> cases{
        {1, 20, 25, 20},   {2, 21, 26, 20},    {3, 22, 27, 21},   {37, 56, 49, 32},
        {38, 57, 50, 32},  {80, 99, 50, 46},   {81, 100, 50, 47}, {89, 100, 50, 49},
        {90, 100, 50, 50}, {500, 100, 50, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getPower(c.lv), c.power) << c.lv;
        EXPECT_EQ(getCost(c.lv), c.cost) << c.lv;
        EXPECT_EQ(getFriendMax(c.lv), c.friends) << c.lv;
    }
    EXPECT_EQ(getMaxPt(), 100000);
}

TEST(RuleFormulas, WinPoints) {
    struct Case {
        std::int64_t wins;
        std::int64_t arenaClass;
        std::int64_t next;
        std::int64_t provisional;
    };
    // The next win is worth the class doubled once per win: class 2 after 3 wins gives 16. The
    // provisional sum is that less the class, 16 - 2 = 14, which equals 2 + 4 + 8. A negative
    // streak counts as 0.
    const std::vector<Case> cases{
        {0, 2, 2, 0},        {1, 2, 4, 2},         {3, 2, 16, 14},
        {10, 1, 1024, 1023}, {5, 100, 3200, 3100}, {-1, 3, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getWinpt(c.wins, c.arenaClass), c.next) << c.wins << " " << c.arenaClass;
        EXPECT_EQ(getTmpWinpt(c.wins, c.arenaClass), c.provisional)
            << c.wins << " " << c.arenaClass;
    }
    // A streak too long for 64 bits stays at the limit instead of wrapping.
    EXPECT_EQ(getWinpt(70, 100), std::numeric_limits<std::int64_t>::max());
    // The provisional sum also stays at the limit itself; the class is not subtracted from it.
    EXPECT_EQ(getTmpWinpt(70, 100), std::numeric_limits<std::int64_t>::max());
}

TEST(RuleFormulas, QuestType) {
    EXPECT_EQ(getQuestType(999), 1);
    EXPECT_EQ(getQuestType(1000), 2);
    EXPECT_EQ(getQuestType(1999), 2);
    EXPECT_EQ(getQuestType(2000), 3);
    // Text is read as a number, with a leading space allowed. Text that is no number falls back to
    // type 1.
    EXPECT_EQ(getQuestType("1000"), 2);
    EXPECT_EQ(getQuestType(" 2001"), 3);
    EXPECT_EQ(getQuestType("area"), 1);
}

TEST(RuleFormulas, AdderClampsAndSaves) {
    struct Case {
        std::string name;
        // The adders share this signature, so one table can drive them all.
        AdderResult (*adder)(std::int64_t, std::int64_t);
        std::int64_t before;
        std::int64_t delta;
        AdderResult after;
    };
    // For gold, diamonds and pt the save flag follows the delta: gold at its cap plus 1 saves
    // although nothing changes. Class differs: at 100 or above it returns 100 without a save,
    // whatever the delta, so 104 comes back as 100.
    const std::vector<Case> cases{
        {"gold 10 below its cap plus 100", addedGold, 9999989, 100, {9999999, true}},
        {"gold spent", addedGold, 500, -200, {300, true}},
        {"gold below 0", addedGold, 10, -11, {0, true}},
        {"gold at its cap plus 1 still saves", addedGold, 9999999, 1, {9999999, true}},
        {"gold delta 0", addedGold, 777, 0, {777, false}},
        {"30 diamonds minus 50", addedDiamond, 30, -50, {0, true}},
        {"diamonds over the cap", addedDiamond, 9999990, 50, {9999999, true}},
        {"diamond delta 0", addedDiamond, 0, 0, {0, false}},
        {"pt 10 below its cap plus 100", addedPt, 99990, 100, {100000, true}},
        {"pt below 0", addedPt, 5, -20, {-15, true}},
        {"pt delta 0", addedPt, 12, 0, {12, false}},
        {"class at 100 minus 1", classUpValue, 100, -1, {100, false}},
        {"class above 100", classUpValue, 104, 1, {100, false}},
        {"class 99 plus 1", classUpValue, 99, 1, {100, true}},
        {"class 99 plus 5 stops at 100", classUpValue, 99, 5, {100, true}},
        {"class down", classUpValue, 5, -1, {4, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.adder(c.before, c.delta), c.after) << c.name;
}

TEST(RuleFormulas, RunningCounts) {
    struct Case {
        std::string name;
        RunningCount (*adder)(RunningCount, std::int64_t);
        RunningCount before;
        std::int64_t delta;
        RunningCount after;
    };
    // Each pair is the current count and its total. Gains enter the total in full even when the
    // count is capped, as 99999990 + 20 = 100000010 shows; losses leave it alone.
    const std::vector<Case> cases{
        {"piece spent", addedPiece, {10, 50}, -5, {5, 50}},
        {"piece gained", addedPiece, {10, 50}, 5, {15, 55}},
        {"piece capped, total not", addedPiece, {99999990, 99999990}, 20, {99999999, 100000010}},
        {"winpt gained", addedWinpt, {0, 0}, 40, {40, 40}},
        {"winpt capped", addedWinpt, {99999999, 5}, 1, {99999999, 6}},
        {"winpt lowered", addedWinpt, {100, 100}, -30, {70, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.adder(c.before, c.delta), c.after) << c.name;
}

TEST(RuleFormulas, RaidTimeAgainstTheServerClock) {
    // A fixed time keeps the cases independent of the machine's clock.
    constexpr std::int64_t kServer = 1'800'000'000;
    struct Case {
        std::string name;
        std::optional<std::int64_t> server;
        std::int64_t timeMaster;
        std::optional<std::int64_t> start;
        std::optional<std::int64_t> end;
        RaidTimeDecision decision;
    };
    // The expected values are, in order, whether the clock is refused, the time to go on with, and
    // whether the raid is open. A clock 59 s ahead or an hour behind is set to the server's time;
    // 60 s ahead, or no usable server time, is refused and left as it was. Both ends of the window
    // count as open, as the row with equal bounds shows.
    const std::vector<Case> cases{
        {"59 s ahead is set back",
         kServer,
         kServer + 59,
         kServer - 10,
         kServer + 10,
         {false, kServer, true}},
        {"60 s ahead",
         kServer,
         kServer + 60,
         kServer - 10,
         kServer + 10,
         {true, kServer + 60, false}},
        {"behind the server", kServer, kServer - 3600, kServer, kServer, {false, kServer, true}},
        {"no answer", std::nullopt, kServer, kServer, kServer, {true, kServer, false}},
        {"server time 0", 0, kServer, kServer, kServer, {true, kServer, false}},
        {"before the window", kServer, kServer, kServer + 1, kServer + 10, {false, kServer, false}},
        {"after the window", kServer, kServer, kServer - 10, kServer - 1, {false, kServer, false}},
        {"bound not a number",
         kServer,
         kServer,
         std::nullopt,
         kServer + 10,
         {false, kServer, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkRaidTimeDecision(c.server, c.timeMaster, c.start, c.end), c.decision)
            << c.name;
    }
    // Surrounding spaces are accepted, but a trailing letter spoils the whole bound. An absent
    // bound then keeps the raid closed, as in the last row above.
    EXPECT_EQ(raidTimeBound("1800000000"), 1800000000);
    EXPECT_EQ(raidTimeBound(" 12 "), 12);
    EXPECT_EQ(raidTimeBound("12a"), std::nullopt);
    EXPECT_EQ(raidTimeBound(""), std::nullopt);
}

}  // namespace
}  // namespace game
