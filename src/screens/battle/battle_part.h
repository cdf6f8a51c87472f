#pragma once

namespace game {

// What every collaborator of the battle screen shares: the screen tells it when a visit begins
// (after the field is built, before the stage is loaded) and when it ends (before the field goes).
// A part that keeps something for one visit makes it in enter and drops it in leave.
class BattlePart {
  public:
    virtual ~BattlePart() = default;
    virtual void enter() {}
    virtual void leave() {}
};

}  // namespace game
