#pragma once

namespace game {

class Game;

// Registers the screens of the road into the game under their names.
void registerTitleScreens(Game& game);

}  // namespace game
