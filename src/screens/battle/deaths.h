#pragma once

// Downed party units and their revive, killed enemies brought back, and the special gauge.

#include <functional>
#include <memory>
#include <string>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class Deaths : public BattlePart {
  public:
    explicit Deaths(ModeGame& v) : v_(v) {}

    void addSP(const UnitPtr& unit, double n);
    void spAuraFunc(const UnitPtr& unit);
    void playerDeadFunc(const UnitPtr& unit);
    void reviveEffFunc(double x, double y, std::function<void()> onDone);
    // Brings a downed unit back at the rate of its hit points; onDone follows its effect.
    void reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone = nullptr);
    // Brings back the first or all killed enemies; false (and onDone never) when none can.
    bool enemyRevive(const std::string& which, double hpRate, std::function<void()> onDone);

  private:
    void openReviveWindow(const UnitPtr& unit);

    ModeGame& v_;
};

std::unique_ptr<Deaths> makeDeaths(ModeGame& screen);

}  // namespace game
