#pragma once

// The five timed states of a unit: setting them with their guards and overwrite rules, their
// icons, the count-down at the end of each attack phase, and the shake of a paralysed unit.

#include <optional>
#include <string_view>

#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

// Puts the set operations, tickAbnormalities and paralysisAction into the screen's hook fields.
void installStatusEffects(ModeGame& view);

// The set operation of the named state ("set" + name), as callers that hold a state's name
// reach it; false for a name outside the list.
bool setAbnormality(ModeGame& view, std::string_view name, const UnitPtr& unit, int turns,
                    std::optional<double> plus = std::nullopt);

// Ends the state at once: turn and plus to 0, its icon fading out over 500 ms.
void endAbnormality(ModeGame& view, BattleUnit& unit, std::string_view name);

}  // namespace game
