/*
 * Pins the numbers of the damage skills: what they do to a blow, whom they heal or strike besides
 * the victim, and when. Some tests call one entry of the skill engine directly with a kind and a
 * skill number, others send a full strike through the view's damageFunc so that the skill slots
 * and their ranges come into play. StrikeFixture supplies the field, fixes the random draws and
 * moves time on with ms. Most tables build a new fixture per case, since hit points, draws and
 * occupied cells would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/strike_fixture.h"

namespace game::testing {
namespace {

// Replaces the whole range of a slot with the given cells, as column and row offsets. An empty
// list still leaves a range in place, one that reaches nothing, to which cells can then be added.
void reachSkill(BattleUnit& u, int slot, std::initializer_list<std::pair<int, int>> cells) {
    RangeCells r;
    for (const auto& [dx, dy] : cells) r.set(dx, dy, true);
    u.skillRange[static_cast<std::size_t>(slot)] = r;
}

// Units here start without a gauge, and the Sacrifice test relies on that: a hurt unit with a
// gauge is healed and one without is passed over.
void giveGauge(BattleUnit& u) {
    u.hpGauge.fill = u.newRect(0, 0, 40, 4);
    u.hpGauge.base = u.newRect(0, 0, 40, 4);
}

// Feeds a blow of 100 into damageCalcFunc, so the expected damage reads as a percentage of the
// blow.
TEST(SkillEngineDamage, ModifiersOfTheDamage) {
    struct Case {
        const char* name;
        const char* kind;
        int skill;
        long long draw;  // the skill's own chance draw, where it has one
        double attackerHp, victimHp;
        // victimAtb belongs to the victim and atb to the hit. Killer is tested by changing the
        // first, AttributeHalf by changing the second.
        int attackerSpeed, victimSpeed, victimAtb, atb;
        double damage;
        bool critical;
        double victimHpAfter;  // the Absorption heal
    };
    // Pairs of rows sit on either side of a limit. A chance skill fires when the draw is not above
    // its chance: Critical at 10 but not 11, DamageReduction at 50 but not 51. Skill 166 pays only
    // if the attacker is faster, 160 is shown paying when it is slower, and equal speeds give 166
    // nothing. Absorption turns the blow of 100 into 0 damage and a heal of 50, so the victim goes
    // from 100 to 150.
    const Case cases[] = {
        {"Critical fires at par", "Critical", 55, 10, 100, 100, 0, 0, 0, 0, 200, true, 100},
        {"Critical misses above par", "Critical", 55, 11, 100, 100, 0, 0, 0, 0, 100, false, 100},
        {"Adversity at half hp", "Adversity", 105, 0, 50, 100, 0, 0, 0, 0, 150, false, 100},
        {"Adversity at full hp", "Adversity", 105, 0, 100, 100, 0, 0, 0, 0, 100, false, 100},
        {"FollowAttack on a hurt victim", "FollowAttack", 106, 0, 100, 50, 0, 0, 0, 0, 150, false,
         50},
        {"FirstAfterAttack under, faster", "FirstAfterAttack", 166, 0, 100, 100, 10, 5, 0, 0, 120,
         false, 100},
        {"FirstAfterAttack under, as fast", "FirstAfterAttack", 166, 0, 100, 100, 5, 5, 0, 0, 100,
         false, 100},
        {"FirstAfterAttack over, slower", "FirstAfterAttack", 160, 0, 100, 100, 5, 10, 0, 0, 120,
         false, 100},
        {"FirstAfterAttack over, faster", "FirstAfterAttack", 160, 0, 100, 100, 10, 5, 0, 0, 100,
         false, 100},
        {"Killer of the attribute", "Killer", 124, 0, 100, 100, 0, 0, 0, 0, 200, false, 100},
        {"Killer of another", "Killer", 124, 0, 100, 100, 0, 0, 1, 0, 100, false, 100},
        {"DamageReduction fires", "DamageReduction", 84, 50, 100, 100, 0, 0, 0, 0, 70, false, 100},
        {"DamageReduction misses", "DamageReduction", 84, 51, 100, 100, 0, 0, 0, 0, 100, false,
         100},
        {"AttributeHalf of the hit's attribute", "AttributeHalf", 130, 0, 100, 100, 0, 0, 0, 0, 50,
         false, 100},
        {"AttributeHalf of another", "AttributeHalf", 130, 0, 100, 100, 0, 0, 0, 1, 100, false,
         100},
        {"Absorption takes nothing, heals half", "Absorption", 110, 0, 100, 100, 0, 0, 0, 1, 0,
         false, 150},
        {"a kind it does not serve", "Hitting", 82, 0, 100, 100, 0, 0, 0, 0, 100, false, 100},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.scriptDraws({c.draw});
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10, 100);
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 200, c.victimAtb);
        attacker->hp = c.attackerHp;
        // With 100 as the maximum, the FollowAttack victim at 50 is at half. The others get 200,
        // so that Absorption can heal to 150 without meeting the maximum.
        victim->maxhp = std::string(c.kind) == "FollowAttack" ? 100 : 200;
        victim->hp = c.victimHp;
        attacker->speed = c.attackerSpeed;
        victim->speed = c.victimSpeed;
        const SkillEngine::DamageCalc out =
            f.view->skills().damageCalcFunc(c.kind, attacker, victim, 100, c.skill, c.atb);
        EXPECT_DOUBLE_EQ(out.damage, c.damage) << c.name;
        EXPECT_EQ(out.critical, c.critical) << c.name;
        // The calculation only returns the damage and doesn't take it off: apart from the
        // Absorption heal, the victim's hit points stay as they were set.
        EXPECT_DOUBLE_EQ(victim->hp, c.victimHpAfter) << c.name;
    }
}

// Goes through damageFunc rather than the calculation alone, so that the slots of the holder and
// their ranges decide which factors apply and how often.
TEST(SkillEngineDamage, RangeFactorsCountTheUnitsAroundAndEverySlotServes) {
    struct Case {
        const char* name;
        const char* kind;
        int skill;
        int inSlot1, inSlot2;  // units in each slot's range; -1: the slot holds no such skill
        int chara;             // the neighbours' character number
        double hpLeft;         // of 1000 after a strike of 100 at a spread of 100
    };
    // One opponent gives 0.8 + 0.2 = 1, three give 1.4. With both slots filled the blow runs 100,
    // 140, 169 (from just over 168), 237 (from 236.6) and 285 (from 284.4), which leaves 715.
    // Expected with two allies shows the same rounding: just over 120 becomes 121, leaving 879.
    // Impregnable with an ally near lets 60 of the 100 through.
    const Case cases[] = {
        {"StandAlone, one opponent: unchanged", "StandAlone", 103, 1, -1, 0, 900},
        {"StandAlone, three opponents: x1.4", "StandAlone", 103, 3, -1, 0, 860},
        // 100 x 1.4 x 1.2 x 1.4 x 1.2, each step rounded up; 0.8 + 0.2 x 2 is a hair above 1.2
        // in double precision, and the product is rounded up as it comes.
        {"StandAlone in both slots: p, q, p, q", "StandAlone", 103, 3, 2, 0, 715},
        {"Expected, two allies: x1.2", "Expected", 104, 2, -1, 0, 879},
        {"Impregnable, chara 0, an ally near", "Impregnable", 157, 1, -1, 0, 940},
        {"Impregnable, nobody near", "Impregnable", 157, 0, -1, 0, 900},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.plainSpread();
        // Impregnable works for the one who is struck, so the victim holds it; StandAlone and
        // Expected belong to the attacker.
        const bool victimSide = std::string(c.kind) == "Impregnable";
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10, 1000);
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 1000);
        UnitPtr holder = victimSide ? victim : attacker;
        // The counted units stand left of the holder, one per column, in row `row`.
        const UnitType counted = std::string(c.kind) == "Expected" || victimSide
                                     ? holder->type
                                     : (holder == attacker ? UnitType::enemy : UnitType::player);
        const CellPos at = f.where(holder);
        const int most = std::max(c.inSlot1, c.inSlot2);
        // Places enough units for the larger slot. The range cells below use the same offsets, (1,
        // 1), (2, 1) and so on, so with 3 and 2 the first slot sees three units and the second
        // only the first two of them. Numbering from 10 keeps them apart from the attacker and
        // victim.
        for (int i = 0; i < most; ++i) f.unit(counted, 10 + i, at.col + i + 1, at.row + 1);
        holder->skill1 = c.skill;
        // Starts from a range that reaches nothing, so that only the cells set below count; with 0
        // units it stays that way.
        reachSkill(*holder, 1, {});
        for (int i = 0; i < c.inSlot1; ++i) {
            holder->skillRange[1]->set(i + 1, 1, true);
        }
        // -1 leaves the second slot untouched, whereas 0 would give it the skill with a range that
        // reaches nobody.
        if (c.inSlot2 >= 0) {
            holder->skill2 = c.skill;
            reachSkill(*holder, 2, {});
            for (int i = 0; i < c.inSlot2; ++i) holder->skillRange[2]->set(i + 1, 1, true);
        }
        f.view->damageFunc(victim, attacker, 100, 0, "avoid");
        EXPECT_DOUBLE_EQ(victim->hp, c.hpLeft) << c.name;
    }
}

TEST(SkillEngineDamage, CriticalThroughAStrikeShowsItsMark) {
    std::size_t shown[2] = {0, 0};
    const long long draws[2] = {10, 90};
    for (int i = 0; i < 2; ++i) {
        StrikeFixture f;
        // The chance draw is the second one: 10 is a critical, 90 is not. The first draw is the
        // same in both runs, so the runs differ only in the critical.
        f.scriptDraws({100, draws[i]});
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        attacker->skill1 = 55;
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
        // Counted just before the strike, so what already lies in the group doesn't enter the
        // comparison.
        const auto before = f.view->layers().effectGroup->children().size();
        f.view->damageFunc(victim, attacker, 100, 0, "avoid");
        shown[i] = f.view->layers().effectGroup->children().size() - before;
        // A critical doubles the blow: 500 - 200 = 300, against 500 - 100 = 400 without it.
        EXPECT_DOUBLE_EQ(victim->hp, i == 0 ? 300 : 400);
    }
    // The same cues either way, and the mark only on a critical.
    EXPECT_EQ(shown[0], shown[1] + 1);
}

TEST(SkillEngineDamage, SuckHealsOnArrival) {
    struct Case {
        const char* name;
        int skill;
        double attackerHp, allyHp, otherAllyHp;
        double attackerAfter, allyAfter, otherAfter;
    };
    // The heal is 25 for a blow of 100. Skill 70 gives it to the attacker, 50 to 75, and nothing
    // above full. Skill 146 gives it to the ally with the fewest hit points: of 30 and 20, the
    // second rises to 45 and the first stays.
    const Case cases[] = {
        {"the attacker", 70, 50, 100, 100, 75, 100, 100},
        {"an attacker at full hp gains nothing", 70, 100, 100, 100, 100, 100, 100},
        {"other: the weakest ally", 146, 100, 30, 20, 100, 30, 45},
        {"other: nobody hurt", 146, 100, 100, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.scriptDraws({0});
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        UnitPtr ally = f.unit(UnitType::player, 2, 1, 12);
        UnitPtr other = f.unit(UnitType::player, 3, 6, 12);
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
        attacker->hp = c.attackerHp;
        ally->hp = c.allyHp;
        other->hp = c.otherAllyHp;
        f.view->skills().damagedFunc("Suck", attacker, victim, 100, c.skill);
        // The heal travels first: nothing has changed at 250 ms, and it has arrived by 350 ms.
        f.ms(250);
        EXPECT_DOUBLE_EQ(attacker->hp, c.attackerHp) << c.name;
        f.ms(100);
        EXPECT_DOUBLE_EQ(attacker->hp, c.attackerAfter) << c.name;
        EXPECT_DOUBLE_EQ(ally->hp, c.allyAfter) << c.name;
        EXPECT_DOUBLE_EQ(other->hp, c.otherAfter) << c.name;
    }
}

// Runs once with the attacker standing and once with it removed before the blast. The move flag is
// set at once and must be cleared either way, or the attacker would stay marked as moving.
TEST(SkillEngineDamage, ExplosionStrikesAroundAndAlwaysFreesTheAttacker) {
    for (const bool attackerFalls : {false, true}) {
        StrikeFixture f;
        f.plainSpread();
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        attacker->attack = 100;
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
        UnitPtr right = f.unit(UnitType::enemy, 2, 4, 6, 500);
        UnitPtr above = f.unit(UnitType::enemy, 3, 3, 5, 500);
        UnitPtr friendNear = f.unit(UnitType::player, 2, 2, 6, 500);
        f.view->skills().damagedFunc("Explosion", attacker, victim, 100, 142);
        EXPECT_TRUE(attacker->move);
        if (attackerFalls) attacker->removeSelf();
        f.ms(300);
        // The blast lands between 300 and 400 ms. It takes 20 from the enemies beside the victim
        // but spares the victim itself and the attacker's own side.
        EXPECT_DOUBLE_EQ(right->hp, 500);
        f.ms(100);
        EXPECT_DOUBLE_EQ(right->hp, 480) << attackerFalls;
        EXPECT_DOUBLE_EQ(above->hp, 480);
        EXPECT_DOUBLE_EQ(friendNear->hp, 500);
        EXPECT_DOUBLE_EQ(victim->hp, 500);
        EXPECT_FALSE(attacker->move);
    }
}

TEST(SkillEngineDamage, ReflectionAndSpores) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 7);
    UnitPtr guarded = f.unit(UnitType::player, 2, 4, 7);
    guarded->skill1 = StrikeFixture::skillOf("PoisonGard");
    UnitPtr far = f.unit(UnitType::player, 3, 3, 9);
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
    f.view->skills().damagedFunc("DamageReflection", attacker, victim, 41, 83);
    // Half of 41 is 20.5, rounded up to 21, so 79 of 100 remain.
    EXPECT_DOUBLE_EQ(attacker->hp, 79);
    f.view->skills().damagedFunc("CounterRelease", attacker, victim, 41, 147);
    // The spores poison the attacker, who stands next to the victim, for 3 turns. The guarded unit
    // is just as near but its skill keeps them off, and the third stands three rows away, out of
    // reach.
    EXPECT_EQ(attacker->abnormalityOf("Poison")->turn, 3);
    EXPECT_DOUBLE_EQ(attacker->abnormalityOf("Poison")->plus, 0.3);
    EXPECT_EQ(guarded->abnormalityOf("Poison")->turn, 0);
    EXPECT_EQ(far->abnormalityOf("Poison")->turn, 0);
}

TEST(SkillEngineDamage, NeighboursShareTheBlowOrHealTheFallen) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 12);
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
    UnitPtr below = f.unit(UnitType::enemy, 2, 3, 7, 500);
    UnitPtr right = f.unit(UnitType::enemy, 3, 4, 6, 500);
    below->skill1 = right->skill1 = StrikeFixture::skillOf("Scapegoat");
    // The neighbours act one after the other on what is left: the first takes 50 of the 100, the
    // second 25 of the remaining 50, and 25 is returned for the victim.
    EXPECT_DOUBLE_EQ(f.view->skills().ReceiveFunc("Scapegoat", attacker, victim, 100.0), 25);
    EXPECT_DOUBLE_EQ(below->hp, 450);
    EXPECT_DOUBLE_EQ(right->hp, 475);

    // A fallen neighbour still halves and takes none.
    below->hp = 0;
    EXPECT_DOUBLE_EQ(f.view->skills().ReceiveFunc("Scapegoat", attacker, victim, 100.0), 25);
    EXPECT_DOUBLE_EQ(below->hp, 0);

    UnitPtr hurt = f.unit(UnitType::enemy, 4, 2, 5, 500);
    hurt->hp = 10;
    giveGauge(*hurt);
    right->hp = 5;  // no gauge: left as it is
    // Called without a damage, since this kind heals the victim's neighbours: the one with a gauge
    // goes from 10 to its full 500, and 0 is returned.
    EXPECT_DOUBLE_EQ(f.view->skills().ReceiveFunc("Sacrifice", attacker, victim, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(hurt->hp, 500);
    EXPECT_DOUBLE_EQ(right->hp, 5);
}

// Skill 67 gives the breaker 10 hit points, 50 to 60; at the maximum of 100 it must add nothing.
TEST(SkillEngineDamage, BreakHealOnlyBelowTheMaximum) {
    for (const double hp : {50.0, 100.0}) {
        StrikeFixture f;
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6);
        attacker->hp = hp;
        f.view->skills().breakFunc("BreakHeal", attacker, victim, 67);
        EXPECT_DOUBLE_EQ(attacker->hp, hp == 50 ? 60 : 100);
    }
}

}  // namespace
}  // namespace game::testing
