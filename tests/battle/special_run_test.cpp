#include "data/special/special_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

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

    explicit Hand(UnitType type) {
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
        Hand hand(UnitType::player);
        c.start(hand.fire());
        hand.h.ms(1200);
        EXPECT_EQ(hand.calls, 1) << c.what;
        ASSERT_TRUE(hand.at) << c.what;
        EXPECT_NEAR(*hand.at, c.doneAt, 20) << c.what;
    }
}

TEST(SpecialRun, ARemovedUserDealsNothingMoreAndIsDoneOnTheNextFrame) {
    Hand hand(UnitType::enemy);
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

// A user in the middle of a 14-row field: opponents in the two rows ahead and up its column,
// allies beside and behind it. An enemy user stands on the field turned half a turn.
struct Crowd {
    explicit Crowd(UnitType side) : h(14), enemy(side == UnitType::enemy) {
        const UnitType foe = enemy ? UnitType::player : UnitType::enemy;
        user = put(side, 1, 3, 8);
        int i = 10;
        for (int col = 1; col <= 6; ++col)
            for (int row : {5, 6}) put(foe, i++, col, row, kSturdy);
        for (int row : {2, 3, 4}) put(foe, i++, 3, row, kSturdy);
        for (const CellPos c : {CellPos{2, 8}, CellPos{4, 8}, CellPos{3, 9}})
            put(side, i++, c.col, c.row, kSturdy);
    }
    UnitPtr put(UnitType type, int index, int col, int row, double hp = 100) {
        return enemy ? h.unit(type, index, 7 - col, 15 - row, hp)
                     : h.unit(type, index, col, row, hp);
    }
    static constexpr double kSturdy = 1e7;
    SpecialHarness h;
    bool enemy;
    UnitPtr user;
};

// Felled by a real blow early or late in its effect (a party user downed on its cell,
// an enemy user gone), every special is done exactly once on the next frame, deals nothing
// after that and leaves no sprite behind.
TEST(SpecialRun, EverySpecialIsDoneOnceWhenItsUserFallsToABlowMidEffect) {
    constexpr double kFrame = 1000.0 / 60;
    for (const SpecialFileEntry& e : specialFileTable()) {
        const SpecialFile file = e.file == "_13" ? SpecialFile(std::string(e.file))
                                                 : SpecialFile(std::stoi(std::string(e.file)));
        const int special = specialWithFile(file);
        ASSERT_GE(special, 0) << e.file;
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            Crowd whole(side);
            const SpecialRunRecord full = whole.h.run(special, *whole.user);
            ASSERT_TRUE(full.found) << e.file;
            ASSERT_EQ(full.doneCalls, 1) << e.file << " " << side;
            for (const double part : {0.25, 0.75}) {
                const double fellAt = std::max(kFrame, *full.doneAtMs * part);
                SCOPED_TRACE("file " + std::string(e.file) + " " + to_string(side) + " felled at " +
                             std::to_string(fellAt) + " of " + std::to_string(*full.doneAtMs));
                Crowd c(side);
                std::optional<std::size_t> opsAtFall;
                double felledAt = 0;
                const double settle = *full.doneAtMs + 1500;  // every effect has gone by then
                const SpecialRunRecord r = c.h.run(special, *c.user, 8000, settle, [&](double t) {
                    if (opsAtFall || t < fellAt) return;
                    felledAt = t;
                    c.h.view->damageFunc(c.user, attackRecord(1e9), 1e9, 0, "noavoid");
                    opsAtFall = c.h.battle().ops.size();
                });
                if (!opsAtFall) continue;  // done came before the blow
                EXPECT_EQ(r.doneCalls, 1);
                EXPECT_LE(r.doneAtMs.value_or(1e9), felledAt + 2 * kFrame);
                // Shots in flight may still strike on the frame that ends the firing.
                for (std::size_t i = *opsAtFall; i < r.ops.size(); ++i)
                    EXPECT_LE(r.ops[i].atMs, r.doneAtMs.value_or(0) + 1e-6) << r.ops[i].kind;
                // The downed marker and the state icons' group belong to the unit.
                for (const auto& sprite : r.sprites)
                    EXPECT_TRUE(sprite == c.user->deadImage || sprite == c.user->abtGroup ||
                                !sprite->exists());
            }
        }
    }
}

TEST(SpecialRun, TheFlashVeilCoversTheStageAndGoesAtItsTime) {
    Hand hand(UnitType::player);
    hand.h.view->layers().mapBaseGroup->y = -102;
    const SpecialFiring f = hand.fire();
    auto veil = f.usualVeil(50, 35, 50, 150, 2000);
    EXPECT_EQ(veil->parent(), hand.h.view->layers().frontEffectGroup.get());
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
