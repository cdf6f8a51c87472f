/*
 * Turns JSON text into values and back, and converts between numbers and text. Parsing first
 * measures the nesting, then hands the text to the parser; failure comes back as an empty
 * optional, or as a discarded value from parseJsonValue. Writing walks the value recursively and
 * sends floating-point numbers through numberToText, so they look the same in JSON as elsewhere.
 * textToNumber works on its own and accepts plain decimal numbers only.
 */
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Whether arrays and objects nest at most `limit` deep, brackets inside
// strings left out. Malformed text may pass: the parser refuses it.
bool nestsAtMost(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, [[1]] passes and [[[1]]] stops at the third bracket.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
    // Must come before parsing, so that no deeper value is ever built. It also bounds the
    // recursion of dumpTo for values that came from here.
    if (!nestsAtMost(text, kMaxJsonDepth)) return std::nullopt;
    try {
        // The last argument turns parse exceptions off: bad text gives a discarded value instead.
        // The catch is left for other failures, such as running out of memory.
        Json j = Json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (...) {
        return std::nullopt;
    }
}

// For callers that want a plain value: they must test is_discarded() themselves, since dumpJson
// writes such a value as null.
Json parseJsonValue(std::string_view text) {
    auto json = parseJson(text);
    return json ? std::move(*json) : Json(Json::value_t::discarded);
}

std::string numberToText(double value) {
    if (value == 0) return "0";  // also for -0
    char buf[40];
    // Whole numbers below 10^15 in full, so that no digit is lost; the rest
    // with 14 significant digits.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", value);
    else
        std::snprintf(buf, sizeof buf, "%.14g", value);
    // So 1500.0 gives 1500 and 0.1 + 0.2 gives 0.3, while 1e15 is past the limit and becomes
    // 1e+15.
    return buf;
}

namespace {

void dumpTo(const Json& v, std::string& out) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            break;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            out += std::to_string(v.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            out += std::to_string(v.get<std::uint64_t>());
            break;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            // JSON has no infinity or NaN, hence null. A float such as 2.0 is written as 2 and
            // reads back as an integer.
            out += std::isfinite(d) ? numberToText(d) : "null";
            break;
        }
        case Json::value_t::string:
            // Invalid UTF-8 is replaced rather than thrown at the caller.
            out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
            break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                dumpTo(e, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Wrapped in a Json string to get the same quoting, escaping and UTF-8 repair as
                // string values.
                out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ':';
                dumpTo(it.value(), out);
            }
            out += '}';
            break;
        }
        case Json::value_t::binary:
            out += "null";
            break;
    }
}

}  // namespace

std::string dumpJson(const Json& value) {
    std::string out;
    dumpTo(value, out);
    return out;
}

// The whole text must be one number, apart from white space around it: " +1.5 " gives 1.5, "1.5x"
// and "" give nothing.
std::optional<double> textToNumber(std::string_view text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // std::from_chars refuses a leading plus, so it is removed here. Without the second test "+-5"
    // would then pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    // Decimal only: no "inf", "nan" or hexadecimal.
    for (char c : text) {
        const bool ok =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt;
    }
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    // The `ptr` test refuses leftovers, as in "1-2"; `ec` catches values out of range, such as
    // 1e999.
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace platform
