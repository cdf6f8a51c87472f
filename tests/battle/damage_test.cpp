/*
 * Checks how one call of damageFunc turns power, attribute, skills and a random spread into lost
 * hit points, skill points and a number on the screen, and what follows when the victim falls. The
 * tests script the random draws and the skill engine's answers, strike, and read the units, the
 * battle state and the recorded calls. Draws are consumed in order: the spread comes first, and a
 * falling enemy may then ask for a portion and a unit drop. Falls and effects play out over time,
 * so some results can be read only after frames have been stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/strike_fixture.h"
#include "screens/battle/battle_entry.h"

namespace game::testing {
namespace {

// Looks for a recorded call by its full text, arguments included, whereas calls() below counts by
// prefix. A test can so check both that the right drop was made and that no other was.
bool called(const ModeGameFixture& f, const std::string& what) {
    return f.calls().has(what);
}
int calls(const ModeGameFixture& f, const std::string& prefix) {
    return static_cast<int>(f.calls().starting(prefix).size());
}

TEST(DamageFunc, TheEdgesOfOneStrike) {
    // Who delivers the strike: a unit on the field, a record that carries just an attack, or a
    // record for a state's damage. The records gain no skill points, and the attack-only one skips
    // attribute and spread, so power 7 costs 7 even at 110 %.
    enum class By { Unit, AttackOnly, StateOnly };
    // One strike and its outcome. spread is a percentage, numbers counts the damage numbers shown,
    // and the sp columns hold the points afterwards: a struck unit has 2, and the attacker has 1
    // for a hit or 4 for a kill.
    struct Case {
        const char* name;
        UnitType victimType;
        double victimHp;
        int victimAtb;
        By by;
        int attackerSkill;  // 0: none
        double power;
        int atb;
        const char* mode;
        long long spread;
        double hpAfter;
        double victimSp;
        double attackerSp;
        int numbers;
    };
    // Skills are looked up by kind, so the cases don't depend on the numbering in the skill table.
    const int blockBreak = StrikeFixture::skillOf("BlockBreak");
    const Case cases[] = {
        {"a hit", UnitType::enemy, 500, 0, By::Unit, 0, 100, 0, "avoid", 100, 400, 2, 1, 1},
        {"a kill", UnitType::enemy, 50, 0, By::Unit, 0, 100, 0, "avoid", 100, 0, 2, 4, 1},
        {"power rounded up on entry", UnitType::enemy, 500, 0, By::Unit, 0, 9.2, 0, "avoid", 100,
         490, 2, 1, 1},
        {"weak victim: 100 becomes 200", UnitType::enemy, 500, 3, By::Unit, 0, 100, 1, "avoid", 100,
         300, 2, 1, 1},
        {"resisted 1 stays 1", UnitType::enemy, 500, 2, By::Unit, 0, 1, 1, "avoid", 100, 499, 2, 1,
         1},
        {"resisted 300 is 99", UnitType::enemy, 500, 2, By::Unit, 0, 300, 1, "avoid", 100, 401, 2,
         1, 1},
        {"light and dark beat each other", UnitType::enemy, 500, 5, By::Unit, 0, 100, 4, "avoid",
         100, 300, 2, 1, 1},
        {"100 at 110 % is 111", UnitType::enemy, 500, 0, By::Unit, 0, 100, 0, "avoid", 110, 389, 2,
         1, 1},
        {"spread at 90 %", UnitType::player, 500, 0, By::Unit, 0, 100, 0, "avoid", 90, 410, 2, 1,
         1},
        {"attack-only 7 ignores attributes", UnitType::enemy, 500, 3, By::AttackOnly, 0, 7, 1,
         "noavoid", 110, 493, 2, 0, 1},
        {"state-only record: attribute and spread", UnitType::enemy, 500, 3, By::StateOnly, 0, 100,
         1, "avoid", 110, 279, 2, 0, 1},  // 200 x 1.1 rounds up to 221
        {"a block loses 1", UnitType::block, 10, 0, By::Unit, 0, 500, 3, "avoid", 100, 9, 0, 1, 1},
        {"BlockBreak with noavoid breaks it", UnitType::block, 10, 0, By::Unit, blockBreak, 5, 0,
         "noavoid", 100, 0, 0, 4, 1},
        {"BlockBreak that may be evaded", UnitType::block, 10, 0, By::Unit, blockBreak, 5, 0,
         "avoid", 100, 9, 0, 1, 1},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        // The first draw is the spread in percent. The other two serve an enemy's fall: 50 is too
        // high for a portion and 100 too high for a unit, so the kill case isn't disturbed by such
        // drops.
        f.scriptDraws({c.spread, 50, 100});
        UnitPtr victim = f.unit(c.victimType, 1, 3, 6, c.victimHp, c.victimAtb);
        // With special at 0, the check of the victim's points below is skipped for blocks.
        if (c.victimType == UnitType::block) victim->special = 0;
        UnitPtr attacker;
        if (c.by == By::Unit) {
            attacker = f.unit(UnitType::player, 1, 3, 10);
            if (c.attackerSkill) attacker->skill1 = c.attackerSkill;
        } else {
            // The attack-only record carries its power itself, while the state record gets it
            // through the call alone.
            attacker = c.by == By::AttackOnly ? attackRecord(c.power) : stateRecord();
        }
        f.view->damageFunc(victim, attacker, c.power, c.atb, c.mode);
        EXPECT_DOUBLE_EQ(victim->hp, c.hpAfter) << c.name;
        if (victim->special) {
            EXPECT_DOUBLE_EQ(victim->sp, c.victimSp) << c.name;
        }
        EXPECT_DOUBLE_EQ(attacker->sp, c.attackerSp) << c.name;
        EXPECT_EQ(f.numbers(), c.numbers) << c.name;
    }
}

// A victim that is moving, already down or off the field must leave no trace of the strike: no
// loss, no points for either side and no number. The last-words test below relies on the guard for
// moving units.
TEST(DamageFunc, NothingHappensToAVictimThatCannotBeStruck) {
    const std::pair<const char*, std::function<void(BattleUnit&)>> guards[] = {
        {"moving", [](BattleUnit& u) { u.move = true; }},
        {"down", [](BattleUnit& u) { u.hp = 0; }},
        {"gone", [](BattleUnit& u) { u.removeSelf(); }},
    };
    for (const auto& [name, make] : guards) {
        StrikeFixture f;
        f.plainSpread();
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6);
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        make(*victim);
        // Read after the guard has been applied, because the "down" case sets the hit points to 0
        // itself.
        const double hp = victim->hp;
        f.view->damageFunc(victim, attacker, 30, 0, "avoid");
        EXPECT_DOUBLE_EQ(victim->hp, hp) << name;
        // Both units start without points, so one sum covers the two of them.
        EXPECT_DOUBLE_EQ(victim->sp + attacker->sp, 0) << name;
        EXPECT_EQ(f.numbers(), 0) << name;
    }
}

// An evaded strike costs nothing, shows no number and gives the victim 1 point instead of 2 and
// the attacker none. The mode, the attacker's Hitting skill and two states of the victim each rule
// evasion out.
TEST(DamageFunc, EvasionGivesTheVictimOnePointAndUnlessItCannotEvade) {
    struct Case {
        const char* name;
        const char* mode;
        int attackerSkill;
        const char* victimState;
        bool evaded;
    };
    const Case cases[] = {
        {"evaded", "avoid", 0, nullptr, true},
        {"noavoid", "noavoid", 0, nullptr, false},
        {"a Hitting attacker", "avoid", StrikeFixture::skillOf("Hitting"), nullptr, false},
        {"a confined victim", "avoid", 0, "Confine", false},
        {"a stranded victim", "avoid", 0, "Stranded", false},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.plainSpread();
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6);
        victim->skill1 = StrikeFixture::skillOf("Avoid");
        // A state counts as active while it has turns left, so 2 turns cover this strike.
        if (c.victimState) victim->abnormalityOf(c.victimState)->turn = 2;
        UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
        if (c.attackerSkill) attacker->skill1 = c.attackerSkill;
        // The engine agrees to each Avoid it is asked about. Whether the strike lands is then
        // decided by the conditions under test and not by chance.
        f.parts.skills->hitAnswer = [](const UnitPtr&, const UnitPtr&, const std::string& kind,
                                       int) { return kind == "Avoid"; };
        f.view->damageFunc(victim, attacker, 30, 0, c.mode);
        // The victim starts with 100 hit points, so an unchanged value means that the strike of 30
        // was evaded.
        EXPECT_EQ(victim->hp == 100, c.evaded) << c.name;
        EXPECT_DOUBLE_EQ(victim->sp, c.evaded ? 1 : 2) << c.name;
        EXPECT_DOUBLE_EQ(attacker->sp, c.evaded ? 0 : 1) << c.name;
        EXPECT_EQ(f.numbers(), c.evaded ? 0 : 1) << c.name;
    }
}

TEST(DamageFunc, AttackSupportAddsItsPlusBeforeTheMultiplications) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500, 3);
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
    *attacker->abnormalityOf("AttackSupport") = {2, 50};
    // The order shows in the result: doubling first and adding 50 afterwards would take 250 and
    // leave 250 instead of 200.
    f.view->damageFunc(victim, attacker, 100, 1, "avoid");
    EXPECT_DOUBLE_EQ(victim->hp, 200);  // (100 + 50) x 2
}

// The engine's entries called in order, with what they were given, per kind of attacker.
TEST(DamageFunc, TheHookPointsInOrderPerAttackerKind) {
    // The damage written into the log shows what each hook was given. Critical gets 30 and doubles
    // it, Killer gets 60 and adds 1, DamageReduction gets 61 and adds 1, so the later hooks see
    // 62. A kill replaces the attacker's Suck with the victim's Sacrifice and the attacker's
    // BreakHeal.
    struct Case {
        const char* name;
        int kind;  // 0 unit, 1 attack-only, 2 state-only
        double victimHp;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a unit's hit",
         0,
         500,
         {"hit Avoid victim", "calc Critical 30 attacker", "calc Killer 60 attacker",
          "calc DamageReduction 61 victim", "damaged Suck 62 attacker",
          "damaged DamageReflection 62 victim", "receive Scapegoat 62", "hit Suck attacker"}},
        {"a unit's kill",
         0,
         40,
         {"hit Avoid victim", "calc Critical 30 attacker", "calc Killer 60 attacker",
          "calc DamageReduction 61 victim", "damaged Suck 62 attacker",
          "damaged DamageReflection 62 victim", "receive Scapegoat 62", "receive Sacrifice",
          "break BreakHeal"}},
        {"an attack-only record", 1, 500, {"hit Avoid victim"}},
        {"an attack-only kill", 1, 20, {"hit Avoid victim", "receive Sacrifice"}},
        {"a state-only record", 2, 500, {"hit Avoid victim", "calc DamageReduction 30 victim"}},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.plainSpread();
        UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, c.victimHp);
        // Both sides carry skills of different kinds in known slots. The hooks below are given a
        // skill number, and comparing it with a slot tells whose skill was asked.
        victim->skill1 = StrikeFixture::skillOf("Avoid");
        victim->skill2 = StrikeFixture::skillOf("DamageReduction");
        victim->skill3 = StrikeFixture::skillOf("DamageReflection");
        victim->skill4 = StrikeFixture::skillOf("Sacrifice");
        // Only a real unit has skills to ask. For the two records, the expected lists therefore
        // hold hooks of the victim and none of an attacker.
        UnitPtr attacker = c.kind == 0   ? f.unit(UnitType::player, 1, 3, 10)
                           : c.kind == 1 ? attackRecord(30)
                                         : stateRecord();
        if (c.kind == 0) {
            attacker->skill1 = StrikeFixture::skillOf("Critical");
            attacker->skill2 = StrikeFixture::skillOf("Killer");
            attacker->skill3 = StrikeFixture::skillOf("Suck");
            attacker->skill4 = StrikeFixture::skillOf("BreakHeal");
        }
        std::vector<std::string> log;
        // Answering false means that Avoid doesn't dodge, so the strike goes on to the hooks after
        // it.
        f.parts.skills->hitAnswer = [&](const UnitPtr& a, const UnitPtr& v, const std::string& kind,
                                        int no) {
            const bool victims = no == victim->skill1 || no == victim->skill2;
            log.push_back("hit " + kind + " " + (victims ? "victim" : "attacker"));
            EXPECT_EQ(a, attacker);
            EXPECT_EQ(v, victim);
            return false;
        };
        f.parts.skills->calcAnswer = [&](const std::string& kind, const UnitPtr&, const UnitPtr&,
                                         double d, int no, int) {
            const bool victims = no == victim->skill2;
            log.push_back("calc " + kind + " " + std::to_string(static_cast<int>(d)) + " " +
                          (victims ? "victim" : "attacker"));
            // The answers differ on purpose: doubling for Critical and plus one for the others
            // give a different damage after each step, so a swapped order or a dropped result
            // changes the log.
            return SkillEngine::DamageCalc{victims || kind == "Killer" ? d + 1 : d * 2, false};
        };
        f.parts.skills->damagedAnswer = [&](const std::string& kind, const UnitPtr&,
                                            const UnitPtr& v, double d, int no) {
            const bool victims = no == v->skill3;
            log.push_back("damaged " + kind + " " + std::to_string(static_cast<int>(d)) + " " +
                          (victims ? "victim" : "attacker"));
        };
        // The damage is optional: Scapegoat is called with the 62 points, Sacrifice without any,
        // and then the log entry has no number.
        f.parts.skills->receiveAnswer = [&](const std::string& kind, const UnitPtr&, const UnitPtr&,
                                            std::optional<double> d) {
            log.push_back("receive " + kind +
                          (d ? " " + std::to_string(static_cast<int>(*d)) : std::string()));
            // Returning the damage as it came leaves the strike at its full size, which the kill
            // case needs: 62 against 40 hit points.
            return d.value_or(0);
        };
        f.parts.skills->breakAnswer = [&](const std::string& kind, const UnitPtr&, const UnitPtr&,
                                          int) { log.push_back("break " + kind); };
        f.view->damageFunc(victim, attacker, 30, 0, "avoid");
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// Critical is asked before Killer, and Killer's answer carries false in the critical flag. The
// large number proves that the later answer doesn't wipe out the earlier flag.
TEST(DamageFunc, ACriticalHitStaysCriticalAndShowsTheLargeNumber) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 6, 500);
    UnitPtr attacker = f.unit(UnitType::player, 1, 3, 10);
    attacker->skill1 = StrikeFixture::skillOf("Critical");
    attacker->skill2 = StrikeFixture::skillOf("Killer");
    f.parts.skills->calcAnswer = [](const std::string& kind, const UnitPtr&, const UnitPtr&,
                                    double d, int, int) {
        return SkillEngine::DamageCalc{d, kind == "Critical"};
    };
    f.view->damageFunc(victim, attacker, 30, 0, "avoid");
    EXPECT_EQ(f.numbers(), 1);
    double digitScale = 0;
    for (const auto& c : f.view->layers().effectGroup->children()) {
        const auto* g = dynamic_cast<const platform::Group*>(c.get());
        // A number is a group with one child per digit. A single number is on the screen here, so
        // the scale of its first digit stands for the whole.
        if (g && g->numChildren() > 0) digitScale = g->children().front()->xScale;
    }
    EXPECT_DOUBLE_EQ(digitScale, 1.5);
}

// Adds a player attacker and a blow that fells its victim. The attacker is null until
// setUpAttacker has run, so that has to come before kill. The inherited constructors let a test
// choose the kind of battle.
struct KillFixture : StrikeFixture {
    using StrikeFixture::StrikeFixture;
    UnitPtr attacker;
    void setUpAttacker(int skill = 0) {
        attacker = unit(UnitType::player, 1, 3, 10);
        if (skill) attacker->skill1 = skill;
    }
    // The mode matters for blocks: BlockBreak destroys one at a stroke only with "noavoid". For
    // units, it also keeps evasion from spoiling the kill.
    void kill(const UnitPtr& victim) { view->damageFunc(victim, attacker, 9999, 0, "noavoid"); }
};

// A fallen enemy leaves at most one of portion and gold. In the normal battle a draw of 1 gives a
// portion and 2 leaves the gold; with PortionPlus in the raid, draws up to 10 give one. GoldPlus
// turns 50 gold into 75. The arena drops nothing.
TEST(Kill, AnEnemysDropsByBattleKind) {
    struct Case {
        const char* name;
        QuestType questtype;
        int attackerSkill;
        long long portionDraw;
        const char* expected;  // the drop recorded, or nothing
    };
    const Case cases[] = {
        {"gold of a kill", QuestType::normal, 0, 2, "makeDropGold 3 6 50"},
        {"GoldPlus", QuestType::normal, StrikeFixture::skillOf("GoldPlus"), 2,
         "makeDropGold 3 6 75"},
        {"a portion", QuestType::normal, 0, 1, "setItem portion player"},
        {"PortionPlus widens the chance", QuestType::raid, StrikeFixture::skillOf("PortionPlus"),
         10, "setItem portion player"},
        {"PortionPlus misses at 11", QuestType::raid, StrikeFixture::skillOf("PortionPlus"), 11,
         "makeDropGold 3 6 50"},
        {"nothing in the arena", QuestType::battle, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        KillFixture f(c.questtype);
        f.setUpAttacker(c.attackerSkill);
        UnitPtr victim = f.unit(UnitType::enemy, 4, 3, 6, 10);
        // A second enemy keeps the field from being empty after the kill. In the arena it also
        // shows that the fallen unit's side gains 3 points, which doesn't happen in the other
        // kinds.
        UnitPtr other = f.unit(UnitType::enemy, 5, 5, 6, 10);
        f.view->state().enemyQty = 2;
        // The first draw is a neutral spread of 100 %, the second decides about the portion.
        f.scriptDraws({100, c.portionDraw});
        f.kill(victim);
        // Counts both kinds of drop together, so a kill that left gold and a portion would fail
        // even though the expected call is present.
        EXPECT_EQ(calls(f, "makeDropGold") + calls(f, "setItem"), c.expected ? 1 : 0) << c.name;
        if (c.expected) {
            EXPECT_TRUE(called(f, c.expected)) << c.name;
        }
        EXPECT_EQ(f.view->state().enemyQty, 1) << c.name;
        EXPECT_EQ(f.view->state().enemyBuster, 1) << c.name;
        EXPECT_EQ(f.at(3, 6), nullptr) << c.name;
        EXPECT_FALSE(victim->exists()) << c.name;
        // The unit has to leave the cell map, the display and the table by index alike; an entry
        // left in one of them would keep a dead enemy in play.
        EXPECT_EQ(f.view->state().enemyData.count(4), 0u) << c.name;
        ASSERT_EQ(f.view->state().enemyKillList.size(), 1u) << c.name;
        EXPECT_EQ(f.view->state().enemyKillList.at(1), (KillEntry{3, 6, 0})) << c.name;
        EXPECT_DOUBLE_EQ(other->sp, c.questtype == QuestType::battle ? 3 : 0) << c.name;
    }
}

TEST(Kill, UnitDropChancesFallWithTheUnitsDropped) {
    struct Case {
        int dropped;
        long long draw;
        bool drops;
        long long lastHi;  // the range of the drop draw
    };
    // dropPar 20: 1 in 5 while fewer than 5 dropped, 20 in 200 from 5 to 9, none from 10.
    const Case cases[] = {{4, 20, true, 100},  {4, 21, false, 100}, {5, 20, true, 200},
                          {5, 21, false, 200}, {9, 20, true, 200},  {10, 1, false, 0}};
    for (const Case& c : cases) {
        KillFixture f(QuestType::normal);
        f.setUpAttacker();
        UnitPtr victim = f.unit(UnitType::enemy, 4, 3, 6, 10);
        // Two different numbers are in play: dataNo selects the entry of dropPar that gives the
        // chance, and no is the value appended to getUnit when the unit drops.
        victim->dataNo = 2;
        victim->no = 7;
        f.view->state().dropPar[2] = 20;
        // The length of getUnit is the count of units dropped so far, so filling it with any
        // values sets the starting point.
        f.view->state().getUnit.assign(static_cast<std::size_t>(c.dropped), 1);
        long long hi = 0;
        int n = 0;
        // Draws come in a fixed order: spread, portion, unit drop. Only the third one's upper end
        // is kept. With ten units already dropped that draw isn't made and hi stays 0.
        f.view->enemies().scriptedDraw = [&](long long, long long top) {
            ++n;
            if (n == 3) hi = top;
            return n == 1 ? 100 : n == 2 ? 50 : c.draw;
        };
        f.kill(victim);
        EXPECT_EQ(f.view->state().getUnit.size(),
                  static_cast<std::size_t>(c.dropped + (c.drops ? 1 : 0)))
            << c.dropped << " " << c.draw;
        EXPECT_EQ(hi, c.lastHi) << c.dropped;
        if (c.drops) {
            EXPECT_EQ(f.view->state().getUnit.back(), 7);
        }
    }
}

// The piece draw runs from 1 to 10 x (pieces found + 1), and 1 finds a piece. Each range is tried
// with 1 and 2, the values on either side of that edge.
TEST(Kill, PiecesFromBlocksGrowRarer) {
    struct Case {
        int found;
        long long hi;
    };
    for (const Case& c : {Case{0, 10}, Case{1, 20}, Case{2, 30}}) {
        for (long long d : {1LL, 2LL}) {
            KillFixture f(QuestType::normal);
            f.setUpAttacker(StrikeFixture::skillOf("BlockBreak"));
            UnitPtr block = f.put(UnitType::block, 1, 3, 6);
            f.view->state().getPiece = c.found;
            long long seenHi = 0;
            f.view->enemies().scriptedDraw = [&](long long, long long top) {
                // Overwritten at each draw, so it ends up holding the range of the last one, which
                // is the piece draw.
                seenHi = top;
                return d;
            };
            f.kill(block);
            EXPECT_EQ(seenHi, c.hi);
            EXPECT_EQ(f.view->state().getPiece, c.found + (d == 1 ? 1 : 0));
            EXPECT_EQ(f.at(3, 6), nullptr);
            EXPECT_EQ(f.view->state().blockData.count(1), 0u);
        }
    }
    KillFixture arena(QuestType::battle);
    arena.setUpAttacker(StrikeFixture::skillOf("BlockBreak"));
    arena.put(UnitType::block, 1, 3, 6);
    // With an empty list, any draw at all counts as overdrawn. The final 0 shows that a block
    // broken in the arena doesn't even ask for a piece.
    arena.scriptDraws({});
    arena.kill(arena.at(3, 6));
    EXPECT_EQ(arena.view->state().getPiece, 0);
    EXPECT_EQ(arena.overdrawn, 0);
}

TEST(Kill, LastWordsHoldTheUnitForASecondAndASecondStrikeDoesNothing) {
    // Picks a character that has last words from the game's own table, so the test doesn't depend
    // on a particular entry.
    const int speaker = StrikeFixture::charaWhere(
        [](const CharaRecord& c) { return c.deadWord && !c.deadWord->empty(); });
    ASSERT_GT(speaker, 0);
    KillFixture f(QuestType::normal);
    f.setUpAttacker();
    UnitPtr victim = f.unit(UnitType::enemy, 4, 3, 6, 10);
    victim->no = speaker;
    f.view->state().enemyQty = 1;
    f.plainSpread();
    f.kill(victim);
    // While it speaks, the unit is marked as moving, and damageFunc ignores moving units. This
    // keeps the second strike from counting the same kill twice.
    EXPECT_TRUE(victim->move);
    EXPECT_EQ(f.view->ui().wordGroup->numChildren(), 1);
    f.ms(500);
    f.view->damageFunc(victim, f.attacker, 50, 0, "noavoid");
    EXPECT_EQ(f.view->state().enemyQty, 1);  // still on the field while it speaks
    EXPECT_EQ(f.at(3, 6), victim);
    // 500 + 560 ms lies just past the second of speech. Only now do the cell, the enemy count and
    // the kill counter change, each of them once.
    f.ms(560);
    EXPECT_FALSE(victim->exists());
    EXPECT_EQ(f.view->state().enemyQty, 0);
    EXPECT_EQ(f.view->state().enemyBuster, 1);
    EXPECT_EQ(f.view->ui().wordGroup->numChildren(), 0);
    // A plate removed early does not keep a speaking unit moving.
    UnitPtr second = f.unit(UnitType::player, 2, 4, 10, 10);
    second->no = speaker;
    f.view->damageFunc(second, attackRecord(20), 20, 0, "noavoid");
    // Clearing the plate early must not cancel the rest of the fall, or the unit would stay marked
    // as moving and could never be struck again.
    f.view->ui().wordGroup->removeAll();
    f.ms(1100);
    EXPECT_FALSE(second->move);
    EXPECT_TRUE(second->deadImage);
}

TEST(Kill, APartyUnitIsDownedKeepsItsCellAndItsFriendsGainPoints) {
    KillFixture f(QuestType::normal);
    f.plainSpread();
    UnitPtr enemy = f.unit(UnitType::enemy, 1, 3, 6);
    UnitPtr victim = f.unit(UnitType::player, 1, 3, 10, 10);
    UnitPtr friendUnit = f.unit(UnitType::player, 2, 4, 10);
    // A friend with 0 hit points is already down and must not share in the 3 points that the
    // standing one receives.
    UnitPtr downed = f.unit(UnitType::player, 3, 5, 10, 0);
    *victim->abnormalityOf("Poison") = {2, 0.2};
    victim->abtGroup = victim->newGroup();
    victim->abtGroup->newRect(0, 0, 10, 10);
    // The enemy is passed as the attacker directly, since kill() would use the fixture's player.
    // The enemy ends with 4 points: 1 for the hit and 3 for the kill.
    f.view->damageFunc(victim, enemy, 50, 0, "avoid");
    EXPECT_DOUBLE_EQ(victim->hp, 0);
    // Unlike an enemy, a party unit stays on the map when it falls. Its normal image is hidden by
    // alpha and deadImage is shown instead.
    EXPECT_EQ(f.at(3, 10), victim);
    EXPECT_EQ(f.view->state().deadCount, 1);
    EXPECT_TRUE(victim->deadImage);
    EXPECT_DOUBLE_EQ(victim->img->alpha, 0);
    EXPECT_EQ(*victim->abnormalityOf("Poison"), (Abnormality{0, 0}));
    EXPECT_DOUBLE_EQ(friendUnit->sp, 3);
    EXPECT_DOUBLE_EQ(downed->sp, 0);
    EXPECT_DOUBLE_EQ(enemy->sp, 4);
    f.ms(600);
    EXPECT_EQ(victim->abtGroup->numChildren(), 0);  // the state's icon faded out
}

// The battle state changes at once: phase, enemy count and all map cells. The boss itself stays on
// the screen for about a second, and the clear check and the gold wait until it is gone.
TEST(Kill, ABossBreaksThenLaysItsPilesUnlessItIsTheScoreBattles) {
    for (QuestType kind : {QuestType::normal, QuestType::raid}) {
        KillFixture f(kind);
        f.setUpAttacker();
        // The anchor is the lower-left cell, so the 2 x 2 body covers columns 1 and 2 in rows 4
        // and 5. Two opposite corners are checked below.
        UnitPtr boss = f.boss(9, 1, 5);  // upper-left cell (1, 4)
        UnitPtr downed = f.unit(UnitType::player, 2, 4, 10, 0);
        f.view->state().enemyQty = 1;
        bool cleared = false;
        // Answering false keeps the battle from ending, so the state after the fall can still be
        // read.
        f.parts.outcome->clearCheckAnswer = [&] {
            cleared = true;
            return false;
        };
        f.plainSpread();
        f.kill(boss);
        EXPECT_EQ(f.view->state().phase, BattlePhase::bossbrake) << kind;
        EXPECT_EQ(f.view->state().enemyQty, 0) << kind;
        EXPECT_EQ(f.at(1, 4), nullptr) << kind;
        EXPECT_EQ(f.at(2, 5), nullptr) << kind;
        EXPECT_EQ(f.at(4, 10), nullptr) << kind;  // the downed unit's cell is emptied too
        EXPECT_EQ(f.view->state().enemyData.count(9), 0u) << kind;
        EXPECT_TRUE(boss->exists()) << kind;
        // The two steps bracket the end of the breaking: at 900 ms the clear check must not have
        // run yet, at 1000 ms it must have.
        f.ms(900);
        EXPECT_FALSE(cleared) << kind;
        f.ms(100);
        EXPECT_FALSE(boss->exists()) << kind;
        EXPECT_TRUE(cleared) << kind;
        if (kind == QuestType::raid) {
            EXPECT_EQ(calls(f, "makeDropGold"), 0);
            EXPECT_FALSE(called(f, "checkGetItem"));
        } else {
            // Column 0 is off the map: five piles.
            const std::vector<std::string> piles = {"makeDropGold 1 4 50", "makeDropGold 2 3 50",
                                                    "makeDropGold 1 3 50", "makeDropGold 2 4 50",
                                                    "makeDropGold 3 4 50"};
            std::vector<std::string> seen;
            // The piles are compared in the order they were laid as well as by place, so a change
            // in the order of the cells shows up here.
            for (const auto& s : f.calls().starting("makeDropGold")) seen.push_back(s);
            EXPECT_EQ(seen, piles);
            EXPECT_TRUE(called(f, "checkGetItem"));
        }
    }
}

TEST(Kill, TheTutorialsLastEnemyStartsItsLastStep) {
    KillFixture f(QuestType::normal);
    // Area 1, stage 1 is the tutorial. Its story7 must start with the kill that brings the enemy
    // count to 0 and not with the one before.
    f.view->state().area = f.view->state().stage = 1;
    f.setUpAttacker();
    UnitPtr a = f.unit(UnitType::enemy, 1, 3, 6, 10);
    UnitPtr b = f.unit(UnitType::enemy, 2, 4, 6, 10);
    f.view->state().enemyQty = 2;
    f.plainSpread();
    f.kill(a);
    EXPECT_EQ(f.view->scratch().storyShown.count("story7"), 0u);
    f.kill(b);
    EXPECT_EQ(f.view->scratch().storyShown.count("story7"), 1u);
}

// Plays hits, kills, last words, a struck block and a boss's fall on top of one another, then
// checks that their images are gone and that the map is back in its place.
TEST(Presentations, EveryStrikeAndKillLeavesNothingBehind) {
    KillFixture f(QuestType::normal);
    f.setUpAttacker();
    const int speaker = StrikeFixture::charaWhere(
        [](const CharaRecord& c) { return c.deadWord && !c.deadWord->empty(); });
    f.plainSpread(40);
    // 60 hit points make the first strike of 30 a plain hit and the second a kill, so both
    // presentations run for each enemy. The first enemy also speaks its last words.
    for (int i = 1; i <= 4; ++i) f.unit(UnitType::enemy, i, i, 6, 60)->no = i == 1 ? speaker : 0;
    f.view->state().dropPar[0] = 100;
    UnitPtr block = f.put(UnitType::block, 1, 6, 6);
    f.view->state().getPiece = 0;
    // The screen group already holds permanent children, so the end is compared with this count
    // and not with 0.
    const int hud = f.view->ui().screenGroup->numChildren();
    for (int i = 1; i <= 4; ++i) {
        f.view->damageFunc(f.view->state().enemyData[i], f.attacker, 30, 0, "avoid");
        f.view->damageFunc(f.view->state().enemyData[i], f.attacker, 30, 0, "avoid");
    }
    f.view->damageFunc(block, f.attacker, 1, 0, "avoid");
    UnitPtr boss = f.boss(9, 2, 3);
    f.kill(boss);
    // Effects must be present now, or the empty group after three seconds would prove nothing.
    EXPECT_GT(f.view->layers().effectGroup->numChildren(), 0);
    f.ms(3000);
    EXPECT_EQ(f.view->layers().effectGroup->numChildren(), 0);
    EXPECT_EQ(f.view->ui().wordGroup->numChildren(), 0);
    EXPECT_EQ(f.view->ui().screenGroup->numChildren(), hud);
    EXPECT_DOUBLE_EQ(f.view->layers().mapBaseGroup->x, 0);
    // The vertical rest position depends on the scroll line, so it is worked out from bottomLine
    // as it stands at the end.
    EXPECT_DOUBLE_EQ(f.view->layers().mapBaseGroup->y, mapScrollY(f.view->state().bottomLine));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Negative amounts are healing and are shown in green without a minus sign. For damage, WEAK and
// STRONG choose the colour. Only the sign of drift is compared: numbers of players and bosses move
// left, those of enemies right.
TEST(NumEffFunc, TheColourTellsHealingAndTheAttributeAndTheDriftTheSide) {
    struct Case {
        double n;
        const char* kind;
        UnitType type;
        platform::Color colour;
        double drift;
    };
    const Case cases[] = {{-40, "", UnitType::player, {70, 255, 95, 255}, -10},
                          {40, "WEAK", UnitType::enemy, {255, 170, 50, 255}, 10},
                          {40, "STRONG", UnitType::boss, {170, 135, 255, 255}, -10},
                          {40, "", UnitType::enemy, {255, 255, 255, 255}, 10}};
    for (const Case& c : cases) {
        StrikeFixture f;
        UnitPtr u = f.unit(c.type == UnitType::boss ? UnitType::enemy : c.type, 1, 3, 6);
        // The unit is put on the map as an ordinary enemy and turned into a boss afterwards, which
        // gives it the boss's drift without setting up a 2 x 2 body.
        u->type = c.type;
        f.view->damage().numEffFunc(u, c.n, c.kind, false);
        ASSERT_EQ(f.numbers(), 1);
        // The copied pointer keeps the number's object alive, so its position can be read while
        // the group is changing.
        auto number = f.view->layers().effectGroup->children().front();
        const auto* digits = dynamic_cast<const platform::Group*>(number.get());
        ASSERT_TRUE(digits && digits->numChildren() == 2) << c.n;  // "40" without a sign
        const platform::Color tint = digits->children().front()->fill;
        EXPECT_EQ(tint.r, c.colour.r) << c.kind;
        EXPECT_EQ(tint.g, c.colour.g) << c.kind;
        EXPECT_EQ(tint.b, c.colour.b) << c.kind;
        f.ms(650);
        // The drift is measured between 650 and 850 ms. The product is positive when the movement
        // has the expected sign, whatever its size, and by 1050 ms the number has to be gone.
        const double x = number->x;
        f.ms(200);
        EXPECT_GT((number->x - x) * c.drift, 0) << c.type;
        f.ms(200);
        EXPECT_EQ(f.numbers(), 0);
    }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Left to the game's own random source, the spread of a strike runs from 90 to 110 %, both
// ends included: power 100 on a neutral victim takes from 90 to 111 (100 x 1.1 rounds up in
// double precision), a different loss for each of the 21 draws.
TEST(DamageFunc, TheSpreadSpansNinetyToOneHundredTenPercent) {
    StrikeFixture f;
    // A fixed seed makes the run repeatable. With 21 equally likely values, 400 strikes leave
    // about one chance in ten million of missing one of them.
    f.view->rng().seed(3);
    UnitPtr striker = f.unit(UnitType::player, 1, 3, 10);
    // A billion hit points outlast the 400 strikes, and whole numbers of this size are exact in a
    // double, so each difference is the true loss.
    UnitPtr victim = f.unit(UnitType::enemy, 1, 3, 9, 1e9);
    std::set<double> taken;
    for (int i = 0; i < 400; ++i) {
        const double before = victim->hp;
        f.view->damageFunc(victim, striker, 100, 0, "avoid");
        taken.insert(before - victim->hp);
    }
    // The first and last element may be read only from a set that isn't empty, so the test stops
    // here otherwise.
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(*taken.begin(), 90);
    EXPECT_EQ(*taken.rbegin(), 111);
    EXPECT_EQ(taken.size(), 21u);
}

// The driver's strike hands the cells' own units to the damage: a victim that dodges off its
// cell with Avoid is still the one the strike resolves, and nothing else is touched.
TEST(DamageFunc, TheDriversStrikeOnAUnitThatDodgesOffItsCell) {
    StrikeFixture f;
    UnitPtr striker = f.unit(UnitType::player, 1, 3, 10);
    striker->attack = 40;
    UnitPtr dodger = f.unit(UnitType::enemy, 1, 3, 9, 500);
    dodger->skill1 = StrikeFixture::skillOf("Avoid");
    // These two draws are used up by the dodge itself, and the evaded strike then takes no hit
    // points.
    f.scriptDraws({1, 1});  // the chance comes, the dodge goes to the right
    std::string why;
    ASSERT_TRUE(battleStrike(*f.view, {3, 10}, {3, 9}, std::nullopt, why)) << why;
    EXPECT_EQ(f.at(3, 9), nullptr);
    // The dodge moves the unit from column 3 to column 4, and the map must follow at once. The
    // strike still belongs to the unit picked from the old cell, as its single point shows.
    EXPECT_EQ(f.at(4, 9), dodger);
    EXPECT_EQ(dodger->hp, 500);
    EXPECT_EQ(dodger->sp, 1);  // the evaded strike's point
    f.ms(300);
    // The move mark is set for the slide alone. If it stayed, damageFunc would ignore the unit
    // from then on.
    EXPECT_FALSE(dodger->move);
}

}  // namespace
}  // namespace game::testing
