#pragma once

#include <string>
#include <vector>

#include "screens/battle/battle_parts.h"

namespace game::app {

// What the driver shows of a running battle beside its state: a line for each boss entry and
// each special move started, and for what the skill engine did (heals, bonuses, traps, moves
// before the attack, dodges and pushes on hit) as "skill KIND TYPE INDEX WHAT". The lines of
// one visit; a new visit starts them afresh.
class BattleWatch {
  public:
    const std::vector<std::string>& calls() const { return calls_; }
    // The game's parts of a battle screen, with the skill engine, the boss entry and the
    // specials reporting into this watch.
    PartsMaker parts();

  private:
    std::vector<std::string> calls_;
};

}  // namespace game::app
