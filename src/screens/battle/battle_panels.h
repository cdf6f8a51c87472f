#pragma once

// The shared panels the battle opens over its field: the unit status card and the sound
// options.

#include <functional>
#include <memory>
#include <string>

#include "platform/display.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_part.h"

namespace game {

class ModeGame;

class BattlePanels : public BattlePart {
  public:
    // mode "battle" for a unit of the field, "result" for the helper.
    virtual void makeStatusWindow(const UnitParams& params, platform::Group& layer,
                                  const std::string& mode, std::function<void()> onClose) = 0;
    virtual void makeOption(platform::Group& layer, double y) = 0;
};

std::unique_ptr<BattlePanels> makeBattlePanels(ModeGame& screen);

}  // namespace game
