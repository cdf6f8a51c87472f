/*
 * Runs one attack phase, in which living units act one after another, fastest first. An action
 * goes through judgment, the move kinds, the attack script and the after-attack kinds, and then
 * advance hands over to the next actor. Many stages end in a callback from a skill, script or
 * timer, so control passes through completions rather than a loop. The `over` flag of an action is
 * what makes its late completions harmless to the next one. When the list is used up,
 * abnormalities tick and the turn changes to the stay phase.
 */
#include "screens/battle/attack_phase.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <string>

#include "core/game.h"
#include "platform/log.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/script_contract.h"
#include "screens/battle/skill_engine.h"
#include "screens/battle/special_attack.h"
#include "screens/battle/status_effects.h"

namespace game {
namespace {

constexpr double kMovePollMs = 100;

// An entry alone does not confine; it must still have turns left.
bool confined(const BattleUnit& unit) {
    const Abnormality* a = unit.abnormalityOf("Confine");
    return a && a->turn > 0;
}

// (slot, skill number) of every slot holding a kind of the list, kinds in list order.
void eachSkill(const std::vector<std::string>& kinds, const BattleUnit& unit,
               const std::function<void(int slot, const std::string& kind, int skillNo)>& fn) {
    const std::array<std::optional<int>, 4> slots = skillSlotsOf(unit).inOrder();
    skillAdjFunc(kinds, unit, [&](int slot, const std::string& kind) {
        // Slots count from 1 and the array from 0, so slot 1 reads element 0. An empty slot is
        // passed over.
        if (const auto& no = slots[static_cast<std::size_t>(slot - 1)]) fn(slot, kind, *no);
    });
}

std::vector<std::string> triggerKinds(const char* trigger) {
    return getSkillData(trigger).kinds;
}

// One unit's turn in the phase. Every step first asks whether the action is still the
// current one, so a late callback after the phase ended it does nothing.
struct Action {
    UnitPtr actor;
    CellPos start;  // where the action began (a boss: the lower-left cell of its body)
    // Set only by advance, and never cleared, since each turn gets a new Action.
    bool over = false;
};

// State of a single phase. Its pending callbacks keep it alive through shared_from_this, so it
// must be created by make_shared and is freed once the last of them is dropped.
class PhaseRun : public std::enable_shared_from_this<PhaseRun> {
  public:
    explicit PhaseRun(ModeGame& view) : v_(view) {}

    void start() {
        // Runs before the list is taken, so the order is built from the state this step leaves
        // behind.
        v_.skills().stepSkillFunc(UnitType::enemy);
        actors_ = actorList(v_);
        cursor_ = 0;
        attacked_ = false;
        nextActor();
    }

  private:
    using ActionPtr = std::shared_ptr<Action>;

    // Runs fn later, only while the phase still runs this action.
    std::function<void()> guarded(const ActionPtr& a, std::function<void()> fn) {
        // The flag is tested when the callback runs, not when it is wrapped. Holding self here
        // also lets fn capture a bare `this`.
        return [self = shared_from_this(), a, fn = std::move(fn)] {
            if (!a->over) fn();
        };
    }

    // The list is fixed at the start of the phase, so units that have died since are skipped here.
    void nextActor() {
        while (cursor_ < actors_.size() && !actors_[cursor_].obj->living()) ++cursor_;
        if (cursor_ >= actors_.size()) {
            endPhase();
            return;
        }
        auto a = std::make_shared<Action>();
        a->actor = actors_[cursor_].obj;
        a->start = v_.enemies().planCell(*a->actor);
        current_ = a;
        // A faulty script or skill must not freeze the battle.
        v_.visit().delay(kActionLimitMs, [self = shared_from_this(), a] {
            // Nothing here cancels the timer when an action ends normally, so it may still fire
            // and must find that its action is no longer the current one.
            if (a->over || self->current_ != a) return;
            platform::logError("battle: an action of " + std::string(to_string(a->actor->type)) +
                               " " + std::to_string(a->actor->index) + " did not end; it is ended");
            assert(!"an action did not end in time");
            // Goes to advance and not finishActor, because the latter would first wait for
            // movement that may be what is stuck.
            self->advance(a, 100);
        });
        judgment(a);
    }

    // Life and confinement are asked again before each step, since the step before can change
    // either.
    void judgment(const ActionPtr& a) {
        BattleUnit& u = *a->actor;
        if (u.living() && !confined(u)) {
            eachSkill(triggerKinds("AttackJudgment"), u, [&](int, const std::string& kind, int no) {
                // An earlier kind in this same list may have confined the unit. The empty
                // completion means these skills are started but not waited for.
                if (!confined(u))
                    v_.skills().attackFrontSkillFunc(
                        a->actor, {}, kind, [] {}, no);
            });
        }
        if (u.living() && !confined(u)) support(a, "AttackAttackSupport");
        if (!confined(u) && u.living()) {
            const Abnormality* par = u.abnormalityOf("Paralysis");
            // The number is drawn only for a paralysed unit, as the tests before it cut the
            // condition short.
            if (par && par->turn > 0 && v_.enemies().draw(0, 1) == 0) {
                // With a turn set here, confined becomes true, so moveStage goes straight to
                // attackStage, which then finishes the actor without an attack.
                u.abnormalityOf("Confine")->turn = 1;
                v_.states().paralysisAction(a->actor, guarded(a, [this, a] { moveStage(a, 0); }));
                return;
            }
            if (!u.isParty() && u.special > 0 && u.sp >= u.spMax && specialCanFire(u)) {
                // The special does not replace the normal attack: its completion goes on to the
                // move stage. Party units never take this branch.
                v_.specials().specialAttack(a->actor, guarded(a, [this, a] { moveStage(a, 0); }));
                return;
            }
        }
        moveStage(a, 0);
    }

    bool specialCanFire(const BattleUnit& u) const { return v_.specials().specialFires(u); }

    // Each target in the slot's range around the starting cell receives the kind.
    void support(const ActionPtr& a, const char* trigger) {
        // The range is indexed by the slot number itself, unlike the array in eachSkill. Targets
        // are of the actor's own type, measured from the cell where the action began.
        BattleUnit& u = *a->actor;
        eachSkill(triggerKinds(trigger), u, [&](int slot, const std::string& kind, int no) {
            const auto& range = u.skillRange[static_cast<std::size_t>(slot)];
            if (!range) return;
            UnitList targets;
            v_.targets().skillRangeFunc(u.type, a->start.col, a->start.row, &u, *range, targets);
            for (const UnitPtr& t : targets) v_.skills().skillSendFunc(t, kind, a->actor, no);
        });
    }

    // Handles kind k and calls itself with k + 1 from the completion, so kinds run strictly one
    // after another. Past the last kind, or once the unit is confined or dead, the attack stage
    // follows.
    void moveStage(const ActionPtr& a, std::size_t k) {
        static const std::vector<std::string> kinds = triggerKinds("AttackMove");
        BattleUnit& u = *a->actor;
        if (k >= kinds.size() || confined(u) || !u.living()) {
            attackStage(a);
            return;
        }
        const std::string& kind = kinds[k];
        auto next = guarded(a, [this, a, k] { moveStage(a, k + 1); });
        if (kind == "BlockBreak") {
            // This kind needs no targets, so it runs whenever the unit holds the skill, before any
            // range is looked at.
            if (checkSkillOfChara(u, "BlockBreak")) {
                v_.skills().attackFrontSkillFunc(a->actor, {}, kind, once(next), std::nullopt);
            } else {
                next();
            }
            return;
        }
        UnitList targets;
        bool found = false;
        eachSkill({kind}, u, [&](int slot, const std::string&, int) {
            const auto& range = u.skillRange[static_cast<std::size_t>(slot)];
            // The first slot whose range holds a target settles the matter; later slots of the
            // same kind are not searched.
            if (found || !range) return;
            const CellPos c = a->start;
            if (u.isParty()) {
                v_.targets().skillRangeFunc(UnitType::enemy, c.col, c.row, &u, *range, targets);
                v_.targets().skillRangeFunc(UnitType::boss, c.col, c.row, &u, *range, targets);
            } else {
                v_.targets().skillRangeFunc(UnitType::player, c.col, c.row, &u, *range, targets);
            }
            found = !targets.empty();
        });
        if (!found) {
            next();
            return;
        }
        u.toFront();
        v_.skills().attackFrontSkillFunc(a->actor, targets, kind, once(next), std::nullopt);
    }

    // A completion that runs its step once however often it is called.
    static std::function<void()> once(std::function<void()> fn) {
        // The flag is shared because copies of a std::function must agree on it. Without it, a
        // completion called twice would run two chains of stages for one action.
        auto called = std::make_shared<bool>(false);
        return [called, fn = std::move(fn)] {
            if (*called) return;
            *called = true;
            fn();
        };
    }

    // The range number comes from a different place per side: party units by index from 0, enemies
    // by `dataNo` as a map key, others by `dataNo` from 1, so that 1 reads element 0 of the boss
    // array. Where no record is found, 0 is passed on.
    std::string moduleOf(const BattleUnit& u) const {
        int no = 0;
        if (u.isParty()) {
            if (u.index >= 0 && u.index < static_cast<int>(v_.state().playerChara.size()) &&
                v_.state().playerChara[static_cast<std::size_t>(u.index)])
                no = v_.state().playerChara[static_cast<std::size_t>(u.index)]->range;
        } else if (u.type == UnitType::enemy) {
            const auto it = v_.state().enemyChara.find(u.dataNo);
            if (it != v_.state().enemyChara.end()) no = it->second.range;
        } else if (u.dataNo >= 1 && v_.state().bossChara.is_array() &&
                   u.dataNo <= static_cast<int>(v_.state().bossChara.size())) {
            no = fieldInt(v_.state().bossChara[static_cast<std::size_t>(u.dataNo - 1)], "range");
        }
        return attackModuleOf(u.type, no);
    }

    void attackStage(const ActionPtr& a) {
        BattleUnit& u = *a->actor;
        if (!u.living() || confined(u)) {
            finishActor(a, 10);
            return;
        }
        // Read afresh rather than taken from the start of the action, since the move kinds may
        // have shifted the unit.
        const CellPos c = v_.enemies().planCell(u);
        UnitList opponents;
        if (u.isParty()) {
            v_.targets().playerRangeFunc(c.col, c.row, u, opponents);
        } else {
            v_.targets().enemyRangeFunc(c.col, c.row, u, opponents);
        }
        if (opponents.empty()) {
            finishActor(a, 10);
            return;
        }
        // A number without a body cannot attack; the registry logs the name once.
        const ActionScript* script = v_.game.scripts.find(moduleOf(u));
        if (!script || !script->func) {
            finishActor(a, 10);
            return;
        }
        // Set only once there are opponents and a script to run; endPhase chooses its way of
        // changing the turn by it.
        attacked_ = true;
        u.toFront();
        support(a, "AttackFirst");
        v_.game.sound.play("sound/attack.wav");
        auto doneCalls = std::make_shared<int>(0);
        ActionDone done = [self = shared_from_this(), a, doneCalls] {
            // Counted instead of wrapped in once, so that a second call is reported and not just
            // dropped. The first call still does nothing if the time limit has already ended the
            // action.
            if (++*doneCalls > 1) {
                platform::logWarn("battle: an attack script called done again; ignored");
                assert(!"done called twice");
                return;
            }
            if (!a->over) self->afterAttack(a, 0);
        };
        script->func(v_, u, std::move(done));
        // Starts as soon as the script function returns, without waiting for `done`.
        pop(u);
    }

    void pop(BattleUnit& u) {
        const auto img = u.img;
        if (!img || !img->exists()) return;
        // Both axes work from xScale and return to it, so the image is taken to be evenly scaled.
        // At scale 1 it grows to about 1.098 and comes back.
        const double s = img->xScale;
        platform::TweenParams grow;
        grow.props = {{"xScale", s + 5.0 / 51}, {"yScale", s + 5.0 / 51}};
        grow.time = 100;
        grow.onComplete = [this, w = std::weak_ptr<platform::DisplayObject>(img), s] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            platform::TweenParams back;
            back.props = {{"xScale", s}, {"yScale", s}};
            back.time = 100;
            v_.visit().to(o, back);
        };
        v_.visit().to(img, grow);
    }

    // The after-attack kinds one after another, then the end of the action.
    void afterAttack(const ActionPtr& a, std::size_t k) {
        static const std::vector<std::string> kinds = triggerKinds("AttackAfter");
        BattleUnit& u = *a->actor;
        // Only death cuts this stage short; confinement is not asked here.
        if (!u.living()) {
            finishActor(a, 100);
            return;
        }
        std::vector<std::pair<std::string, int>> held;
        eachSkill(kinds, u,
                  [&](int, const std::string& kind, int no) { held.emplace_back(kind, no); });
        // The held kinds are gathered again on each call and k is the position among them: with
        // two held, calls come with 0, 1 and 2, and the last one finishes the actor.
        if (k >= held.size()) {
            finishActor(a, 100);
            return;
        }
        u.toFront();
        v_.skills().attackFrontSkillFunc(a->actor, {}, held[k].first,
                                         once(guarded(a, [this, a, k] { afterAttack(a, k + 1); })),
                                         held[k].second);
    }

    bool anyMoving() const {
        for (const auto* list : {&v_.state().playerData, &v_.state().enemyData})
            for (const auto& [i, unit] : *list)
                if (unit && unit->exists() && unit->move) return true;
        return false;
    }

    // Calls `then` at once when nothing moves, otherwise looks again every 100 ms. It has no limit
    // of its own, but while finishActor waits the action is not yet over, so the timer from
    // nextActor can still end it.
    void whenSettled(std::function<void()> then) {
        if (!anyMoving()) {
            then();
            return;
        }
        v_.visit().delay(kMovePollMs,
                         [self = shared_from_this(), then = std::move(then)]() mutable {
                             self->whenSettled(std::move(then));
                         });
    }

    void finishActor(const ActionPtr& a, double delay) {
        whenSettled(guarded(a, [this, a, delay] { advance(a, delay); }));
    }

    void advance(const ActionPtr& a, double delay) {
        // Marked over before anything else, so completions still pending for this actor cannot
        // move the cursor a second time.
        a->over = true;
        if (current_ == a) current_ = nullptr;
        ++cursor_;
        v_.visit().delay(delay, [self = shared_from_this()] { self->nextActor(); });
    }

    void endPhase() {
        whenSettled([self = shared_from_this()] {
            // Ticks once per phase, after the last actor and before the turn changes, so turns
            // left on an abnormality count phases and not actions.
            self->v_.states().tickAbnormalities();
            if (self->attacked_) {
                self->v_.turns().changeTurn(BattlePhase::stay);
            } else {
                self->v_.turns().changeTurn(BattlePhase::stay, 10);
            }
        });
    }

    ModeGame& v_;
    std::vector<Actor> actors_;
    std::size_t cursor_ = 0;
    bool attacked_ = false;
    // The action now running; null from its end until the next actor begins.
    ActionPtr current_;
};

}  // namespace

// Speeds are copied into the list, so a change of speed during the phase does not alter the order.
std::vector<Actor> actorList(const ModeGame& view) {
    std::vector<Actor> list;
    for (const auto* side : {&view.state().playerData, &view.state().enemyData})
        for (const auto& [i, unit] : *side)
            if (unit && unit->living() && unit->type != UnitType::block)
                list.push_back({unit, unit->speed});
    std::stable_sort(list.begin(), list.end(), [](const Actor& a, const Actor& b) {
        if (a.speed != b.speed) return a.speed > b.speed;
        // On equal speed the party goes first, and within one side the stable sort keeps the map's
        // order. An enemy at 45, a party unit at 30 and an enemy at 30 act in that order.
        return a.obj->isParty() && !b.obj->isParty();
    });
    return list;
}

namespace {

class StandardAttackPhase final : public AttackPhase {
  public:
    explicit StandardAttackPhase(ModeGame& screen) : v_(screen) {}
    // The side passed in is not used, since one run covers both. The pointer made here is
    // temporary; the run lives on through its callbacks.
    void attackFunc(UnitType) override { std::make_shared<PhaseRun>(v_)->start(); }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<AttackPhase> makeAttackPhase(ModeGame& screen) {
    return std::make_unique<StandardAttackPhase>(screen);
}

}  // namespace game
