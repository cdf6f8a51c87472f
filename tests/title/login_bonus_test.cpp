// The login bonus's calendar and reward table, the totals it saves and the helper report's text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/game_day.h"
#include "core/settings.h"
#include "screens/title/login_bonus.h"

namespace game {
namespace {

// 2027-01-01 00:00:00 in Tokyo (2026-12-31 15:00 UTC).
constexpr std::int64_t kTokyoMidnight = 1798729200;

std::optional<LoginReward> pt(std::int64_t qty, std::int64_t day = 0) {
    return LoginReward{LoginRewardType::mark_pt, qty, day};
}
std::optional<LoginReward> dia(std::int64_t qty, std::int64_t day = 0) {
    return LoginReward{LoginRewardType::icon_diamond, qty, day};
}

TEST(LoginBonus, TodayAndTheNextRewardByLoginCount) {
    const struct {
        std::int64_t count;
        std::optional<LoginReward> today, next;
    } cases[] = {
        {1, pt(100), dia(10, 1)},       {2, dia(10), pt(100, 1)},       {7, pt(100), dia(20, 2)},
        {8, std::nullopt, dia(20, 1)},  {20, std::nullopt, dia(30, 2)}, {22, dia(30), pt(300, 3)},
        {40, dia(30), pt(500, 5)},      {41, std::nullopt, pt(500, 4)}, {95, pt(500), dia(50, 5)},
        {99, std::nullopt, dia(50, 1)}, {100, dia(50), pt(200, 1)},     {101, pt(200), dia(20, 1)},
        {102, dia(20), pt(200, 1)},     {1001, pt(200), dia(20, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(loginRewardOf(c.count), c.today);
        EXPECT_EQ(nextLoginReward(c.count), c.next);
    }
    // Every one of the 32 days up to 100 brings a reward, and no other day does.
    int rewarded = 0;
    for (std::int64_t day = 1; day <= 100; ++day) rewarded += loginRewardOf(day) ? 1 : 0;
    EXPECT_EQ(rewarded, 32);
}

TEST(LoginBonus, TotalsPayTheDayWithinEveryCap) {
    const struct {
        std::int64_t gold, pt, diamond, countBefore;
        std::int64_t gold2, pt2, diamond2;
    } cases[] = {
        // A new account: 3000 gold and 100 friend points.
        {0, 0, 0, 0, 3000, 100, 0},
        // Friend points stop at 100000, gold at 9999999.
        {9998000, 99950, 5, 2, 9999999, 100000, 5},
        // The diamonds stay within their cap when they are saved.
        {0, 0, 9999995, 1, 3000, 0, 9999999},
        // A day with only the gold.
        {10, 7, 3, 7, 3010, 7, 3},
    };
    for (const auto& c : cases) {
        PlayerRecord p;
        p.gold = c.gold;
        p.pt = c.pt;
        p.diamond = c.diamond;
        p.logincount = c.countBefore;
        p.login = 5;
        const LoginBonusTotals t = loginBonusTotals(p, kTokyoMidnight);
        SCOPED_TRACE(c.countBefore);
        EXPECT_EQ(t.gold, c.gold2);
        EXPECT_EQ(t.pt, c.pt2);
        EXPECT_EQ(t.diamond, c.diamond2);
        EXPECT_EQ(t.login, kTokyoMidnight);
        EXPECT_EQ(t.logincount, c.countBefore + 1);
    }
}

TEST(LoginBonus, TheGameDayIsTheDateInTheGameZone) {
    Setting tokyo;  // the default zone
    Setting utc;
    utc.gameTimeZone = "UTC";
    const struct {
        const Setting* setting;
        std::int64_t login, now;
        bool newDay;
    } cases[] = {
        // A second after Tokyo's midnight is a new day, however short the time since.
        {&tokyo, kTokyoMidnight - 1, kTokyoMidnight, true},
        {&tokyo, kTokyoMidnight, kTokyoMidnight + 86399, false},
        {&tokyo, kTokyoMidnight, kTokyoMidnight + 86400, true},
        // The same two times in another game zone fall on one day.
        {&utc, kTokyoMidnight - 1, kTokyoMidnight, false},
        // A new account was never paid; a clock never read pays nothing.
        {&tokyo, 0, kTokyoMidnight, true},
        {&tokyo, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(newLoginDay(*c.setting, c.login, c.now), c.newDay) << c.login << " " << c.now;
    }
    EXPECT_EQ(gameDate(tokyo, kTokyoMidnight), (GameDate{2027, 1, 1}));
    EXPECT_EQ(gameDate(utc, kTokyoMidnight), (GameDate{2026, 12, 31}));
}

TEST(LoginBonus, TheReportNamesWhatWasPaid) {
    const struct {
        AlertRecord row;
        std::optional<std::string> name;
        std::string text;
    } cases[] = {
        {{1, 20, 0, 0}, std::nullopt, "[助っ人＆闘技場報告]\n\n助っ人報酬\n\u3000友情Pt 20"},
        {{1, 0, 30, 9},
         std::string("勇者"),
         "[助っ人＆闘技場報告]\n\n勇者の闘技場3勝目を阻止\n\u3000友情Pt 30"},
        // The stopped player's profile is gone: no name.
        {{1, 10, 30, 9},
         std::nullopt,
         "[助っ人＆闘技場報告]\n\n助っ人報酬\n\u3000友情Pt 10\n\n闘技場3勝目を阻止\n\u3000友情Pt "
         "30"},
    };
    for (const auto& c : cases) EXPECT_EQ(helperReportText(c.row, c.name), c.text);
}

}  // namespace
}  // namespace game
