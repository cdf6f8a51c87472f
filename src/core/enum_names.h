#pragma once

// An enum's names as a table of (value, name) pairs, read both ways: for the enums whose
// values stored records, posts and the driver's dump carry as text.

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace game {

template <class E, std::size_t N>
using EnumNames = std::array<std::pair<E, const char*>, N>;

// The value's name; `otherwise` for a value the table lacks.
template <class E, std::size_t N>
constexpr const char* enumName(const EnumNames<E, N>& names, E value, const char* otherwise) {
    for (const auto& entry : names)
        if (entry.first == value) return entry.second;
    return otherwise;
}

// The value of the name; nothing for any other text.
template <class E, std::size_t N>
constexpr std::optional<E> enumOfName(const EnumNames<E, N>& names, std::string_view text) {
    for (const auto& entry : names)
        if (text == entry.second) return entry.first;
    return std::nullopt;
}

}  // namespace game

// Defines the four readers and writers of an enum's names over its table: to_string (`otherwise`
// for a value without a name), PARSE (nothing for other text), operator<< and to_json.
#define GAME_ENUM_NAME_FUNCTIONS(E, PARSE, TABLE, OTHERWISE) \
    const char* to_string(E value) {                         \
        return enumName(TABLE, value, OTHERWISE);            \
    }                                                        \
    std::optional<E> PARSE(std::string_view text) {          \
        return enumOfName(TABLE, text);                      \
    }                                                        \
    std::ostream& operator<<(std::ostream& out, E value) {   \
        return out << to_string(value);                      \
    }                                                        \
    void to_json(nlohmann::json& out, E value) {             \
        out = to_string(value);                              \
    }
