#pragma once

// Short cues over a unit that show what a skill or an item did to it. Each kind runs at most
// once per unit: a new cue of a kind replaces the one still running.

#include <map>
#include <memory>
#include <string>

#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace platform {
class Emitter;
struct EmitterParams;
}  // namespace platform

namespace game {

class ModeGame;

class EffectCues : public BattlePart {
  public:
    explicit EffectCues(ModeGame& v) : v_(v) {}

    void healEffect(const UnitPtr& unit);
    void supportEffect(const UnitPtr& unit);
    void supportSkillEffect(const UnitPtr& unit);
    void shieldSkillEffect(const UnitPtr& unit);
    void skillEffect(const UnitPtr& unit);
    void missEffect(const UnitPtr& unit);

  private:
    // A cue group inside the unit in the given field, replacing the one still there.
    std::shared_ptr<platform::Group> newCue(BattleUnit& unit,
                                            std::shared_ptr<platform::Group> BattleUnit::*field);
    std::shared_ptr<platform::Emitter> cueEmitter(platform::Group& group, const std::string& pex);

    ModeGame& v_;
    std::map<std::string, std::shared_ptr<const platform::EmitterParams>> emitters_;
};

std::unique_ptr<EffectCues> makeEffectCues(ModeGame& screen);

}  // namespace game
