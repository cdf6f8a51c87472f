#pragma once

// Runs one special-move script on the real battle screen (headless, virtual clock) and records
// every operation it reaches through its BattleScreen, with the time it came.
//
//   SpecialHarness h;                              // 10 open rows, six columns, seed 1
//   UnitPtr user = h.party(1, 3, 8);               // index, column, row (hp 100, attack 50)
//   UnitPtr foe = h.enemy(1, 3, 6);
//   UnitPtr boss = h.boss(3, 2);                   // 2 x 2 body: columns 3-4, rows 1-2
//   h.block(1, 5, 5);
//   const SpecialRunRecord r = h.run(specialId, *user);   // the special id, not its file
//   r.doneCalls, r.doneAtMs, r.ops (kind, target, amount, atb, turns, mode, applied, atMs),
//   r.of("heal"), r.sprites (every object seen in the effect layers or the user's group)
//
// Op kinds: "damage" (amount = the power handed to damageFunc, mode "avoid"/...), "heal",
// "AttackSupport" and "AllRecover" (skillPostFunc: amount, turns), "sp" (addSP: amount),
// "Confine", "Poison", ... (a status operation: amount = plus, turns, applied = it took),
// "cue support", "cue skill", "revive" (amount = rate), "enemyRevive" (mode "first"/"all",
// amount = rate, applied = it started one). The screen's own reactions to them (a hit adding
// SP, a fall) are recorded too when they pass the same operations.
//
// Special ids by file: specialWithFile(file). Draws come from the game's source seeded with
// seed() (default 1); scriptDraws({...}) answers the script's draws from a list instead.
// runModule(name, unit) runs any other action script (an attack) the same way.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/game.h"
#include "data/action_scripts.h"
#include "platform/random.h"
#include "rules/script_catalogue.h"
#include "rules/special_data.h"
#include "support/script_harness.h"

namespace game::testing {

struct SpecialOp {
    std::string kind;
    UnitPtr target;
    double amount = 0;
    int atb = 0;
    int turns = 0;
    std::string mode;
    bool applied = true;
    double atMs = 0;  // from the call of func
};

// The operations a special reached, with the time each came; made before the screen, so that
// the screen's services log into it from the start.
struct SpecialOpLog {
    explicit SpecialOpLog(Game& g) : clockOf(g) {}

    std::vector<SpecialOp> ops;
    double startMs = 0;

    void log(std::string kind, UnitPtr target, double amount = 0, int atb = 0, int turns = 0,
             std::string how = "") {
        SpecialOp op;
        op.kind = std::move(kind);
        op.target = std::move(target);
        op.amount = amount;
        op.atb = atb;
        op.turns = turns;
        op.mode = std::move(how);
        op.atMs = clockOf.platform.clock().nowMs() - startMs;
        ops.push_back(std::move(op));
    }

  private:
    Game& clockOf;
};

// The game's script services, each call logged before it runs.
class LoggedServices : public ScriptServices {
  public:
    LoggedServices(std::unique_ptr<ScriptServices> inner, platform::Random& random,
                   SpecialOpLog& log)
        : ScriptServices(random), inner_(std::move(inner)), log_(log) {}

    int turnCount() const override { return inner_->turnCount(); }
    void sendSkill(const UnitPtr& target, const std::string& kind, const UnitPtr& source,
                   int skillNo) override {
        inner_->sendSkill(target, kind, source, skillNo);
    }
    void skillPost(const std::string& kind, const UnitPtr& unit, double amount,
                   int turns) override {
        log_.log(kind, unit, amount, 0, turns);
        inner_->skillPost(kind, unit, amount, turns);
    }
    void giveSP(const UnitPtr& unit, double n) override {
        log_.log("sp", unit, n);
        inner_->giveSP(unit, n);
    }
    bool setStatus(const std::string& name, const UnitPtr& unit, int turns,
                   std::optional<double> plus) override {
        const std::size_t at = log_.ops.size();
        log_.log(name, unit, plus.value_or(0), 0, turns);
        const bool took = inner_->setStatus(name, unit, turns, plus);
        log_.ops[at].applied = took;
        return took;
    }
    void showCue(const std::string& cue, const UnitPtr& unit) override {
        log_.log("cue " + cue, unit);
        inner_->showCue(cue, unit);
    }
    void reviveFunc(const UnitPtr& unit, double hpRate, std::function<void()> onDone) override {
        log_.log("revive", unit, hpRate);
        inner_->reviveFunc(unit, hpRate, std::move(onDone));
    }
    bool enemyRevive(const std::string& which, double hpRate,
                     std::function<void()> onDone) override {
        const std::size_t at = log_.ops.size();
        log_.log("enemyRevive", nullptr, hpRate, 0, 0, which);
        const bool started = inner_->enemyRevive(which, hpRate, std::move(onDone));
        log_.ops[at].applied = started;
        return started;
    }

  private:
    std::unique_ptr<ScriptServices> inner_;
    SpecialOpLog& log_;
};

// The battle screen with every operation a special reaches recorded before it runs: its
// strikes here, the rest through its services.
class RecordingBattle : public SpecialOpLog, public ModeGame {
  public:
    RecordingBattle(Game& g, const PartsMaker& parts)
        : SpecialOpLog(g),
          ModeGame(g, [log = static_cast<SpecialOpLog*>(this), &parts](ModeGame& screen) {
              BattleParts p = parts(screen);
              p.services =
                  std::make_unique<LoggedServices>(std::move(p.services), screen.rng(), *log);
              return p;
          }) {}

    void damageFunc(UnitPtr target, UnitPtr attacker, double power, int atb,
                    std::string_view strikeMode) override {
        log("damage", target, power, atb, 0, std::string(strikeMode));
        ModeGame::damageFunc(std::move(target), std::move(attacker), power, atb, strikeMode);
    }
};

// Watched: effectGroup, frontEffectGroup and the user's group.
struct SpecialRunRecord : ScriptCall {
    std::vector<SpecialOp> ops;

    std::vector<SpecialOp> of(std::string_view kind) const {
        std::vector<SpecialOp> out;
        for (const SpecialOp& o : ops)
            if (o.kind == kind) out.push_back(o);
        return out;
    }
};

// The first special id whose record runs the file (ids 0..999 searched; -1 when none does).
inline int specialWithFile(const SpecialFile& file) {
    for (int id = 0; id < 1000; ++id)
        if (getSpecialData(id).file == file) return id;
    return -1;
}

class SpecialHarness : public ModeGameFixture {
  public:
    explicit SpecialHarness(int rows = 10, std::uint64_t seedValue = 1)
        : ModeGameFixture(std::type_identity<RecordingBattle>{}) {
        installActionScripts(fixture.game().scripts);
        openMap(rows);
        seed(seedValue);
    }

    RecordingBattle& battle() { return static_cast<RecordingBattle&>(*view); }
    void seed(std::uint64_t s) {
        view->services().scriptDraw = nullptr;
        view->rng().seed(s);
    }
    // The script's draws answered from the list (clamped to the asked range); then the seed.
    void scriptDraws(std::vector<long long> draws) {
        auto list = std::make_shared<std::deque<long long>>(draws.begin(), draws.end());
        view->services().scriptDraw = [list, v = view](long long lo, long long hi) {
            if (list->empty()) return v->rng().intIn(lo, hi);
            const long long x = list->front();
            list->pop_front();
            return x < lo ? lo : (x > hi ? hi : x);
        };
    }

    UnitPtr unit(UnitType type, int index, int col, int row, double hp = 100, double attack = 50) {
        UnitPtr u = put(type, index, col, row, hp);
        u->attack = attack;
        return u;
    }
    UnitPtr party(int index, int col, int row, double hp = 100, double attack = 50) {
        return unit(UnitType::player, index, col, row, hp, attack);
    }
    UnitPtr enemy(int index, int col, int row, double hp = 100, double attack = 50) {
        return unit(UnitType::enemy, index, col, row, hp, attack);
    }
    UnitPtr block(int index, int col, int row) {
        return unit(UnitType::block, index, col, row, 1, 0);
    }
    // A 2 x 2 boss whose top-left cell is (col, row).
    UnitPtr boss(int col, int row, double hp = 1000, double attack = 50) {
        auto b = std::make_shared<BattleUnit>(&fixture.p().stage());
        view->layers().charaGroup->insert(b);
        b->type = UnitType::boss;
        b->index = 1;
        b->hp = b->maxhp = hp;
        b->attack = attack;
        b->img = b->newRect(0, 0, 80, 80);
        const MapCell* c = view->cell(col, row + 1);
        b->x = c->x + kGrid / 2.0;
        b->y = c->y - kGrid / 2.0;
        view->bossMapFunc("set", col, row + 1, b);
        return b;
    }

    // Calls func of the special's module and steps frames until done has come and settleMs
    // more have passed, or until limitMs. atFrame runs after every frame with the time since
    // the call (a test may remove the user there).
    SpecialRunRecord run(int special, BattleUnit& user, double limitMs = 8000,
                         double settleMs = 1000,
                         const std::function<void(double)>& atFrame = nullptr) {
        user.special = special;
        return runModule(specialModuleName(getSpecialData(special).file), user, limitMs, settleMs,
                         atFrame);
    }
    // The same for any action script by its module name (an attack: the unit its attacker).
    SpecialRunRecord runModule(const std::string& name, BattleUnit& user, double limitMs = 8000,
                               double settleMs = 1000,
                               const std::function<void(double)>& atFrame = nullptr) {
        SpecialRunRecord out;
        auto keep = std::static_pointer_cast<BattleUnit>(user.shared_from_this());
        RecordingBattle& b = battle();
        b.ops.clear();
        b.startMs = fixture.p().clock().nowMs();
        callScript(
            out, fixture.game().scripts.find(name), *view, user, fixture,
            {view->layers().effectGroup.get(), view->layers().frontEffectGroup.get(), keep.get()},
            limitMs, settleMs, nullptr, atFrame);
        if (!out.found) return out;
        out.ops = b.ops;
        return out;
    }
};

}  // namespace game::testing
