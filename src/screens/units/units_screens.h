#pragma once

namespace game {

class Game;

// Registers the screens of unit management into the game under their names.
void registerUnitsScreens(Game& game);

}  // namespace game
