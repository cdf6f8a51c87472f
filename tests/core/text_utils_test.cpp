/*
 * Runs the string helpers over small tables of inputs and expected results: form escaping,
 * splitting, number reading, counting, UTF-8 positions and replacing. The tests share no state, so
 * their order does not matter. The loops use EXPECT checks, so a failing row is reported and the
 * rows after it still run.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <map>

namespace game {
namespace {

struct EscapeCase {
    std::string in, out;
};

TEST(Escape, EncodesFormBodies) {
    // A space becomes "+", so a real "+" has to become %2B. A line feed gains a CR unless one
    // already stands before it: in "\r\r\n" the second CR pairs with the line feed and the first
    // stays alone. The row with a zero byte gives its length, since the literal would otherwise
    // end at "a".
    const EscapeCase cases[] = {
        {"", ""},
        {"getTime", "getTime"},
        {"a b&c", "a+b%26c"},
        {"key@value", "key%40value"},
        {"-_.~*+", "%2D%5F%2E%7E%2A%2B"},
        {"100%", "100%25"},
        {"あ", "%E3%81%82"},  // one group per byte
        {"名前 1", "%E5%90%8D%E5%89%8D+1"},
        {"a\nb", "a%0D%0Ab"},
        // A CR LF stays one line break instead of gaining a second CR.
        {"a\r\nb", "a%0D%0Ab"},
        {"\r\n\r\n", "%0D%0A%0D%0A"},
        {"a\rb", "a%0Db"},
        {"\r\r\n", "%0D%0D%0A"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape(c.in), c.out) << "input: " << c.in;
}

TEST(Split, GivesPiecesBetweenSeparators) {
    // The result has one piece more than there are separators, so "1,2," ends in an empty piece
    // and an empty text gives one empty piece, not an empty list. An empty separator cuts nothing.
    const struct {
        std::string text, sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"0,2,1,3,0", ",", {"0", "2", "1", "3", "0"}},
        {"12", ",", {"12"}},
        {"1,2,", ",", {"1", "2", ""}},
        {",1", ",", {"", "1"}},
        {"", ",", {""}},
        {"2014-12-16", "-", {"2014", "12", "16"}},
        {"a/b", "/", {"a", "b"}},
        {"1,,2", ",", {"1", "", "2"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.sep), c.pieces) << c.text;
}

TEST(Explode, TakesTheSeparatorFirst) {
    // Both arguments are texts, so swapping them against the order of split still compiles.
    EXPECT_EQ(explode("coopIdSend", "http://x/coopIdSend123"),
              (std::vector<std::string>{"http://x/", "123"}));
    EXPECT_EQ(explode(",", "a,b"), split("a,b", ","));
}

TEST(Trimmed, DropsLineBreaksTabsAndSpacesAtTheEnds) {
    EXPECT_EQ(trimmed(" \t42\r\n"), "42");
    EXPECT_EQ(trimmed("a b"), "a b");
    EXPECT_EQ(trimmed(" \n "), "");
    EXPECT_EQ(trimmed(""), "");
}

TEST(WholeNumber, TakesOnlyAWholeDecimalText) {
    // The last row does not fit a 32-bit int and gives nothing instead of a wrapped number.
    const std::map<std::string, std::optional<int>> cases = {
        {"13", 13},
        {"-4", -4},
        {"0", 0},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"1.0", std::nullopt},
        {"_13", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(wholeNumber(text), value) << text;
}

TEST(StringCount, CountsMatchesWithoutOverlap) {
    EXPECT_EQ(stringCount("a\nb\nc", "\n"), 2u);
    // The search goes on behind each match: "xxxx" holds two pairs, while "xxx" leaves a single x
    // over.
    EXPECT_EQ(stringCount("xxxx", "xx"), 2u);
    EXPECT_EQ(stringCount("xxx", "xx"), 1u);
    EXPECT_EQ(stringCount("abc", "z"), 0u);
    EXPECT_EQ(stringCount("abc", ""), 0u);
}

TEST(GetTableQty, CountsEntries) {
    EXPECT_EQ(getTableQty(std::map<std::string, int>{{"a", 1}, {"7", 2}}), 2u);
    EXPECT_EQ(getTableQty(std::map<std::string, int>{}), 0u);
}

TEST(Utf8, CharBytesByFirstByte) {
    // Positions are bytes counted from 1: a is 1, é 2 to 3, the space 4, あ 5 to 7 and the last
    // character 8 to 11, so 12 is the first one outside.
    const std::string text = "aé あ😀";
    EXPECT_EQ(utf8charbytes(text, 1), 1);  // a
    EXPECT_EQ(utf8charbytes(text, 2), 2);  // é
    EXPECT_EQ(utf8charbytes(text, 4), 1);  // space
    EXPECT_EQ(utf8charbytes(text, 5), 3);  // あ
    EXPECT_EQ(utf8charbytes(text, 8), 4);  // 😀
    EXPECT_EQ(utf8charbytes(text, 3), 1);  // a continuation byte moves on by one
    EXPECT_EQ(utf8charbytes(text, 0), 0);  // outside the text
    EXPECT_EQ(utf8charbytes(text, 12), 0);
    // No UTF-8 character starts with this byte, yet it still counts as one, so a walk over the
    // text moves on.
    EXPECT_EQ(utf8charbytes("\xF5", 1), 1);
}

TEST(Utf8, LengthCountsCharacters) {
    EXPECT_EQ(utf8len("さくらもち"), 5u);  // five kana, fifteen bytes
    EXPECT_EQ(utf8len(""), 0u);
    EXPECT_EQ(utf8len("abc"), 3u);
    EXPECT_EQ(utf8len("Aあ😀"), 3u);
    EXPECT_EQ(utf8len("\xE3\x81"), 1u);  // a cut-off character stops at the end
}

TEST(Utf8, SubTakesCharacterPositions) {
    const std::string name = "あいうえお";
    // Both positions are inclusive and count from 1, or from the end when negative: -2 is え here.
    // A last position past the end is cut to it; a range that starts behind its end or the text is
    // empty.
    const struct {
        long long first, last;
        std::string out;
    } cases[] = {
        {1, 1, "あ"}, {1, 3, "あいう"}, {2, -1, "いうえお"},   {-2, -1, "えお"}, {3, 3, "う"},
        {5, 5, "お"}, {4, 2, ""},       {1, 99, "あいうえお"}, {-1, -1, "お"},   {6, 9, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8sub(name, c.first, c.last), c.out) << c.first << ".." << c.last;
    EXPECT_EQ(utf8sub(name, 3), "うえお");  // the last position defaults to the end
    EXPECT_EQ(utf8sub("a😀b", 2, 2), "😀");
}

TEST(IsHanAlphaNum, AcceptsDigitsOnly) {
    // An empty text passes, so a caller that needs a number must check for emptiness itself.
    EXPECT_TRUE(isHanAlphaNum(""));
    EXPECT_TRUE(isHanAlphaNum("0123"));
    // The offending text is the first failing byte, not a whole character, hence "\xE3" for あ.
    const struct {
        std::string text, offending;
    } cases[] = {{"12a", "a"}, {"-5", "-"}, {"1.5", "."}, {"あ1", "\xE3"}, {"ABC", "A"}};
    for (const auto& c : cases) {
        const DigitCheck r = isHanAlphaNum(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.offendingText(), c.offending) << c.text;
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(TextUtils, ReplaceAllAndJoined) {
    // The "aa" row would never finish if the search started again inside the inserted text. An
    // empty search text leaves the input as it is.
    const struct {
        std::string text, from, to, out;
    } cases[] = {
        {"a\nb\nc", "\n", "￥ｎ", "a￥ｎb￥ｎc"},
        {"a￥ｎb", "￥ｎ", "\n", "a\nb"},
        {"aa", "a", "aa", "aaaa"},  // what was put in is not searched again
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.out) << c.text;
    EXPECT_EQ(joined({"a", "b", "c"}, " ,"), "a ,b ,c");
    EXPECT_EQ(joined({}, ","), "");
}

}  // namespace
}  // namespace game
