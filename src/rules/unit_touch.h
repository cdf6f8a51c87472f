#pragma once

// Opening a unit's status card from its token: by holding the token, or by a tap.

#include <memory>
#include <string>

#include "core/view.h"
#include "platform/platform.h"

namespace game {

// Holding `obj` still for a second opens the card of the unit under `unitIndex` of UNITS in
// mode "simple" in `group` (the view's status layer), closing by emptying the group; on
// non-iOS builds a shield then takes the first tap after it. The wait is the game's one
// pending long touch (cancelLongTouch ends it).
void setLongTouch(View& view, const platform::ObjectPtr& obj,
                  const std::shared_ptr<platform::Group>& group, const std::string& unitIndex);

// A tap on `obj` opens the same card at once (no shield); the tap is swallowed.
void setTouchStatus(View& view, const platform::ObjectPtr& obj,
                    const std::shared_ptr<platform::Group>& group, const std::string& unitIndex);

// Opens the card of the unit under `unitIndex` of UNITS in mode "simple"; false (and a log
// line) when no unit stands there.
bool openUnitCard(View& view, const std::shared_ptr<platform::Group>& group,
                  const std::string& unitIndex);

}  // namespace game
