#pragma once

// What the boss scripts and the specials call on the screen they are given, beside its field:
// their draws, the turn count, the skill engine's entries, the revives, the gauge, the status
// effects and the cues. The bare field answers with nothing done; the battle screen puts the
// game's own in place of it when it is made.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/battle/battle_unit.h"

namespace platform {
class Random;
}

namespace game {

class ModeGame;

class ScriptServices {
  public:
    explicit ScriptServices(platform::Random& random) : random_(random) {}
    virtual ~ScriptServices() = default;

    // Every draw of a boss script or special: the game's random source unless a test scripts
    // it, uniform from lo to hi with both ends.
    std::function<long long(long long lo, long long hi)> scriptDraw;
    long long scriptDrawIn(long long lo, long long hi);

    // The count of the player's moves.
    virtual int turnCount() const = 0;
    // A skill of the engine sent from a script (a boss's self-heal).
    virtual void sendSkill(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                           int skillNo) = 0;
    // Brings a downed unit back at the rate of its hit points; onDone follows.
    virtual void reviveFunc(const UnitPtr& unit, double hpRate,
                            std::function<void()> onDone = nullptr) = 0;
    // Brings back the first or all killed enemies; false (and onDone never) when none can.
    virtual bool enemyRevive(const std::string& which, double hpRate,
                             std::function<void()> onDone) = 0;
    // The skill engine's "heal", "AttackSupport" and "AllRecover".
    virtual void skillPost(const std::string& kind, const UnitPtr& unit, double amount,
                           int turns) = 0;
    // addSP.
    virtual void giveSP(const UnitPtr& unit, double n) = 0;
    // The status operation "set" + name: true when it took.
    virtual bool setStatus(const std::string& name, const UnitPtr& unit, int turns,
                           std::optional<double> plus) = 0;
    // The cue "support" or "skill" on the unit, no change of state.
    virtual void showCue(const std::string& cue, const UnitPtr& unit) = 0;

  private:
    platform::Random& random_;
};

// The bare field's: no moves made, no skill engine, no gauges, nobody brought back (a revive's
// onDone follows at once), every status refused, no cues.
class BareScriptServices : public ScriptServices {
  public:
    using ScriptServices::ScriptServices;

    int turnCount() const override { return 0; }
    void sendSkill(const UnitPtr&, const std::string&, const UnitPtr&, int) override {}
    void reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone) override;
    bool enemyRevive(const std::string&, double, std::function<void()>) override { return false; }
    void skillPost(const std::string&, const UnitPtr&, double, int) override {}
    void giveSP(const UnitPtr&, double) override {}
    bool setStatus(const std::string&, const UnitPtr&, int, std::optional<double>) override {
        return false;
    }
    void showCue(const std::string&, const UnitPtr&) override {}
};

// The battle screen's: the skill engine, the deaths part, the status effects and the cues.
std::unique_ptr<ScriptServices> makeScriptServices(ModeGame& screen);

}  // namespace game
