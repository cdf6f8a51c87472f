/*
 * Ties each title screen class to its view name in one call, so that a later request for that name
 * can find the class to build.
 */
#include "screens/title/title_screens.h"

#include "core/game.h"
#include "core/view_names.h"
#include "screens/title/mode_home.h"
#include "screens/title/mode_logo.h"
#include "screens/title/mode_start.h"
#include "screens/title/mode_title.h"
#include "screens/title/mode_title_message.h"

namespace game {

void registerTitleScreens(Game& game) {
    game.registerView<ModeLogo>(views::mode_logo);
    game.registerView<ModeTitleMessage>(views::mode_title_message);
    game.registerView<ModeTitle>(views::mode_title);
    game.registerView<ModeStart>(views::mode_start);
    game.registerView<ModeHome>(views::mode_home);
}

}  // namespace game
