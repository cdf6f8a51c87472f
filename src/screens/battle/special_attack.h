#pragma once

// A unit's special move: the screen darkened, the cut-in and the name banner, the move's own
// script, then the screen restored and the gauge emptied.

#include <functional>
#include <memory>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class SpecialMoves : public BattlePart {
  public:
    // A party unit's special passes no continuation and ends in the input phase; an enemy's
    // goes on with its action.
    virtual void specialAttack(const UnitPtr& unit, std::function<void()> continuation) = 0;
    // Whether the unit's special has a script to run; a special without one is logged once per
    // module name and never fired.
    virtual bool specialFires(const BattleUnit& unit) = 0;
};

std::unique_ptr<SpecialMoves> makeSpecialMoves(ModeGame& screen);

}  // namespace game
