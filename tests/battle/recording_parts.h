/*
 * Wraps the parts that standardParts builds for a battle screen in recorders that a test can watch
 * and steer. The function from recordingParts takes the screen's standard parts, moves each one it
 * names into a recorder and puts the recorder back in the same slot, so the screen owns the
 * recorder and the recorder owns the game's part. A followed entry writes its line before it
 * passes the call on, so lines caused by the call come after it. The recorders share one CallLog,
 * which gives a single order across parts. TestParts keeps that log and plain pointers to the
 * recorders, through which a test sets answers.
 */
#pragma once

// The battle screen's parts as the screen tests see them: the game's own parts, each wrapped so
// that the entries the tests follow write a line into one call log, and so that a test may
// answer an entry itself (an answer left empty passes the call to the game's part).

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/battle/battle_parts.h"
#include "screens/battle/mode_game.h"

namespace game::testing {

// The lines the parts wrote, in order.
struct CallLog {
    // Shared by the recorders of one TestParts, so the index of a line tells its order across
    // different parts, not just within one.
    std::vector<std::string> lines;

    // Matches the whole line, arguments included: after makeDropGold(3, 7, 50),
    // has("makeDropGold") is false and has("makeDropGold 3 7 50") is true. Use starting when the
    // arguments don't matter.
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts whole lines too, so count("checkGetItem") leaves out the "checkGetItem countDown"
    // lines, while starting("checkGetItem") returns both sorts.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // The lines that start with the prefix.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 can only match at the start of the line, which makes it a prefix
        // test that doesn't search the rest. An empty prefix matches every line.
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    void clear() { lines.clear(); }
};

// A decorator: it is a Part itself, so it fits in the screen's slot, and it holds the real Part
// behind it. Its own Part base is a second, default-constructed object, so state that the game's
// part keeps has to be read through inner(), not from the recorder. Entries overridden in the
// derived classes must forward by hand; one left out would run on the recorder's own base instead
// of the game's part.
template <class Part>
class Recorded : public Part {
  public:
    // Takes over the part, which must not be null because the forwards dereference it unchecked.
    // The log is only referred to, so it has to outlive the recorder.
    Recorded(std::unique_ptr<Part> inner, CallLog& log) : inner_(std::move(inner)), log_(log) {}
    // Entering and leaving are forwarded without a line, so they never show up in the log.
    void enter() override { inner_->enter(); }
    void leave() override { inner_->leave(); }
    // The game's own part, for calls the test makes past the recording.
    Part& inner() { return *inner_; }

  protected:
    // Callers put this before the forward or the answer. Moving it after the forward would place a
    // call's line behind the lines of the calls it sets off.
    void write(std::string line) { log_.lines.push_back(std::move(line)); }
    std::unique_ptr<Part> inner_;
    CallLog& log_;
};

// Three entries leave a line: checkGetItem, makeDropGold and setItem. The others pass straight
// through, and none can be answered, so the items always behave as in the game.
class RecordedItems final : public Recorded<FieldItems> {
  public:
    using Recorded::Recorded;
    void checkGetItem(bool countDown) override {
        write(countDown ? "checkGetItem countDown" : "checkGetItem");
        inner_->checkGetItem(countDown);
    }
    void makeDropGold(int col, int row, int qty) override {
        // Column, row and quantity are joined by single spaces: makeDropGold(3, 7, 50) gives
        // "makeDropGold 3 7 50".
        write("makeDropGold " + std::to_string(col) + " " + std::to_string(row) + " " +
              std::to_string(qty));
        inner_->makeDropGold(col, row, qty);
    }
    bool getGold(const std::shared_ptr<GoldPile>& pile, platform::TouchPhase phase) override {
        return inner_->getGold(pile, phase);
    }
    std::shared_ptr<FieldItem> setItem(const std::string& type, UnitType setType, double x,
                                       double y, int turn, double power) override {
        // Only the type and the setter's side go into the line. Position, turn and power are left
        // out, so a test that needs them must look at the returned item.
        write("setItem " + type + " " + to_string(setType));
        return inner_->setItem(type, setType, x, y, turn, power);
    }
    void deleteTrap(const std::string& type, UnitType setType, double x, double y) override {
        inner_->deleteTrap(type, setType, x, y);
    }
    void makeGetNumEff(std::optional<double> n, std::optional<double> x,
                       std::optional<double> y) override {
        inner_->makeGetNumEff(n, x, y);
    }
    void portionTouch(const platform::TouchEvent& e, double mapX, double mapY) override {
        inner_->portionTouch(e, mapX, mapY);
    }
    void layStartField(const platform::Json& field) override { inner_->layStartField(field); }
};

// Writes no lines at all; it is here so that a test can take over paralysisAction.
class RecordedStates final : public Recorded<StatusEffects> {
  public:
    using Recorded::Recorded;
    // An answer receives the continuation as well and decides whether and when it runs. If the
    // answer drops it, whatever was to follow the paralysis doesn't happen through this call.
    std::function<void(const UnitPtr&, std::function<void()>)> paralysisAnswer;

    bool setAbnormality(std::string_view name, const UnitPtr& unit, int turns,
                        std::optional<double> plus) override {
        return inner_->setAbnormality(name, unit, turns, plus);
    }
    void endAbnormality(BattleUnit& unit, std::string_view name) override {
        inner_->endAbnormality(unit, name);
    }
    void tickAbnormalities() override { inner_->tickAbnormalities(); }
    void paralysisAction(const UnitPtr& unit, std::function<void()> then) override {
        // An empty std::function tests false, which sends the call on to the game's part. The
        // continuation is moved only in the branch that is taken, so the forward below still has
        // it whole.
        if (paralysisAnswer) return paralysisAnswer(unit, std::move(then));
        inner_->paralysisAction(unit, std::move(then));
    }
};

// Only stepSkillFunc writes a line. The strike entries can be answered but stay silent, so a test
// that wants to count them has to count inside its own answer. Each answer takes the arguments in
// the order of the entry it replaces.
class RecordedSkills final : public Recorded<SkillEngine> {
  public:
    using Recorded::Recorded;
    std::function<bool(const UnitPtr&, const UnitPtr&, const std::string&, int)> hitAnswer;
    // Stands in for the whole damage calculation: the returned DamageCalc goes to the caller as it
    // is, with its critical flag as well as its damage.
    std::function<DamageCalc(const std::string&, const UnitPtr&, const UnitPtr&, double, int, int)>
        calcAnswer;
    std::function<void(const std::string&, const UnitPtr&, const UnitPtr&, double, int)>
        damagedAnswer;
    // The damage is optional because some kinds are called without one, as the Sacrifice strike
    // test does with std::nullopt.
    std::function<double(const std::string&, const UnitPtr&, const UnitPtr&, std::optional<double>)>
        receiveAnswer;
    std::function<void(const std::string&, const UnitPtr&, const UnitPtr&, int)> breakAnswer;
    std::function<void(const UnitPtr&, const std::string&, const UnitPtr&, int)> sendAnswer;
    // The answer takes over done too. It must call done itself if the caller waits for the end of
    // the front skill, since the game's part isn't reached.
    std::function<void(const UnitPtr&, const UnitList&, const std::string&, std::function<void()>,
                       std::optional<int>)>
        attackFrontAnswer;

    void stepSkillFunc(UnitType side) override {
        write(std::string("stepSkillFunc ") + to_string(side));
        inner_->stepSkillFunc(side);
    }
    bool skillHitFunc(const UnitPtr& attacker, const UnitPtr& victim, const std::string& kind,
                      int skillNo) override {
        if (hitAnswer) return hitAnswer(attacker, victim, kind, skillNo);
        return inner_->skillHitFunc(attacker, victim, kind, skillNo);
    }
    DamageCalc damageCalcFunc(const std::string& kind, const UnitPtr& attacker,
                              const UnitPtr& victim, double damage, int skillNo, int atb) override {
        if (calcAnswer) return calcAnswer(kind, attacker, victim, damage, skillNo, atb);
        return inner_->damageCalcFunc(kind, attacker, victim, damage, skillNo, atb);
    }
    void damagedFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                     double damage, int skillNo) override {
        if (damagedAnswer) return damagedAnswer(kind, attacker, victim, damage, skillNo);
        inner_->damagedFunc(kind, attacker, victim, damage, skillNo);
    }
    double ReceiveFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                       std::optional<double> damage) override {
        if (receiveAnswer) return receiveAnswer(kind, attacker, victim, damage);
        return inner_->ReceiveFunc(kind, attacker, victim, damage);
    }
    void breakFunc(const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
                   int skillNo) override {
        if (breakAnswer) return breakAnswer(kind, attacker, victim, skillNo);
        inner_->breakFunc(kind, attacker, victim, skillNo);
    }
    void skillSendFunc(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                       int skillNo) override {
        if (sendAnswer) return sendAnswer(target, kind, source, skillNo);
        inner_->skillSendFunc(target, kind, source, skillNo);
    }
    void skillPostFunc(const std::string& kind, const UnitPtr& unit, double amount,
                       int turns) override {
        inner_->skillPostFunc(kind, unit, amount, turns);
    }
    void setTrapFunc(const std::string& kind, const UnitPtr& unit, int skillNo) override {
        inner_->setTrapFunc(kind, unit, skillNo);
    }
    void attackFrontSkillFunc(const UnitPtr& unit, const UnitList& targets, const std::string& kind,
                              std::function<void()> done, std::optional<int> skillNo) override {
        // The skill number comes after done here, unlike in the other skill entries, where it
        // follows the units or the damage.
        if (attackFrontAnswer)
            return attackFrontAnswer(unit, targets, kind, std::move(done), skillNo);
        inner_->attackFrontSkillFunc(unit, targets, kind, std::move(done), skillNo);
    }
};

class RecordedAttack final : public Recorded<AttackPhase> {
  public:
    using Recorded::Recorded;
    void attackFunc(UnitType side) override {
        // The line marks the start of a side's attack, with the side named by to_string; nothing
        // is written when the attack ends.
        write(std::string("attackFunc ") + to_string(side));
        inner_->attackFunc(side);
    }
};

class RecordedSuspend final : public Recorded<SuspendRecord> {
  public:
    using Recorded::Recorded;
    void breaksFunc(std::function<void()> done) override {
        // Written when the entry is called, not when done runs, so the line alone doesn't show
        // that the work has finished.
        write("breaksFunc");
        inner_->breaksFunc(std::move(done));
    }
    void breaksReset() override {
        write("breaksReset");
        inner_->breaksReset();
    }
    void breaksRestore() override { inner_->breaksRestore(); }
};

// Mixes three behaviours: clearCheck can be answered but writes nothing, gameoverFunc writes and
// can be answered, and clearFunc, battleLoseFunc and timeUp write and always go on to the game's
// part.
class RecordedOutcome final : public Recorded<BattleOutcome> {
  public:
    using Recorded::Recorded;
    // Lets a test fix whether the battle counts as cleared, whatever stands on the field. It is
    // asked again on each call, so it may change its reply over time.
    std::function<bool()> clearCheckAnswer;
    std::function<void()> gameoverAnswer;

    bool clearCheck() override {
        if (clearCheckAnswer) return clearCheckAnswer();
        return inner_->clearCheck();
    }
    void clearFunc() override {
        write("clearFunc");
        inner_->clearFunc();
    }
    void raidClear() override { inner_->raidClear(); }
    void arenaClear() override { inner_->arenaClear(); }
    void battleLoseFunc(std::function<void()> done) override {
        write("battleLoseFunc");
        inner_->battleLoseFunc(std::move(done));
    }
    void timeUp() override {
        write("timeUp");
        inner_->timeUp();
    }
    void gameoverFunc() override {
        // Comes before the answer is looked up, so an answered game over is logged just like one
        // that reaches the game's part.
        write("gameoverFunc");
        if (gameoverAnswer) return gameoverAnswer();
        inner_->gameoverFunc();
    }
    std::string gameoverText() override { return inner_->gameoverText(); }
    void gameoveredFunc() override { inner_->gameoveredFunc(); }
};

class RecordedBoss final : public Recorded<BossEntry> {
  public:
    using Recorded::Recorded;
    void bossInitFnc() override {
        write("bossInitFnc");
        inner_->bossInitFnc();
    }
};

class RecordedSpecials final : public Recorded<SpecialMoves> {
  public:
    using Recorded::Recorded;
    // Receives the continuation along with the unit, so a test can skip the special move yet still
    // let the flow go on by calling it.
    std::function<void(const UnitPtr&, std::function<void()>)> specialAnswer;

    void specialAttack(const UnitPtr& unit, std::function<void()> continuation) override {
        write("specialAttack");
        if (specialAnswer) return specialAnswer(unit, std::move(continuation));
        inner_->specialAttack(unit, std::move(continuation));
    }
    // Not logged and not answerable: whether a special fires remains the game's decision even when
    // specialAnswer replaces the move itself.
    bool specialFires(const BattleUnit& unit) override { return inner_->specialFires(unit); }
};

class RecordedPanels final : public Recorded<BattlePanels> {
  public:
    using Recorded::Recorded;
    // Replaces the window. The answer gets onClose and can call it at once to act as a player who
    // closes the window.
    std::function<void(const UnitParams&, platform::Group&, const std::string&,
                       std::function<void()>)>
        statusWindowAnswer;

    void makeStatusWindow(const UnitParams& params, platform::Group& layer, const std::string& mode,
                          std::function<void()> onClose) override {
        // Holds the mode but not the unit, so two windows of the same mode give equal lines.
        write("makeStatusWindow " + mode);
        if (statusWindowAnswer) return statusWindowAnswer(params, layer, mode, std::move(onClose));
        inner_->makeStatusWindow(params, layer, mode, std::move(onClose));
    }
    void makeOption(platform::Group& layer, double y) override { inner_->makeOption(layer, y); }
};

// The recorded parts of one screen, as the screen holds them.
struct TestParts {
    // Filled by reference from the recorders, so this object must not be moved or destroyed while
    // the screen lives.
    CallLog calls;
    // This pointer and the ones below own nothing. They are null until the screen asks for its
    // parts, so answers can only be set after that, and they dangle once the screen has destroyed
    // its parts.
    RecordedItems* items = nullptr;
    RecordedStates* states = nullptr;
    RecordedSkills* skills = nullptr;
    RecordedAttack* attack = nullptr;
    RecordedSuspend* suspend = nullptr;
    RecordedOutcome* outcome = nullptr;
    RecordedBoss* boss = nullptr;
    RecordedSpecials* specials = nullptr;
    RecordedPanels* panels = nullptr;
};

// R is named by the caller and Part is deduced from the pointer passed in. The result is a
// unique_ptr to Part, so the recorder is later deleted through Part, which therefore needs a
// virtual destructor.
template <class R, class Part>
std::unique_ptr<Part> record(std::unique_ptr<Part> inner, CallLog& log, R*& kept) {
    auto r = std::make_unique<R>(std::move(inner), log);
    // Taken before ownership leaves this function. The recorder stays at the same heap address
    // when the unique_ptr is handed on, so the pointer remains good for as long as the screen
    // keeps the part.
    kept = r.get();
    return r;
}

// The game's parts of the screen, each recorded into `into` (which outlives the screen).
inline PartsMaker recordingParts(TestParts& into) {
    // Runs when the screen makes its parts, not when recordingParts is called. If the same
    // TestParts served a second screen, its pointers would turn to the newer recorders while both
    // screens wrote into one log.
    return [&into](ModeGame& screen) {
        BattleParts p = standardParts(screen);
        CallLog& log = into.calls;
        // The old part is moved out into record's argument before the slot is assigned again, so
        // the slot is empty only during the call. A part with no such line here would stay the
        // plain standard one.
        p.items = record<RecordedItems>(std::move(p.items), log, into.items);
        p.states = record<RecordedStates>(std::move(p.states), log, into.states);
        p.skills = record<RecordedSkills>(std::move(p.skills), log, into.skills);
        p.attack = record<RecordedAttack>(std::move(p.attack), log, into.attack);
        p.suspend = record<RecordedSuspend>(std::move(p.suspend), log, into.suspend);
        p.outcome = record<RecordedOutcome>(std::move(p.outcome), log, into.outcome);
        p.boss = record<RecordedBoss>(std::move(p.boss), log, into.boss);
        p.specials = record<RecordedSpecials>(std::move(p.specials), log, into.specials);
        p.panels = record<RecordedPanels>(std::move(p.panels), log, into.panels);
        return p;
    };
}

}  // namespace game::testing
