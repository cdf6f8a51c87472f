#pragma once

// The third step of every turn: every living unit acts once, fastest first, through its
// judgment, support, paralysis or special, movement skills, action script and after-attack
// skills; then the states count down and the input phase opens again.

#include <memory>
#include <string>
#include <vector>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class AttackPhase : public BattlePart {
  public:
    // The phase of the side that moved last (player after the party's move).
    virtual void attackFunc(UnitType side) = 0;
};

std::unique_ptr<AttackPhase> makeAttackPhase(ModeGame& screen);

struct Actor {
    UnitPtr obj;
    int speed = 0;
};

// The units that act in a phase, in acting order: the party by slot, then the enemy side by
// index, faster first; at equal speed a party unit first, otherwise list order.
std::vector<Actor> actorList(const ModeGame& view);

// An action that has not ended this long after its start is ended by the phase.
inline constexpr double kActionLimitMs = 10000;

}  // namespace game
