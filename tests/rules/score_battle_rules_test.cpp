// The authored rules pages of the score battle: seven pages, the notes marked, each short
// enough for the small window.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text_utils.h"
#include "rules/score_battle_rules.h"

namespace game {
namespace {

TEST(ScoreBattleRules, SevenPagesAnIntroductionAPurposeAndFiveNotes) {
    const auto pages = scoreBattleRules();
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages[0].navi, "1");
    EXPECT_EQ(pages[1].navi, "2");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& t = pages[i].text;
        EXPECT_FALSE(t.empty()) << i;
        EXPECT_EQ(t.rfind("[!]", 0) == 0, i >= 2) << i << ": " << t;
        // The small window holds at most four line breaks and 75 characters.
        EXPECT_LE(std::count(t.begin(), t.end(), '\n'), 4) << i;
        EXPECT_LE(utf8len(t), 75u) << i;
        if (i >= 2) {
            EXPECT_TRUE(pages[i].navi.empty()) << i;
        }
    }
}

}  // namespace
}  // namespace game
