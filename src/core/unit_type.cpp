#include "core/unit_type.h"

#include <array>
#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

namespace game {

namespace {

constexpr std::array<std::pair<UnitType, const char*>, 4> kNames = {{
    {UnitType::player, "player"},
    {UnitType::enemy, "enemy"},
    {UnitType::boss, "boss"},
    {UnitType::block, "block"},
}};

}  // namespace

const char* to_string(UnitType type) {
    for (const auto& [t, name] : kNames)
        if (t == type) return name;
    return "";
}

std::optional<UnitType> parseUnitType(std::string_view text) {
    for (const auto& [t, name] : kNames)
        if (text == name) return t;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, UnitType type) {
    return out << to_string(type);
}

void to_json(nlohmann::json& out, UnitType type) {
    out = to_string(type);
}

}  // namespace game
