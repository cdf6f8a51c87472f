#include "screens/battle/skill_engine.h"

#include <algorithm>

#include "core/widgets.h"
#include "screens/battle/mode_game.h"

namespace game {

void installSkillEngine(ModeGame& view) {
    installDamageSkills(view);
    installSupportSkills(view);
    installMoveSkills(view);
}

void skillHeal(ModeGame& view, const UnitPtr& unit, double amount) {
    if (!unit) return;
    unit->hp += amount;
    view.numEffFunc(unit, -amount, "", false);
    unit->hp = std::min(unit->hp, unit->maxhp);
    if (unit->hpGauge.fill) updateGauge(unit->hp, unit->maxhp, unit->hpGauge);
    view.healEffect(unit);
}

bool stateActive(const BattleUnit& unit, const char* state) {
    const Abnormality* a = unit.abnormalityOf(state);
    return a && a->turn > 0;
}

}  // namespace game
