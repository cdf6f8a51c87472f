// The help content: the index, the pages and the form the help screen relies on.
#include "rules/help_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace game {
namespace {

using platform::Json;

// Characters of a UTF-8 text, counted by lead byte.
std::size_t chars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes have the form 10xxxxxx and are skipped. "あ" takes three bytes but
        // only its first is counted, giving 1. A line feed counts as a character too.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::size_t lineFeeds(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(HelpData, WhatEachArgumentGives) {
    // A page can be asked for by number or by the same number as text.
    EXPECT_EQ(getHelpData(204), getHelpData("204"));
    EXPECT_EQ(getHelpData(0), getHelpData("0"));
    EXPECT_EQ(getHelpData(204).value("title", ""), "シリアルコードとは");
    for (const Json& n :
         {Json(999), Json("help"), Json(""), Json(nullptr), Json(1.5), Json(-1), Json("204x")}) {
        SCOPED_TRACE(n.dump());
        // An argument that names no page gives an empty object, not an error. Numbers are not
        // rounded, and text must be a number throughout, so "204x" does not fall back to 204.
        EXPECT_EQ(getHelpData(n), Json::object());
    }
    // Each call is new: changing one result leaves the next alone.
    Json page = getHelpData(1);
    page["title"] = "changed";
    EXPECT_EQ(getHelpData(1).value("title", ""), "ホーム");
}

TEST(HelpData, TheIndexListsEachPageOnceInTheGivenOrder) {
    // Number 0 is the index, an array of sections, while the pages themselves are objects.
    const Json index = getHelpData(0);
    ASSERT_TRUE(index.is_array());
    ASSERT_EQ(index.size(), 5u);
    const char* names[] = {"基本ルール", "テクニック", "お役立ち情報", "世界・用語解説",
                           "お問い合わせ"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(index[i].value("name", ""), names[i]);
    // The last section has no pages of its own, which is why the loop below stops after four.
    EXPECT_FALSE(index[4].contains("list"));
    EXPECT_EQ(index[1]["list"], Json({106, 101, 102, 103, 104, 105}));
    std::set<int> seen;
    for (std::size_t i = 0; i < 4; ++i) {
        for (const Json& id : index[i]["list"]) {
            // The set spans all sections, so a page listed twice fails even if the two places are
            // in different sections.
            EXPECT_TRUE(seen.insert(id.get<int>()).second) << id;
            EXPECT_TRUE(getHelpData(id).contains("dis")) << id;
        }
    }
    // Equals the number of rows in the page table of the next test: 13 + 6 + 4 + 12.
    EXPECT_EQ(seen.size(), 35u);
}

TEST(HelpData, EachPageHasItsTitleLengthAndLineFeeds) {
    struct Page {
        int id;
        const char* title;  // nullptr: authored, at most 12 characters
        // Includes the line feeds: page 106 has 21, made of 8 feeds and 13 other characters.
        std::size_t chars;
        std::size_t feeds;
    };
    const Page pages[] = {
        {1, "ホーム", 35, 1},
        {2, "クエスト", 33, 0},
        {3, "パーティ", 73, 1},
        {4, "ユニット強化", 66, 1},
        {5, "ユニット進化", 87, 2},
        {6, "ユニット限界突破", 78, 3},
        {7, "ユニット売却", 27, 0},
        {8, "ガチャ・ショップ", 32, 0},
        {9, "フレンド", 44, 0},
        {10, "体力", 26, 1},
        {11, "プレイヤーレベル", 54, 1},
        {12, "Gold", 55, 1},
        {13, "ダイヤ", 32, 0},
        {106, "属性相関図", 21, 8},
        {101, "[クエスト]場所入れ替え", 76, 1},
        {102, "[クエスト]敵パラメータ確認", 30, 0},
        {103, "[クエスト]障害物を破壊", 55, 1},
        {104, "[クエスト]攻撃順番", 40, 1},
        {105, "スペシャルアタック", 75, 1},
        {201, "友情Pt", 26, 0},
        {202, "謎の欠片", 54, 1},
        {203, "お気に入りキャラを保護", 105, 2},
        {204, "シリアルコードとは", 91, 4},
        {301, nullptr, 56, 1},
        {302, nullptr, 104, 1},
        {303, nullptr, 124, 1},
        {304, nullptr, 55, 1},
        {305, nullptr, 61, 1},
        {306, nullptr, 53, 1},
        {307, nullptr, 70, 2},
        {308, nullptr, 31, 0},
        {309, nullptr, 29, 1},
        {310, nullptr, 38, 1},
        {311, nullptr, 146, 5},
        {312, nullptr, 110, 5},
    };
    // The sums catch an edit that changes a page and its row here together; such an edit must also
    // update both totals.
    std::size_t totalChars = 0;
    std::size_t totalFeeds = 0;
    std::set<std::string> titles;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.id);
        const Json page = getHelpData(p.id);
        const std::string title = page.value("title", "");
        const std::string dis = page.value("dis", "");
        if (p.title) {
            EXPECT_EQ(title, p.title);
        } else {
            EXPECT_GE(chars(title), 1u);
            EXPECT_LE(chars(title), 12u);
        }
        // Titles must differ across all pages, including those whose wording is not fixed here.
        EXPECT_TRUE(titles.insert(title).second) << title;
        EXPECT_EQ(chars(dis), p.chars);
        EXPECT_EQ(lineFeeds(dis), p.feeds);
        EXPECT_EQ(page.contains("img"), p.id == 106);
        // Empty lines only where a paragraph break is meant (page 106 holds the chart's room).
        std::size_t empty = 0;
        std::size_t start = 0;
        // Splits at each line feed, and leaves only through the break so that the text after the
        // last feed is checked as well. For "a\n\nb" the lines are "a", "" and "b", one of them
        // empty. A feed at the very end would also count as an empty line.
        for (std::size_t end = dis.find('\n');; end = dis.find('\n', start)) {
            const std::string line =
                dis.substr(start, end == std::string::npos ? end : end - start);
            EXPECT_LE(chars(line), 86u);
            if (line.empty()) ++empty;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // These three pages have exactly one blank line each; the others, apart from 106, have
        // none.
        const bool breaks = p.id == 6 || p.id == 204 || p.id == 312;
        if (p.id != 106) {
            EXPECT_EQ(empty, breaks ? 1u : 0u);
        }
        totalChars += chars(dis);
        totalFeeds += lineFeeds(dis);
    }
    EXPECT_EQ(totalChars, 2092u);
    EXPECT_EQ(totalFeeds, 50u);
}

TEST(HelpData, PagesWithAFixedShape) {
    const Json chart = getHelpData(106);
    const std::string dis = chart.value("dis", "");
    // The eight leading feeds keep the caption below the chart image, and the caption itself is 13
    // characters.
    EXPECT_EQ(dis.substr(0, 8), std::string(8, '\n'));
    EXPECT_EQ(chars(dis.substr(8)), 13u);
    EXPECT_EQ(chart.value("img", ""), "home/atb");
    const std::string codes = getHelpData(204).value("dis", "");
    // Looks only at the last line. Without any feed, rfind gives npos, and adding 1 wraps to 0, so
    // the whole text would be searched.
    EXPECT_NE(codes.substr(codes.rfind('\n') + 1).find("シリアルコード入力"), std::string::npos);
}

}  // namespace
}  // namespace game
