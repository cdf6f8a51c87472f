/*
 * Gathers the per-folder registration calls behind one entry point; a new folder's screens stay
 * out of this list until its call is added here.
 */
#include "screens/all_screens.h"

#include "screens/battle/battle_screens.h"
#include "screens/quest/quest_screens.h"
#include "screens/services/services_screens.h"
#include "screens/title/title_screens.h"
#include "screens/units/units_screens.h"

namespace game {

void registerAllScreens(Game& game) {
    registerTitleScreens(game);
    registerBattleScreens(game);
    registerQuestScreens(game);
    registerUnitsScreens(game);
    registerServicesScreens(game);
}

}  // namespace game
