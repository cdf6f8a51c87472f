/*
 * Ties the occupant types to their names in one table; none has no row in it.
 */
#include "core/unit_type.h"

#include "core/enum_names.h"

namespace game {

namespace {

constexpr EnumNames<UnitType, 4> kNames = {{
    {UnitType::player, "player"},
    {UnitType::enemy, "enemy"},
    {UnitType::boss, "boss"},
    {UnitType::block, "block"},
}};

}  // namespace

GAME_ENUM_NAME_FUNCTIONS(UnitType, parseUnitType, kNames, "")

}  // namespace game
