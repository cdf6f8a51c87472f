#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// The numbered texts that recur across screens (alert titles, messages,
// button labels, the notice page). An unknown number gives the empty text.
std::string getTextData(int n);
// Text 163 shows the number of diamonds bought; the value is ignored by
// every other text.
std::string getTextData(int n, std::int64_t value);

// The texts of one screen by key ("battle.guide.1"); "{value}" in a text takes the value. An
// unknown key gives the empty text.
std::string getText(std::string_view key);
std::string getText(std::string_view key, std::int64_t value);

}  // namespace game
