#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/embedded_text.h"

namespace game {

// The numbered texts that recur across screens (alert titles, messages,
// button labels, the notice page). An unknown number gives the empty text.
std::string getTextData(int n);
// Text 163 shows the number of diamonds bought; the value is ignored by
// every other text.
std::string getTextData(int n, std::int64_t value);

// The keyed texts ("result.noUnits"): one table per language ("ja", "zHs",
// "zHt"), the data files of core/texts/ named "<language>_<block>.json"
// (or "<language>.json"); a key the language's table lacks comes from the
// Japanese one. "{1}", "{2}", ... in a text take the values in their order.
// An unknown key gives the empty text (logged once).
std::string getTextData(std::string_view key, std::string_view lang,
                        std::initializer_list<std::string_view> values = {});
// The files of core/texts/; the build compiles them in.
std::span<const EmbeddedText> textFiles();
// The battle's keyed texts ("battle.guide.1"), in Japanese; the value takes "{1}".
std::string getText(std::string_view key);
std::string getText(std::string_view key, std::int64_t value);
// The same with the values of "{1}", "{2}", ... in their order.
std::string getText(std::string_view key, std::initializer_list<std::string_view> values);

}  // namespace game
