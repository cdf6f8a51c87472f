#pragma once

// A striker that is no unit: it holds only an attack value (no type, skills, special or place
// on the field), for strikes that ignore everything but their amount: poison, thorns.

#include <memory>

#include "platform/stage.h"
#include "screens/battle/battle_unit.h"

namespace game {

inline UnitPtr attackOnlyRecord(platform::Stage& stage, double attack) {
    auto record = std::make_shared<BattleUnit>(&stage);
    record->attack = attack;
    return record;
}

}  // namespace game
