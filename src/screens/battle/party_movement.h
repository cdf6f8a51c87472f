#pragma once

// The party's moves: the group move, the drag and drop of one unit, the march onto the field,
// the hop of walking units, the cursor and the selection with its range display.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "platform/tween.h"
#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace platform {
struct TouchEvent;
}

namespace game {

class ModeGame;

// What one visit keeps: the hops of walking units, the range overlays' cycle (the unit
// shown, its overlay, 0 the attack's, and the next step) and the card armed for a tap.
struct PartyMovementVisit {
    std::map<const BattleUnit*, platform::TweenHandle> hops;
    std::map<const BattleUnit*, double> restY;
    UnitPtr rangeUnit;
    int rangePhase = 0;
    platform::TimerHandle rangeTimer;
    UnitPtr tapArmed;
};

class PartyMovement : public BattlePart {
  public:
    explicit PartyMovement(ModeGame& v) : v_(v) {}

    void enter() override;
    void leave() override;

    // The screen's touches: pick up, drag and drop a party unit, select a foe.
    void touch(const platform::TouchEvent& e);

    void allMove(const std::string& direction);
    void setCursor(int col, int row);
    void setStep(const UnitPtr& unit);
    void stopStep(const UnitPtr& unit);
    void charaStartMove();
    bool hasFrontLine(const BattleUnit& unit) const;
    // Confined or Stranded: it keeps its cell.
    static bool immobile(const BattleUnit& unit);
    // The first row a party unit may stand on when the field does not scroll.
    int frontRow(const BattleUnit& unit) const;
    void pickUp(const UnitPtr& unit, double time);

    void selectFoe(const UnitPtr& unit, double x, double y);
    void setStatusViewEnemy(const UnitPtr& unit);
    void armCardTap(const UnitPtr& unit);
    void statusViewEnemy(const UnitPtr& unit);
    void statusView(const UnitPtr& unit);
    // Shows the range overlays of the unit in turn, 500 ms each; nothing stops the display.
    void rangeImageView(const UnitPtr& unit);
    bool attackOverlayShowing(const UnitPtr& unit) const;

  private:
    void dragTo(double x, double y);
    void drop();
    void releaseAt(const UnitPtr& unit, CellPos at, double ms, std::function<void()> then);
    void walkTo(const UnitPtr& unit, CellPos to, double ms);
    // Fades the object in, holds it, then moves it to `out` while fading and removes it.
    void fadeInOut(const platform::ObjectPtr& obj, double inMs, double holdMs, double outMs,
                   std::map<std::string, double> out);

    ModeGame& v_;
    std::optional<PartyMovementVisit> visit_;
};

std::unique_ptr<PartyMovement> makePartyMovement(ModeGame& screen);

}  // namespace game
