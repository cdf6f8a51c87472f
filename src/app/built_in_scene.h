#pragma once

#include <string>

namespace game {
class Game;
}

namespace game::app {

// Plays one of the game's built-in story scenes over the current view, so it
// can be watched and checked by hand (the window's --story, the driver's
// "story"). False, with the reason, when there is no such scene or no view
// is current yet.
bool playBuiltInScene(Game& game, const std::string& key, std::string& why);

}  // namespace game::app
