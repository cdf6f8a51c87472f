#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// Deeper nesting than this is refused: copying or encoding a value walks it
// recursively, and outside text must not be able to exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Decoding never throws: text that is not JSON, or that nests arrays and
// objects deeper than kMaxJsonDepth, gives nothing.
std::optional<Json> parseJson(std::string_view text);
// The same, with a discarded value for text that gives nothing.
Json parseJsonValue(std::string_view text);

// Compact encoding with the game's number rule: whole numbers without ".0",
// others with 14 significant digits. Empty objects encode as {}.
std::string dumpJson(const Json& value);

// The same number rule for one number on its own ("12", "0.1", "1e+15").
std::string numberToText(double value);

// Reads a decimal number; text that is not one gives nothing.
std::optional<double> textToNumber(std::string_view text);

}  // namespace platform
