#pragma once

// Reading posts and server rows whose values come as numbers or as texts.

#include <cmath>
#include <limits>
#include <string>

#include "platform/json.h"

namespace game {

// The value under the key as text ("" when absent or neither text nor number).
inline std::string fieldText(const platform::Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return "";
    const auto& v = j.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    // Past 64 bits the cast would be undefined: such a number reads as absent.
    if (v.is_number() && std::abs(v.get<double>()) <= 9.0e18)
        return std::to_string(static_cast<long long>(v.get<double>()));
    return "";
}

// A number or a numeric text as a whole number; fallback otherwise.
inline int numberOf(const platform::Json& v, int fallback = 0) {
    if (v.is_number()) {
        // Past an int the cast would be undefined; such a number reads as the fallback, as a
        // text past an int does.
        const double n = v.get<double>();
        if (!(n > std::numeric_limits<int>::min() - 1.0 &&
              n < std::numeric_limits<int>::max() + 1.0))
            return fallback;
        return static_cast<int>(n);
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
