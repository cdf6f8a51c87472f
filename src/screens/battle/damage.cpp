/*
 * Carries one strike from the attacker to its consequences. damageSendFunc rounds the power and
 * passes it through the screen to damageFunc, which settles evasion, attribute, random spread and
 * skills, and then hands over to hurt or killed by the hp left. killed may hold the removal back
 * for the last words; removal branches by unit type and updates the counters, lists and drops of
 * the battle state. The numbers, words, smoke and shards run on timers and tweens, so their later
 * steps look their objects up again through weak pointers.
 */
#include "screens/battle/damage.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/chara_data.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

using platform::Easing;

constexpr double kLastWordsMs = 700;
constexpr double kLastWordsFadeMs = 300;
constexpr double kBossBreakMs = 1000;

// A StateOnly record passes too: it takes part in attribute and skill steps with an empty state
// table. An AttackOnly record skips them and deals its plain power.
bool carriesStates(const BattleUnit& u) {
    return u.striker != BattleUnit::Striker::AttackOnly;
}

// An effect counts while turns are left; a name outside the list reads as not active.
bool active(const BattleUnit& u, std::string_view state) {
    const Abnormality* a = u.abnormalityOf(state);
    return a && a->turn > 0;
}

// The victim's relation to the strike's attribute: "WEAK", "STRONG" or none.
std::string attributeKind(int strike, int victim) {
    // Attributes 1 to 3 form a ring: 1 beats 3, 3 beats 2 and 2 beats 1, and the reverse direction
    // is "STRONG". 4 and 5 are each weak to the other. Equal or unrelated attributes give no kind,
    // and so no factor.
    switch (strike) {
        case 1:
            return victim == 3 ? "WEAK" : victim == 2 ? "STRONG" : "";
        case 2:
            return victim == 1 ? "WEAK" : victim == 3 ? "STRONG" : "";
        case 3:
            return victim == 2 ? "WEAK" : victim == 1 ? "STRONG" : "";
        case 4:
            return victim == 5 ? "WEAK" : "";
        case 5:
            return victim == 4 ? "WEAK" : "";
        default:
            return "";
    }
}

}  // namespace

std::unique_ptr<Damage> makeDamage(ModeGame& screen) {
    return std::make_unique<Damage>(screen);
}

// Forgets the tween handle, so that a later shake does not try to cancel a tween of the visit that
// has ended.
void Damage::leave() {
    shake_ = {};
}

// What the removal needs to know about the strike. The cell is read when the strike lands, because
// the removal can come a second later.
struct Damage::Strike {
    UnitPtr victim;
    UnitPtr attacker;
    CellPos cell;
    int killGold = 50;
};

void Damage::eachHook(const char* trigger, const UnitPtr& unit,
                      const std::function<void(const std::string&, int)>& fn) {
    if (!unit) return;
    const SkillData kinds = getSkillData(trigger);
    const std::array<std::optional<int>, 4> slots = skillSlotsOf(*unit).inOrder();
    skillAdjFunc(kinds, *unit, [&](int slot, const std::string& kind) {
        // skillAdjFunc counts slots from 1 and the array from 0. A slot without a skill number is
        // passed over.
        const auto& no = slots[static_cast<std::size_t>(slot - 1)];
        if (no) fn(kind, *no);
    });
}

void Damage::damageSendFunc(UnitPtr attacker, UnitPtr target, std::string_view strikeMode) {
    // Only the victim is guarded: an attacker felled during its own attack still strikes.
    if (!attacker) return;
    // Kept for the driver's and the tests' view of what struck.
    v_.recordedStrikes.push_back(
        {target, attacker, std::ceil(attacker->attack), attacker->atb, std::string(strikeMode)});
    // Through the screen: a screen of a caller's making sees every strike.
    v_.damageFunc(target, attacker, std::ceil(attacker->attack), attacker->atb, strikeMode);
}

// The order of the steps decides the amount: support bonus, attribute, random spread, the
// attacker's skills, the victim's skills, then Scapegoat. Each step works on the result of the one
// before.
void Damage::damageFunc(UnitPtr victim, UnitPtr attacker, double power, int atb,
                        std::string_view strikeMode) {
    // A victim that is already down, being slid to another cell, or locked by its last words takes
    // nothing, so one unit cannot be killed twice.
    if (!victim || !victim->exists() || victim->hp <= 0 || victim->move) return;
    if (!attacker) {
        platform::logWarn("battle: a strike without an attacker is ignored");
        return;
    }
    const bool block = victim->type == UnitType::block;
    const bool noavoid = strikeMode == "noavoid";
    double damage = std::ceil(power);

    // Evasion is not tried for blocks, for "noavoid" strikes, against an attacker with Hitting, or
    // while the victim is under Confine or Stranded.
    if (!block && !noavoid && !checkSkillOfChara(*attacker, "Hitting") &&
        !active(*victim, "Confine") && !active(*victim, "Stranded")) {
        bool evaded = false;
        eachHook("HitAvoid", victim, [&](const std::string& kind, int no) {
            if (v_.skills().skillHitFunc(attacker, victim, kind, no)) evaded = true;
        });
        // An evaded strike ends here: the victim gains 1 SP, the attacker none, and no number is
        // shown.
        if (evaded) {
            v_.deaths().addSP(victim, 1);
            return;
        }
    }

    Strike s{victim, attacker, v_.cellOf(*victim), 50};
    std::string kind;
    bool critical = false;
    if (carriesStates(*attacker)) {
        // The bonus comes before the attribute factor and is multiplied with it. Power 100 with a
        // plus of 20 becomes 240 against "WEAK", and a draw of 90 makes that 216. Against "STRONG"
        // it is 39.6, rounded up to 40.
        if (active(*attacker, "AttackSupport"))
            damage += attacker->abnormalityOf("AttackSupport")->plus;
        if (!block) {
            kind = attributeKind(atb, victim->atb);
            if (kind == "WEAK") damage = std::ceil(damage * 2);
            if (kind == "STRONG") damage = std::ceil(damage * 0.33);
            const long long r = v_.enemies().draw(90, 110);
            damage = std::ceil(damage * (static_cast<double>(r) / 100));
            eachHook("HitFrontAttacker", attacker, [&](const std::string& k, int no) {
                const SkillEngine::DamageCalc c =
                    v_.skills().damageCalcFunc(k, attacker, victim, damage, no, atb);
                damage = c.damage;
                critical = critical || c.critical;
            });
            // The victim's skills see the amount already changed by the attacker's. Only the
            // damage is taken from them; the critical mark comes from the attacker's skills alone.
            eachHook("HitFrontVictim", victim, [&](const std::string& k, int no) {
                damage = v_.skills().damageCalcFunc(k, attacker, victim, damage, no, atb).damage;
            });
            // Records are left out here, since these skills and Scapegoat are meant for a strike
            // by a real unit.
            if (attacker->striker == BattleUnit::Striker::Unit) {
                eachHook("HitAfterAttacker", attacker, [&](const std::string& k, int no) {
                    v_.skills().damagedFunc(k, attacker, victim, damage, no);
                });
                eachHook("HitAfterVictim", victim, [&](const std::string& k, int no) {
                    v_.skills().damagedFunc(k, attacker, victim, damage, no);
                });
                // What ReceiveFunc returns replaces the damage, after the HitAfter skills have
                // seen the full amount.
                damage = v_.skills().ReceiveFunc("Scapegoat", attacker, victim, damage);
            }
        }
    }

    if (block) {
        // A block loses 1 hp per strike whatever the power, so its hp is the number of strikes it
        // stands. A "noavoid" strike by an attacker with BlockBreak takes all of it at once.
        damage = noavoid && checkSkillOfChara(*attacker, "BlockBreak") ? victim->hp : 1;
    } else {
        v_.deaths().addSP(victim, 2);
    }
    v_.deaths().addSP(attacker, 1);
    // The hp may drop below zero here; killed sets it back to exactly 0.
    victim->hp -= damage;
    numEffFunc(victim, damage, kind, critical);
    if (victim->hp <= 0) {
        killed(s);
    } else {
        hurt(s);
    }
}

// The victim survived. The attacker's Hit skills run first, then the flash, smoke, shake and
// gauge; a block only gets a tint for 100 ms.
void Damage::hurt(const Strike& s) {
    BattleUnit& v = *s.victim;
    v_.game.sound.play("sound/damage.wav");
    const bool block = v.type == UnitType::block;
    if (carriesStates(*s.attacker) && !block) {
        eachHook("Hit", s.attacker, [&](const std::string& kind, int no) {
            v_.skills().skillHitFunc(s.attacker, s.victim, kind, no);
        });
    }
    std::weak_ptr<BattleUnit> weak = s.victim;
    if (block) {
        if (v.img) v.img->setFillColor(255, 255, 100, 150);
        v_.after(100, [weak] {
            if (auto u = weak.lock(); u && u->exists() && u->img)
                u->img->setFillColor(255, 255, 255, 255);
        });
        return;
    }
    if (v.white) {
        v.white->isVisible = true;
        v_.after(100, [weak] {
            if (auto u = weak.lock(); u && u->exists() && u->white) u->white->isVisible = false;
        });
    }
    smokePuff(v);
    screenShake();
    if (v.hpGauge.fill) updateGauge(v.hp, v.maxhp, v.hpGauge);
}

void Damage::killed(const Strike& st) {
    // A copy, because GoldPlus raises killGold below and the delayed removal needs its own strike.
    // Its shared pointers keep victim and attacker alive for the wait.
    Strike s = st;
    BattleUnit& v = *s.victim;
    v_.game.sound.play("sound/break.wav");
    // Exactly 0 matters: removeBoss finds the cells to empty by this value.
    v.hp = 0;
    if (v.hpGauge.fill) updateGauge(v.hp, v.maxhp, v.hpGauge);
    // This comes on top of the 1 SP for the strike itself, so a kill brings the attacker 4.
    v_.deaths().addSP(s.attacker, 3);
    smokePuff(v);
    const bool block = v.type == UnitType::block;
    if (!block) {
        screenShake();
        if (checkSkillOfChara(v, "Sacrifice"))
            v_.skills().ReceiveFunc("Sacrifice", s.attacker, s.victim, std::nullopt);
        eachHook("HitBreak", s.attacker, [&](const std::string& kind, int no) {
            v_.skills().breakFunc(kind, s.attacker, s.victim, no);
        });
        if (checkSkillOfChara(*s.attacker, "GoldPlus")) s.killGold = 75;
        const CharaRecord chara = lookupCharaData(v.no);
        if (chara.deadWord && !chara.deadWord->empty()) {
            // The removal waits on the clock, not on the plate, which may go first.
            wordViewFunc({*chara.deadWord}, s.victim, kLastWordsMs, true, nullptr);
            // The wait is 700 + 300 = 1000 ms, the hold and the fade of the words. Until then the
            // victim stays on the field with no hp.
            v_.after(kLastWordsMs + kLastWordsFadeMs, [this, s] { removal(s); });
            return;
        }
    }
    removal(s);
}

void Damage::removal(const Strike& s) {
    // During the last words the unit may have left the field by another way; counting it again
    // would spoil the counters.
    if (!s.victim->exists()) return;
    const UnitType type = s.victim->type;
    if (type == UnitType::player) {
        removeParty(s);
    } else if (type == UnitType::enemy) {
        removeEnemy(s);
    } else if (type == UnitType::block) {
        removeBlock(s);
    } else if (type == UnitType::boss) {
        removeBoss(s);
    }
}

// The effects end at once, while their icons take another 500 ms to fade.
void Damage::endStates(BattleUnit& unit) {
    for (Abnormality& a : unit.abnormality) a = {};
    if (!unit.abtGroup) return;
    for (const platform::ObjectPtr& icon : unit.abtGroup->children()) {
        v_.visit().to(icon, tween({{"alpha", 0}}, 500, 0, Easing::Linear, remover(icon)));
    }
}

// The unit is not erased from playerData here, unlike a fallen enemy from enemyData;
// playerDeadFunc receives it, and each party member still living gains 3 SP.
void Damage::removeParty(const Strike& s) {
    if (const MapCell* c = v_.cell(s.cell)) shards({c->x, c->y}, false);
    endStates(*s.victim);
    ++v_.state().deadCount;
    v_.deaths().playerDeadFunc(s.victim);
    for (const auto& [slot, unit] : v_.state().playerData)
        if (unit && unit->living()) v_.deaths().addSP(unit, 3);
}

void Damage::removeEnemy(const Strike& s) {
    BattleUnit& v = *s.victim;
    --v_.state().enemyQty;
    ++v_.state().enemyBuster;
    if (v_.state().questtype != QuestType::battle) {
        // A draw from 1 to 50 up to this number drops a portion: 1 gives 2 percent, 10 gives 20
        // percent. Otherwise gold worth killGold falls. Arena matches drop neither.
        const long long portion = checkSkillOfChara(*s.attacker, "PortionPlus") ? 10 : 1;
        if (v_.enemies().draw(1, 50) <= portion) {
            v_.items().setItem("portion", UnitType::player, v.x, v.y, -1, 2000);
        } else {
            v_.items().makeDropGold(s.cell.col, s.cell.row, s.killGold);
        }
        const auto chance = v_.state().dropPar.find(v.dataNo);
        const auto dropped = v_.state().getUnit.size();
        if (chance != v_.state().dropPar.end() && dropped < 10) {
            // From the sixth unit on the draw goes to 200, which halves the chance: an entry of 30
            // means 30 percent at first and 15 percent later. After ten units nothing more drops.
            const long long roll =
                dropped < 5 ? v_.enemies().draw(1, 100) : v_.enemies().draw(1, 200);
            if (roll <= chance->second) {
                v_.state().getUnit.push_back(v.no);
                unitDrop(v);
            }
        }
    }
    v_.targets().pointaDelete(v.id());
    // The cell and dataNo are kept under a running index, since the unit itself is about to leave
    // enemyData.
    v_.state().enemyKillList[v_.state().enemyKillListIndex++] =
        KillEntry{s.cell.col, s.cell.row, v.dataNo};
    // Erased only if the entry is still this very unit. The strike holds its own pointer, so v
    // stays valid after the erase.
    const auto it = v_.state().enemyData.find(v.index);
    if (it != v_.state().enemyData.end() && it->second == s.victim) v_.state().enemyData.erase(it);
    v.removeSelf();
    if (const MapCell* c = v_.cell(s.cell)) shards({c->x, c->y}, false);
    // In an arena match the fallen unit's living comrades gain 3 SP, as the party does in
    // removeParty.
    if (v_.state().questtype == QuestType::battle) {
        for (const auto& [i, unit] : v_.state().enemyData)
            if (unit && unit->type == UnitType::enemy && unit->living()) v_.deaths().addSP(unit, 3);
    }
    if (v_.state().area == 1 && v_.state().stage == 1 && v_.state().enemyQty == 0)
        v_.stageLoading().story(7);
}

void Damage::removeBlock(const Strike& s) {
    BattleUnit& v = *s.victim;
    v_.targets().pointaDelete(v.id());
    const auto it = v_.state().blockData.find(v.index);
    if (it != v_.state().blockData.end() && it->second == s.victim) v_.state().blockData.erase(it);
    // The chance is 1 in 10 for the first piece, 1 in 20 for the second and 1 in 30 for the third,
    // because getPiece widens the draw.
    if (v_.state().questtype != QuestType::battle &&
        v_.enemies().draw(1, 10LL * (v_.state().getPiece + 1)) == 1) {
        ++v_.state().getPiece;
        pieceFound(s.cell);
    }
    v.removeSelf();
}

void Damage::removeBoss(const Strike& s) {
    const UnitPtr boss = s.victim;
    v_.targets().pointaDelete(boss->id());
    if (boss->hpGauge.fill) boss->hpGauge.fill->isVisible = false;
    if (boss->hpGauge.base) boss->hpGauge.base->isVisible = false;
    // The boss covers several cells, so the whole grid is searched instead of the strike's cell
    // alone. Every occupant with 0 hp is taken out.
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= v_.rows(); ++row) {
            MapCell* c = v_.cell(col, row);
            if (c->obj && c->obj->hp == 0) c->obj = nullptr;
        }
    }
    const auto it = v_.state().enemyData.find(boss->index);
    if (it != v_.state().enemyData.end() && it->second == boss) v_.state().enemyData.erase(it);
    --v_.state().enemyQty;
    ++v_.state().enemyBuster;
    // The new phase covers the second in which the boss rises and spins; the drops and clearCheck
    // come after it.
    v_.state().phase = BattlePhase::bossbrake;
    boss->toFront();
    v_.visit().to(boss, tween({{"y", boss->y - 50}}, kBossBreakMs));
    v_.visit().to(boss, tween({{"xScale", boss->xScale * 3}, {"yScale", boss->yScale * 3}},
                              kBossBreakMs, 0, Easing::ContinuousLoop));
    if (boss->img)
        v_.visit().to(boss->img, tween({{"rotation", boss->img->rotation + 720}}, kBossBreakMs));
    const CellPos at = s.cell;
    const int pile = s.killGold;
    // The boss is captured by shared pointer, since enemyData no longer holds it and its final
    // position is needed for the shards.
    v_.after(kBossBreakMs, [this, boss, at, pile] {
        shards({boss->x, boss->y}, true);
        boss->removeSelf();
        if (v_.state().questtype != QuestType::raid) {
            // Gold falls on the two by two body and one cell to each side of its lower row: from
            // column 3, row 5 that is columns 2 to 5 of row 5 and columns 3 and 4 of row 4. Cells
            // off the grid are skipped.
            const std::array<CellPos, 6> piles{
                CellPos{at.col, at.row},     CellPos{at.col + 1, at.row - 1},
                CellPos{at.col, at.row - 1}, CellPos{at.col + 1, at.row},
                CellPos{at.col - 1, at.row}, CellPos{at.col + 2, at.row}};
            for (const CellPos& p : piles)
                if (v_.cell(p)) v_.items().makeDropGold(p.col, p.row, pile);
            v_.items().checkGetItem(false);
        }
        // Called last, when the boss is gone and its gold has been laid out.
        v_.outcome().clearCheck();
    });
}

// --- numbers and words ---

void Damage::numEffFunc(const UnitPtr& unit, double n, const std::string& kind, bool critical) {
    if (!unit || !v_.layers().effectGroup) return;
    platform::Color colour{255, 255, 255, 255};
    // A negative amount is drawn in its own colour and without a sign, whatever the attribute
    // kind.
    if (n < 0) {
        colour = {70, 255, 95, 255};
    } else if (kind == "WEAK") {
        colour = {255, 170, 50, 255};
    } else if (kind == "STRONG") {
        colour = {170, 135, 255, 255};
    }
    auto group = v_.layers().effectGroup->newGroup();
    NumStyle style;
    style.prefix = "damage_";
    style.spacing = critical ? 39 : 26;
    style.scale = critical ? 1.5 : 1;
    style.rgba = colour;
    drawNumOld(v_.game.drawEnv(), *group, std::abs(n), 0, 0, NumAlign::Center, style);
    // The height varies by 5 to 40 above the unit so that numbers of quick strikes do not cover
    // each other. The number starts 20 lower and rises into place.
    const double y = unit->y - static_cast<double>(v_.rng().intIn(5, 40));
    group->x = unit->x;
    group->y = y + 20;
    group->xScale = group->yScale = 0.5;
    group->alpha = 0;
    const double drift = unit->type == UnitType::enemy ? 10 : -10;
    // It rises for 200 ms, stands for 400, then drifts 10 sideways and fades in 300.
    v_.visit().to(group, tween({{"y", y}, {"alpha", 1}}, 200, 0, Easing::Linear,
                               [this, w = platform::WeakObject(group), drift] {
                                   if (auto g = w.lock(); g && g->exists())
                                       v_.visit().to(
                                           g, tween({{"x", g->x + drift}, {"alpha", 0}}, 300, 400,
                                                    Easing::InExpo, remover(g)));
                               }));
}

void Damage::wordViewFunc(const std::vector<std::string>& words, const UnitPtr& unit, double holdMs,
                          bool lockUnit, std::function<void()> onDone) {
    // onDone has to run even when nothing can be shown, because the boss entry waits for it to
    // open the input phase.
    if (!unit || words.empty() || !v_.ui().wordGroup) {
        if (onDone) onDone();
        return;
    }
    const std::string& text = words.size() == 1
                                  ? words.front()
                                  : words[static_cast<std::size_t>(v_.rng().intIn(
                                        0, static_cast<long long>(words.size()) - 1))];
    // The unit's point is in map space and the plate is not, so the map's scroll offset is added.
    const double mapY = v_.layers().mapBaseGroup ? v_.layers().mapBaseGroup->y : 0;
    auto plate = v_.ui().wordGroup->newGroup();
    auto label = drawText(v_.game.drawEnv(), text, 0, 0, 12, platform::Color{255, 255, 255, 255},
                          TextStyle::Full);
    auto base = setImage(v_.game.drawEnv(), *plate, "image/battle/word_base.png");
    base->setSize(label->contentWidth() + 20, label->contentHeight() + 5);
    base->alpha = 0.75;
    plate->insert(label);
    double x = unit->x;
    double y = unit->y + mapY + 15 + static_cast<double>(v_.rng().intIn(-25, 25));
    const double halfW = base->contentWidth() / 2;
    const double halfH = base->contentHeight() / 2;
    // Keeps the plate between 5 and 315 across and 30 and 430 down. A plate 100 wide at x 300
    // would reach 350, so its centre moves to 265.
    if (x + halfW >= 315) {
        x = 315 - halfW;
    } else if (x - halfW <= 5) {
        x = 5 + halfW;
    }
    if (y + halfH >= 430) {
        y = 430 - halfH;
    } else if (y - halfH <= 30) {
        y = 30 + halfH;
    }
    // damageFunc ignores units marked as moving, so the speaker cannot be struck while the words
    // stand.
    if (lockUnit) unit->move = true;
    plate->x = unit->x;
    plate->y = unit->y + mapY;
    plate->xScale = plate->yScale = 0.5;
    plate->alpha = 0;
    v_.visit().to(plate,
                  tween({{"x", x}, {"y", y}, {"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 200));
    // The fade's delay counts from now, so holdMs includes the 200 ms of appearing.
    v_.visit().to(plate,
                  tween({{"alpha", 0}}, kLastWordsFadeMs, holdMs, Easing::Linear, remover(plate)));
    // The flag and the caller's step hang on the clock: a plate removed early must not leave
    // the unit marked moving.
    std::weak_ptr<BattleUnit> weak = unit;
    v_.after(holdMs + kLastWordsFadeMs, [weak, lockUnit, onDone = std::move(onDone)] {
        // Without lockUnit the flag is left alone, as a slide may have set it.
        if (auto u = weak.lock(); u && lockUnit) u->move = false;
        if (onDone) onDone();
    });
}

// --- presentations ---

void Damage::smokePuff(const BattleUnit& victim) {
    if (!v_.layers().effectGroup) return;
    auto smoke = setImage(v_.game.drawEnv(), *v_.layers().effectGroup, "image/battle/smoke.png");
    smoke->setSize(victim.img ? victim.img->contentWidth() : kGrid,
                   victim.img ? victim.img->contentHeight() : kGrid);
    smoke->x = victim.x;
    smoke->y = victim.y;
    smoke->alpha = 0.8;
    v_.visit().to(smoke, tween({{"xScale", 1.5}, {"yScale", 1.5}, {"alpha", 0}}, 600, 0,
                               Easing::Linear, remover(smoke)));
}

void Damage::screenShake() {
    if (!v_.layers().mapBaseGroup) return;
    // Two shakes at once would pull the map in different directions, so the running one is stopped
    // first.
    if (shake_) v_.game.platform.tweens().cancel(shake_);
    // The rest point comes from bottomLine and not from the map's present position; otherwise a
    // strike during a shake would leave the map displaced.
    const double restY = mapScrollY(v_.state().bottomLine);
    v_.layers().mapBaseGroup->x = 0;
    v_.layers().mapBaseGroup->y = restY;
    shake_ =
        v_.visit().to(v_.layers().mapBaseGroup,
                      tween({{"x", 3}, {"y", restY + 3}}, 50, 0, Easing::Linear, [this, restY] {
                          // The way back is stored in the same handle, so a new strike can cancel
                          // either half.
                          if (v_.layers().mapBaseGroup)
                              shake_ = v_.visit().to(v_.layers().mapBaseGroup,
                                                     tween({{"x", 0}, {"y", restY}}, 50));
                      }));
}

void Damage::shards(platform::Point centre, bool large) {
    if (!v_.layers().effectGroup) return;
    static constexpr std::array<int, 4> images{2, 3, 1, 4};
    // One offset for each quarter of the picture, in the order of images. A small burst carries a
    // shard 6.375 out from the centre; the large one runs from 12.75 to 38.25.
    static constexpr std::array<platform::Point, 4> offsets{
        platform::Point{-12.75, -12.75}, platform::Point{12.75, -12.75},
        platform::Point{-12.75, 12.75}, platform::Point{12.75, 12.75}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto shard = setImage(v_.game.drawEnv(), *v_.layers().effectGroup,
                              "image/battle/piece_break_" + std::to_string(images[i]) + ".png");
        shard->toBack();
        const platform::Point d = offsets[i];
        if (large) {
            // The boss's burst: from its point plus the offset, twice as far again.
            shard->x = centre.x + d.x;
            shard->y = centre.y + d.y;
            v_.visit().to(shard, tween({{"x", shard->x + 2 * d.x}, {"y", shard->y + 2 * d.y}}, 300,
                                       0, Easing::OutQuad, remover(shard)));
            continue;
        }
        shard->xScale = shard->yScale = 0.5;
        shard->x = centre.x;
        shard->y = centre.y;
        v_.visit().to(
            shard,
            tween(
                {{"x", centre.x + d.x / 2}, {"y", centre.y + d.y / 2}}, 300, 0, Easing::OutQuad,
                [this, shard = platform::WeakObject(shard)] {
                    if (auto o = shard.lock(); o && o->exists())
                        v_.visit().to(o, tween({{"alpha", 0}}, 200, 0, Easing::Linear, remover(o)));
                }));
    }
}

void Damage::unitDrop(const BattleUnit& enemy) {
    if (!v_.ui().screenGroup) return;
    const CharaRecord chara = lookupCharaData(enemy.no);
    auto piece = makeDropPiece(v_.game.drawEnv(), chara.atb, chara.rare);
    v_.ui().screenGroup->insert(piece);
    // The piece lies in the screen group, so the map's scroll is added to bring it over the enemy.
    const double y = enemy.y + (v_.layers().mapBaseGroup ? v_.layers().mapBaseGroup->y : 0);
    piece->x = enemy.x;
    piece->y = y;
    piece->xScale = piece->yScale = 0.5;
    piece->alpha = 0;
    v_.visit().to(piece, tween({{"alpha", 1}, {"rotation", 720}}, 500));
    // The hop, one leg after the other (each goes on only while the piece is there), then the
    // flight to the counter.
    struct Leg {
        double y;
        double ms;
        Easing easing;
    };
    // Up 30 and down, up 5 and down, then a rest of 250 ms on the spot: 950 ms in all before the
    // flight.
    const std::array<Leg, 5> legs{Leg{y - 30, 250, Easing::OutQuad}, Leg{y, 250, Easing::OutQuad},
                                  Leg{y - 5, 100, Easing::Linear}, Leg{y, 100, Easing::Linear},
                                  Leg{y, 250, Easing::Linear}};
    std::function<void()> next = [this, piece = platform::WeakObject(piece)] {
        if (auto o = piece.lock(); o && o->exists()) {
            // Two tweens share the flight; different easing for x and y bends the path. The
            // remover hangs on one of them, and both last 500 ms.
            v_.visit().to(o, tween({{"x", 40}, {"xScale", 0.15}, {"yScale", 0.15}}, 500));
            v_.visit().to(o, tween({{"y", 20}}, 500, 0, Easing::InCirc, remover(o)));
        }
    };
    // The chain is built from the last leg to the first, since each step has to hold the one that
    // follows it. Afterwards next is the first leg.
    for (auto leg = legs.rbegin(); leg != legs.rend(); ++leg) {
        next = [this, piece = platform::WeakObject(piece), leg = *leg, next] {
            if (auto o = piece.lock(); o && o->exists())
                v_.visit().to(o, tween({{"y", leg.y}}, leg.ms, 0, leg.easing, next));
        };
    }
    next();
}

void Damage::pieceFound(CellPos at) {
    const MapCell* c = v_.cell(at);
    if (!c || !v_.layers().effectGroup) return;
    auto piece = setImage(v_.game.drawEnv(), *v_.layers().effectGroup, "image/battle/piece.png");
    piece->xScale = piece->yScale = 0.25;
    piece->x = c->x;
    piece->y = c->y;
    const platform::WeakObject weak = piece;
    // The steps are defined in reverse order, as each names the next: the piece rises 30 while
    // growing, spins twice with its sound, then fades.
    const auto fade = [this, weak] {
        if (auto o = weak.lock(); o && o->exists())
            v_.visit().to(o, tween({{"alpha", 0}}, 300, 0, Easing::OutQuad, remover(o)));
    };
    const auto spin = [this, weak, fade] {
        if (auto o = weak.lock(); o && o->exists()) {
            v_.game.sound.play("sound/piece.wav");
            v_.visit().to(o,
                          tween({{"rotation", o->rotation + 720}}, 300, 0, Easing::Linear, fade));
        }
    };
    v_.visit().to(piece, tween({{"xScale", 0.5}, {"yScale", 0.5}, {"y", c->y - 30}}, 300, 0,
                               Easing::OutQuad, spin));
}

}  // namespace game
