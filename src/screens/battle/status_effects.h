#pragma once

// The five timed states of a unit: setting them with their guards and overwrite rules, their
// icons, the count-down at the end of each attack phase, and the shake of a paralysed unit.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class StatusEffects : public BattlePart {
  public:
    // The set operation of the named state ("set" + name): true when the state took; plus falls
    // back to the state's default. False for a name outside the list.
    virtual bool setAbnormality(std::string_view name, const UnitPtr& unit, int turns,
                                std::optional<double> plus = std::nullopt) = 0;
    // Ends the state at once: turn and plus to 0, its icon fading out over 500 ms.
    virtual void endAbnormality(BattleUnit& unit, std::string_view name) = 0;
    // The count-down at the end of an attack phase; poison deals its damage first.
    virtual void tickAbnormalities() = 0;
    // The shake of a paralysed unit; then follows 315 ms later, whatever became of the unit.
    virtual void paralysisAction(const UnitPtr& unit, std::function<void()> then) = 0;

    bool setConfine(const UnitPtr& unit, int turns, std::optional<double> plus = std::nullopt) {
        return setAbnormality("Confine", unit, turns, plus);
    }
    bool setAttackSupport(const UnitPtr& unit, int turns,
                          std::optional<double> plus = std::nullopt) {
        return setAbnormality("AttackSupport", unit, turns, plus);
    }
    bool setPoison(const UnitPtr& unit, int turns, std::optional<double> plus = std::nullopt) {
        return setAbnormality("Poison", unit, turns, plus);
    }
    bool setParalysis(const UnitPtr& unit, int turns, std::optional<double> plus = std::nullopt) {
        return setAbnormality("Paralysis", unit, turns, plus);
    }
    bool setStranded(const UnitPtr& unit, int turns, std::optional<double> plus = std::nullopt) {
        return setAbnormality("Stranded", unit, turns, plus);
    }
};

std::unique_ptr<StatusEffects> makeStatusEffects(ModeGame& screen);

}  // namespace game
