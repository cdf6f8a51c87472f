#pragma once

#include <cstdint>
#include <string>

namespace game {

// The numbered texts that recur across screens (alert titles, messages,
// button labels, the notice page). An unknown number gives the empty text.
std::string getTextData(int n);
// Text 163 shows the number of diamonds bought; the value is ignored by
// every other text.
std::string getTextData(int n, std::int64_t value);

}  // namespace game
