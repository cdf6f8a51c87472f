#pragma once

// Shots that fly in a straight line and strike what they pass over, and the trails and
// particle sprays that follow a moving sprite.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/tween.h"
#include "screens/battle/battle_unit.h"

namespace game {

class BattleScreen;

class Projectiles {
  public:
    explicit Projectiles(BattleScreen& v) : v_(v) {}

    // Flies the shot (a sprite inside the unit's group, placed as an offset from the unit) in
    // steps of `step` px every 10 ms, checking the cell under it after each step: an opponent
    // not struck yet by this shot is struck with the unit's attack and attribute and uses one
    // of the `pierce` hits. onEnd(shot) comes once when the hits or the distance run out, or
    // when the unit has fallen or left (its strikes are then dropped); then the shot goes.
    using ShotEnd = std::function<void(const platform::ObjectPtr& shot)>;
    void linearMovement(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce,
                        double distance, double angle, double step, std::string_view strikeMode,
                        ShotEnd onEnd);
    // The same flight striking with the unit's attack and the given attribute.
    void linearMovementAtb(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce,
                           double distance, double angle, double step, std::string_view strikeMode,
                           int atb, ShotEnd onEnd);
    // After-images of the sprite in group every period ms while it exists, each playing one
    // of the tween descriptions (chosen at random) and removed when it ends.
    void setLocus(platform::Group& group, const platform::ObjectPtr& sprite,
                  std::vector<std::string> images, double period,
                  std::vector<platform::TweenParams> tweens);
    // Particles from the sprite in group every period ms while it exists; each drifts by an
    // offset drawn from spread ({spread} for -s..s on both axes, or {x from, x to, y from, y
    // to}), turns and fades over life ms.
    void setParticle(platform::Group& group, const platform::ObjectPtr& sprite,
                     std::vector<std::string> images, double period, double life,
                     std::vector<int> spread, int rotation, double scale);

  private:
    struct Flight;
    void launchShot(BattleUnit& unit, const platform::ObjectPtr& shot, int pierce, double distance,
                    double angle, double step, std::string_view strikeMode, std::optional<int> atb,
                    ShotEnd onEnd);
    void flightStep(const std::shared_ptr<Flight>& f);
    void shotStep(const std::weak_ptr<platform::DisplayObject>& sprite,
                  const std::weak_ptr<platform::Group>& group,
                  const std::function<void(const platform::DisplayObject&)>& emit, double period);

    BattleScreen& v_;
};

}  // namespace game
