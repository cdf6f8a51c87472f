// What action scripts given only the BattleScreen reach of the battle: the skill engine.
#include <string>

#include "screens/battle/mode_game.h"

namespace game {

void ModeGame::sendSkill(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                         int skillNo) {
    skills().skillSendFunc(target, kind, source, skillNo);
}

}  // namespace game
