#pragma once

namespace game {

class Game;

// Registers the screens of quests, score battles, the arena and results into the game under their
// names.
void registerQuestScreens(Game& game);

}  // namespace game
