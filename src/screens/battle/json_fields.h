#pragma once

// Reading posts and server rows whose values come as numbers or as texts.

#include <string>

#include "platform/json.h"

namespace game {

// The value under the key as text ("" when absent or neither text nor number).
inline std::string fieldText(const platform::Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return "";
    const auto& v = j.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return std::to_string(static_cast<long long>(v.get<double>()));
    return "";
}

// A number or a numeric text as a whole number; fallback otherwise.
inline int numberOf(const platform::Json& v, int fallback = 0) {
    if (v.is_number()) return static_cast<int>(v.get<double>());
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
