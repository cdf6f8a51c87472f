#include "data/special/special_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "battle/special_harness.h"

namespace game::testing {
namespace {

// A firing started by hand on the harness's field, its done counted with the time it came.
struct Hand {
    SpecialHarness h;
    UnitPtr user;
    int calls = 0;
    std::optional<double> at;
    double start = 0;

    explicit Hand(const char* type) {
        user = h.unit(type, 1, 3, 5);
        user->special = specialWithFile(1);
        start = h.fixture.p().clock().nowMs();
    }
    SpecialFiring fire() {
        return SpecialFiring(*h.view, *user, [this] {
            if (++calls == 1) at = h.fixture.p().clock().nowMs() - start;
        });
    }
};

TEST(SpecialRun, OffsetsTurnWithTheSideAndOnceAnimationsEndAfterOneMoreFrame) {
    EXPECT_EQ(turned({1, -2}, 1).x, 1);
    EXPECT_EQ(turned({1, -2}, -1).x, -1);
    EXPECT_EQ(turned({1, -2}, -1).y, 2);
    EXPECT_NEAR(animEndMs(10, 3), 550, 1e-9);
    EXPECT_NEAR(animEndMs(12, 4), 866.67, 0.01);
    EXPECT_EQ(specialFrames("dark1", 0, 9).front(), "image/document/special/dark1/0.png");
    EXPECT_EQ(weaponFrames("gas", 1, 12).back(), "image/document/weapon/gas_12.png");
}

TEST(SpecialRun, ACompletionSchemeAndAnyLateCallGiveOneDone) {
    struct Case {
        const char* what;
        void (*start)(const SpecialFiring& f);
        double doneAt;
    };
    const Case cases[] = {
        {"shots all ending in one frame",
         [](const SpecialFiring& f) {
             auto count = f.shots(3);
             f.at(300, [count] {
                 for (int i = 0; i < 3; ++i) count->end();
                 count->end();  // a stray end after zero
             });
         },
         300},
        {"no shots at all", [](const SpecialFiring& f) { f.shots(0); }, 0},
        {"the end of the last effect, then the whole-length delay",
         [](const SpecialFiring& f) {
             f.at(200, f.finisher());
             f.finishAfter(500);
         },
         200},
    };
    for (const Case& c : cases) {
        Hand hand("player");
        c.start(hand.fire());
        hand.h.ms(1200);
        EXPECT_EQ(hand.calls, 1) << c.what;
        ASSERT_TRUE(hand.at) << c.what;
        EXPECT_NEAR(*hand.at, c.doneAt, 20) << c.what;
    }
}

TEST(SpecialRun, ARemovedUserDealsNothingMoreAndIsDoneOnTheNextFrame) {
    Hand hand("enemy");
    UnitPtr foe = hand.h.party(1, 3, 7);
    const SpecialFiring f = hand.fire();
    f.shots(2);  // two shots that will never report
    f.dealAt(600, [f, foe] { f.strike(foe); });
    hand.h.ms(100);
    hand.h.view->removeFromField(hand.user, "killed in the test");
    const double removedAt = hand.h.fixture.p().clock().nowMs() - hand.start;
    hand.h.ms(1000);
    f.heal(foe, 10);
    f.strike(foe);
    EXPECT_EQ(hand.calls, 1);
    ASSERT_TRUE(hand.at);
    EXPECT_LE(*hand.at - removedAt, 40);
    EXPECT_TRUE(hand.h.battle().ops.empty());
}

TEST(SpecialRun, TheFlashVeilCoversTheStageAndGoesAtItsTime) {
    Hand hand("player");
    hand.h.view->mapBaseGroup->y = -102;
    const SpecialFiring f = hand.fire();
    auto veil = f.usualVeil(50, 35, 50, 150, 2000);
    EXPECT_EQ(veil->parent(), hand.h.view->frontEffectGroup.get());
    EXPECT_DOUBLE_EQ(veil->x, 160);
    EXPECT_DOUBLE_EQ(veil->y, 342);
    EXPECT_DOUBLE_EQ(veil->width(), 420);
    EXPECT_DOUBLE_EQ(veil->height(), 580);
    EXPECT_DOUBLE_EQ(veil->alpha, 0);
    hand.h.ms(400);
    EXPECT_NEAR(veil->alpha, 1, 0.05);
    hand.h.ms(700);
    EXPECT_TRUE(veil->exists());
    hand.h.ms(1000);
    EXPECT_FALSE(veil->exists());
}

}  // namespace
}  // namespace game::testing
