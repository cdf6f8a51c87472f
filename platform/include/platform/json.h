#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// Decoding never throws: text that is not JSON gives nothing.
std::optional<Json> parseJson(std::string_view text);

// Compact encoding with the game's number rule: whole numbers without ".0",
// others with 14 significant digits. Empty objects encode as {}.
std::string dumpJson(const Json& value);

// The same number rule for one number on its own ("12", "0.1", "1e+15").
std::string numberToText(double value);

// Reads a decimal number; text that is not one gives nothing.
std::optional<double> textToNumber(std::string_view text);

}  // namespace platform
