#include "rules/unit_status_hook.h"

#include "platform/log.h"

namespace game {

void openUnitStatus(View& view, const std::shared_ptr<platform::Group>& statusGroup,
                    const std::string& unitIndex) {
    (void)view;
    (void)statusGroup;
    platform::logInfo("status card (simple) asked for unit " + unitIndex);
}

}  // namespace game
