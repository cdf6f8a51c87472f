// Skills acting while one hit is resolved: the damage modifiers, the effects of a known damage,
// the neighbours sharing a blow or healing the fallen, and the effects of a kill.

#include <array>
#include <cmath>
#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/skill_engine_parts.h"
#include "screens/battle/status_effects.h"

namespace game {
namespace {

using platform::Easing;

// An offset in cells from a unit. The order of the tables below matters wherever an earlier
// neighbour's result changes what a later one gets, as in receive.
struct Step {
    int dx;
    int dy;
};

// Blast, shock wave and the cells around a unit, starting on the right.
constexpr std::array<Step, 8> kFromRight{Step{1, 0},  Step{1, 1},   Step{0, 1},  Step{-1, 1},
                                         Step{-1, 0}, Step{-1, -1}, Step{0, -1}, Step{1, -1}};
// Spores, starting on the left.
constexpr std::array<Step, 8> kFromLeft{Step{-1, 0}, Step{-1, -1}, Step{0, -1}, Step{1, -1},
                                        Step{1, 0},  Step{1, 1},   Step{0, 1},  Step{-1, 1}};
// Neighbours that share a blow, starting below.
constexpr std::array<Step, 8> kFromBelow{Step{0, 1},  Step{1, 1},  Step{-1, 1}, Step{1, 0},
                                         Step{-1, 0}, Step{0, -1}, Step{1, -1}, Step{-1, -1}};

SkillRecord recordOf(int skillNo) {
    return getSkillData(skillNo).record;
}

// The factor (0.8 + 0.2 n) of each of slots 1 and 2 holding the kind, n counting the units of
// the type in that slot's range around the cell that pass `counts`; slots with n 0 give none.
template <class Counts>
std::vector<double> slotFactors(ModeGame& v, const BattleUnit& holder, const std::string& kind,
                                UnitType type, Counts counts) {
    // One entry is added for each slot that holds the kind and has a range, so the result has at
    // most two. It is empty when the holder lacks the skill.
    std::vector<double> factors;
    const SkillData ids = getSkillData(kind);
    const CellPos at = v.cellOf(holder);
    const std::array<std::optional<int>, 2> slots{holder.skill1, holder.skill2};
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (!slots[s] || !checkSkillNo(*slots[s], ids)) continue;
        // skillRange is indexed by slot number, 1 or 2, while s counts from 0.
        const auto& range = holder.skillRange[s + 1];
        if (!range) continue;
        UnitList found;
        v.targets().skillRangeFunc(type, at.col, at.row, &holder, *range, found);
        int n = 0;
        for (const UnitPtr& u : found)
            if (counts(*u)) ++n;
        // The entry is the plain count, 0 included; the callers skip zeros and apply their own
        // formula.
        factors.push_back(static_cast<double>(n));
    }
    return factors;
}

void criticalMark(ModeGame& v, const BattleUnit& victim) {
    if (!v.layers().effectGroup) return;
    auto mark = setImage(v.game.drawEnv(), *v.layers().effectGroup, "image/battle/critical.png");
    mark->xScale = mark->yScale = 0.5;
    mark->x = victim.x;
    mark->y = victim.y + 10;
    // The rise takes 500 ms and the fade starts at 400 ms and lasts 100, so both end together and
    // the mark is gone from sight when it is removed.
    v.visit().to(mark, tween({{"y", mark->y - 5}}, 500, 0, Easing::Linear, remover(mark)));
    v.visit().to(mark, tween({{"alpha", 0}}, 100, 400));
}

}  // namespace

namespace skills {

// Starts from the incoming damage and lets the branch of the kind change it, so an unknown kind or
// an unmet condition gives d back. Only "Critical" sets the critical flag. Cues are played from
// here, and "Absorption" even heals, so calling this just to preview a damage would change the
// battle.
SkillEngine::DamageCalc damageCalc(ModeGame& v, const std::string& kind, const UnitPtr& attacker,
                                   const UnitPtr& victim, double d, int skillNo, int atb) {
    const SkillRecord r = recordOf(skillNo);
    SkillEngine::DamageCalc out{d, false};
    if (kind == "Critical") {
        // The roll is 1 to 100, so a par of 25 succeeds on 1 to 25, and a missing par never does.
        if (v.enemies().draw(1, 100) <= r.par.value_or(0)) {
            out.damage = std::ceil(d * r.power);
            out.critical = true;
            criticalMark(v, *victim);
        }
    } else if (kind == "StandAlone" || kind == "Expected") {
        // "StandAlone" counts units of the victim's side and "Expected" those of the attacker's
        // own; both count around the attacker, who holds the skill.
        const UnitType type = kind == "StandAlone" ? victim->type : attacker->type;
        const auto counts =
            slotFactors(v, *attacker, kind, type, [](const BattleUnit&) { return true; });
        bool shown = false;
        for (double n : counts) {
            if (n <= 0) continue;
            // One unit leaves the damage as it is and two raise 33 to 40, which is 39.6 rounded
            // up. A second slot multiplies the result of the first.
            out.damage = std::ceil(out.damage * (0.8 + 0.2 * n));
            shown = true;
        }
        if (shown) v.cues().skillEffect(attacker);
    } else if (kind == "Adversity") {
        // The bonus is the attacker's missing share of hp: a damage of 50 at 30 of 100 hp becomes
        // 50 + 35 = 85. The test on maxhp keeps the division from a zero maximum.
        if (attacker->hp < attacker->maxhp && attacker->maxhp > 0)
            out.damage = d + std::ceil(d * (attacker->maxhp - attacker->hp) / attacker->maxhp);
    } else if (kind == "FirstAfterAttack") {
        const std::string c = r.caseName.value_or("");
        // "under" rewards the faster attacker and "over" the slower one; equal speeds give nothing
        // in either case.
        if ((c == "under" && attacker->speed > victim->speed) ||
            (c == "over" && attacker->speed < victim->speed)) {
            out.damage = std::ceil(d * r.attack.value_or(1));
            v.cues().skillEffect(attacker);
        }
    } else if (kind == "FollowAttack") {
        // The same sum as for "Adversity", but taken from the hp the victim is missing.
        if (victim->hp < victim->maxhp && victim->maxhp > 0)
            out.damage = d + std::ceil(d * (victim->maxhp - victim->hp) / victim->maxhp);
    } else if (kind == "Killer") {
        if (r.atb && victim->atb == *r.atb) {
            out.damage = std::ceil(d * r.power);
            v.cues().skillEffect(attacker);
        }
    } else if (kind == "Impregnable") {
        // Without a chara there is nobody to count, so the damage stays. A chara of 0 counts any
        // unit of the victim's side.
        if (!r.chara) return out;
        const int chara = *r.chara;
        const auto counts =
            slotFactors(v, *victim, kind, victim->type,
                        [chara](const BattleUnit& u) { return chara == 0 || u.no == chara; });
        bool shown = false;
        for (double n : counts) {
            if (n <= 0) continue;
            // The count only decides whether a slot works, not how strongly. Each slot cuts what
            // the one before left: with power 0.25, 100 becomes 75, then 75 - 19 = 56.
            out.damage -= std::ceil(out.damage * r.power);
            shown = true;
        }
        if (shown) {
            v.cues().shieldSkillEffect(victim);
            v.cues().skillEffect(victim);
        }
    } else if (kind == "DamageReduction") {
        if (v.enemies().draw(1, 100) <= r.par.value_or(0)) {
            // Here power is the part taken away, while in "AttributeHalf" it is the part kept:
            // with power 0.25, 100 becomes 75 here and 25 there.
            out.damage = d - std::ceil(d * r.power);
            v.cues().shieldSkillEffect(victim);
        }
    } else if (kind == "AttributeHalf") {
        if (r.atb && atb == *r.atb) {
            out.damage = std::ceil(d * r.power);
            v.cues().shieldSkillEffect(victim);
        }
    } else if (kind == "Absorption") {
        // A blow of the matching atb does no damage, and half of it, rounded up, is healed at
        // once: 25 heals 13.
        if (r.atb && atb == *r.atb) {
            out.damage = 0;
            skillHeal(v, victim, std::ceil(d * 0.5));
        }
    }
    return out;
}

}  // namespace skills

namespace {

// The living ally below its maximum with the lowest hp, the first among equals.
UnitPtr weakestAlly(ModeGame& v, const BattleUnit& unit) {
    UnitPtr best;
    for (const UnitPtr& u : v.targets().fellowAll(unit)) {
        if (!u || !u->living() || u->hp >= u->maxhp) continue;
        if (!best || u->hp < best->hp) best = u;
    }
    return best;
}

// Sends an orb from the victim to whoever is to be healed, and heals only when it arrives. With
// nobody hurt to receive it, or no effect group to draw in, neither orb nor heal follows.
void suck(ModeGame& v, const UnitPtr& attacker, const UnitPtr& victim, double d,
          const SkillRecord& r) {
    UnitPtr target;
    if (r.other.value_or(false)) {
        target = weakestAlly(v, *attacker);
    } else if (attacker->living() && attacker->hp < attacker->maxhp) {
        target = attacker;
    }
    if (!target || !v.layers().effectGroup) return;
    const double amount = std::floor(d * r.power);
    auto orb = setImage(v.game.drawEnv(), *v.layers().effectGroup, "image/ui/exp_aura.png");
    orb->setSize(kGrid, kGrid);
    orb->x = victim->x;
    orb->y = victim->y;
    orb->alpha = 0;
    v.visit().to(orb, tween({{"rotation", 360}}, 300));
    v.visit().to(orb, tween({{"alpha", 1}}, 30));
    const double tx = target->x, ty = target->y;
    // A sideways shift of -20 to 20 in steps of 10, so that orbs do not all take the same path.
    const double off = static_cast<double>(v.enemies().draw(-2, 2)) * 10;
    const bool across = std::abs(tx - victim->x) > std::abs(ty - victim->y);
    // The bent path: the long axis eases in then out, the other goes straight.
    const std::string bent = across ? "x" : "y";
    const std::string straight = across ? "y" : "x";
    const double midBent = across ? (victim->x + tx) / 2 : (victim->y + ty) / 2;
    // Halfway, the orb is already level with the target but for the shift. From (0, 0) to (100,
    // 40) with a shift of 10 it passes (50, 50), then ends at (100, 40).
    const double midStraight = across ? ty + off : tx + off;
    const double endBent = across ? tx : ty;
    const double endStraight = across ? ty : tx;
    // Each axis moves in two legs of 135 ms, from 30 to 165 and from 165 to 300, so the orb
    // arrives just as the delayed heal runs.
    v.visit().to(orb, tween({{bent, midBent}}, 135, 30, Easing::InQuad));
    v.visit().to(orb, tween({{bent, endBent}}, 135, 165, Easing::OutQuad));
    v.visit().to(orb, tween({{straight, midStraight}}, 135, 30));
    v.visit().to(orb, tween({{straight, endStraight}}, 135, 165));
    // The orb is held weakly because it may be gone by then. The target is tested again because it
    // may have fallen or been healed to its maximum during the flight.
    v.visit().delay(300, [&v, target, amount, w = platform::WeakObject(orb)] {
        if (auto o = w.lock()) o->removeSelf();
        if (target->living() && target->hp < target->maxhp) skillHeal(v, target, amount);
    });
}

// Shows the blast at once and strikes the cells around the victim 350 ms later. The strength, atb,
// side and centre are fixed now, so what happens to either unit in between does not change them.
void explosion(ModeGame& v, const UnitPtr& attacker, const UnitPtr& victim, const SkillRecord& r) {
    // Stays set until the delayed blow is over; meanwhile receive sends this unit no shared
    // damage.
    attacker->move = true;
    const CellPos at = v.cellOf(*victim);
    if (v.layers().effectGroup) {
        auto blast =
            setImage(v.game.drawEnv(), *v.layers().effectGroup, "image/document/weapon/21_3.png");
        blast->xScale = blast->yScale = 0.1;
        blast->x = victim->x;
        blast->y = victim->y;
        blast->alpha = 0;
        const double grown = attacker->xScale + 2;
        v.visit().to(blast, tween({{"xScale", grown}, {"yScale", grown}}, 500, 0, Easing::Linear,
                                  remover(blast)));
        v.visit().to(blast, tween({{"rotation", 180}}, 500));
        v.visit().to(blast, tween({{"alpha", 0.5}}, 100));
        v.visit().to(blast, tween({{"alpha", 0}}, 150, 350));
    }
    double base = attacker->attack;
    if (stateActive(*attacker, "AttackSupport"))
        base += attacker->abnormalityOf("AttackSupport")->plus;
    // Support is added before the power is applied: attack 100 with a plus of 20 and power 0.5
    // gives 60.
    const double power = std::floor(base * r.power);
    const int atb = r.atb.value_or(attacker->atb);
    const bool push = r.pushing.value_or(false);
    const UnitType side = attacker->type;
    // The blast lands and the flag drops on the clock, whatever became of the attacker.
    v.visit().delay(350, [&v, attacker, at, power, atb, push, side] {
        // The table has no (0, 0) step, so the centre cell itself is not struck.
        for (const Step& s : kFromRight) {
            const MapCell* c = v.cell(at.col + s.dx, at.row + s.dy);
            if (!c || !c->obj || !c->obj->living() || c->obj->type == side) continue;
            // The unit is copied out of the cell because the blow may change what the cell holds,
            // and struck is still needed for the push.
            const UnitPtr struck = c->obj;
            // The sender of the blow is a fresh record given only the side, not the attacker with
            // its skills and states.
            UnitPtr bare = stateRecord();
            bare->type = side;
            v.damageFunc(struck, bare, power, atb, "avoid");
            // Pushing comes after the damage, so a unit felled by the blast is not moved; blocks
            // take damage but stay in place. The cell is read anew for the push.
            if (push && struck->type != UnitType::block && struck->living()) {
                const CellPos p = v.cellOf(*struck);
                v.displacement().pushing(attacker->id(), p.col, p.row);
            }
        }
        attacker->move = false;
    });
}

// Without a per the release always happens; with 30 it happens on rolls of 1 to 30. A case other
// than "Poison" gives only the cue on the victim.
void counterRelease(ModeGame& v, const UnitPtr& victim, const SkillRecord& r) {
    if (r.per && v.enemies().draw(1, 100) > *r.per) return;
    if (r.caseName.value_or("") == "Poison") {
        for (const Step& s : kFromLeft) {
            if (v.layers().effectGroup) {
                auto spore = setImage(v.game.drawEnv(), *v.layers().effectGroup,
                                      "image/document/weapon/5_2.png");
                spore->setFillColor(200, 0, 150, 255);
                spore->xScale = spore->yScale = 0.5;
                spore->alpha = 0;
                spore->x = victim->x;
                spore->y = victim->y;
                spore->rotation = v.targets().getGridTarget(victim.get(), s.dx, s.dy).angle + 90;
                // The spore flies one cell outwards in 500 ms, fading over the last 150. It is
                // only a picture: the poison below is set at once and does not wait for it, nor
                // does it need the effect group.
                v.visit().to(spore, tween({{"x", victim->x + s.dx * kGrid},
                                           {"y", victim->y + s.dy * kGrid},
                                           {"xScale", 0.75},
                                           {"yScale", 0.75}},
                                          500, 0, Easing::OutExpo, remover(spore)));
                v.visit().to(spore, tween({{"alpha", 1}}, 150));
                v.visit().to(spore, tween({{"alpha", 0}}, 150, 350));
            }
            const UnitPtr near = v.targets().getRelativeTarget(victim.get(), s.dx, s.dy);
            // The neighbour shows its cue only when the poison took.
            if (near && v.states().setPoison(near, 3, r.power)) v.cues().skillEffect(near);
        }
    }
    v.cues().skillEffect(victim);
}

}  // namespace

namespace skills {

// Runs once the damage is known and hands it to the effect of the kind; an unknown kind does
// nothing.
void damaged(ModeGame& v, const std::string& kind, const UnitPtr& attacker, const UnitPtr& victim,
             double d, int skillNo) {
    const SkillRecord r = recordOf(skillNo);
    if (kind == "Suck") {
        suck(v, attacker, victim, d, r);
    } else if (kind == "Explosion") {
        explosion(v, attacker, victim, r);
    } else if (kind == "DamageReflection") {
        // Half the damage, rounded up, goes back to the attacker as a blow of its own, so 25
        // returns 13. The victim's own damage is not lowered here.
        v.damageSendFunc(attackRecord(std::ceil(d * 0.5)), attacker, "noavoid");
        v.cues().skillEffect(victim);
    } else if (kind == "CounterRelease") {
        counterRelease(v, victim, r);
    }
}

// Goes through the neighbours of the victim's own type. For "Scapegoat" they take shares of the
// blow and the rest is returned; for "Sacrifice" they are healed and the damage comes back as
// given.
double receive(ModeGame& v, const std::string& kind, const UnitPtr& victim,
               std::optional<double> damage) {
    double left = damage.value_or(0);
    const CellPos at = v.cellOf(*victim);
    for (const Step& s : kFromBelow) {
        const MapCell* c = v.cell(at.col + s.dx, at.row + s.dy);
        if (!c || !c->obj || c->obj->type != victim->type || c->obj == victim) continue;
        const UnitPtr near = c->obj;
        if (kind == "Scapegoat") {
            if (!checkSkillOfChara(*near, "Scapegoat")) continue;
            // Each holder halves what the one before left and is sent that same share: of 100 the
            // first gets 50, the second 25, and the victim keeps 25. With odd numbers both halves
            // round up, so 25 becomes 13 and 13.
            left = std::ceil(left * 0.5);
            // This test covers only the sending; the halving above stands either way.
            if (near->living() && !near->move) {
                v.damageSendFunc(attackRecord(left), near, "noavoid");
                v.cues().skillEffect(near);
            }
        } else if (kind == "Sacrifice") {
            // updateGauge below needs the gauge's fill, so units without one are passed over.
            if (!near->living() || !near->hpGauge.fill) continue;
            near->hp = near->maxhp;
            // The number shows the full maximum, not just the hp that was missing.
            v.damage().numEffFunc(near, -near->maxhp, "", false);
            updateGauge(near->hp, near->maxhp, near->hpGauge);
            v.cues().healEffect(near);
        }
    }
    return kind == "Sacrifice" ? damage.value_or(0) : left;
}

// Heals a share of the maximum, rounded down: 130 with power 0.25 gives 32. An attacker that is
// down or already full gets nothing, not even the cue.
void breakHeal(ModeGame& v, const std::string& kind, const UnitPtr& attacker, int skillNo) {
    if (kind != "BreakHeal" || !attacker->living() || attacker->hp >= attacker->maxhp) return;
    skillHeal(v, attacker, std::floor(attacker->maxhp * recordOf(skillNo).power));
}

}  // namespace skills
}  // namespace game
