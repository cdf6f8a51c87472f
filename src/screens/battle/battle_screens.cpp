#include "screens/battle/battle_screens.h"

#include "core/game.h"

namespace game {

// One line per screen of this folder: game.registerView<ModeX>(views::mode_x);
void registerBattleScreens(Game& game) {
    (void)game;
}

}  // namespace game
