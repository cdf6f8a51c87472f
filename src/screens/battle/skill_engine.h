#pragma once

// The skill engine: what units' skills do at the battle's trigger points.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class SkillEngine : public BattlePart {
  public:
    struct DamageCalc {
        double damage = 0;
        bool critical = false;
    };

    // The step skills and step traps of the side's units.
    virtual void stepSkillFunc(UnitType side) = 0;
    // True evades (at the victim's evasion point; the answer is unused at the attacker's hit
    // point).
    virtual bool skillHitFunc(const UnitPtr& attacker, const UnitPtr& victim,
                              const std::string& kind, int skillNo) = 0;
    virtual DamageCalc damageCalcFunc(const std::string& kind, const UnitPtr& attacker,
                                      const UnitPtr& victim, double damage, int skillNo,
                                      int atb) = 0;
    virtual void damagedFunc(const std::string& kind, const UnitPtr& attacker,
                             const UnitPtr& victim, double damage, int skillNo) = 0;
    // "Scapegoat" answers the damage the victim keeps; "Sacrifice" gets no damage.
    virtual double ReceiveFunc(const std::string& kind, const UnitPtr& attacker,
                               const UnitPtr& victim, std::optional<double> damage) = 0;
    virtual void breakFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                           int skillNo) = 0;
    virtual void skillSendFunc(const UnitPtr& target, const std::string& kind,
                               const UnitPtr& source, int skillNo) = 0;
    virtual void skillPostFunc(const std::string& kind, const UnitPtr& unit, double amount,
                               int turns) = 0;
    virtual void setTrapFunc(const std::string& kind, const UnitPtr& unit, int skillNo) = 0;
    // Calls done exactly once; skillNo is absent where the stage reads no record.
    virtual void attackFrontSkillFunc(const UnitPtr& unit, const UnitList& targets,
                                      const std::string& kind, std::function<void()> done,
                                      std::optional<int> skillNo) = 0;
};

std::unique_ptr<SkillEngine> makeSkillEngine(ModeGame& screen);

// hp up by the amount, a green number, capped at the maximum, the gauge redrawn, the cue.
void skillHeal(ModeGame& view, const UnitPtr& unit, double amount);

// Whether the state is running on the unit.
bool stateActive(const BattleUnit& unit, const char* state);

}  // namespace game
