/*
 * Runs the attack phase of a battle on a virtual clock and checks who acts, in what order, and
 * when and how the phase closes. A fixture gives attack numbers small scripts that log the acting
 * unit and strike at fixed times; the tests place units face to face, run the phase frame by frame
 * and compare the log, the phase reached and the time taken. Skills, specials and paralysis are
 * watched through answer functions, and those handed a continuation call it so that the phase goes
 * on. The lambdas hold references to the fixture and to test locals, so these must outlive the
 * run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "screens/battle/attack_phase.h"

namespace game::testing {
namespace {

// Attack numbers of the test's own scripts (any registered number will do).
constexpr int kStrikeAll = 1;  // strikes every opponent in range at 100 ms, done at 200 ms
constexpr int kLate = 2;       // strikes at 100 and 300 ms, done at 400 ms
constexpr int kSilent = 3;     // never calls done

// "player2", "enemy1": the unit as the tests' lists name it.
std::string nameOf(const BattleUnit& u) {
    return std::string(to_string(u.type)) + std::to_string(u.index);
}

// A battle whose attack scripts are the fixture's own, so that timing and order depend on known
// delays and not on the game's data. Tests may replace a script with script() before the phase
// runs.
class PhaseFixture : public ModeGameFixture {
  public:
    PhaseFixture() {
        openMap(14);
        // Tests that call attackFunc themselves start from this phase; phase() sets it again on
        // each call, since the closing changeTurn has moved it on.
        view->state().phase = BattlePhase::attackplayer;
        // The log entry is made at the call, not at the strike, so ran shows the order in which
        // scripts start. The range is read only at 100 ms, so a unit that has left it by then is
        // not struck.
        script(kStrikeAll, [this](BattleScreen& v, BattleUnit& u, ActionDone done) {
            ran.push_back(nameOf(u));
            v.visit().delay(100, [&v, &u] {
                for (const UnitPtr& t : v.targets().checkAttackRange(u))
                    v.damageSendFunc(std::static_pointer_cast<BattleUnit>(u.shared_from_this()), t,
                                     "avoid");
            });
            // Done comes 100 ms after the strikes, so the damage is dealt before the next actor
            // gets its turn.
            v.visit().delay(200, done);
            return true;
        });
        script(kLate, [this](BattleScreen& v, BattleUnit& u, ActionDone done) {
            ran.push_back(nameOf(u));
            // Held by value in the delayed steps, so the unit object outlives its removal from the
            // field and the step at 300 ms can still use it.
            auto self = std::static_pointer_cast<BattleUnit>(u.shared_from_this());
            for (double at : {100.0, 300.0}) {
                // The range is looked up afresh at 100 and at 300 ms, so the second strike sees
                // the field as it is then, also after the actor has fallen.
                v.visit().delay(at, [&v, self] {
                    for (const UnitPtr& t : v.targets().checkAttackRange(*self))
                        v.damageSendFunc(self, t, "avoid");
                });
            }
            // Counted here, before done is passed on, so a test can tell whether the script's last
            // step ran once.
            v.visit().delay(400, [this, done] {
                ++doneCalls;
                done();
            });
            return true;
        });
        // Drops the done it is given, which leaves the phase to end the action by its own time
        // limit.
        script(kSilent, [this](BattleScreen&, BattleUnit& u, ActionDone) {
            ran.push_back(nameOf(u));
            return true;
        });
    }

    void script(int no, ActionFunc fn) { install("data.attack." + std::to_string(no), fn); }
    // Registers the module where the game's table has not, then gives it the body.
    void install(const std::string& name, ActionFunc fn) {
        fixture.game().scripts.add(name, std::nullopt);
        // ASSERT_TRUE leaves only this helper when it fails; the test that called it is marked
        // failed but goes on.
        ASSERT_TRUE(fixture.game().scripts.setFunc(name, std::move(fn)));
    }
    // Gives the module of special 1 a body that is done at once. Until this is called, units with
    // special 1 pass their special over.
    void fireableSpecial() {
        install(specialModuleName(getSpecialData(1).file),
                [](BattleScreen&, BattleUnit&, ActionDone d) {
                    d();
                    return true;
                });
    }

    // A unit reaching the cell ahead of it (toward its opponents) with the attack number.
    UnitPtr fighter(UnitType type, int index, int col, int row, int speed,
                    int attackNo = kStrikeAll, double hp = 1000) {
        // The index serves as unit number, data number and key of the parameters, so it must be
        // unique within a side; placing the same index again replaces its parameters.
        UnitPtr u = put(type, index, col, row, hp);
        u->speed = speed;
        u->attack = 10;
        u->dataNo = index;
        // A party unit reaches one row up and an enemy one row down: a player on (2, 10) reaches
        // (2, 9), and an enemy there reaches back. Tests empty the range afterwards to make a unit
        // a mere target.
        reach(*u, {{0, type == UnitType::player ? -1 : 1}});
        UnitParams p;
        // The attack number goes into the side's parameter table, apart from the cells the unit
        // reaches, so the two can be set independently.
        p.range = attackNo;
        if (type == UnitType::player)
            view->state().playerChara[static_cast<std::size_t>(index)] = p;
        if (type == UnitType::enemy) view->state().enemyChara[index] = p;
        return u;
    }

    // Runs one phase to its closing changeTurn; the virtual time it took.
    double phase(double limitMs = 30000) {
        view->state().phase = BattlePhase::attackplayer;
        platform::Clock& clock = fixture.p().clock();
        const double start = clock.nowMs();
        view->attackPhase().attackFunc(UnitType::player);
        // Ends on any of the four closing phases. Hitting the limit raises no failure here: the
        // time returned is then about limitMs, and the caller's check of the phase or the log has
        // to show it.
        while (view->state().phase != BattlePhase::stay &&
               view->state().phase != BattlePhase::clear &&
               view->state().phase != BattlePhase::bossbrake &&
               view->state().phase != BattlePhase::gameover && clock.nowMs() - start < limitMs)
            frames(1);
        // A script may set one of these two phases while others have yet to act, which stops the
        // loop early. The extra second lets the remaining actors finish, and it is part of the
        // time returned.
        if (view->state().phase == BattlePhase::clear ||
            view->state().phase == BattlePhase::bossbrake)
            ms(1000);
        return clock.nowMs() - start;
    }

    // Names of the units whose scripts started, in order. phase() does not empty it, so a test
    // running several phases clears it in between.
    std::vector<std::string> ran;
    // Raised by the kLate script alone.
    int doneCalls = 0;
};

TEST(AttackPhase, ActorsGoFastestFirstThePartyFirstAtEqualSpeedThenListOrder) {
    PhaseFixture f;
    // Each stands before an opponent of its own.
    f.fighter(UnitType::player, 1, 1, 10, 5);
    f.fighter(UnitType::player, 2, 2, 10, 9);
    f.fighter(UnitType::player, 3, 3, 10, 5);
    f.fighter(UnitType::enemy, 1, 1, 9, 5);
    f.fighter(UnitType::enemy, 2, 2, 9, 5);
    f.fighter(UnitType::enemy, 3, 3, 9, 12);
    std::vector<std::string> order;
    // Taken before the phase starts, then used as the expected log. Speeds 12 and 9 come first;
    // among the four units of speed 5 the party's two precede the enemy's two.
    for (const Actor& a : actorList(*f.view)) order.push_back(nameOf(*a.obj));
    EXPECT_EQ(order, (std::vector<std::string>{"enemy3", "player2", "player1", "player3", "enemy1",
                                               "enemy2"}));
    // Every one of them had an opponent in front; the first strikes killed nobody.
    f.phase();
    EXPECT_EQ(f.ran, order);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
}

// One small battle and what its phase should leave behind: the scripts started, the length of the
// closing delay and the phase reached.
struct EdgeCase {
    const char* what;
    std::function<void(PhaseFixture&)> setUp;
    std::vector<std::string> ran;         // the scripts started, in order
    bool slowEnd;                         // closing delay 350 (someone attacked) rather than 10
    BattlePhase end = BattlePhase::stay;  // the phase the closing changeTurn reaches
};

TEST(AttackPhase, EdgesOfAPhase) {
    const EdgeCase cases[] = {
        {"nobody alive (the party down: the battle is lost)",
         [](PhaseFixture& f) { f.fighter(UnitType::player, 1, 2, 10, 5, 1, 0); },
         {},
         false,
         BattlePhase::gameover},
        {"attack 0 reaches nobody",
         [](PhaseFixture& f) {
             UnitPtr u = f.fighter(UnitType::player, 1, 2, 10, 5, 0);
             // Number 0 stands for no attack here, and the cells are emptied too, so neither the
             // script nor the reach gives this unit anything to do.
             u->range = {};
             f.fighter(UnitType::enemy, 1, 2, 9, 5)->range = {};
         },
         {},
         false},
        {"nobody in range",
         [](PhaseFixture& f) {
             // The party reaches (1, 9) and (3, 9) and the enemy on (5, 5) reaches (5, 6), all of
             // them empty cells.
             f.fighter(UnitType::player, 1, 1, 10, 5);
             f.fighter(UnitType::player, 2, 3, 10, 5);
             f.fighter(UnitType::enemy, 1, 5, 5, 5);
         },
         {},
         false},
        {"an enemy killed by an earlier actor does not act",
         [](PhaseFixture& f) {
             // Speed 9 puts the player first, and an attack of 5000 against 10 hp fells the enemy
             // before its turn at speed 5.
             f.fighter(UnitType::player, 1, 2, 10, 9)->attack = 5000;
             f.fighter(UnitType::enemy, 1, 2, 9, 5, kStrikeAll, 10);
         },
         {"player1"},
         true},
        {"a module without a body attacks nobody",
         [](PhaseFixture& f) {
             // The fixture gives bodies to 1, 2 and 3 only. The enemy's emptied range keeps it
             // from attacking, which would lengthen the closing delay and hide the result.
             f.fighter(UnitType::player, 1, 2, 10, 9, 4);
             f.fighter(UnitType::enemy, 1, 2, 9, 5)->range = {};
         },
         {},
         false},
    };
    for (const EdgeCase& c : cases) {
        PhaseFixture f;
        c.setUp(f);
        const double took = f.phase();
        EXPECT_EQ(f.ran, c.ran) << c.what;
        EXPECT_EQ(f.view->state().phase, c.end) << c.what;
        // The closing delay is either 350 or 10 ms. Below 200 ms leaves the short one room for a
        // few frames and still tells it from the long one.
        if (c.slowEnd) {
            EXPECT_GE(took, 350) << c.what;
        } else {
            EXPECT_LT(took, 200) << c.what;
        }
    }
}

TEST(AttackPhase, AnEnemyRevivedDuringThePhaseDoesNotActInIt) {
    PhaseFixture f;
    f.fighter(UnitType::player, 1, 2, 10, 9);
    f.fighter(UnitType::enemy, 1, 2, 9, 5, kStrikeAll, 10000);
    f.script(kStrikeAll, [&f](BattleScreen&, BattleUnit& u, ActionDone done) {
        f.ran.push_back(nameOf(u));
        // The player acts first, so enemy 2 appears while the phase is under way. Its speed of 20
        // would put it at the front if the order were made anew.
        if (u.isParty()) f.fighter(UnitType::enemy, 2, 3, 9, 20)->range = {};
        done();
        return true;
    });
    // Stands on (3, 10), right in front of enemy 2, so that enemy 2 has somebody to attack in the
    // next phase; its own range is empty.
    f.fighter(UnitType::player, 3, 3, 10, 1)->range = {};
    f.phase();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"player1", "enemy1"}));
    // The next phase counts it, fastest first.
    f.view->state().enemyData[2]->range = f.view->state().enemyData[1]->range;
    f.ran.clear();
    f.phase();
    // Only the front is checked, because player1's script puts enemy 2 down again later in this
    // phase.
    EXPECT_EQ(f.ran.front(), "enemy2");
}

TEST(AttackPhase, AConfinedEnemyWithAFullGaugeNeitherFiresNorAttacks) {
    PhaseFixture f;
    f.fighter(UnitType::player, 1, 2, 10, 5);
    UnitPtr e = f.fighter(UnitType::enemy, 1, 2, 9, 9);
    e->special = 1;
    e->sp = e->spMax = 100;
    f.fireableSpecial();
    int specials = 0;
    // Takes the place of the special itself: it counts the call and continues at once, so the
    // enemy's attack can follow in the same action.
    f.parts.specials->specialAnswer = [&](const UnitPtr&, std::function<void()> then) {
        ++specials;
        then();
    };
    e->abnormalityOf("Confine")->turn = 2;
    f.phase();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"player1"}));
    EXPECT_EQ(specials, 0);
    EXPECT_EQ(e->sp, 100);
    // Free again (one turn left after the tick), it fires and then attacks.
    e->abnormalityOf("Confine")->turn = 0;
    f.ran.clear();
    f.phase();
    EXPECT_EQ(specials, 1);
    // The enemy at speed 9 goes before the player at 5, and its special has not used up its
    // attack.
    EXPECT_EQ(f.ran, (std::vector<std::string>{"enemy1", "player1"}));
}

TEST(AttackPhase, SpecialsOfTheEnemySide) {
    PhaseFixture f;
    f.fighter(UnitType::player, 1, 2, 10, 5);
    UnitPtr e = f.fighter(UnitType::enemy, 1, 2, 9, 9);
    e->special = 1;
    e->sp = 0;
    e->spMax = 0;
    int specials = 0;
    f.parts.specials->specialAnswer = [&](const UnitPtr&, std::function<void()> then) {
        ++specials;
        then();
    };
    // While no special can be fired it is passed over and the gauge stays as it is.
    f.phase();
    EXPECT_EQ(specials, 0);
    f.fireableSpecial();
    // A gauge of no points is full at every action; a party unit never fires here.
    f.view->state().playerData[1]->special = 1;
    f.view->state().playerData[1]->sp = 100;
    f.view->state().playerData[1]->spMax = 100;
    // One enemy action per phase gives one special each, three in all; the player's full gauge
    // would raise the count if it fired as well.
    for (int i = 0; i < 3; ++i) f.phase();
    EXPECT_EQ(specials, 3);
}

TEST(AttackPhase, ParalysisLosesAboutHalfTheActionsAndConfinesToTheTick) {
    PhaseFixture f;
    UnitPtr p = f.fighter(UnitType::player, 1, 2, 10, 5);
    f.fighter(UnitType::enemy, 1, 5, 3, 5)->range = {};
    int shakes = 0;
    int confinedAfterShake = 0;
    // Counts the shake and then hands over to the real paralysis action, so the phase behaves as
    // it would without the count.
    f.parts.states->paralysisAnswer = [&](const UnitPtr& u, std::function<void()> then) {
        ++shakes;
        // Reads the confinement at the moment the shake begins, which shows that it is set before
        // the shake and not after it.
        if (u->abnormalityOf("Confine")->turn == 1) ++confinedAfterShake;
        f.parts.states->inner().paralysisAction(u, std::move(then));
    };
    // An enemy that cannot be felled stands before it.
    f.fighter(UnitType::enemy, 2, 2, 9, 1, kStrikeAll, 1e9)->range = {};
    constexpr int kPhases = 120;
    int lost = 0;
    for (int i = 0; i < kPhases; ++i) {
        // Renewed before each phase, so the paralysis cannot run out during the 120 repetitions.
        p->abnormalityOf("Paralysis")->turn = 5;
        f.ran.clear();
        f.phase();
        EXPECT_EQ(p->abnormalityOf("Confine")->turn, 0);
        // Both enemies have empty ranges, so the player's script is the only one that can be
        // logged, and an empty log means its action was lost.
        if (f.ran.empty()) ++lost;
    }
    EXPECT_EQ(shakes, lost);
    EXPECT_EQ(shakes, confinedAfterShake);
    // The draw is random, so the bounds are wide: more than 36 and fewer than 84 of 120. At even
    // odds the mean is 60 with a deviation of about 5.5, which puts either bound over four
    // deviations away.
    EXPECT_GT(shakes, kPhases * 3 / 10);
    EXPECT_LT(shakes, kPhases * 7 / 10);
}

TEST(AttackPhase, ThePhaseRunsOnWhenTheBattleIsWonMeanwhile) {
    for (BattlePhase end : {BattlePhase::clear, BattlePhase::bossbrake}) {
        PhaseFixture f;
        f.fighter(UnitType::player, 1, 2, 10, 9);
        f.fighter(UnitType::enemy, 1, 2, 9, 5);
        f.fighter(UnitType::player, 2, 3, 10, 1);
        // Gives player2, the last to act, an opponent; with an empty range it never acts itself.
        f.fighter(UnitType::enemy, 2, 3, 9, 0, kStrikeAll, 1e9)->range = {};
        f.script(kStrikeAll, [&f, end](BattleScreen& v, BattleUnit& u, ActionDone done) {
            f.ran.push_back(nameOf(u));
            static_cast<ModeGame&>(v).state().phase = end;
            done();
            return true;
        });
        // The loop in phase() stops as soon as player1 sets the end phase, so enemy1 and player2
        // act within the second it adds.
        f.phase();
        EXPECT_EQ(f.ran, (std::vector<std::string>{"player1", "enemy1", "player2"})) << end;
        // The closing turn change leaves the won state alone and does not put stay in its place.
        EXPECT_EQ(f.view->state().phase, end);
    }
}

// The acting unit removed during its own script: nothing more struck in its name, done once at
// its time, the next actor starts.
// Felled between its two strikes, the actor's script keeps its steps: a party unit, downed on
// its cell, still strikes the opponent in front at 300 ms; an enemy, gone from the field, finds
// nobody in range any more. The action ends once, with done at its time, and the next goes on.
TEST(AttackPhase, AnActorFallingInItsOwnScriptKeepsItsStepsAndEndsItsActionOnce) {
    for (const UnitType type : {UnitType::enemy, UnitType::player}) {
        PhaseFixture f;
        const bool enemy = type == UnitType::enemy;
        UnitPtr actor = f.fighter(type, 1, 2, enemy ? 9 : 10, 9, kLate);
        UnitPtr victim =
            f.fighter(enemy ? UnitType::player : UnitType::enemy, 1, 2, enemy ? 10 : 9, 5);
        // The victim only takes blows, so any change in its hp comes from the actor and it adds
        // nothing to the log.
        victim->range = {};
        // Shows that the phase goes on after the fall, and leaves the party a living unit when the
        // actor is player1.
        UnitPtr next = f.fighter(UnitType::player, 2, 4, 10, 1);
        f.fighter(UnitType::enemy, 2, 4, 9, 1, kStrikeAll, 1e9)->range = {};
        // Started by hand because the blow has to land in the middle of the action, where phase()
        // gives no chance to step in.
        f.view->state().phase = BattlePhase::attackplayer;
        f.view->attackPhase().attackFunc(UnitType::player);
        // Lies between the strikes at 100 and 300 ms, so exactly one has landed when the actor is
        // felled.
        f.ms(200);
        const double hpAfterFirst = victim->hp;
        EXPECT_LT(hpAfterFirst, 1000) << type;
        f.view->damageFunc(actor, attackRecord(1e9), 1e9, 0, "noavoid");
        EXPECT_FALSE(actor->living()) << type;
        // Long enough for the strike at 300 ms, done at 400 ms, the next actor's script and the
        // closing delay.
        f.ms(3000);
        if (enemy) {
            EXPECT_EQ(victim->hp, hpAfterFirst) << type;
        } else {
            EXPECT_LT(victim->hp, hpAfterFirst) << type;
        }
        // player2 uses the kStrikeAll script, which does not count, so the one done is the felled
        // actor's.
        EXPECT_EQ(f.doneCalls, 1) << type;
        EXPECT_EQ(f.ran, (std::vector<std::string>{std::string(to_string(type)) + "1", "player2"}))
            << type;
        EXPECT_EQ(f.view->state().phase, BattlePhase::stay) << type;
    }
}

TEST(AttackPhase, AShotThatWentWithItsUnitEndsTheScriptOnTheNextFrame) {
    PhaseFixture f;
    UnitPtr actor = f.fighter(UnitType::player, 1, 2, 10, 9, 6);
    f.fighter(UnitType::enemy, 1, 2, 9, 5)->range = {};
    // Keeps a party unit alive once the shooter is gone, and with its empty range it has no action
    // of its own.
    f.fighter(UnitType::player, 2, 5, 10, 1)->range = {};
    int done = 0;
    double doneAt = 0;
    f.script(6, [&](BattleScreen& v, BattleUnit& u, ActionDone d) {
        auto shot = u.newRect(0, 0, 4, 4);
        // The script's done hangs on this callback alone. If a shot that vanished with its unit
        // did not call it, the action would stay open.
        v.shots().linearMovement(u, shot, 1, 2000, 0, 1, "avoid",
                                 [&, d](const platform::ObjectPtr&) {
                                     ++done;
                                     doneAt = f.fixture.p().clock().nowMs();
                                     d();
                                 });
        return true;
    });
    f.view->attackPhase().attackFunc(UnitType::player);
    f.ms(100);
    const double removedAt = f.fixture.p().clock().nowMs();
    f.view->removeFromField(actor, "test");
    f.ms(200);
    EXPECT_EQ(done, 1);
    // At 60 frames a second a frame lasts about 16.7 ms, so 20 ms allows one frame and not two.
    // doneAt stays 0 without a done, which would pass here; the count above rules that out.
    EXPECT_LE(doneAt - removedAt, 20);
    f.ms(1000);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
}

TEST(AttackPhase, MovingUnitsOffTheDisplayDoNotHoldThePhase) {
    PhaseFixture f;
    f.fighter(UnitType::player, 1, 2, 10, 9);
    UnitPtr gone = f.fighter(UnitType::enemy, 1, 2, 9, 5);
    gone->move = true;
    gone->removeSelf();  // still listed, no longer shown
    // A phase that waited for the unit's move flag to clear would run into the 30-second limit of
    // phase() instead.
    EXPECT_LT(f.phase(), 1000);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
}

#ifdef NDEBUG
// The silent script stands for a body that forgets its done: the phase logs the case, ends the
// action and lets enemy1 act as usual.
TEST(AttackPhase, AnActionWhoseDoneNeverComesIsEndedAfterTenSeconds) {
    PhaseFixture f;
    LogCapture log;
    f.fighter(UnitType::player, 1, 2, 10, 9, kSilent);
    f.fighter(UnitType::enemy, 1, 2, 9, 5);
    const double took = f.phase();
    EXPECT_GE(took, kActionLimitMs);
    // The two seconds on top leave room for enemy1's action and the closing delay.
    EXPECT_LT(took, kActionLimitMs + 2000);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"player1", "enemy1"}));
    EXPECT_TRUE(log.contains("did not end"));
}

TEST(AttackPhase, ASecondDoneOfAScriptIsIgnored) {
    PhaseFixture f;
    LogCapture log;
    // If the second done counted too, the phase would step on twice and an actor would be skipped
    // or started again. The log of three names, each once and in order of speed, shows that it
    // does not.
    f.script(7, [&f](BattleScreen&, BattleUnit& u, ActionDone done) {
        f.ran.push_back(nameOf(u));
        done();
        done();
        return true;
    });
    f.fighter(UnitType::player, 1, 2, 10, 9, 7);
    f.fighter(UnitType::enemy, 1, 2, 9, 5);
    f.fighter(UnitType::player, 2, 4, 10, 1);
    f.fighter(UnitType::enemy, 2, 4, 9, 0, kStrikeAll, 1e9)->range = {};
    f.phase();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"player1", "enemy1", "player2"}));
    EXPECT_TRUE(log.contains("called done again"));
}
#endif

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The first id listed for the kind; the list must not be empty, as front() has no value to give
// then.
int skillOf(const std::string& kind) {
    return getSkillData(kind).ids.front();
}

// Movement skills scan from where the action began; the script's range from where the unit
// landed; after-attack skills follow done; support goes to the allies in the skill's range.
TEST(AttackPhase, SkillStagesAroundTheScript) {
    PhaseFixture f;
    UnitPtr actor = f.fighter(UnitType::player, 1, 2, 10, 9);
    // skill1 goes with skillRange[1] and skill2 with skillRange[2]. The offset (2, -3) from (2,
    // 10) is (4, 7), where the enemy stands; from the landing cell (4, 8) it would be (6, 5), an
    // empty cell.
    actor->skill1 = skillOf("Rush");
    actor->skillRange[1] = RangeCells{};
    actor->skillRange[1]->set(2, -3, true);  // the far enemy, seen from the start cell only
    actor->skill2 = skillOf("Withdrawal");
    actor->skillRange[2] = RangeCells{};
    f.fighter(UnitType::enemy, 1, 4, 7, 1, kStrikeAll, 1e9)->range = {};
    f.fighter(UnitType::player, 2, 5, 10, 1)->range = {};
    std::vector<std::string> calls;
    ModeGame& v = *f.view;
    f.parts.skills->attackFrontAnswer = [&](const UnitPtr& u, const UnitList& targets,
                                            const std::string& kind, std::function<void()> done,
                                            std::optional<int> no) {
        calls.push_back(kind + " " + std::to_string(targets.size()) + " " +
                        (no ? std::to_string(*no) : "-"));
        // The cells and the unit's position are changed together, or the range lookup and the grid
        // would disagree. From (4, 8) the script's own reach is (4, 7), so the enemy is now in
        // front.
        if (kind == "Rush") {
            // Lands in front of its target: (4, 8).
            v.cell(2, 10)->obj = nullptr;
            u->x = v.cell(4, 8)->x;
            u->y = v.cell(4, 8)->y;
            v.cell(4, 8)->obj = u;
        }
        done();
        done();  // a second call changes nothing
    };
    f.phase();
    // Rush finds its one target and comes without a skill number; Withdrawal, with an empty range,
    // is still called with no targets and carries its id.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Rush 1 -", "Withdrawal 0 " + std::to_string(skillOf("Withdrawal"))}));
    EXPECT_EQ(f.ran, (std::vector<std::string>{"player1"}));
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
}

TEST(AttackPhase, SupportReachesTheLivingAlliesInTheSkillsRange) {
    PhaseFixture f;
    UnitPtr actor = f.fighter(UnitType::enemy, 1, 2, 5, 9);
    // With no attack to make, the actor still gives its support.
    actor->range = {};
    actor->skill1 = skillOf("AttackSupport");
    actor->skillRange[1] = RangeCells{};
    // The cells cover columns 1, 3 and 4 of row 5: a living ally, a fallen one and a party unit.
    // Only the first of them may receive the support.
    for (int dx : {-1, 1, 2}) actor->skillRange[1]->set(dx, 0, true);
    f.fighter(UnitType::enemy, 2, 1, 5, 1)->range = {};
    f.fighter(UnitType::enemy, 3, 3, 5, 1, kStrikeAll, 0)->range = {};  // fallen
    f.fighter(UnitType::player, 1, 4, 5, 1)->range = {};                // not its side
    std::vector<std::string> sent;
    // Records what is sent instead of applying it, and checks that giver and skill number come
    // through unchanged.
    f.parts.skills->sendAnswer = [&](const UnitPtr& target, const std::string& kind,
                                     const UnitPtr& giver, int no) {
        EXPECT_EQ(giver, actor);
        EXPECT_EQ(no, skillOf("AttackSupport"));
        sent.push_back(kind + " " + nameOf(*target));
    };
    f.phase();
    EXPECT_EQ(sent, (std::vector<std::string>{"AttackSupport enemy2"}));
}

}  // namespace
}  // namespace game::testing
