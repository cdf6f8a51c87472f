/*
 * Pins down how JSON and numbers turn into text and back. Numbers have one text rule, checked
 * directly and again through dumpJson; the reading side accepts complete, well-formed text or
 * gives nothing. Nesting has a limit on the way in, since a deep value costs stack wherever it is
 * walked later.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(JsonTest, NumberText) {
    // Fractions are rounded to 14 significant digits, so 1.0 / 3 ends after 14 threes. The 15
    // digits of 123456789012345 survive because it is whole, while 1e15 already takes the exponent
    // form. Negative zero loses its sign.
    const std::pair<double, const char*> rows[] = {
        {12, "12"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.04, "1.04"},
        {100 * 1.1, "110"},  // 110.00000000000001 to 14 digits
        {1.0 / 3, "0.33333333333333"},
        {1709220605, "1709220605"},
        {123456789012345, "123456789012345"},  // whole numbers keep every digit
        {1e15, "1e+15"},
        {2.5e-7, "2.5e-07"},
    };
    for (const auto& [v, text] : rows) EXPECT_EQ(numberToText(v), text) << text;
}

TEST(JsonTest, DumpUsesTheNumberRuleAndKeepsEmptyMaps) {
    Json j = Json::object();
    j["lock"] = Json::object();
    j["list"] = Json::array();
    j["whole"] = 3.0;
    j["frac"] = 0.5;
    j["int"] = 7;
    j["name"] = "勇者";
    j["flag"] = true;
    j["none"] = nullptr;
    // Keys come out sorted by name, not in the order they were added. The double 3.0 prints as 3,
    // and the empty object and empty array stay distinct as {} and [].
    EXPECT_EQ(
        dumpJson(j),
        R"({"flag":true,"frac":0.5,"int":7,"list":[],"lock":{},"name":"勇者","none":null,"whole":3})");
    EXPECT_EQ(dumpJson(Json::object()), "{}");
    // JSON has no way to write NaN, so it becomes null.
    EXPECT_EQ(dumpJson(Json(std::nan(""))), "null");
    // Text that is not UTF-8 does not throw.
    EXPECT_NO_THROW(dumpJson(Json(std::string("\xff\xfe"))));
}

TEST(JsonTest, ParseGivesNothingForBadText) {
    // Covers empty and cut-off text, a missing value, an unknown word, single quotes, and a second
    // value after a complete one.
    for (const char* bad : {"", "{", "{\"a\":}", "nil", "[1,2", "{'a':1}", "1 2"}) {
        EXPECT_FALSE(parseJson(bad)) << bad;
    }
    auto j = parseJson(R"({"1":{"x":"12","y":null},"a":[1,2.5]})");
    ASSERT_TRUE(j);
    // A quoted number stays a string; nothing is converted while parsing.
    EXPECT_EQ((*j)["1"]["x"], "12");
    EXPECT_TRUE((*j)["1"]["y"].is_null());
    EXPECT_EQ(dumpJson(*j), R"({"1":{"x":"12","y":null},"a":[1,2.5]})");
}

// Builds text with the given number of levels, objects at even and arrays at odd ones: nested(3)
// is {"a":[{"a":1}]}.
std::string nested(int depth, const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += i % 2 ? "[" : "{\"a\":";
    text += inner;
    // Closes from the innermost level outwards; the same parity test picks the bracket that
    // matches.
    for (int i = depth - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
    return text;
}

// Outside text nesting far down would overflow the stack of whatever copies or encodes it.
TEST(JsonTest, ParseRefusesNestingDeeperThanTheLimit) {
    const auto deepest = parseJson(nested(kMaxJsonDepth));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(dumpJson(*deepest), nested(kMaxJsonDepth));
    // The limit itself is allowed, one level more is not.
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1)));
    EXPECT_FALSE(parseJson(nested(60000)));
    // parseJsonValue reports the refusal as a discarded value where parseJson gives an empty
    // result.
    EXPECT_TRUE(parseJsonValue(nested(60000)).is_discarded());
    EXPECT_EQ(parseJsonValue(nested(2)), *parseJson(nested(2)));
    // Brackets inside texts, escaped quotes among them, are no nesting.
    const std::string brackets = "\"\\\"" + std::string(1000, '[') + "\"";
    // The text begins with an escaped quote. A depth count that took it for the closing one would
    // see 1000 more levels, and here the limit is already used up.
    const auto text = parseJson(nested(kMaxJsonDepth, brackets));
    ASSERT_TRUE(text);
}

TEST(JsonTest, TextToNumber) {
    // Spaces around the number and a leading plus are fine, but the whole text must be one decimal
    // number. Hex, inf and nan are refused, and so is 1e999, which no double can hold.
    const std::pair<const char*, std::optional<double>> rows[] = {
        {"12", 12},
        {"1.040", 1.04},
        {" 7 ", 7},
        {"-2.5", -2.5},
        {"+3", 3},
        {"1e3", 1000},
        {".5", 0.5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [text, v] : rows) EXPECT_EQ(textToNumber(text), v) << '"' << text << '"';
}

}  // namespace
}  // namespace platform
