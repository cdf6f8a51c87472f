#pragma once

// Reading posts and server rows whose values come as numbers or as texts.

#include <limits>
#include <string>

#include "core/rows/row_descriptor.h"
#include "platform/json.h"

namespace game {

// The value under the key as text ("" when absent or neither text nor number).
inline std::string fieldText(const platform::Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return "";
    const auto& v = j.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    // A number past 64 bits reads as absent.
    if (v.is_number()) {
        const auto whole = rowWhole(v);
        return whole ? std::to_string(*whole) : std::string();
    }
    return "";
}

// A number or a numeric text as a whole number; fallback otherwise.
inline int numberOf(const platform::Json& v, int fallback = 0) {
    if (v.is_number()) {
        // A number past an int reads as the fallback, as a text past an int does.
        const auto whole = rowWhole(v);
        if (!whole || *whole < std::numeric_limits<int>::min() ||
            *whole > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(*whole);
    }
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

inline int fieldInt(const platform::Json& j, const char* key, int fallback = 0) {
    if (!j.is_object() || !j.contains(key)) return fallback;
    return numberOf(j.at(key), fallback);
}

}  // namespace game
