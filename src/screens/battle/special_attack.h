#pragma once

// A unit's special move: the screen darkened, the cut-in and the name banner, the move's own
// script, then the screen restored and the gauge emptied.

#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

// Whether the unit's special has a script to run; a special without one is logged once per
// module name and never fired.
bool specialFires(ModeGame& v, const BattleUnit& unit);

// Installs the presentation into the screen's specialAttack.
void installSpecialAttack(ModeGame& v);

}  // namespace game
