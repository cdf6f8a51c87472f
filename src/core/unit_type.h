#pragma once

// What occupies a cell of the battle, and which side a piece or a range is drawn for. Stored
// records, the driver's dump and the scripts carry it as its name.

#include <iosfwd>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// `none` is what a bare strike record or an unset parameter carries: it names no occupant, and
// its name is the empty text.
enum class UnitType { none, player, enemy, boss, block };

const char* to_string(UnitType type);
// The occupant type of its name; nothing for any other text (the empty one too).
std::optional<UnitType> parseUnitType(std::string_view text);
std::ostream& operator<<(std::ostream& out, UnitType type);
// A JSON value of a type is its name, as stored records and the scripts have it.
void to_json(nlohmann::json& out, UnitType type);

}  // namespace game
