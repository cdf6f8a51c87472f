#pragma once

// How a battle ends: the clear test and the victory with its rewards (victory.cpp), the score
// battle's and the arena's branches and the arena's loss (raid_arena_outcome.cpp), and the
// defeat with its continue and give-up (defeat.cpp).

#include <functional>
#include <memory>
#include <string>

#include "screens/battle/battle_part.h"

namespace game {

class ModeGame;

class BattleOutcome : public BattlePart {
  public:
    // No enemy left and no gold to collect: the victory starts and the answer is true.
    virtual bool clearCheck() = 0;
    // The victory screen; from the input phase or the boss's fall only.
    virtual void clearFunc() = 0;
    // The score battle's and the arena's branches after the common rewards of the victory.
    virtual void raidClear() = 0;
    virtual void arenaClear() = 0;
    // The arena's loss; done is called just before the switch to the arena screen.
    virtual void battleLoseFunc(std::function<void()> done) = 0;
    // The score battle's turns ran out.
    virtual void timeUp() = 0;
    // The defeat screen, once per battle.
    virtual void gameoverFunc() = 0;
    // The warning of what a give-up loses.
    virtual std::string gameoverText() = 0;
    // Leaves the lost battle: the record emptied, then home (or the score battle's screen).
    virtual void gameoveredFunc() = 0;
};

std::unique_ptr<BattleOutcome> makeBattleOutcome(ModeGame& screen);

// The bodies, one file each.
namespace outcome {
bool clearCheck(ModeGame& v);
void clearFunc(ModeGame& v);
void raidClear(ModeGame& v);
void arenaClear(ModeGame& v);
void battleLose(ModeGame& v, std::function<void()> done);
void timeUp(ModeGame& v);
void gameover(ModeGame& v);
std::string gameoverText(const ModeGame& v);
void gameovered(ModeGame& v);
}  // namespace outcome

}  // namespace game
