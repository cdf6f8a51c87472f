/*
 * Hands the tap on to openUnitCard and drops its found-or-not result.
 */
#include "rules/unit_status_hook.h"

#include "rules/unit_touch.h"

namespace game {

void openUnitStatus(View& view, const std::shared_ptr<platform::Group>& statusGroup,
                    const std::string& unitIndex) {
    openUnitCard(view, statusGroup, unitIndex);
}

}  // namespace game
