/*
 * Ties the unit screens' classes to the names they are opened by, one registerView call per
 * screen. A further screen needs its header included here and a line of its own below, with the
 * class as template argument and its name from the views namespace.
 */
#include "screens/units/units_screens.h"

#include "core/game.h"
#include "core/view_names.h"
#include "screens/units/mode_evolution.h"
#include "screens/units/mode_evolution_play.h"
#include "screens/units/mode_org.h"
#include "screens/units/mode_org_front.h"
#include "screens/units/mode_over_limits.h"
#include "screens/units/mode_sale.h"
#include "screens/units/mode_str.h"
#include "screens/units/mode_summary.h"

namespace game {

void registerUnitsScreens(Game& game) {
    game.registerView<ModeOrgFront>(views::mode_org_front);
    game.registerView<ModeOrg>(views::mode_org);
    game.registerView<ModeSummary>(views::mode_summary);
    game.registerView<ModeSale>(views::mode_sale);
    game.registerView<ModeStr>(views::mode_str);
    game.registerView<ModeOverLimits>(views::mode_over_limits);
    game.registerView<ModeEvolution>(views::mode_evolution);
    game.registerView<ModeEvolutionPlay>(views::mode_evolution_play);
}

}  // namespace game
