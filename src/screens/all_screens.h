#pragma once

namespace game {

class Game;

// Registers every built screen under its name (the executable, the driver
// and the tests use this one list). Each folder of screens registers its own.
void registerAllScreens(Game& game);

}  // namespace game
