// Skills that support allies and disturb opponents: the step skills of a side, heals, bonuses
// and cures, traps, and what a landed hit or a dodge does.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/field_items.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/skill_engine_parts.h"
#include "screens/battle/status_effects.h"

namespace game {
namespace {

using platform::Easing;

constexpr double kBlowStep = 10;  // px per 10 ms

// The attack that heals and bonuses are scaled from. The plus counts only while AttackSupport is
// active, so an expired bonus adds nothing.
double supportBase(const BattleUnit& source) {
    double base = source.attack;
    if (stateActive(source, "AttackSupport")) base += source.abnormalityOf("AttackSupport")->plus;
    return base;
}

}  // namespace

namespace skills {

void stepSkill(ModeGame& v, UnitType side) {
    // A copy of the map, so units added to or removed from the side by a skill cannot upset the
    // loop.
    const std::map<int, UnitPtr> units =
        side == UnitType::player ? v.state().playerData : v.state().enemyData;
    const UnitType type = side == UnitType::player ? UnitType::player : UnitType::enemy;
    for (const auto& entry : units) {
        const UnitPtr& unit = entry.second;
        if (!unit || !unit->living() || stateActive(*unit, "Confine")) continue;
        const CellPos at = v.posXY(unit->x, unit->y);
        const std::array<std::optional<int>, 4> slots = skillSlotsOf(*unit).inOrder();
        // Slots count from 1 here. The range is read at the slot number itself while the skill
        // number sits one lower, so slot 1 pairs skillRange[1] with slots[0]. A slot without a
        // range finds nobody.
        const auto inRange = [&](int slot) {
            UnitList found;
            const auto& range = unit->skillRange[static_cast<std::size_t>(slot)];
            if (range) v.targets().skillRangeFunc(type, at.col, at.row, unit.get(), *range, found);
            return found;
        };
        skillAdjFunc(getSkillData("StepSkill"), *unit, [&](int slot, const std::string& kind) {
            const int no = *slots[static_cast<std::size_t>(slot - 1)];
            for (const UnitPtr& target : inRange(slot))
                v.skills().skillSendFunc(target, kind, unit, no);
        });
        // Unlike a step skill, which is sent to each unit in range, a trap is laid once however
        // many are there. The range is searched again because the step skills have run in between.
        skillAdjFunc(getSkillData("StepTrap"), *unit, [&](int slot, const std::string& kind) {
            const int no = *slots[static_cast<std::size_t>(slot - 1)];
            if (!inRange(slot).empty()) v.skills().setTrapFunc(kind, unit, no);
        });
    }
}

void skillSend(ModeGame& v, const UnitPtr& target, const std::string& kind, const UnitPtr& source,
               int skillNo) {
    if (!target || !source || target->hp <= 0 || !target->living()) return;
    const SkillRecord r = getSkillData(skillNo).record;
    if (kind == "heal") {
        // Leaves before the cues at the end, so a source with nobody to heal shows no effect.
        if (target->hp >= target->maxhp) return;
        // With attack 50, plus 10 and power 0.5 this heals 30.
        v.skills().skillPostFunc("heal", target, std::floor(supportBase(*source) * r.power), 2);
    } else if (kind == "AttackSupport") {
        v.skills().skillPostFunc("AttackSupport", target,
                                 std::floor(supportBase(*source) * r.power), 2);
    } else if (kind == "Relative") {
        if (!r.chara || target->no != *r.chara) return;
        // The bonus goes to the source, when the target is the character the record names. It is
        // scaled from plain attack, not supportBase, so a bonus still running does not feed the
        // next one.
        v.skills().skillPostFunc("AttackSupport", source, std::floor(source->attack * r.power), 1);
        v.cues().skillEffect(source);
        return;
    } else if (kind == "HealAbn") {
        const std::string state = r.caseName.value_or("");
        const Abnormality* a = target->abnormalityOf(state);
        if (!a || a->turn <= 0) return;
        v.states().endAbnormality(*target, state);
        v.cues().healEffect(target);
    } else {
        return;
    }
    v.cues().supportSkillEffect(source);
    v.cues().skillEffect(source);
}

void skillPost(ModeGame& v, const std::string& kind, const UnitPtr& unit, double amount,
               int turns) {
    if (!unit || !unit->living()) return;
    if (kind == "heal") {
        skillHeal(v, unit, amount);
    } else if (kind == "AttackSupport") {
        v.states().setAttackSupport(unit, turns, amount);
        v.cues().supportEffect(unit);
    } else if (kind == "AllRecover") {
        bool cleared = false;
        for (std::string_view name : kAbnormalityList) {
            // AttackSupport is a benefit kept in the same list, so a full recovery must leave it
            // alone.
            if (name == "AttackSupport" || unit->abnormalityOf(name)->turn <= 0) continue;
            v.states().endAbnormality(*unit, name);
            cleared = true;
        }
        if (cleared) v.cues().healEffect(unit);
    }
}

void setTrap(ModeGame& v, const std::string& kind, const UnitPtr& unit, int skillNo) {
    if (kind != "SetTrap" || !unit) return;
    const SkillRecord r = getSkillData(skillNo).record;
    const std::string trap = r.caseName.value_or("");
    // What power means depends on the trap: a fixed 3 for SpiderSilk, the record's power for
    // Thorn, its turn count for ParalysisTrap. Any other name lays nothing.
    double power = 0;
    if (trap == "SpiderSilk") {
        power = 3;
    } else if (trap == "Thorn") {
        power = r.power;
    } else if (trap == "ParalysisTrap") {
        power = r.turn.value_or(0);
    } else {
        return;
    }
    const MapCell* c = v.cell(v.posXY(unit->x, unit->y));
    if (!c) return;
    // The same trap of the same side on this cell is removed first, so laying it again replaces it
    // and does not stack.
    v.items().deleteTrap(trap, unit->type, c->x, c->y);
    v.items().setItem(trap, unit->type, c->x, c->y, 10, power);
}

}  // namespace skills

namespace {

// Moves the unit from its cell to the free cell at once, sliding there; the flag drops on the
// clock.
void shiftTo(ModeGame& v, const UnitPtr& unit, CellPos from, CellPos to, double ms, Easing ease) {
    // The caller must have checked that the destination exists and is free. The cell changes hands
    // before the slide starts, so nobody else can pick it meanwhile, and the old cell is cleared
    // only if this unit still holds it.
    unit->move = true;
    if (MapCell* old = v.cell(from); old && old->obj == unit) old->obj = nullptr;
    v.targets().pointaDelete(unit->id());
    MapCell* dest = v.cell(to);
    dest->obj = unit;
    v.visit().to(unit, tween({{"x", dest->x}, {"y", dest->y}}, ms, 0, ease));
    v.visit().delay(ms, [unit] { unit->move = false; });
}

// Moves the victim one cell: back towards its own side for the angle "front", otherwise left or
// right at random. If that cell is taken or outside, nothing happens and the other side is not
// tried.
void knockback(ModeGame& v, const UnitPtr& victim, const SkillRecord& r) {
    int rowStep = victim->isParty() ? 1 : -1;
    int colStep = v.enemies().draw(0, 1) == 0 ? -1 : 1;
    if (r.angle.value_or("") == "front") {
        colStep = 0;
    } else {
        rowStep = 0;
    }
    const CellPos from = v.cellOf(*victim);
    const CellPos to{from.col + colStep, from.row + rowStep};
    const MapCell* dest = v.cell(to);
    if (!dest || dest->obj || to.row >= v.state().bottomLine) return;
    shiftTo(v, victim, from, to, 100, Easing::Linear);
}

// State of one long slide, shared by its timed steps so that it lives until the last one. One of
// colStep and rowStep is always 0, and held is the cell the victim currently occupies, which is
// where it comes to rest.
struct Blow {
    UnitPtr victim;
    UnitPtr attacker;
    int colStep = 0;
    int rowStep = 0;
    CellPos held;
    int steps = 0;
};

void blowSettle(ModeGame& v, const std::shared_ptr<Blow>& b) {
    const UnitPtr victim = b->victim;
    const MapCell* c = v.cell(b->held);
    const double x = c ? c->x : victim->x, y = c ? c->y : victim->y;
    const double ms = kGrid / 10 * 30;
    v.visit().to(victim, tween({{"x", x}, {"y", y}}, ms));
    v.visit().delay(ms, [&v, b, x, y] {
        const UnitPtr u = b->victim;
        // The flag drops before the check for existence, so no ending leaves it set. The cell is
        // claimed only by a living victim and only when it is empty.
        u->move = false;
        if (!u->exists()) return;
        u->x = x;
        u->y = y;
        if (MapCell* cell = v.cell(b->held); cell && u->living() && !cell->obj) cell->obj = u;
    });
}

// Asks only about the direction of travel. With bottomLine at 20 an upward slide stops at row 12
// and a downward one at row 19, the same band that withdrawals keep to.
bool atEdge(const ModeGame& v, const Blow& b) {
    const CellPos c = b.held;
    if (b.colStep > 0 && c.col >= kGridColumns) return true;
    if (b.colStep < 0 && c.col <= 1) return true;
    if (b.rowStep < 0 && (c.row <= 1 || c.row <= v.state().bottomLine - 8)) return true;
    if (b.rowStep > 0 && c.row >= v.state().bottomLine - 1) return true;
    return false;
}

void blowStep(ModeGame& v, const std::shared_ptr<Blow>& b) {
    const UnitPtr victim = b->victim;
    // A victim gone meanwhile, or a slide that never ends, settles where it is.
    if (!victim->exists() || ++b->steps > 200) return blowSettle(v, b);
    victim->x += b->colStep * kBlowStep;
    victim->y += b->rowStep * kBlowStep;
    // Probes half a cell ahead of the centre, at the victim's leading edge, so it stops on
    // touching something and not when already on top of it.
    const CellPos ahead =
        v.calcXY(victim->x + b->colStep * kGrid / 2, victim->y + b->rowStep * kGrid / 2);
    MapCell* next = v.cell(ahead);
    if (next && next->obj && next->obj != victim) {
        const UnitPtr hit = next->obj;
        // Running into a living unit of the victim's own type, or a block, costs that one a tenth
        // of its maximum hp, credited to the attacker: 300 gives 30. Anything else just stops the
        // slide.
        if (hit->living() && (hit->type == victim->type || hit->type == UnitType::block))
            v.damageFunc(hit, b->attacker, hit->maxhp * 0.1, 0, "noavoid");
        return blowSettle(v, b);
    }
    if (atEdge(v, *b) || !next) return blowSettle(v, b);
    // The claim moves along with the slide, cell by cell. A victim that has died keeps sliding but
    // takes no more cells.
    if (ahead != b->held && victim->living()) {
        if (MapCell* old = v.cell(b->held); old && old->obj == victim) old->obj = nullptr;
        v.targets().pointaDelete(victim->id());
        next->obj = victim;
        b->held = ahead;
    }
    v.visit().delay(10, [&v, b] { blowStep(v, b); });
}

void blow(ModeGame& v, const UnitPtr& attacker, const UnitPtr& victim, const SkillRecord& r) {
    auto b = std::make_shared<Blow>();
    b->victim = victim;
    b->attacker = attacker;
    b->rowStep = victim->isParty() ? 1 : -1;
    b->colStep = v.enemies().draw(0, 1) == 0 ? -1 : 1;
    if (r.angle.value_or("") == "front") {
        b->colStep = 0;
    } else {
        b->rowStep = 0;
    }
    b->held = v.cellOf(*victim);
    // Set before the first step, so no second knockback, blow or dodge can start on a victim
    // already under way.
    victim->move = true;
    v.visit().delay(10, [&v, b] { blowStep(v, b); });
}

bool avoid(ModeGame& v, const UnitPtr& victim) {
    const int side = v.enemies().draw(0, 1) == 0 ? -1 : 1;
    const CellPos from = v.cellOf(*victim);
    const CellPos to{from.col + side, from.row};
    const MapCell* dest = v.cell(to);
    // Only the side drawn is tried. If it is blocked the dodge fails, even when the other side is
    // free.
    if (!dest || dest->obj) return false;
    v.cues().missEffect(victim);
    shiftTo(v, victim, from, to, 200, Easing::OutExpo);
    v.cues().skillEffect(victim);
    return true;
}

}  // namespace

namespace skills {

bool skillHit(ModeGame& v, const UnitPtr& attacker, const UnitPtr& victim, const std::string& kind,
              int skillNo) {
    if (!victim || !victim->exists() || victim->hp <= 0) return false;
    static const std::vector<std::string> served{"Confine", "Poison",    "Paralysis", "Stranded",
                                                 "Pilfer",  "Knockback", "Blow",      "Avoid"};
    // Kinds not handled here leave before the record is read or a chance is drawn.
    if (std::find(served.begin(), served.end(), kind) == served.end()) return false;
    const SkillRecord r = getSkillData(skillNo).record;
    // With par 30 the draws 1 to 30 succeed. A record without par counts as 0 and never does.
    if (v.enemies().draw(1, 100) > r.par.value_or(0)) return false;
    const int turns = static_cast<int>(r.power);
    // The boss's body moves only whole, through its own placement.
    const bool boss = victim->type == UnitType::boss;
    if (kind == "Confine" || kind == "Paralysis" || kind == "Stranded") {
        if (v.states().setAbnormality(kind, victim, turns)) v.cues().skillEffect(victim);
    } else if (kind == "Poison") {
        if (v.states().setPoison(victim, 3, r.power)) v.cues().skillEffect(victim);
    } else if (kind == "Pilfer") {
        // Draws between half and one and a half times the power, rounded up: power 5 gives 3 to 8.
        // The sign follows the victim, so a robbed party unit costs gold and any other victim
        // brings it in.
        const long long n = v.enemies().draw(static_cast<long long>(std::ceil(r.power * 0.5)),
                                             static_cast<long long>(std::ceil(r.power * 1.5)));
        const double shown = victim->isParty() ? -static_cast<double>(n) : static_cast<double>(n);
        v.controls().addGold(static_cast<int>(shown));
        v.items().makeGetNumEff(shown, victim->x, victim->y);
        v.cues().skillEffect(victim);
        v.game.sound.play("sound/gold.wav");
    } else if (kind == "Knockback") {
        if (!boss && !checkSkillOfChara(*victim, "KnockbackGard") && !victim->move &&
            victim->living())
            knockback(v, victim, r);
    } else if (kind == "Blow") {
        if (!boss && !checkSkillOfChara(*victim, "BlowGard") && !victim->move && victim->living())
            blow(v, attacker, victim, r);
    } else if (kind == "Avoid") {
        if (!boss && !victim->move) return avoid(v, victim);
    }
    return false;
}

}  // namespace skills
}  // namespace game
