/*
 * Gives the battle its SkillEngine, a thin object that holds the screen and passes its trigger
 * points to the functions of the skills namespace. ReceiveFunc alone filters its calls first. The
 * engine keeps no state of its own beyond the reference, so the screen must outlive it. The two
 * free functions at the end are shared by the skill code for healing and for testing a running
 * state.
 */
#include "screens/battle/skill_engine.h"

#include <algorithm>

#include "core/widgets.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/skill_engine_parts.h"

namespace game {
namespace {

class StandardSkills final : public SkillEngine {
  public:
    explicit StandardSkills(ModeGame& screen) : v_(screen) {}

    void stepSkillFunc(UnitType side) override { skills::stepSkill(v_, side); }
    bool skillHitFunc(const UnitPtr& attacker, const UnitPtr& victim, const std::string& kind,
                      int skillNo) override {
        return skills::skillHit(v_, attacker, victim, kind, skillNo);
    }
    DamageCalc damageCalcFunc(const std::string& kind, const UnitPtr& attacker,
                              const UnitPtr& victim, double damage, int skillNo, int atb) override {
        return skills::damageCalc(v_, kind, attacker, victim, damage, skillNo, atb);
    }
    void damagedFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                     double damage, int skillNo) override {
        skills::damaged(v_, kind, attacker, victim, damage, skillNo);
    }
    double ReceiveFunc(const std::string& kind, const UnitPtr&, const UnitPtr& victim,
                       std::optional<double> damage) override {
        // skills::receive reads the victim's cell without a null test, so a missing victim must
        // stop here. Other kinds get their damage back unchanged, or 0 when none was given.
        if (!victim || (kind != "Scapegoat" && kind != "Sacrifice")) return damage.value_or(0);
        return skills::receive(v_, kind, victim, damage);
    }
    void breakFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr&,
                   int skillNo) override {
        skills::breakHeal(v_, kind, attacker, skillNo);
    }
    void skillSendFunc(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                       int skillNo) override {
        skills::skillSend(v_, target, kind, source, skillNo);
    }
    void skillPostFunc(const std::string& kind, const UnitPtr& unit, double amount,
                       int turns) override {
        skills::skillPost(v_, kind, unit, amount, turns);
    }
    void setTrapFunc(const std::string& kind, const UnitPtr& unit, int skillNo) override {
        skills::setTrap(v_, kind, unit, skillNo);
    }
    void attackFrontSkillFunc(const UnitPtr& unit, const UnitList& targets, const std::string& kind,
                              std::function<void()> done, std::optional<int> skillNo) override {
        skills::attackFront(v_, unit, targets, kind, std::move(done), skillNo);
    }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<SkillEngine> makeSkillEngine(ModeGame& screen) {
    return std::make_unique<StandardSkills>(screen);
}

// The number is shown for the full amount, even the part lost to the cap: at 95 of 100, a heal of
// 20 shows 20 and leaves 100. The amount is passed negated because numEffFunc takes damage as
// positive. The cap must come before the gauge is redrawn, or the gauge would be given hp above
// the maximum.
void skillHeal(ModeGame& view, const UnitPtr& unit, double amount) {
    if (!unit) return;
    unit->hp += amount;
    view.damage().numEffFunc(unit, -amount, "", false);
    unit->hp = std::min(unit->hp, unit->maxhp);
    if (unit->hpGauge.fill) updateGauge(unit->hp, unit->maxhp, unit->hpGauge);
    view.cues().healEffect(unit);
}

// A record may exist with no turns left, so finding one is not enough; a state the unit has no
// record of counts as not running.
bool stateActive(const BattleUnit& unit, const char* state) {
    const Abnormality* a = unit.abnormalityOf(state);
    return a && a->turn > 0;
}

}  // namespace game
