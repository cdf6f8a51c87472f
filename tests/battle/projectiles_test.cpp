/*
 * Fires shots, trails and particles on a small battle field and checks what they strike, when they
 * end and what they leave behind. Shots start from the unit that ShotFixture puts on (3, 10); its
 * fly method launches one, steps the frames until the end callback comes and turns the strikes
 * recorded by the view into names. Trails and particles have no end callback, so their tests count
 * the children of effectGroup, first while the sprite lives and again after it is removed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"

namespace game::testing {
namespace {

// Angles are in radians and y grows downwards, so a negative quarter turn leads to lower rows
// while x stays the same.
constexpr double kUp = -M_PI / 2;

struct Flight {
    // Must end up as exactly 1: 0 means the flight never finished, 2 that it finished twice.
    int ends = 0;
    bool shownAtEnd = false;          // removed only after onEnd
    std::vector<std::string> struck;  // "type_index" in order
    // Keeps the object alive after its removal, so that tests can still read exists() and vars.
    platform::ObjectPtr shot;
};

// A party unit on (3, 10) shoots up its column.
class ShotFixture : public BattleFixture {
  public:
    ShotFixture() {
        openMap(14);
        shooter = put(UnitType::player, 1, 3, 10);
        // A fraction on purpose: the attribute flight is expected to strike with 13, which shows
        // that it rounds up and not to the nearest number.
        shooter->attack = 12.2;
        // Differs from the attribute 5 handed to fly, so a strike shows which of the two was used.
        shooter->atb = 3;
    }
    // Flies one shot to its end and reports it. With atb set it takes the attribute flight,
    // otherwise the plain one. The midway callback runs once, after the fourth frame, to change
    // the field while the shot is in the air.
    Flight fly(int pierce, double distance, double step = 10, std::optional<int> atb = {},
               const std::function<void()>& midway = nullptr) {
        Flight out;
        out.shot = shooter->newRect(0, 0, 4, 4);
        const auto onEnd = [&out](const platform::ObjectPtr& s) {
            ++out.ends;
            out.shownAtEnd = s->exists();
        };
        // Remembers where this flight's strikes begin, so those of an earlier flight on the same
        // view are left out.
        const std::size_t before = view.recordedStrikes.size();
        if (atb) {
            view.shots().linearMovementAtb(*shooter, out.shot, pierce, distance, kUp, step, "avoid",
                                           *atb, onEnd);
        } else {
            view.shots().linearMovement(*shooter, out.shot, pierce, distance, kUp, step, "avoid",
                                        onEnd);
        }
        // The limit of 200 frames keeps a shot that never ends from hanging the test; ends then
        // stays 0 and the caller's check fails.
        for (int i = 0; i < 200 && out.ends == 0; ++i) {
            fixture.frames(1);
            if (i == 3 && midway) midway();
        }
        // Runs on past the end, so that a second onEnd or a late strike would be noticed.
        fixture.frames(30);
        for (std::size_t i = before; i < view.recordedStrikes.size(); ++i) {
            const StrikeCall& c = view.recordedStrikes[i];
            out.struck.push_back(std::string(to_string(c.target->type)) + "_" +
                                 std::to_string(c.target->index));
        }
        return out;
    }
    UnitPtr shooter;
};

struct ShotCase {
    const char* what;
    std::function<void(ShotFixture&)> setUp;
    int pierce;
    // Counted in rows of 51: a distance of 51 * 6 from row 10 reaches row 4, beyond the targets
    // placed in these cases.
    double distance;
    double step;
    std::vector<std::string> struck;
};

TEST(Shots, StrikeWhatTheyPassOverUpToTheirPierce) {
    const ShotCase cases[] = {
        {"pierce 1 stops on the first of two",
         [](ShotFixture& f) {
             f.put(UnitType::enemy, 1, 3, 8);
             f.put(UnitType::enemy, 2, 3, 6);
         },
         1,
         51 * 6,
         10,
         {"enemy_1"}},
        {"pierce 2 strikes both",
         [](ShotFixture& f) {
             f.put(UnitType::enemy, 1, 3, 8);
             f.put(UnitType::enemy, 2, 3, 6);
         },
         2,
         51 * 6,
         10,
         {"enemy_1", "enemy_2"}},
        {"a boss over two rows of its body once",
         [](ShotFixture& f) { f.putBoss(1, 3, 8); },
         3,
         51 * 6,
         10,
         {"boss_1"}},
        {"nobody on the way", [](ShotFixture&) {}, 1, 51 * 6, 10, {}},
        {"through an ally, stopped by a block",
         [](ShotFixture& f) {
             // The ally is neither struck nor uses up the pierce. The block does use it, which
             // shields the enemy behind it.
             f.put(UnitType::player, 2, 3, 9);
             f.put(UnitType::block, 1, 3, 7);
             f.put(UnitType::enemy, 1, 3, 6);
         },
         1,
         51 * 6,
         10,
         {"block_1"}},
        {"a moving unit uses the hit",
         [](ShotFixture& f) {
             f.put(UnitType::enemy, 1, 3, 8)->move = true;
             f.put(UnitType::enemy, 2, 3, 6);
         },
         1,
         51 * 6,
         10,
         {"enemy_1"}},
        {"a downed opponent is passed over",
         [](ShotFixture& f) {
             // A unit without hp does not use up the pierce either, so the single hit is left for
             // the second enemy.
             f.put(UnitType::enemy, 1, 3, 8)->hp = 0;
             f.put(UnitType::enemy, 2, 3, 6);
         },
         1,
         51 * 6,
         10,
         {"enemy_2"}},
        {"distance 0 checks the one cell a step reaches",
         [](ShotFixture& f) {
             // One step of 51 leads from row 10 to row 9 and the flight ends there. Pierce 5 makes
             // sure that the distance, not the pierce, spares the enemy on row 8.
             f.put(UnitType::enemy, 1, 3, 9);
             f.put(UnitType::enemy, 2, 3, 8);
         },
         5,
         0,
         51,
         {"enemy_1"}},
        {"the distance ends before the second",
         [](ShotFixture& f) {
             // Two rows of flight end on row 8, one short of the second enemy on row 7.
             f.put(UnitType::enemy, 1, 3, 9);
             f.put(UnitType::enemy, 2, 3, 7);
         },
         5,
         51 * 2,
         10,
         {"enemy_1"}},
    };
    for (const ShotCase& c : cases) {
        ShotFixture f;
        c.setUp(f);
        const Flight fl = f.fly(c.pierce, c.distance, c.step);
        EXPECT_EQ(fl.struck, c.struck) << c.what;
        EXPECT_EQ(fl.ends, 1) << c.what;
        EXPECT_TRUE(fl.shownAtEnd) << c.what;
        EXPECT_FALSE(fl.shot->exists()) << c.what;
        EXPECT_EQ(fl.shot->vars["masterY"], f.shooter->y) << c.what;
        // The shot keeps one entry for each target it has struck.
        EXPECT_EQ(fl.shot->vars["hitIndex"].size(), c.struck.size()) << c.what;
    }
}

TEST(Shots, TheAttributeFlightStrikesWithTheRoundedAttackAndTheGivenAttribute) {
    ShotFixture f;
    f.put(UnitType::enemy, 1, 3, 8);
    f.fly(1, 200, 10, 5);
    ASSERT_EQ(f.view.recordedStrikes.size(), 1u);
    EXPECT_EQ(f.view.recordedStrikes[0].power, 13);
    EXPECT_EQ(f.view.recordedStrikes[0].atb, 5);
}

// A shooter downed mid-flight (still on its cell) keeps its shot flying and striking; one that
// left the field took the shot with its group. Either way the shot ends once.
TEST(Shots, AShooterThatFallsStillStrikesOneThatLeftTookItsShotAndEachEndsOnce) {
    struct Case {
        const char* what;
        std::function<void(ShotFixture&)> fall;
        std::vector<std::string> struck;
    };
    const Case cases[] = {
        {"downed", [](ShotFixture& f) { f.shooter->hp = 0; }, {"enemy_1"}},
        {"left", [](ShotFixture& f) { f.shooter->removeSelf(); }, {}},
    };
    for (const Case& c : cases) {
        ShotFixture f;
        // Five rows away and approached with a step of 5 instead of 10, so the shooter falls well
        // before the shot arrives.
        f.put(UnitType::enemy, 1, 3, 5);
        const Flight fl = f.fly(1, 51 * 8, 5, {}, [&] { c.fall(f); });
        EXPECT_EQ(fl.struck, c.struck) << c.what;
        EXPECT_EQ(fl.ends, 1) << c.what;
    }
}

// The sprite lies in the same group as its copies and must be left out of the count.
int copiesIn(const platform::Group& g, const platform::ObjectPtr& besides) {
    int n = 0;
    for (const auto& c : g.children())
        if (c != besides) ++n;
    return n;
}

TEST(Trails, CopiesStopWithTheirSpriteAndFadeAway) {
    BattleFixture f;
    f.openMap(10);
    auto sprite = f.view.layers().effectGroup->newRect(100, 100, 5, 5);
    sprite->rotation = 30;
    platform::TweenParams fade;
    fade.props = {{"alpha", 0}};
    fade.time = 200;
    f.view.shots().setLocus(*f.view.layers().effectGroup, sprite, {"image/ui/white.png"}, 50,
                            {fade});
    f.fixture.frames(20);  // about 330 ms: six copies
    const int made = copiesIn(*f.view.layers().effectGroup, sprite);
    // A copy every 50 ms that fades for 200 ms means about four at a time. The bounds are wider,
    // so the exact frame times do not matter.
    EXPECT_GE(made, 2);
    EXPECT_LE(made, 6);
    for (const auto& c : f.view.layers().effectGroup->children()) {
        if (c == sprite) continue;
        // Copies take over the rotation the sprite had when they were made.
        EXPECT_EQ(c->rotation, 30);
    }
    sprite->removeSelf();
    // About 500 ms, longer than the 200 ms fade, so even the last copy has gone. A trail still
    // running would leave new ones.
    f.fixture.frames(30);
    EXPECT_EQ(f.view.layers().effectGroup->children().size(), 0u);
}

// The four spread values bound the drift from (100, 100): x ends between 104 and 106, y between 97
// and 99. The checks also accept the way there, hence 100 as the near limit on both axes.
TEST(Particles, DriftWithinTheirSpreadAndNeverTurnWithRotationZero) {
    BattleFixture f;
    f.openMap(10);
    auto sprite = f.view.layers().effectGroup->newRect(100, 100, 5, 5);
    f.view.shots().setParticle(*f.view.layers().effectGroup, sprite, {"image/ui/white.png"}, 20,
                               300, {4, 6, -3, -1}, 0, 0.5);
    std::vector<platform::ObjectPtr> seen;
    for (int i = 0; i < 12; ++i) {
        f.fixture.frames(1);
        for (const auto& c : f.view.layers().effectGroup->children()) {
            if (c == sprite) continue;
            EXPECT_EQ(c->rotation, 0);
            EXPECT_EQ(c->xScale, 0.5);
            EXPECT_GE(c->x, 100);
            EXPECT_LE(c->x, 106);
            EXPECT_LE(c->y, 100);
            EXPECT_GE(c->y, 97);
            seen.push_back(c);
        }
    }
    // Without this the test would pass even if no particle ever appeared, since the checks in the
    // loop would not run.
    EXPECT_FALSE(seen.empty());
    sprite->removeSelf();
    f.fixture.frames(30);
    EXPECT_EQ(f.view.layers().effectGroup->children().size(), 0u);
}

}  // namespace
}  // namespace game::testing
