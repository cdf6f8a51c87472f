#pragma once

// Where a tap on a unit's token opens the unit's status card.

#include <memory>
#include <string>

#include "platform/display.h"

namespace game {

class View;

// Opens the status card of the unit under `unitIndex` of UNITS in mode "simple" in the status
// layer.
void openUnitStatus(View& view, const std::shared_ptr<platform::Group>& statusGroup,
                    const std::string& unitIndex);

}  // namespace game
