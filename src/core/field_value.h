#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace game {

// One value of a condition, key or values map: a text, or a number written
// by the game's number rule.
class FieldValue {
  public:
    FieldValue() = default;
    FieldValue(std::string text) : text_(std::move(text)) {}
    FieldValue(std::string_view text) : text_(text) {}
    FieldValue(const char* text) : text_(text ? text : "") {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) FieldValue(T number) : text_(std::to_string(number)) {}
    FieldValue(double number) : text_(platform::numberToText(number)) {}

    const std::string& text() const { return text_; }
    bool operator==(const FieldValue&) const = default;

  private:
    std::string text_;
};

// Column -> value, in the order the caller gives.
using FieldList = std::vector<std::pair<std::string, FieldValue>>;

}  // namespace game
