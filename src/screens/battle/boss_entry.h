#pragma once

// The switch to the boss fight: the field cleared, the party lined up on row 7, the view fixed
// on the top nine rows and the warning show.

#include <memory>

#include "screens/battle/battle_part.h"

namespace game {

class ModeGame;

class BossEntry : public BattlePart {
  public:
    // Holds input until the party has lined up and the boss has spoken; then the input phase.
    virtual void bossInitFnc() = 0;
};

std::unique_ptr<BossEntry> makeBossEntry(ModeGame& screen);

}  // namespace game
