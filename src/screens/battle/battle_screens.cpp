#include "screens/battle/battle_screens.h"

#include "core/game.h"
#include "core/view_names.h"
#include "screens/battle/mode_game.h"

namespace game {

// One line per screen of this folder: game.registerView<ModeX>(views::mode_x);
void registerBattleScreens(Game& game) {
    game.registerView<ModeGame>(views::mode_game);
}

}  // namespace game
