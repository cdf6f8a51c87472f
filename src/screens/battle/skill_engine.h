#pragma once

// The skill engine: what units' skills do at the battle's trigger points. Its bodies go into
// the screen's hook fields; it keeps no state of its own.

#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

// Puts every body of the engine into the screen's hook fields.
void installSkillEngine(ModeGame& view);

// The parts, one per subject file.
void installDamageSkills(ModeGame& view);
void installSupportSkills(ModeGame& view);
void installMoveSkills(ModeGame& view);

// hp up by the amount, a green number, capped at the maximum, the gauge redrawn, the cue.
void skillHeal(ModeGame& view, const UnitPtr& unit, double amount);

// Whether the state is running on the unit.
bool stateActive(const BattleUnit& unit, const char* state);

}  // namespace game
