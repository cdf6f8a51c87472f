#include "screens/services/services_screens.h"

#include "core/game.h"
#include "core/view_names.h"
#include "screens/services/mode_gacha_front.h"
#include "screens/services/mode_gacha_play.h"

namespace game {

// One line per screen of this folder: game.registerView<ModeX>(views::mode_x);
void registerServicesScreens(Game& game) {
    game.registerView<ModeGachaFront>(views::mode_gacha_front);
    game.registerView<ModeGachaPlay>(views::mode_gacha_play);
}

}  // namespace game
