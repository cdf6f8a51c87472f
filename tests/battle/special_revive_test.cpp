/*
 * Runs the two revive specials straight from the installed action scripts on a real battle field
 * and checks who comes back, with how much hp, and when done is reported. Each case builds a fresh
 * field, places a user with downed allies or entries in the enemy kill list, then calls the script
 * and steps frames until done has had time to repeat. Party cases read the result from the hp of
 * the units, enemy cases from what is left in the kill list.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/game.h"
#include "data/action_scripts.h"
#include "rules/script_catalogue.h"
#include "rules/special_data.h"

namespace game::testing {
namespace {

constexpr int kReviveOne = 6;  // special ids whose file is 6 and 7
constexpr int kReviveAll = 7;

// doneAtMs holds the time of the first done only and stays empty when none came, so tests assert
// it before reading it.
struct Outcome {
    int doneCalls = 0;
    std::optional<double> doneAtMs;
};

// The draw callback captures this, so a field must stay where it was built and not be copied or
// moved.
struct ReviveField {
    ModeGameFixture f;
    std::deque<long long> draws;

    ReviveField() {
        installActionScripts(f.fixture.game().scripts);
        f.openMap(10);
        // Queued draws are returned as they are, without clamping to the asked range; with the
        // queue empty the lower bound is the answer, so a test that sets no draws is still
        // deterministic.
        f.view->services().scriptDraw = [this](long long lo, long long) {
            if (draws.empty()) return lo;
            const long long v = draws.front();
            draws.pop_front();
            return v;
        };
    }

    // Writes hp directly instead of dealing damage, so the unit stays on its cell at 0 hp and none
    // of the screen's reactions to a blow run. The 100 given to put is the base of the hp expected
    // after a revive.
    UnitPtr downed(UnitType type, int index, int col, int row) {
        UnitPtr u = f.put(type, index, col, row, 100);
        u->hp = 0;
        return u;
    }

    // Steps frames until 1000 ms after the first done, or 6000 ms in all when none comes.
    Outcome run(int special, BattleUnit& unit,
                const std::function<void(double)>& atFrame = nullptr) {
        Outcome out;
        unit.special = special;
        const ActionScript* script =
            f.fixture.game().scripts.find(specialModuleName(getSpecialData(special).file));
        EXPECT_TRUE(script && script->func);
        // An ASSERT macro cannot be used in a function that returns a value, so a missing script
        // is reported above and leaves here with zero done calls.
        if (!script || !script->func) return out;
        platform::Clock& clock = f.fixture.p().clock();
        const double start = clock.nowMs();
        // Shared with the callback, so a done that arrives after run has returned still writes to
        // live memory.
        auto calls = std::make_shared<int>(0);
        auto at = std::make_shared<std::optional<double>>();
        EXPECT_TRUE(script->func(*f.view, unit, [calls, at, &clock, start] {
            if (++*calls == 1) *at = clock.nowMs() - start;
        }));
        while (clock.nowMs() - start < 6000) {
            // The extra second is there to catch a second done: with the first at 2000 ms,
            // stepping goes on until just past 3000.
            if (*at && clock.nowMs() - start > **at + 1000) break;
            f.frames(1);
            if (atFrame) atFrame(clock.nowMs() - start);
        }
        out.doneCalls = *calls;
        out.doneAtMs = *at;
        return out;
    }
};

TEST(ReviveSpecials, ThePartyReviveOneTakesTheFirstOrTheLastDownedAllyByTheDraw) {
    struct Case {
        const char* what;
        long long draw;  // 0: from the first of fellowAll
        bool firstRevived, lastRevived;
    };
    const Case cases[] = {
        {"from the first", 0, true, false},
        {"from the last", 1, false, true},
    };
    for (const Case& c : cases) {
        ReviveField r;
        UnitPtr user = r.f.put(UnitType::player, 1, 3, 8, 100);
        UnitPtr first = r.downed(UnitType::player, 2, 1, 8);  // column 1 comes first
        UnitPtr last = r.downed(UnitType::player, 3, 6, 8);
        r.draws = {c.draw};
        const Outcome o = r.run(kReviveOne, *user);
        const double rate = getSpecialData(kReviveOne).power;
        EXPECT_EQ(first->hp > 0, c.firstRevived) << c.what;
        EXPECT_EQ(last->hp > 0, c.lastRevived) << c.what;
        EXPECT_DOUBLE_EQ((c.firstRevived ? first : last)->hp, 100 * rate) << c.what;
        EXPECT_EQ(o.doneCalls, 1) << c.what;
        ASSERT_TRUE(o.doneAtMs) << c.what;
        EXPECT_GT(*o.doneAtMs, 500) << c.what << ": when the revive reports";
    }
}

TEST(ReviveSpecials, ThePartyReviveAllBringsEveryDownedAllyBackAndWaitsTwoSeconds) {
    ReviveField r;
    UnitPtr user = r.f.put(UnitType::player, 1, 3, 8, 100);
    UnitPtr a = r.downed(UnitType::player, 2, 1, 8);
    UnitPtr b = r.downed(UnitType::player, 3, 6, 8);
    const Outcome o = r.run(kReviveAll, *user);
    const double rate = getSpecialData(kReviveAll).power;
    EXPECT_DOUBLE_EQ(a->hp, 100 * rate);
    EXPECT_DOUBLE_EQ(b->hp, 100 * rate);
    EXPECT_EQ(o.doneCalls, 1);
    ASSERT_TRUE(o.doneAtMs);
    // Time moves in whole frames, so done may land slightly past the exact delay; the margin
    // allows for that.
    EXPECT_NEAR(*o.doneAtMs, 2000, 20);
}

TEST(ReviveSpecials, WithNobodyToReviveDoneFollowsAfterHalfASecond) {
    struct Case {
        const char* what;
        int special;
        UnitType type;
    };
    const Case cases[] = {
        {"party, revive one", kReviveOne, UnitType::player},
        {"party, revive all", kReviveAll, UnitType::player},
        {"enemy, revive one: enemyRevive false", kReviveOne, UnitType::enemy},
        {"enemy, revive all: enemyRevive false", kReviveAll, UnitType::enemy},
    };
    for (const Case& c : cases) {
        ReviveField r;
        UnitPtr user = r.f.put(c.type, 1, 3, 5, 100);
        // At full hp, so it must not count as somebody to revive.
        r.f.put(c.type, 2, 4, 5, 100);  // a living ally only
        const Outcome o = r.run(c.special, *user);
        EXPECT_EQ(o.doneCalls, 1) << c.what;
        ASSERT_TRUE(o.doneAtMs) << c.what;
        EXPECT_NEAR(*o.doneAtMs, 500, 20) << c.what;
    }
}

TEST(ReviveSpecials, AnEnemyBringsBackTheFirstOrEveryKilledEnemy) {
    struct Case {
        const char* what;
        int special;
        std::size_t back;
    };
    const Case cases[] = {{"first", kReviveOne, 1}, {"all", kReviveAll, 2}};
    for (const Case& c : cases) {
        ReviveField r;
        r.f.view->state().enemyChara[1] = UnitParams{};
        r.f.view->state().enemyChara[1].hp = 100;
        r.f.view->state().enemyKillList[1] = {1, 3, 1};
        r.f.view->state().enemyKillList[2] = {5, 3, 1};
        // One past the highest key filled above.
        r.f.view->state().enemyKillListIndex = 3;
        UnitPtr user = r.f.put(UnitType::enemy, 1, 3, 5, 100);
        const Outcome o = r.run(c.special, *user);
        // A revived enemy leaves the list: of two entries, "first" leaves 1 and "all" leaves 0.
        EXPECT_EQ(r.f.view->state().enemyKillList.size(), 2 - c.back) << c.what;
        EXPECT_EQ(o.doneCalls, 1) << c.what;
        ASSERT_TRUE(o.doneAtMs) << c.what;
        EXPECT_GT(*o.doneAtMs, 500) << c.what << ": when enemyRevive reports";
    }
}

// Both sides get somebody to revive, a downed ally for the party and a kill list entry for the
// enemy, so the user falls while a real revive is under way.
TEST(ReviveSpecials, DoneComesOnceWhenTheUserFallsMidScript) {
    for (const int special : {kReviveOne, kReviveAll}) {
        for (const UnitType type : {UnitType::player, UnitType::enemy}) {
            ReviveField r;
            r.f.view->state().enemyChara[1] = UnitParams{};
            r.f.view->state().enemyChara[1].hp = 100;
            r.f.view->state().enemyKillList[1] = {1, 3, 1};
            UnitPtr user = r.f.put(type, 1, 3, 8, 100);
            r.downed(UnitType::player, 2, 1, 8);
            bool killed = false;
            const Outcome o = r.run(special, *user, [&](double t) {
                // The hook runs after every frame; the flag keeps the removal to the first frame
                // at or past 100 ms.
                if (killed || t < 100) return;
                killed = true;
                r.f.view->removeFromField(user, "killed in the test");
            });
            EXPECT_EQ(o.doneCalls, 1) << special << " " << type;
        }
    }
}

}  // namespace
}  // namespace game::testing
