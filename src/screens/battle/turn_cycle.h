#pragma once

// The one switch between the battle's phases: the delayed advance, the clearing of the row that
// left the window, and the opening of the player's input with its end checks.

#include <memory>

#include "platform/tween.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_state.h"

namespace game {

class ModeGame;

class TurnCycle : public BattlePart {
  public:
    static constexpr double kDefaultTurnDelay = 350;

    explicit TurnCycle(ModeGame& v) : v_(v) {}

    void leave() override;

    void changeTurn(BattlePhase next, double delay = kDefaultTurnDelay);
    // True while a delayed changeTurn has not run yet.
    bool turnPending() const;
    int turnLimit() const;

  private:
    void turnStep(BattlePhase next);
    void cleanBottomRow();
    void openInput();

    ModeGame& v_;
    // This visit's slide of the move bar down while the enemies move.
    platform::TweenHandle barDown_;
};

std::unique_ptr<TurnCycle> makeTurnCycle(ModeGame& screen);

}  // namespace game
