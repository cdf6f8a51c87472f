#pragma once

// The enemies' move: each enemy holds, approaches, moves toward its fellows or wanders; the
// plans are made conflict-free and then slid together.

#include <functional>
#include <memory>

#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class EnemyMoves : public BattlePart {
  public:
    explicit EnemyMoves(ModeGame& v) : v_(v) {}

    void enemyMove();
    // Every draw of the enemies' planning: uniform from lo to hi, both included.
    long long draw(long long lo, long long hi);
    // Replaces the game's random source in the planning (tests script their draws).
    std::function<long long(long long, long long)> scriptedDraw;
    // The cell a unit plans from: the lower-left cell of the boss's body.
    CellPos planCell(const BattleUnit& unit) const;

  private:
    ModeGame& v_;
};

std::unique_ptr<EnemyMoves> makeEnemyMoves(ModeGame& screen);

}  // namespace game
