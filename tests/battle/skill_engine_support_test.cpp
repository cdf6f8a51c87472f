/*
 * Calls the skill engine directly and checks what it leaves behind: hit points, abnormality turns,
 * traps, gold and cells. A test places units by side, index, column and row on a StrikeFixture and
 * then calls an entry of skills(). stepSkillFunc needs skill1 and a skillRange prepared on the
 * unit, while skillSendFunc and skillHitFunc are handed the target. Random results are queued with
 * scriptDraws before the call that uses them. Moves take time, so the clock is stepped with ms()
 * before the move flag is expected to be down.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/strike_fixture.h"
#include "screens/battle/field_items.h"

namespace game::testing {
namespace {

// Replaces the unit's range for the slot with a filled square around its own cell, centre
// included. A reach of 1 gives 3 x 3 offsets and a reach of 2 gives 5 x 5.
void reachAround(BattleUnit& u, int slot, int reach) {
    RangeCells r;
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) r.set(dx, dy, true);
    u.skillRange[static_cast<std::size_t>(slot)] = r;
}

// A side's step heals its own members within reach by half of attack plus support: (100 + 20) x
// 0.5 = 60. So 30 becomes 90, and 80 stops at the full 100 instead of 140. The foe at (2, 9) is
// inside the square too and shows that side counts as well as distance.
TEST(SkillEngineSupport, StepSkillsOfASide) {
    StrikeFixture f;
    UnitPtr healer = f.unit(UnitType::player, 1, 3, 10);
    healer->attack = 100;
    healer->abnormalityOf("AttackSupport")->turn = 2;
    healer->abnormalityOf("AttackSupport")->plus = 20;
    healer->skill1 = 10;  // heal at 0.5
    reachAround(*healer, 1, 1);
    UnitPtr low = f.unit(UnitType::player, 2, 3, 11);
    low->hp = 30;
    UnitPtr nearlyFull = f.unit(UnitType::player, 3, 4, 11);
    nearlyFull->hp = 80;
    UnitPtr outOfRange = f.unit(UnitType::player, 4, 6, 13);
    outOfRange->hp = 30;
    UnitPtr foe = f.unit(UnitType::enemy, 1, 2, 9);
    foe->hp = 30;

    UnitPtr enemyHealer = f.unit(UnitType::enemy, 2, 3, 3);
    enemyHealer->attack = 100;
    enemyHealer->skill1 = 10;
    reachAround(*enemyHealer, 1, 2);
    UnitPtr hurtEnemy = f.unit(UnitType::enemy, 3, 4, 4);
    hurtEnemy->hp = 10;
    // Column 1, row 2 lies within the enemy healer's reach of 2, so it is being a boss that keeps
    // its hit points at 100 below.
    UnitPtr boss = f.boss(9, 1, 2, 1000);
    boss->hp = 100;

    f.view->skills().stepSkillFunc(UnitType::player);
    EXPECT_DOUBLE_EQ(low->hp, 90);
    EXPECT_DOUBLE_EQ(nearlyFull->hp, 100);
    EXPECT_DOUBLE_EQ(outOfRange->hp, 30);
    EXPECT_DOUBLE_EQ(foe->hp, 30);
    EXPECT_DOUBLE_EQ(hurtEnemy->hp, 10);

    f.view->skills().stepSkillFunc(UnitType::enemy);
    EXPECT_DOUBLE_EQ(hurtEnemy->hp, 60);
    EXPECT_DOUBLE_EQ(boss->hp, 100);

    // A confined healer does nothing.
    low->hp = 30;
    healer->abnormalityOf("Confine")->turn = 1;
    f.view->skills().stepSkillFunc(UnitType::player);
    EXPECT_DOUBLE_EQ(low->hp, 30);
}

// 90 x 0.7 is a hair below 63 in double precision: the heal is its floor, 62.
TEST(SkillEngineSupport, AHealIsTheFloorOfTheDoubleProduct) {
    StrikeFixture f;
    UnitPtr healer = f.unit(UnitType::player, 1, 3, 10);
    healer->attack = 90;
    UnitPtr hurt = f.unit(UnitType::player, 2, 3, 11);
    hurt->hp = 10;
    // Rounding to nearest would give 63 and leave 73. The healer has no range set, as the target
    // is passed in.
    f.view->skills().skillSendFunc(hurt, "heal", healer, 3);  // heal at 0.7
    EXPECT_DOUBLE_EQ(hurt->hp, 72);
}

TEST(SkillEngineSupport, PartnerBonusCuresAndRecovery) {
    StrikeFixture f;
    UnitPtr source = f.unit(UnitType::player, 1, 3, 10);
    source->attack = 50;
    source->skill1 = 121;  // partner 78, power 1
    reachAround(*source, 1, 2);
    UnitPtr partner = f.unit(UnitType::player, 2, 3, 11);
    // The bonus depends on this number being in reach, so it must be set before the step. The
    // expected plus is attack 50 x power 1.
    partner->no = 78;
    f.view->skills().stepSkillFunc(UnitType::player);
    EXPECT_EQ(source->abnormalityOf("AttackSupport")->turn, 1);
    EXPECT_DOUBLE_EQ(source->abnormalityOf("AttackSupport")->plus, 50);

    UnitPtr confined = f.unit(UnitType::player, 3, 4, 10);
    confined->abnormalityOf("Confine")->turn = 2;
    f.view->skills().skillSendFunc(confined, "HealAbn", source, 97);
    EXPECT_EQ(confined->abnormalityOf("Confine")->turn, 0);

    UnitPtr sick = f.unit(UnitType::player, 4, 5, 10);
    sick->abnormalityOf("Poison")->turn = 2;
    sick->abnormalityOf("Stranded")->turn = 1;
    sick->abnormalityOf("AttackSupport")->turn = 2;
    // Recovery ends the harmful states and leaves support running: Poison and Stranded drop to 0,
    // AttackSupport keeps its 2 turns.
    f.view->skills().skillPostFunc("AllRecover", sick, 0, 2);
    EXPECT_EQ(sick->abnormalityOf("Poison")->turn, 0);
    EXPECT_EQ(sick->abnormalityOf("Stranded")->turn, 0);
    EXPECT_EQ(sick->abnormalityOf("AttackSupport")->turn, 2);
}

TEST(SkillEngineSupport, OneTrapPerTypeSideAndCell) {
    StrikeFixture f;
    UnitPtr layer = f.unit(UnitType::player, 1, 3, 10);
    // The layer stays where it is, so all three traps go to one cell: the repeated one must not
    // add a second item, while one of another type may share the cell.
    for (int i = 0; i < 2; ++i) f.view->skills().setTrapFunc("SetTrap", layer, 144);
    f.view->skills().setTrapFunc("SetTrap", layer, 61);
    int paralysis = 0, thorn = 0;
    for (const auto& [i, item] : f.view->state().itemData) {
        if (item->type == "ParalysisTrap") {
            ++paralysis;
            EXPECT_DOUBLE_EQ(item->power, 3);
            EXPECT_EQ(item->turn, 10);
        }
        if (item->type == "Thorn") ++thorn;
    }
    EXPECT_EQ(paralysis, 1);
    EXPECT_EQ(thorn, 1);
}

TEST(SkillEngineSupport, HitEffects) {
    struct Case {
        const char* name;
        const char* kind;
        int skill;
        // The first draw is the chance, where 30 still hits and 31 misses. In the sideways cases
        // the second picks the direction: 0 goes left, 1 goes right.
        std::vector<long long> draws;
        UnitType victimType;
        CellPos victimAt;
        CellPos expectAt;
    };
    const Case cases[] = {
        {"Knockback front pushes a party unit down",
         "Knockback",
         24,
         {30, 0},
         UnitType::player,
         {3, 10},
         {3, 11}},
        {"Knockback front pushes an enemy up",
         "Knockback",
         24,
         {30, 1},
         UnitType::enemy,
         {3, 6},
         {3, 5}},
        {"Knockback to the side", "Knockback", 29, {30, 0}, UnitType::enemy, {3, 6}, {2, 6}},
        {"Knockback missing its chance", "Knockback", 24, {31}, UnitType::enemy, {3, 6}, {3, 6}},
        {"Knockback never below the bottom line",
         "Knockback",
         24,
         {30, 0},
         UnitType::player,
         {3, 13},
         {3, 13}},
        {"a Blow down stops above the bottom line",
         "Blow",
         32,
         {30, 0},
         UnitType::player,
         {3, 9},
         {3, 13}},
        {"a Blow to the side stops at the edge",
         "Blow",
         35,
         {30, 1},
         UnitType::enemy,
         {4, 6},
         {6, 6}},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.scriptDraws(c.draws);
        UnitPtr victim = f.unit(c.victimType, 1, c.victimAt.col, c.victimAt.row);
        // The attacker is of the other side and stands in column 1, which no victim's path in the
        // table crosses, so it can't block a push.
        UnitPtr attacker =
            f.unit(c.victimType == UnitType::player ? UnitType::enemy : UnitType::player, 1, 1,
                   c.victimType == UnitType::player ? 3 : 12);
        f.view->skills().skillHitFunc(attacker, victim, c.kind, c.skill);
        f.ms(1500);
        EXPECT_EQ(f.where(victim), c.expectAt) << c.name;
        EXPECT_EQ(f.at(c.expectAt.col, c.expectAt.row), victim) << c.name;
        EXPECT_FALSE(victim->move) << c.name;
    }
}

// The victim is thrown up column 3 from row 16 and meets the ally at row 13, so it stops at row
// 14, the last free cell. The ally loses 50, a tenth of its 500.
TEST(SkillEngineSupport, BlowIntoAnAllyHitsItForATenth) {
    StrikeFixture f(QuestType::normal, 20);
    f.scriptDraws({30, 0, 100});
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 16);
    UnitPtr ally = f.unit(UnitType::enemy, 2, 3, 13, 500);
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 19);
    f.view->skills().skillHitFunc(attacker, victim, "Blow", 32);
    f.ms(1000);
    EXPECT_DOUBLE_EQ(ally->hp, 450);
    EXPECT_EQ(f.where(victim), (CellPos{3, 14}));
    EXPECT_FALSE(victim->move);
}

TEST(SkillEngineSupport, StatesPilferAndDodges) {
    StrikeFixture f;
    UnitPtr attacker = f.unit(UnitType::enemy, 1, 3, 6);
    UnitPtr victim = f.unit(UnitType::player, 1, 1, 10);
    f.scriptDraws({30, 30});
    f.view->skills().skillHitFunc(attacker, victim, "Confine", 20);
    EXPECT_EQ(victim->abnormalityOf("Confine")->turn, 3);
    f.view->skills().skillHitFunc(attacker, victim, "Poison", 71);
    EXPECT_EQ(victim->abnormalityOf("Poison")->turn, 3);

    f.view->state().gold = 3;
    // The amount drawn is 5 but there are just 3 gold, so the party's gold stops at 0. With the
    // sides swapped, the next hit adds its 7.
    f.scriptDraws({30, 5});
    f.view->skills().skillHitFunc(attacker, victim, "Pilfer", 81);
    EXPECT_EQ(f.view->state().gold, 0);
    f.scriptDraws({30, 7});
    f.view->skills().skillHitFunc(victim, attacker, "Pilfer", 81);
    EXPECT_EQ(f.view->state().gold, 7);

    // A dodge toward the edge column fails; toward a free cell it is made.
    f.scriptDraws({30, 0});
    EXPECT_FALSE(f.view->skills().skillHitFunc(attacker, victim, "Avoid", 39));
    f.scriptDraws({30, 1});
    EXPECT_TRUE(f.view->skills().skillHitFunc(attacker, victim, "Avoid", 39));
    // The cells change at once, before the clock is stepped; 300 ms later the move flag must be
    // down.
    EXPECT_EQ(f.at(2, 10), victim);
    EXPECT_EQ(f.at(1, 10), nullptr);
    f.ms(300);
    EXPECT_FALSE(victim->move);

    // The boss's body never moves by a hit, and the hit stands.
    UnitPtr boss = f.boss(5, 3, 2, 1000);
    const CellPos bossAt = f.where(boss);
    // 30 passes the chance, so it is the boss itself that refuses the move and not a missed roll.
    f.scriptDraws({30, 0});
    EXPECT_FALSE(f.view->skills().skillHitFunc(attacker, boss, "Avoid", 39));
    f.scriptDraws({30, 0});
    f.view->skills().skillHitFunc(victim, boss, "Knockback", 24);
    EXPECT_EQ(f.where(boss), bossAt);
    EXPECT_FALSE(boss->move);
}

}  // namespace
}  // namespace game::testing
