#pragma once

namespace game {

class Game;

// Registers the screens of the battle into the game under their names.
void registerBattleScreens(Game& game);

}  // namespace game
