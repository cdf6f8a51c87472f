/*
 * Checks the life of the short animations shown on a unit. Most kinds are a group inside the unit,
 * remembered in a field of that unit, so a new cue can find and remove the old one of its kind.
 * Misses work differently: they go into the shared effect layer and may overlap. The tests start a
 * cue, let time pass and then look at the groups left over and at their alpha, scale and rotation.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/strike_fixture.h"

namespace game::testing {
namespace {

using Cue = void (EffectCues::*)(const UnitPtr&);
using Field = std::shared_ptr<platform::Group> BattleUnit::*;

// Pairs the method that starts a cue with the unit's field that holds its group, so one loop can
// run the same checks on each kind. lengthMs is the time after which the group must be gone.
struct Kind {
    const char* name;
    Cue cue;
    Field field;
    double lengthMs;
};
const Kind kKinds[] = {
    {"heal", &EffectCues::healEffect, &BattleUnit::healEffect, 1000},
    {"support", &EffectCues::supportEffect, &BattleUnit::supportEffect, 1000},
    {"support skill", &EffectCues::supportSkillEffect, &BattleUnit::supportSkillEffect, 500},
    {"skill", &EffectCues::skillEffect, &BattleUnit::skillEffect, 600},
};

TEST(EffectCues, ASecondCueOfAKindReplacesTheFirstAndThenGoes) {
    for (const Kind& k : kKinds) {
        StrikeFixture f;
        UnitPtr u = f.unit(UnitType::player, 1, 3, 10);
        const int before = u->numChildren();
        (f.view->cues().*k.cue)(u);
        auto first = (*u).*k.field;
        ASSERT_TRUE(first) << k.name;
        f.ms(100);
        (f.view->cues().*k.cue)(u);
        EXPECT_FALSE(first->exists()) << k.name;
        // One more child than before, not two: the second cue took the place of the first.
        EXPECT_EQ(u->numChildren(), before + 1) << k.name;
        // Counted from the second cue, with 50 ms to spare.
        f.ms(k.lengthMs + 50);
        EXPECT_EQ(u->numChildren(), before) << k.name;
    }
}

// Unlike the kinds above, a finished shield is not removed. It stays as an invisible group until
// the next shield cue takes it away.
TEST(EffectCues, TheShieldStaysHiddenUntilTheNextShieldReplacesIt) {
    StrikeFixture f;
    UnitPtr u = f.unit(UnitType::player, 1, 3, 10);
    f.view->cues().shieldSkillEffect(u);
    auto first = u->shieldSkillEffect;
    f.ms(600);
    ASSERT_TRUE(first->exists());
    EXPECT_DOUBLE_EQ(first->child(1)->alpha, 0);
    EXPECT_DOUBLE_EQ(first->child(1)->xScale, 0.5);
    f.view->cues().shieldSkillEffect(u);
    EXPECT_FALSE(first->exists());
}

TEST(EffectCues, KindsPlayTogetherAndAUnitRemovedStopsThem) {
    StrikeFixture f;
    UnitPtr u = f.unit(UnitType::player, 1, 3, 10);
    f.view->cues().healEffect(u);
    f.view->cues().skillEffect(u);
    f.ms(100);
    EXPECT_TRUE(u->healEffect->exists());
    EXPECT_TRUE(u->skillEffect->exists());
    // The heal's particles come from our own description.
    bool emitter = false;
    for (const auto& c : u->healEffect->children())
        emitter = emitter || c->kind() == platform::DisplayKind::Emitter;
    EXPECT_TRUE(emitter);
    // Removing the unit takes its cues along while parts of them are still waiting to start.
    u->removeSelf();
    f.ms(1200);  // the later sparkle bursts find nothing to draw in
    EXPECT_FALSE(u->healEffect->exists());
    EXPECT_EQ(u->healEffect->numChildren(), 0);
}

// The whole support cue, its particles with the blades, fades in, turns and grows as one.
TEST(EffectCues, TheSupportCueTurnsGrowsAndFadesAsOneWithItsParticles) {
    StrikeFixture f;
    UnitPtr u = f.unit(UnitType::player, 1, 3, 10);
    f.view->cues().supportEffect(u);
    const auto cue = u->supportEffect;
    ASSERT_TRUE(cue);
    bool emitterInCue = false;
    for (const auto& c : cue->children())
        emitterInCue = emitterInCue || c->kind() == platform::DisplayKind::Emitter;
    EXPECT_TRUE(emitterInCue);
    EXPECT_DOUBLE_EQ(cue->alpha, 0);
    EXPECT_DOUBLE_EQ(cue->xScale, 0.1);
    EXPECT_DOUBLE_EQ(cue->rotation, 90);
    f.ms(400);
    EXPECT_GT(cue->alpha, 0.5);
    // After 400 ms the turn from 90 to 180 is half done, at 135. The scale is halfway too: 0.1
    // plus half of 0.7 is 0.45.
    EXPECT_NEAR(cue->rotation, 135, 5);
    EXPECT_NEAR(cue->xScale, 0.45, 0.05);
    f.ms(450);
    EXPECT_NEAR(cue->alpha, 0, 1e-9);
    EXPECT_NEAR(cue->rotation, 180, 1e-9);
    EXPECT_NEAR(cue->yScale, 0.8, 1e-9);
}

TEST(EffectCues, MissesRiseInTheEffectLayerAndOverlap) {
    StrikeFixture f;
    UnitPtr u = f.unit(UnitType::enemy, 1, 3, 6);
    f.view->cues().missEffect(u);
    f.view->cues().missEffect(u);
    // No unit field remembers a miss, so the second one does not replace the first.
    ASSERT_EQ(f.view->layers().effectGroup->numChildren(), 2);
    f.ms(250);
    // y grows downwards, so a smaller y means the miss has risen above the unit.
    EXPECT_LT(f.view->layers().effectGroup->child(1)->y, u->y);
    f.ms(300);
    EXPECT_EQ(f.view->layers().effectGroup->numChildren(), 0);
}

}  // namespace
}  // namespace game::testing
