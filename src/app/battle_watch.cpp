/*
 * Wraps the skill engine, the boss entry and the special moves of a battle screen in classes that
 * forward their calls and write lines of text to one shared log. The maker from BattleWatch::parts
 * builds the standard parts of a screen, then hands three of them to wrappers that own them. The
 * wrappers keep references to the log (and SkillWatch one to the screen), so both must outlive
 * them. SkillWatch clears the log on entering, for the other two as well.
 */
#include "app/battle_watch.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "screens/battle/mode_game.h"

namespace game::app {
namespace {

using Log = std::vector<std::string>;

// The cell holding the unit on the map (a unit sliding there holds it already).
std::string cellText(const ModeGame& v, const BattleUnit& u) {
    // Compares addresses, not type and index, so the result is the cell of this very object.
    // Columns and rows count from 1: a unit in column 3, row 2 gives "3,2", and one held by no
    // cell gives "-".
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= v.rows(); ++row)
            if (const MapCell* c = v.cell(col, row); c && c->obj.get() == &u)
                return std::to_string(col) + "," + std::to_string(row);
    return "-";
}

std::string who(const BattleUnit& u) {
    return std::string(to_string(u.type)) + " " + std::to_string(u.index);
}

// Halves round away from zero: 12.5 gives "13" and -12.5 gives "-13".
std::string number(double n) {
    return std::to_string(static_cast<long long>(std::llround(n)));
}

// The engine as it is, reporting what its entries changed on the field.
class SkillWatch final : public SkillEngine {
  public:
    SkillWatch(std::unique_ptr<SkillEngine> inner, ModeGame& screen, Log& log)
        : inner_(std::move(inner)), v_(screen), log_(log) {}

    // The first part the screen tells of a new visit.
    void enter() override {
        // Cleared before the inner engine enters, so a line logged during that call belongs to the
        // new visit and is kept.
        log_.clear();
        inner_->enter();
    }
    void leave() override { inner_->leave(); }

    void stepSkillFunc(UnitType side) override { inner_->stepSkillFunc(side); }
    bool skillHitFunc(const UnitPtr& attacker, const UnitPtr& victim, const std::string& kind,
                      int skillNo) override {
        // Read before the inner call, which may move the victim; afterwards the old cell could not
        // be found.
        const std::string from = victim ? cellText(v_, *victim) : "-";
        const bool evaded = inner_->skillHitFunc(attacker, victim, kind, skillNo);
        const std::string to = victim ? cellText(v_, *victim) : "-";
        // A hit that neither moves the victim nor is evaded leaves no line. A push from 3,2 to 3,1
        // ends in "3,2>3,1", a dodge on the spot in "3,2>3,2 evaded".
        if (victim && (evaded || to != from))
            log_.push_back("skill " + kind + " " + who(*victim) + " " + from + ">" + to +
                           (evaded ? " evaded" : ""));
        return evaded;
    }
    DamageCalc damageCalcFunc(const std::string& kind, const UnitPtr& attacker,
                              const UnitPtr& victim, double damage, int skillNo, int atb) override {
        return inner_->damageCalcFunc(kind, attacker, victim, damage, skillNo, atb);
    }
    void damagedFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                     double damage, int skillNo) override {
        inner_->damagedFunc(kind, attacker, victim, damage, skillNo);
    }
    double ReceiveFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                       std::optional<double> damage) override {
        return inner_->ReceiveFunc(kind, attacker, victim, damage);
    }
    void breakFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                   int skillNo) override {
        inner_->breakFunc(kind, attacker, victim, skillNo);
    }
    void skillSendFunc(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                       int skillNo) override {
        inner_->skillSendFunc(target, kind, source, skillNo);
    }
    void skillPostFunc(const std::string& kind, const UnitPtr& unit, double amount,
                       int turns) override {
        // Kept from before the inner call, so a heal can show both values, as "hp 40>65".
        const double hp = unit ? unit->hp : 0;
        inner_->skillPostFunc(kind, unit, amount, turns);
        // The engine has had the call by now; without a unit there is just nothing to describe.
        if (!unit) return;
        std::string what = "amount " + number(amount);
        if (kind == "heal") what = "hp " + number(hp) + ">" + number(unit->hp);
        // Looked up after the inner call, so it shows the bonus as it stands then. If the unit
        // carries none, the line keeps the plain amount.
        if (const Abnormality* a = unit->abnormalityOf("AttackSupport");
            kind == "AttackSupport" && a)
            what = "plus " + number(a->plus) + " turns " + std::to_string(a->turn);
        log_.push_back("skill " + kind + " " + who(*unit) + " " + what);
    }
    void setTrapFunc(const std::string& kind, const UnitPtr& unit, int skillNo) override {
        // The engine returns nothing here, so a changed number of items on the field is the sign
        // that a trap was laid.
        const std::size_t before = v_.state().itemData.size();
        inner_->setTrapFunc(kind, unit, skillNo);
        if (unit && v_.state().itemData.size() != before)
            log_.push_back("skill " + kind + " " + who(*unit) + " at " + cellText(v_, *unit));
    }
    void attackFrontSkillFunc(const UnitPtr& unit, const UnitList& targets, const std::string& kind,
                              std::function<void()> done, std::optional<int> skillNo) override {
        // Taken before the engine starts and copied into the callback, which may run once the unit
        // has moved.
        const std::string from = unit ? cellText(v_, *unit) : "-";
        // The engine gets a callback that logs the move and then runs the caller's own, so the
        // line precedes whatever the caller does next. The callback uses this object, which must
        // still exist when it runs.
        inner_->attackFrontSkillFunc(
            unit, targets, kind,
            [this, unit, kind, from, done = std::move(done)] {
                if (unit)
                    log_.push_back("skill " + kind + " " + who(*unit) + " " + from + ">" +
                                   cellText(v_, *unit));
                if (done) done();
            },
            skillNo);
    }

  private:
    std::unique_ptr<SkillEngine> inner_;
    ModeGame& v_;
    Log& log_;
};

class BossWatch final : public BossEntry {
  public:
    BossWatch(std::unique_ptr<BossEntry> inner, Log& log) : inner_(std::move(inner)), log_(log) {}
    void enter() override { inner_->enter(); }
    void leave() override { inner_->leave(); }
    void bossInitFnc() override {
        // Logged before the inner call, so lines that call causes come after this one.
        log_.push_back("bossInitFnc");
        inner_->bossInitFnc();
    }

  private:
    std::unique_ptr<BossEntry> inner_;
    Log& log_;
};

class SpecialWatch final : public SpecialMoves {
  public:
    SpecialWatch(std::unique_ptr<SpecialMoves> inner, Log& log)
        : inner_(std::move(inner)), log_(log) {}
    void enter() override { inner_->enter(); }
    void leave() override { inner_->leave(); }
    void specialAttack(const UnitPtr& unit, std::function<void()> continuation) override {
        // Logged first, before the inner call can run the continuation.
        log_.push_back("specialAttack");
        inner_->specialAttack(unit, std::move(continuation));
    }
    bool specialFires(const BattleUnit& unit) override { return inner_->specialFires(unit); }

  private:
    std::unique_ptr<SpecialMoves> inner_;
    Log& log_;
};

}  // namespace

// The maker holds a pointer to this watch, so the watch must stay in place and outlive the maker
// and the screens built with it. Each part is moved into its wrapper before the wrapper takes its
// slot.
PartsMaker BattleWatch::parts() {
    return [this](ModeGame& screen) {
        BattleParts p = standardParts(screen);
        p.skills = std::make_unique<SkillWatch>(std::move(p.skills), screen, calls_);
        p.boss = std::make_unique<BossWatch>(std::move(p.boss), calls_);
        p.specials = std::make_unique<SpecialWatch>(std::move(p.specials), calls_);
        return p;
    };
}

}  // namespace game::app
