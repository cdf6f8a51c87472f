#pragma once

namespace game {

class Game;

// Registers the screens of summons, the shop, friends and the other services into the game under
// their names.
void registerServicesScreens(Game& game);

}  // namespace game
