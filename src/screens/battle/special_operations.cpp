// The operations special scripts reach through their BattleScreen: the bare field's answers
// and the battle screen's, which hand them to the skill engine, the gauge and the status
// effects.
#include <algorithm>
#include <string>

#include "platform/log.h"
#include "screens/battle/battle_screen.h"
#include "screens/battle/mode_game.h"

namespace game {

void BattleScreen::skillPost(const std::string&, const UnitPtr&, double, int) {}

void BattleScreen::giveSP(const UnitPtr&, double) {}

bool BattleScreen::setStatus(const std::string&, const UnitPtr&, int, std::optional<double>) {
    return false;
}

void BattleScreen::showCue(const std::string&, const UnitPtr&) {}

void ModeGame::skillPost(const std::string& kind, const UnitPtr& unit, double amount, int turns) {
    skills().skillPostFunc(kind, unit, amount, turns);
}

void ModeGame::giveSP(const UnitPtr& unit, double n) {
    deaths().addSP(unit, n);
}

bool ModeGame::setStatus(const std::string& name, const UnitPtr& unit, int turns,
                         std::optional<double> plus) {
    if (std::find(kAbnormalityList.begin(), kAbnormalityList.end(), name) ==
        kAbnormalityList.end()) {
        platform::logWarn("battle: no status effect named " + name);
        return false;
    }
    return states().setAbnormality(name, unit, turns, plus);
}

void ModeGame::showCue(const std::string& cue, const UnitPtr& unit) {
    if (cue == "support")
        cues().supportEffect(unit);
    else if (cue == "skill")
        cues().skillEffect(unit);
    else
        platform::logWarn("battle: no cue named " + cue);
}

}  // namespace game
