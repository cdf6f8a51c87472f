#include "core/text_data.h"

#include <gtest/gtest.h>

#include "core/text_utils.h"

namespace game {
namespace {

TEST(TextData, EveryNumberInUseHasAText) {
    const int numbers[] = {1,  2,  3,  17,  25,  28,  29,  33,  65,  66,  67,
                           68, 69, 70, 71,  72,  82,  83,  84,  85,  86,  87,
                           88, 89, 90, 107, 108, 162, 163, 215, 216, 217, 218};
    for (int n : numbers) EXPECT_FALSE(getTextData(n).empty()) << n;
    EXPECT_EQ(getTextData(4), "");
    EXPECT_EQ(getTextData(0), "");
}

TEST(TextData, NoticeLinesFitTheStage) {
    // The notice page draws them on one line each at size 15 on 320 points.
    for (int n = 82; n <= 90; ++n) {
        EXPECT_LE(utf8len(getTextData(n)), 21u) << n;
        EXPECT_EQ(getTextData(n).find('\n'), std::string::npos) << n;
    }
}

TEST(TextData, PurchaseMessageShowsTheDiamonds) {
    const std::string text = getTextData(163, 100);
    EXPECT_NE(text.find("100"), std::string::npos);
    EXPECT_EQ(text.find("{value}"), std::string::npos);
    EXPECT_EQ(getTextData(162, 100), getTextData(162));  // other texts take no value
}

TEST(KeyedText, AKeyGivesItsTextAndItsValueAnUnknownKeyNothing) {
    EXPECT_EQ(getText("battle.revive.cost", 300), "蘇生費用300Gold");
    EXPECT_EQ(getText("battle.pause.kills"), "討伐数");
    EXPECT_EQ(getText("battle.pause.kills", 3), "討伐数");  // a text without a mark
    EXPECT_EQ(getText("battle.no.such.key"), "");
    EXPECT_EQ(getText("battle.no.such.key", 3), "");
}

}  // namespace
}  // namespace game
