/*
 * Keeps a battle unit's timed states in slots: the position of a name in kAbnormalityList picks
 * the entry of stateKinds, the unit's turn and plus, and its icon. Setting a state runs through
 * the guard skill, then the overwrite rule, and writes the slot when the rule takes it. The tick
 * at the end of an attack phase deals poison damage, lowers the turns and clears a slot that
 * reaches zero. Fades, shakes and delayed calls run on v.visit(), and the delayed ones hold their
 * unit or icon weakly because it can be gone by then.
 */
#include "screens/battle/status_effects.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/framereel.h"
#include "core/game.h"
#include "rules/skill_data.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

enum class Overwrite {
    LongerOrEnding,    // the old turn below the new, or the old in its last turn
    StrongerOrEnding,  // the old plus below the new, or the old in its last turn
    Longer,            // only the old turn below the new
};

struct StateKind {
    std::string_view name;
    std::string_view guard;  // empty: none
    double defaultPlus;
    Overwrite rule;
    bool sound;
    std::vector<int> frames;
    int ticks;
    double x, y;
};

// The entries must stand in the order of kAbnormalityList: setState takes a position found in that
// list and uses it here unchecked. A state added to one needs its entry at the same place in the
// other.
const std::vector<StateKind>& stateKinds() {
    static const std::vector<StateKind> kinds = {
        {"Confine", "ConfineGard", 0, Overwrite::LongerOrEnding, true, {1, 2, 3, 4, 5, 6}, 4, 0, 0},
        {"AttackSupport", "", 100, Overwrite::StrongerOrEnding, false, {1, 2, 3, 4}, 4, -15, 8},
        {"Poison",
         "PoisonGard",
         0.2,
         Overwrite::StrongerOrEnding,
         true,
         {1, 2, 3, 4, 5, 6, 7},
         4,
         0,
         0},
        {"Paralysis",
         "ParalysisGard",
         0,
         Overwrite::LongerOrEnding,
         true,
         {1, 1, 1, 2, 1, 2, 3, 1, 1, 1, 1},
         2,
         0,
         0},
        {"Stranded", "StrandedGard", 0, Overwrite::Longer, true, {1, 2, 3, 4}, 4, 0, 0},
    };
    return kinds;
}

std::optional<std::size_t> indexOf(std::string_view name) {
    for (std::size_t i = 0; i < kAbnormalityList.size(); ++i)
        if (kAbnormalityList[i] == name) return i;
    return std::nullopt;
}

// Draws the icon of slot i unless one is still shown, so a renewed state does not stack a second
// animation. The group is made on first use and shared by the unit's icons.
void showIcon(ModeGame& v, BattleUnit& unit, const StateKind& kind, std::size_t i) {
    if (unit.abnormalityImage[i] && unit.abnormalityImage[i]->exists()) return;
    if (!unit.abtGroup) unit.abtGroup = unit.newGroup();
    std::vector<std::string> paths;
    for (int f : kind.frames)
        paths.push_back("image/battle/" + std::string(kind.name) + "/" + std::to_string(f) +
                        ".png");
    auto anim = framereel::newAnim(v.game.drawEnv(), paths);
    anim->fps = kind.ticks;
    anim->maxFrame = static_cast<int>(paths.size());
    anim->loop = 0;
    anim->xScale = anim->yScale = 0.5;
    anim->x = kind.x;
    anim->y = kind.y;
    unit.abtGroup->insert(anim);
    transSimpleAnimationFunc(v.game.platform.tweens(), anim);
    unit.abnormalityImage[i] = anim;
}

// The icon leaves its slot before the fade begins. A state set again within the 500 ms therefore
// finds the slot empty and gets a fresh icon, while the old one fades out and removes itself.
void clearState(ModeGame& v, BattleUnit& unit, std::size_t i) {
    unit.abnormality[i] = {};
    auto icon = unit.abnormalityImage[i];
    unit.abnormalityImage[i] = nullptr;
    if (!icon || !icon->exists()) return;
    platform::TweenParams fade;
    fade.props = {{"alpha", 0}};
    fade.time = 500;
    v.visit().to(icon, fade);
    v.visit().delay(500, [w = std::weak_ptr<platform::Group>(icon)] {
        if (auto o = w.lock(); o && o->exists()) o->removeSelf();
    });
}

bool setState(ModeGame& v, std::size_t i, const UnitPtr& unit, int turns,
              std::optional<double> plus) {
    const StateKind& kind = stateKinds()[i];
    // A state of no turns would leave an icon on an inactive state.
    if (!unit || !unit->exists() || unit->type == UnitType::block || turns < 1) return false;
    // A unit with the guard skill refuses the state before its slot or icon is touched.
    if (!kind.guard.empty() && checkSkillOfChara(*unit, kind.guard)) return false;
    Abnormality& a = unit->abnormality[i];
    const double p = plus.value_or(kind.defaultPlus);
    // Showing the icon ahead of the rule is sound for an empty slot: with turn 0 and at least 1
    // turn asked, each of the three rules takes the state, so a refusal cannot leave an icon
    // behind.
    if (a.turn == 0) showIcon(v, *unit, kind, i);
    bool take = false;
    switch (kind.rule) {
        case Overwrite::LongerOrEnding:
            take = a.turn < turns || a.turn <= 1;
            break;
        case Overwrite::StrongerOrEnding:
            // Strength counts before length: a plus of 150 for 1 turn replaces 100 with 5 turns
            // left, and leaves 1 turn.
            take = a.plus < p || a.turn <= 1;
            break;
        case Overwrite::Longer:
            // A last turn gives no opening here: with 1 turn left, another 1 turn is refused and 2
            // turns are taken.
            take = a.turn < turns;
            break;
    }
    if (!take) return false;
    a.turn = turns;
    a.plus = p;
    if (kind.sound) v.game.sound.play("sound/abnormality.wav");
    return true;
}

void tickStates(ModeGame& v) {
    // The units are gathered into a list of their own first, so damage dealt in the loop below
    // cannot upset the iteration over the state's maps.
    UnitList units;
    for (const auto& [slot, unit] : v.state().playerData) units.push_back(unit);
    for (const auto& [index, unit] : v.state().enemyData) units.push_back(unit);
    // Dereferenced without a check, so the list must go on holding the name Poison.
    const std::size_t poison = *indexOf("Poison");
    for (const UnitPtr& unit : units) {
        if (!unit) continue;
        for (std::size_t i = 0; i < kAbnormalityList.size(); ++i) {
            Abnormality& a = unit->abnormality[i];
            if (a.turn <= 0) continue;
            // A unit that is moving or no longer living takes no poison damage, yet its turn still
            // counts down below. The damage is a share of maxhp rounded up: 1003 at 0.2 gives
            // 200.6, so 201.
            if (i == poison && unit->living() && !unit->move) {
                const double damage = std::ceil(unit->maxhp * a.plus);
                v.damageSendFunc(attackRecord(damage), unit, "noavoid");
                // A fall to it ends every state of a party unit.
                if (a.turn <= 0) continue;
            }
            if (--a.turn == 0) clearState(v, *unit, i);
        }
    }
}

void shakeParalysed(ModeGame& v, const UnitPtr& unit, std::function<void()> then) {
    double x0 = 0;
    if (unit && unit->exists()) {
        const CellPos c = v.cellOf(*unit);
        x0 = cellCentreX(c.col);
        // The boss stands on the middle of its two columns.
        if (unit->type == UnitType::boss) x0 += kGrid / 2;
        // Each step starts when the one before it ends, at 0, 35, 105, 175 and 245 ms. The last
        // ends at 315 ms, which is the delay of the callback below; a change to these times has to
        // change that delay too.
        const std::pair<double, double> steps[] = {
            {x0 + 2, 35}, {x0 - 2, 70}, {x0 + 2, 70}, {x0 - 2, 70}, {x0, 70}};
        double at = 0;
        for (const auto& [x, ms] : steps) {
            platform::TweenParams tp;
            tp.props = {{"x", x}};
            tp.time = ms;
            tp.delay = at;
            v.visit().to(unit, tp);
            at += ms;
        }
    }
    // The attack phase goes on even when the unit went meanwhile.
    v.visit().delay(315, [w = std::weak_ptr<BattleUnit>(unit), x0, then = std::move(then)] {
        if (auto u = w.lock(); u && u->exists()) u->x = x0;
        if (then) then();
    });
}

class StandardStatusEffects final : public StatusEffects {
  public:
    explicit StandardStatusEffects(ModeGame& screen) : v_(screen) {}

    bool setAbnormality(std::string_view name, const UnitPtr& unit, int turns,
                        std::optional<double> plus) override {
        const auto i = indexOf(name);
        return i && setState(v_, *i, unit, turns, plus);
    }
    void endAbnormality(BattleUnit& unit, std::string_view name) override {
        if (const auto i = indexOf(name)) clearState(v_, unit, *i);
    }
    void tickAbnormalities() override { tickStates(v_); }
    void paralysisAction(const UnitPtr& unit, std::function<void()> then) override {
        shakeParalysed(v_, unit, std::move(then));
    }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<StatusEffects> makeStatusEffects(ModeGame& screen) {
    return std::make_unique<StandardStatusEffects>(screen);
}

}  // namespace game
