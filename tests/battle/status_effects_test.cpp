/*
 * Covers the life of a unit's abnormal states: setting or refusing them, their icons, the
 * count-down, poison damage and the paralysis shake. A state is an Abnormality pair of turn and
 * plus, found by name through abnormalityOf, and {0, 0} means it is not active. The setters write
 * the pair and put an icon in abtGroup, while tickAbnormalities takes turns off and clears what
 * has ended. Several tests write the pair directly to start from a given state, which makes no
 * icon.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/framereel.h"
#include "screens/battle/status_effects.h"

namespace game::testing {
namespace {

// The pairs read {turn, plus}. An empty plus asks for the state's own default, such as 0.2 for
// poison or 100 for support.
struct SetCase {
    const char* what;
    const char* state;
    Abnormality before;
    int turns;
    std::optional<double> plus;
    bool applied;
    Abnormality after;
};

TEST(StatusEffects, EachStateKeepsItsOwnOverwriteRuleAndDefault) {
    // Confinement, paralysis and stranding compare turns, and an equal count is refused: 1 over 1
    // leaves stranded as it was. Poison and support compare plus, so 0.3 over {3, 0.1} gives {2,
    // 0.3} although a turn is lost, and support 100 over 100 is refused even with 5 turns against
    // 2. Poison in its last turn gives way even to a weaker one.
    const SetCase cases[] = {
        {"a longer confinement stays", "Confine", {3, 0}, 2, {}, false, {3, 0}},
        {"a confinement in its last turn is renewed", "Confine", {1, 0}, 2, {}, true, {2, 0}},
        {"paralysis longer", "Paralysis", {1, 0}, 3, {}, true, {3, 0}},
        {"paralysis shorter", "Paralysis", {4, 0}, 3, {}, false, {4, 0}},
        {"a weaker poison is refused", "Poison", {2, 0.3}, 3, 0.1, false, {2, 0.3}},
        {"a stronger poison shortens the state", "Poison", {3, 0.1}, 2, 0.3, true, {2, 0.3}},
        {"a weaker poison in the last turn", "Poison", {1, 0.3}, 3, 0.1, true, {3, 0.1}},
        {"poison's default share", "Poison", {0, 0}, 3, {}, true, {3, 0.2}},
        {"support's default bonus", "AttackSupport", {0, 0}, 2, {}, true, {2, 100}},
        {"a stronger support", "AttackSupport", {2, 100}, 1, 150, true, {1, 150}},
        {"an equal support", "AttackSupport", {2, 100}, 5, 100, false, {2, 100}},
        {"stranded longer over its last turn", "Stranded", {1, 0}, 5, {}, true, {5, 0}},
        {"stranded as long in its last turn", "Stranded", {1, 0}, 1, {}, false, {1, 0}},
    };
    for (const SetCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        auto unit = f.put(UnitType::enemy, 1, 2, 5);
        *unit->abnormalityOf(c.state) = c.before;
        // A refused call has to return false and also leave the old pair untouched, so both are
        // checked.
        EXPECT_EQ(f.view->states().setAbnormality(c.state, unit, c.turns, c.plus), c.applied)
            << c.what;
        EXPECT_EQ(*unit->abnormalityOf(c.state), c.after) << c.what;
    }
}

TEST(StatusEffects, GuardsBlocksAndGoneUnitsRefuseEveryState) {
    struct Guard {
        const char* state;
        int skill;  // one of the state's guard kind
    };
    const Guard guards[] = {{"Confine", 23}, {"Poison", 77}, {"Paralysis", 91}, {"Stranded", 95}};
    for (const Guard& g : guards) {
        ModeGameFixture f;
        f.openMap(14);
        auto unit = f.put(UnitType::player, 1, 2, 12);
        // The guard sits in the second skill slot and must count from there. It stops its own
        // state only.
        unit->skill2 = g.skill;
        EXPECT_FALSE(f.view->states().setAbnormality(g.state, unit, 3)) << g.state;
        EXPECT_EQ(unit->abnormalityOf(g.state)->turn, 0) << g.state;
        // Another state takes.
        const char* other = std::string(g.state) == "Confine" ? "Stranded" : "Confine";
        EXPECT_TRUE(f.view->states().setAbnormality(other, unit, 3)) << g.state;
    }
    ModeGameFixture f;
    f.openMap(14);
    auto block = f.put(UnitType::block, 1, 3, 5);
    auto gone = f.put(UnitType::enemy, 1, 4, 5);
    // The shared pointer keeps the removed unit alive as an object, so it can still be passed in
    // and must be refused.
    gone->removeSelf();
    for (const auto name : kAbnormalityList) {
        EXPECT_FALSE(f.view->states().setAbnormality(name, block, 2)) << name;
        EXPECT_FALSE(f.view->states().setAbnormality(name, gone, 2)) << name;
    }
    // A name outside the list is refused even on a unit that could take a state.
    EXPECT_FALSE(f.view->states().setAbnormality("Sleep", f.put(UnitType::enemy, 2, 5, 5), 2));
    // The group may not have been created at all, so null is tested before its children are read.
    EXPECT_TRUE(block->abtGroup == nullptr || block->abtGroup->children().empty());
}

TEST(StatusEffects, OneIconPerActiveStateInItsPlace) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 2, 12);
    f.view->states().setPoison(unit, 3, 0.1);
    // The stronger poison replaces the first one, icon included. With support added there are two
    // children, not three.
    f.view->states().setPoison(unit, 3, 0.3);
    f.view->states().setAttackSupport(unit, 2, std::nullopt);
    ASSERT_TRUE(unit->abtGroup);
    ASSERT_EQ(unit->abtGroup->children().size(), 2u);
    // Each state has a fixed slot in abnormalityImage: 0 confinement, 1 support, 2 poison, 3
    // paralysis.
    auto poison = std::dynamic_pointer_cast<FrameAnim>(unit->abnormalityImage[2]);
    auto support = std::dynamic_pointer_cast<FrameAnim>(unit->abnormalityImage[1]);
    ASSERT_TRUE(poison && support);
    EXPECT_EQ(poison->frameCount(), 7);
    EXPECT_EQ(poison->fps, 4);
    EXPECT_DOUBLE_EQ(poison->xScale, 0.5);
    EXPECT_DOUBLE_EQ(support->x, -15);
    EXPECT_DOUBLE_EQ(support->y, 8);
    // Paralysis plays its eleven frames twice as fast.
    f.view->states().setParalysis(unit, 2, std::nullopt);
    auto paralysis = std::dynamic_pointer_cast<FrameAnim>(unit->abnormalityImage[3]);
    ASSERT_TRUE(paralysis);
    EXPECT_EQ(paralysis->frameCount(), 11);
    EXPECT_EQ(paralysis->fps, 2);
}

TEST(StatusEffects, TheCountDownEndsStatesAndFadesTheirIcons) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 2, 12);
    auto fallen = f.put(UnitType::player, 2, 3, 12, 0);
    auto enemy = f.put(UnitType::enemy, 1, 2, 5);
    f.view->states().setConfine(unit, 2, std::nullopt);
    f.view->states().setStranded(enemy, 1, std::nullopt);
    fallen->abnormalityOf("Paralysis")->turn = 1;  // set without an icon
    // The slot is cleared as soon as the state ends, so this handle is needed to follow the icon
    // while it fades.
    auto icon = unit->abnormalityImage[0];
    // Confinement goes from 2 to 1, while the two states at 1 end. The unit with 0 hp is counted
    // down like the others.
    f.view->states().tickAbnormalities();
    EXPECT_EQ(unit->abnormalityOf("Confine")->turn, 1);
    EXPECT_EQ(*enemy->abnormalityOf("Stranded"), (Abnormality{0, 0}));
    EXPECT_EQ(fallen->abnormalityOf("Paralysis")->turn, 0);
    f.view->states().tickAbnormalities();
    EXPECT_EQ(unit->abnormalityOf("Confine")->turn, 0);
    EXPECT_EQ(unit->abnormalityImage[0], nullptr);
    ASSERT_TRUE(icon->exists());  // fading
    // Only after the fade does the icon leave abtGroup; until then it is still a child there.
    f.ms(520);
    EXPECT_FALSE(icon->exists());
    EXPECT_TRUE(unit->abtGroup->children().empty());
    EXPECT_TRUE(enemy->abtGroup->children().empty());
    // A new state after the end gets a fresh icon.
    EXPECT_TRUE(f.view->states().setConfine(unit, 1, std::nullopt));
    EXPECT_EQ(unit->abtGroup->children().size(), 1u);
}

TEST(StatusEffects, PoisonStrikesAtEachCountDownUnavoidablyAndOnlyStandingUnits) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 2, 12, 30);
    auto moving = f.put(UnitType::enemy, 1, 2, 5, 30);
    auto fallen = f.put(UnitType::enemy, 2, 3, 5, 0);
    fallen->maxhp = 30;
    for (const auto& u : {unit, moving, fallen}) u->abnormalityOf("Poison")->turn = 5;
    unit->abnormalityOf("Poison")->plus = 0.2;
    moving->abnormalityOf("Poison")->plus = 0.2;
    // A unit on the move is passed over by the poison strike, so its hp stays at 30.
    moving->move = true;
    unit->abnormalityOf("Confine")->turn = 4;
    f.view->states().tickAbnormalities();
    // The size is asserted first because the next line indexes the list. The strike's power is 0.2
    // of 30, which is 6, and takes hp from 30 to 24.
    ASSERT_EQ(f.view->recordedStrikes.size(), 1u);
    const StrikeCall& s = f.view->recordedStrikes[0];
    EXPECT_EQ(s.target, unit);
    EXPECT_EQ(s.power, 6.0);
    EXPECT_EQ(s.attacker->type, UnitType::none);
    EXPECT_EQ(s.mode, "noavoid");
    EXPECT_EQ(unit->hp, 24);
    EXPECT_EQ(moving->hp, 30);
    EXPECT_EQ(fallen->abnormalityOf("Poison")->turn, 4);  // counted down all the same
    // At 1 hp the count-down fells it, and its ended states stay ended.
    unit->hp = 1;
    // Confinement started at 4 and would stand at 2 after this second count-down, and poison at 3.
    // The fall clears them all to {0, 0}, and the count-down must not write its own values back.
    f.view->states().tickAbnormalities();
    EXPECT_LE(unit->hp, 0);
    for (const auto name : kAbnormalityList)
        EXPECT_EQ(*unit->abnormalityOf(name), (Abnormality{0, 0})) << name;
}

TEST(StatusEffects, TheParalysisShakeEndsOnTheCellCentreThenGoesOn) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 2, 12);
    const double x0 = unit->x;
    unit->x += 3;  // left off centre by an earlier push
    int done = 0;
    // The callback tells the caller that the shake is over. It must come once per call, which is
    // why done is counted rather than flagged.
    f.view->states().paralysisAction(unit, [&] { ++done; });
    f.ms(100);
    EXPECT_EQ(done, 0);
    EXPECT_NE(unit->x, x0 + 3);
    f.ms(260);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(unit->x, x0);
    // The boss shakes about the middle of its body.
    auto boss = f.put(UnitType::boss, 1, 3, 8);
    f.view->bossMapFunc("set", 3, 8, boss);
    // The boss stands half a grid right of and above its cell's centre. A shake that ended on the
    // cell centre, as for an ordinary unit, would shift it by kGrid / 2.
    boss->x = f.view->cell(3, 8)->x + kGrid / 2;
    boss->y = f.view->cell(3, 8)->y - kGrid / 2;
    const double bx = boss->x;
    f.view->states().paralysisAction(boss, [&] { ++done; });
    f.ms(400);
    EXPECT_DOUBLE_EQ(boss->x, bx);
    // A unit that goes meanwhile does not stop the attack phase.
    auto gone = f.put(UnitType::enemy, 1, 5, 5);
    // The callback still has to arrive after the unit is removed, bringing done to 3, or whatever
    // waits for it would hang.
    f.view->states().paralysisAction(gone, [&] { ++done; });
    gone->removeSelf();
    f.ms(400);
    EXPECT_EQ(done, 3);
}

TEST(StatusEffects, TheAttackPhaseCountsStatesDown) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 2, 12);
    f.view->states().setConfine(unit, 2, std::nullopt);
    // The phase change itself runs the count-down; tickAbnormalities is not called here. A turn of
    // 1 rather than 0 shows that it ran once before the phase settled in stay.
    f.view->turns().changeTurn(BattlePhase::attackplayer, 10);
    f.ms(100);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_EQ(unit->abnormalityOf("Confine")->turn, 1);
}

}  // namespace
}  // namespace game::testing
