/*
 * Ties four screen classes to their view names on the game passed in, keeping no state itself; a
 * further screen needs its header and its registration line here.
 */
#include "screens/quest/quest_screens.h"

#include "core/game.h"
#include "screens/quest/mode_battle_front.h"
#include "screens/quest/mode_quest.h"
#include "screens/quest/mode_quest_raid.h"
#include "screens/quest/mode_result.h"

namespace game {

// One line per screen of this folder: game.registerView<ModeX>(views::mode_x);
void registerQuestScreens(Game& game) {
    game.registerView<ModeQuest>(views::mode_quest);
    game.registerView<ModeResult>(views::mode_result);
    game.registerView<ModeBattleFront>(views::mode_battle_front);
    game.registerView<ModeQuestRaid>(views::mode_quest_raid);
}

}  // namespace game
