/*
 * Declares the free functions that carry out the skills, each taking the battle screen as its
 * first argument. A step skill passes from stepSkill to skillSend, which works out the amount, and
 * on to skillPost, which applies it; traps go to setTrap instead. These hand-overs run through the
 * engine object, not by direct calls.
 */
#pragma once

// The skill engine's bodies, one subject file each, which its class hands every entry to.

#include <functional>
#include <optional>
#include <string>

#include "screens/battle/skill_engine.h"

namespace game::skills {

// skill_engine_damage.cpp
SkillEngine::DamageCalc damageCalc(ModeGame& v, const std::string& kind, const UnitPtr& attacker,
                                   const UnitPtr& victim, double damage, int skillNo, int atb);
void damaged(ModeGame& v, const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
             double damage, int skillNo);
double receive(ModeGame& v, const std::string& kind, const UnitPtr& victim,
               std::optional<double> damage);
void breakHeal(ModeGame& v, const std::string& kind, const UnitPtr& attacker, int skillNo);

// skill_engine_support.cpp
void stepSkill(ModeGame& v, UnitType side);
// True only when the victim dodged into a neighbouring cell; every other effect returns false,
// even when it took hold.
bool skillHit(ModeGame& v, const UnitPtr& attacker, const UnitPtr& victim, const std::string& kind,
              int skillNo);
void skillSend(ModeGame& v, const UnitPtr& target, const std::string& kind, const UnitPtr& source,
               int skillNo);
void skillPost(ModeGame& v, const std::string& kind, const UnitPtr& unit, double amount, int turns);
void setTrap(ModeGame& v, const std::string& kind, const UnitPtr& unit, int skillNo);

// skill_engine_move.cpp
void attackFront(ModeGame& v, const UnitPtr& unit, const UnitList& targets, const std::string& kind,
                 std::function<void()> done, std::optional<int> skillNo);

}  // namespace game::skills
