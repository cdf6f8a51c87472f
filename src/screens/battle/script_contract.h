#pragma once

#include <string>
#include <string_view>

#include "core/unit_type.h"

namespace game {

class BattleUnit;

// The module a unit's normal attack runs: a boss its boss-attack number, a party unit or an
// enemy the attack number of its parameters.
std::string attackModuleOf(UnitType type, int attackNo);

// +1 for a party unit, -1 for the others: scripts are written for the party's side and turn
// every offset, position and scale by it.
int sideSign(UnitType type);
int sideSign(const BattleUnit& unit);

}  // namespace game
