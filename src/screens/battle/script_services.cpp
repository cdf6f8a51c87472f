/*
 * Connects scripts to the battle screen: calls on the ScriptServices interface are passed to the
 * screen's skills, deaths, states and cues parts, and the turn count is read from its state.
 * Status and cue names are checked here first, and an unknown one is logged and dropped. The
 * services keep a reference to the screen, so the screen must outlive them.
 */
#include "screens/battle/script_services.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/random.h"
#include "screens/battle/mode_game.h"

namespace game {

// A scriptDraw that is set replaces the random source altogether, so random_ is not drawn from at
// all.
long long ScriptServices::scriptDrawIn(long long lo, long long hi) {
    return scriptDraw ? scriptDraw(lo, hi) : random_.intIn(lo, hi);
}

// onDone runs before this returns, so callers must be ready for it at once. The test is needed
// because calling an empty std::function throws.
void BareScriptServices::reviveFunc(const UnitPtr&, double, std::function<void()> onDone) {
    if (onDone) onDone();
}

namespace {

class GameScriptServices : public ScriptServices {
  public:
    explicit GameScriptServices(ModeGame& v) : ScriptServices(v.rng()), v_(v) {}

    int turnCount() const override { return v_.state().turn; }
    void sendSkill(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                   int skillNo) override {
        v_.skills().skillSendFunc(target, kind, source, skillNo);
    }
    void reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone) override {
        v_.deaths().reviveFunc(unit, hpRate, std::move(onDone));
    }
    bool enemyRevive(const std::string& which, double hpRate,
                     std::function<void()> onDone) override {
        return v_.deaths().enemyRevive(which, hpRate, std::move(onDone));
    }
    void skillPost(const std::string& kind, const UnitPtr& unit, double amount,
                   int turns) override {
        v_.skills().skillPostFunc(kind, unit, amount, turns);
    }
    void giveSP(const UnitPtr& unit, double n) override { v_.deaths().addSP(unit, n); }
    bool setStatus(const std::string& name, const UnitPtr& unit, int turns,
                   std::optional<double> plus) override;
    void showCue(const std::string& cue, const UnitPtr& unit) override;

  private:
    ModeGame& v_;
};

// A name outside kAbnormalityList gives false before the states part is asked, so false can mean
// either an unknown name or a status that did not take.
bool GameScriptServices::setStatus(const std::string& name, const UnitPtr& unit, int turns,
                                   std::optional<double> plus) {
    if (std::find(kAbnormalityList.begin(), kAbnormalityList.end(), name) ==
        kAbnormalityList.end()) {
        platform::logWarn("battle: no status effect named " + name);
        return false;
    }
    return v_.states().setAbnormality(name, unit, turns, plus);
}

void GameScriptServices::showCue(const std::string& cue, const UnitPtr& unit) {
    if (cue == "support")
        v_.cues().supportEffect(unit);
    else if (cue == "skill")
        v_.cues().skillEffect(unit);
    else
        platform::logWarn("battle: no cue named " + cue);
}

}  // namespace

std::unique_ptr<ScriptServices> makeScriptServices(ModeGame& screen) {
    return std::make_unique<GameScriptServices>(screen);
}

}  // namespace game
