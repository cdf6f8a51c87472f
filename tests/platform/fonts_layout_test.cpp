/*
 * Checks how text is measured and broken into lines with the real game font. A single Fonts object
 * serves the whole suite, and the helper lay turns a few arguments into TextOptions and returns
 * the layout. Most checks state relations, such as a line fitting its box or the next word not
 * fitting, and the few fixed pixel figures are loose ranges. The tests need the font to be
 * installed, which the first one checks.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<std::string> texts(const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(line.text);
    return out;
}

// Joins the lines without a separator. The result equals the source only if breaking dropped
// nothing, so it suits text without spaces at its breaks.
std::string joined(const TextLayout& l) {
    std::string out;
    for (const auto& line : l.lines) out += line.text;
    return out;
}

// The Fonts object is built once for the suite and shared through a static pointer, which saves
// loading the font for each test. It is deleted by hand after the last one.
class FontsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fonts = new Fonts(); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }
    // A width of 0 means no box: lines then break at newlines only, and the widest line sets the
    // layout's width.
    static std::shared_ptr<TextLayout> lay(const std::string& text, double size, double width = 0,
                                           TextOptions::Align align = TextOptions::Align::Left) {
        TextOptions o;
        o.text = text;
        o.size = size;
        o.width = width;
        o.align = align;
        return fonts->layout(o);
    }
    static Fonts* fonts;
};
// A static member that is not inline needs this one definition outside the class, or the program
// does not link.
Fonts* FontsTest::fonts = nullptr;

TEST_F(FontsTest, FindsTheGameFont) {
    EXPECT_NE(fonts->fontPath().find("migmix-1p-regular.ttf"), std::string::npos);
    EXPECT_NE(fonts->font(16), nullptr);
}

TEST_F(FontsTest, MeasuresWithTheFont) {
    const double w = fonts->measure("Hello", 16);
    EXPECT_GT(w, 20);
    EXPECT_LT(w, 60);
    EXPECT_GT(fonts->measure("WWWW", 16), fonts->measure("iiii", 16));  // proportional
    // Twice the size need not give exactly twice the width, so a difference of up to 3 is allowed.
    EXPECT_NEAR(fonts->measure("Hello", 32), 2 * w, 3);
    EXPECT_EQ(fonts->measure("", 16), 0);
    // Full-width characters are about one em wide.
    EXPECT_NEAR(fonts->measure("日本語", 20), 60, 4);
    const auto one = lay("Hello", 16);
    ASSERT_EQ(one->lines.size(), 1u);
    // Exact on purpose: layout and measure have to agree on the same text, or wrapping would
    // decide with other widths than the ones it reports.
    EXPECT_EQ(one->lines[0].width, w);
    EXPECT_EQ(one->width, w);
    EXPECT_GT(one->lineHeight, 16);
    EXPECT_EQ(one->height, one->lineHeight);
}

TEST_F(FontsTest, NewlinesAreHonoured) {
    const auto l = lay("one\ntwo\n\nfour", 16);
    // The doubled newline yields an empty line that takes its full height, which puts "four" at 3
    // * lineHeight.
    EXPECT_EQ(texts(*l), (std::vector<std::string>{"one", "two", "", "four"}));
    EXPECT_EQ(l->height, 4 * l->lineHeight);
    EXPECT_EQ(l->lines[3].y, 3 * l->lineHeight);
    EXPECT_EQ(l->width, std::max({l->lines[0].width, l->lines[1].width, l->lines[3].width}));
    // The carriage return is dropped with the newline and must not stay at the end of "a", where
    // it could be measured or drawn.
    const auto crlf = lay("a\r\nb", 16);
    EXPECT_EQ(texts(*crlf), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FontsTest, WrapsAtSpacesWithinTheBox) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const auto l = lay(text, 16, 100);
    ASSERT_GT(l->lines.size(), 2u);
    // With a box the layout is as wide as the box, even when its longest line is shorter.
    EXPECT_EQ(l->width, 100);
    std::string rebuilt;
    for (const auto& line : l->lines) {
        EXPECT_LE(line.width, 100) << line.text;
        EXPECT_FALSE(line.text.empty());
        EXPECT_NE(line.text.front(), ' ');
        EXPECT_NE(line.text.back(), ' ');
        // The space at a break belongs to neither line, so one is put back between lines to
        // recover the source.
        rebuilt += (rebuilt.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(rebuilt, text);  // no word was cut
    // Each line is as full as it can be: the next word would not have fitted.
    for (std::size_t i = 0; i + 1 < l->lines.size(); ++i) {
        // Takes the first word of the following line. If that line has a single word, find returns
        // npos and substr gives the whole line.
        const std::string next = l->lines[i + 1].text.substr(0, l->lines[i + 1].text.find(' '));
        EXPECT_GT(fonts->measure(l->lines[i].text + " " + next, 16), 100);
    }
}

// Japanese has no spaces, so a line may break between characters, except that a full stop may not
// begin one. The fill check asks for more than 100 - 2 * 16 = 68, which leaves room for the
// character that did not fit and for one moved down along with a closing mark.
TEST_F(FontsTest, JapaneseWrapsBetweenCharacters) {
    const std::string text = "これは日本語の文章です。改行されるはずです。";
    const auto l = lay(text, 16, 100);
    ASSERT_GT(l->lines.size(), 2u);
    EXPECT_EQ(joined(*l), text);
    for (const auto& line : l->lines) {
        EXPECT_LE(line.width, 100) << line.text;
        // No line starts with a closing mark.
        EXPECT_NE(line.text.rfind("。", 0), 0u) << line.text;
    }
    // Every line but the last is filled to within one character.
    for (std::size_t i = 0; i + 1 < l->lines.size(); ++i)
        EXPECT_GT(l->lines[i].width, 100 - 2 * 16);
}

TEST_F(FontsTest, LongWordsBreakBetweenLetters) {
    const auto l = lay("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 16, 80);
    ASSERT_GT(l->lines.size(), 2u);
    EXPECT_EQ(joined(*l), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    for (const auto& line : l->lines) EXPECT_LE(line.width, 80);
    // A box narrower than one character still makes progress, one character a line.
    const auto narrow = lay("日本", 16, 4);
    // Each character is wider than the box of 4. Placing one anyway lets the loop advance; waiting
    // for one that fits would never end.
    EXPECT_EQ(texts(*narrow), (std::vector<std::string>{"日", "本"}));
}

TEST_F(FontsTest, AlignmentPlacesLinesInTheBox) {
    struct Case {
        TextOptions::Align align;
        double box;  // 0: the widest line is the box
    };
    for (const Case& c :
         {Case{TextOptions::Align::Left, 200}, Case{TextOptions::Align::Center, 200},
          Case{TextOptions::Align::Right, 200}, Case{TextOptions::Align::Center, 0},
          Case{TextOptions::Align::Right, 0}}) {
        // Adds the alignment's number to a failure message, since the loop runs the same checks
        // for each case.
        SCOPED_TRACE(static_cast<int>(c.align));
        const auto l = lay("short\na rather longer line", 16, c.box, c.align);
        ASSERT_EQ(l->lines.size(), 2u);
        for (const auto& line : l->lines) {
            double want = 0;
            if (c.align == TextOptions::Align::Center) want = (l->width - line.width) / 2;
            if (c.align == TextOptions::Align::Right) want = l->width - line.width;
            EXPECT_DOUBLE_EQ(line.x, want) << line.text;
        }
    }
}

TEST_F(FontsTest, BoxHeightAndEmptyText) {
    TextOptions o;
    o.text = "line";
    o.size = 16;
    o.width = 100;
    o.height = 200;
    const auto boxed = fonts->layout(o);
    // A given height replaces the sum of the line heights, just as a given width replaces the
    // widest line.
    EXPECT_EQ(boxed->height, 200);
    const auto empty = lay("", 16);
    ASSERT_EQ(empty->lines.size(), 1u);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, empty->lineHeight);  // an empty text still has a line's height
}

}  // namespace
}  // namespace platform
