#pragma once

// Every loss of hp: evasion, the attribute relation, the spread, the skill hooks, the gauge
// points, the number, and the kill with its last words, drops and counters.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tween.h"
#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_unit.h"

namespace game {

class ModeGame;

class Damage : public BattlePart {
  public:
    explicit Damage(ModeGame& v) : v_(v) {}

    void leave() override;

    void damageFunc(UnitPtr target, UnitPtr attacker, double power, int atb,
                    std::string_view strikeMode);
    void damageSendFunc(UnitPtr attacker, UnitPtr target, std::string_view strikeMode);
    // A floating number over the unit; a negative n is healing.
    void numEffFunc(const UnitPtr& unit, double n, const std::string& kind, bool critical);
    // A speech plate with one of the words; lockUnit keeps the unit moving until it has gone.
    void wordViewFunc(const std::vector<std::string>& words, const UnitPtr& unit, double holdMs,
                      bool lockUnit, std::function<void()> onDone);

  private:
    struct Strike;
    void hurt(const Strike& s);
    void killed(const Strike& s);
    void removal(const Strike& s);
    void removeParty(const Strike& s);
    void removeEnemy(const Strike& s);
    void removeBlock(const Strike& s);
    void removeBoss(const Strike& s);
    // Walks the unit's skills of the trigger list's kinds: (kind, skill number).
    void eachHook(const char* trigger, const UnitPtr& unit,
                  const std::function<void(const std::string&, int)>& fn);
    void smokePuff(const BattleUnit& victim);
    void screenShake();
    // Four shards burst from the point; large ones for the boss.
    void shards(platform::Point centre, bool large);
    void unitDrop(const BattleUnit& enemy);
    void pieceFound(CellPos at);
    void endStates(BattleUnit& unit);

    ModeGame& v_;
    platform::TweenHandle shake_;
};

std::unique_ptr<Damage> makeDamage(ModeGame& screen);

}  // namespace game
