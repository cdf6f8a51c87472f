/*
 * Checks the skills a unit uses before its attack, such as rushes, warps, pulls, drains and waits:
 * where they leave the units, when they report done, and that they report it once. DoneCount
 * starts a kind through attackFrontSkillFunc and counts the reports while the fixture's clock is
 * moved on. The same kinds are then run with the moving unit struck down partway, since the caller
 * waits for done even then.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/strike_fixture.h"

namespace game::testing {
namespace {

// Runs the kind and counts how often done came.
struct DoneCount {
    // A count and not a flag, so that a second report shows. The callback holds this object's
    // address, so it must stay in place while a run is pending.
    int done = 0;
    void start(StrikeFixture& f, const UnitPtr& unit, const UnitList& targets,
               const std::string& kind, std::optional<int> skill = std::nullopt) {
        f.view->skills().attackFrontSkillFunc(
            unit, targets, kind, [this] { ++done; }, skill);
    }
};

// A unit on the field by its type: player, enemy, or boss (index 5, by its lower-left cell).
struct Put {
    UnitType type;
    int col;
    int row;
};

// The index tells units of one side apart; a boss ignores it and takes 5.
UnitPtr put(StrikeFixture& f, const Put& p, int index) {
    return p.type == UnitType::boss ? f.boss(5, p.col, p.row) : f.unit(p.type, index, p.col, p.row);
}

TEST(SkillEngineMove, WhereEachKindTakesTheUnit) {
    struct Case {
        const char* name;
        const char* kind;
        Put unit;
        std::vector<Put> targets;
        CellPos expectAt;
        // Tested closely from below only: done must not have come 100 ms before this time.
        // Afterwards the clock runs well past it, so a late end still passes but a second report
        // is caught.
        double doneBy;                 // ms; 0: at once
        std::vector<Put> others = {};  // party units standing by
        bool beyondFront = false;      // the unit may stand beyond the front line
        bool stranded = false;
    };
    // clang-format off
    const Case cases[] = {
        {"a rush over four rows stops in front",
         "Rush", {UnitType::player, 3, 10}, {{UnitType::enemy, 3, 6}}, {3, 7}, 1500, {}, true},
        {"a rush stops at the front line",
         "Rush", {UnitType::player, 3, 12}, {{UnitType::enemy, 3, 8}}, {3, 12}, 0},
        {"a rush with a unit on its path stays",
         "Rush", {UnitType::player, 3, 10}, {{UnitType::enemy, 3, 6}}, {3, 10}, 0, {{UnitType::player, 3, 8}}},
        {"a rush at a boss stops below its body",
         "Rush", {UnitType::player, 3, 11}, {{UnitType::boss, 3, 6}}, {3, 7}, 2100, {}, true},
        {"right below a boss there is no rush",
         "Rush", {UnitType::player, 3, 7}, {{UnitType::boss, 3, 6}}, {3, 7}, 0},
        {"a warp in front of an enemy",
         "Warp", {UnitType::player, 1, 12}, {{UnitType::enemy, 4, 10}}, {4, 11}, 700},
        {"a warp in front of a boss never succeeds",
         "Warp", {UnitType::player, 1, 13}, {{UnitType::boss, 3, 11}}, {1, 13}, 0},
        // The boss's position cell is (3, 11).
        {"a warp behind a boss looks two rows above its position",
         "WarpBack", {UnitType::player, 1, 13}, {{UnitType::boss, 3, 12}}, {3, 9}, 700, {}, true},
        {"then the column to its right",
         "WarpBack", {UnitType::player, 1, 13}, {{UnitType::boss, 3, 12}}, {4, 9}, 700, {{UnitType::player, 3, 9}}, true},
        {"a jump passes the boss for the next nearest",
         "Jump", {UnitType::player, 3, 13}, {{UnitType::boss, 3, 12}, {UnitType::enemy, 6, 10}}, {6, 10}, 700},
        {"an enemy pulls a party unit in front of itself",
         "Attracted", {UnitType::enemy, 3, 9}, {{UnitType::player, 3, 12}}, {3, 9}, 600},
        {"a withdrawal one row back",
         "Withdrawal", {UnitType::player, 3, 11}, {}, {3, 12}, 200},
        {"a withdrawal onto the bottom line is refused",
         "Withdrawal", {UnitType::player, 3, 13}, {}, {3, 13}, 0},
        {"a stranded unit does not rush",
         "Rush", {UnitType::player, 3, 10}, {{UnitType::enemy, 3, 6}}, {3, 10}, 0, {}, false, true},
        {"a boss's own rush does nothing",
         "Rush", {UnitType::boss, 3, 3}, {{UnitType::player, 3, 10}}, {3, 2}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        StrikeFixture f;
        f.plainSpread();
        UnitPtr unit = put(f, c.unit, 1);
        if (c.beyondFront) unit->skill1 = 1;
        if (c.stranded) unit->abnormalityOf("Stranded")->turn = 2;
        // The bystanders must be on the field before the skill starts, because the path and the
        // landing cell are judged against occupied cells.
        for (const Put& p : c.others) put(f, p, 2);
        UnitList targets;
        for (const Put& p : c.targets) targets.push_back(put(f, p, 1));
        DoneCount run;
        const std::string kind = c.kind;
        std::optional<int> skill;
        if (kind == "Withdrawal") skill = 140;
        run.start(f, unit, targets, kind, skill);
        if (c.doneBy > 0) {
            f.ms(c.doneBy - 100);
            EXPECT_EQ(run.done, 0) << c.name;
        }
        f.ms(c.doneBy + 1500);
        EXPECT_EQ(run.done, 1) << c.name;
        // Attracted moves the target and not the unit that uses it: the player comes from (3, 12)
        // to (3, 10), just below the enemy at (3, 9). The position check therefore follows the
        // target.
        const bool pull = kind == "Attracted";
        const CellPos expected = pull ? CellPos{3, 10} : c.expectAt;
        EXPECT_EQ(f.where(pull ? targets.front() : unit), expected) << c.name;
        EXPECT_FALSE(unit->move) << c.name;
    }
}

TEST(SkillEngineMove, DrainsBreaksWavesAndWaits) {
    StrikeFixture f;
    f.plainSpread();
    UnitPtr unit = f.unit(UnitType::player, 1, 5, 5);
    UnitPtr boss = f.boss(5, 3, 5, 2000);  // body (3..4, 4..5): two cells beside the unit
    unit->hp = 10;
    DoneCount drain;
    drain.start(f, unit, {boss}, "HeartSteal");
    // The boss loses 40 at once over its two cells, and the unit has gained the same 40 by 1400
    // ms, from 10 to 50. Done follows only after that, by 1600 ms.
    EXPECT_DOUBLE_EQ(boss->hp, 1960);
    f.ms(1400);
    EXPECT_EQ(drain.done, 0);
    EXPECT_DOUBLE_EQ(unit->hp, 50);
    f.ms(200);
    EXPECT_EQ(drain.done, 1);

    UnitPtr breaker = f.unit(UnitType::player, 2, 1, 10);
    breaker->skill1 = StrikeFixture::skillOf("BlockBreak");
    UnitPtr block = f.unit(UnitType::block, 1, 1, 9);
    DoneCount strike;
    // No targets are passed: the block in front of the breaker is found from the field, and its
    // cell must be empty afterwards.
    strike.start(f, breaker, {}, "BlockBreak");
    f.ms(700);
    EXPECT_EQ(strike.done, 1);
    EXPECT_EQ(f.at(1, 9), nullptr);

    UnitPtr waver = f.unit(UnitType::player, 3, 2, 12);
    waver->attack = 100;
    UnitPtr left = f.unit(UnitType::enemy, 2, 1, 12, 500);
    DoneCount wave;
    wave.start(f, waver, {}, "ShockWave", 138);
    f.ms(400);
    // With an attack of 100 the wave takes 25 from the neighbour before it reports done, which
    // comes between 400 and 550 ms.
    EXPECT_DOUBLE_EQ(left->hp, 475);
    EXPECT_EQ(wave.done, 0);
    f.ms(150);
    EXPECT_EQ(wave.done, 1);

    // Wait with a period of 2: no action on turn 5, action on turn 6.
    for (const int turn : {5, 6}) {
        UnitPtr waiter = f.unit(UnitType::player, 4 + turn, 6, 13);
        f.view->state().turn = turn;
        DoneCount w;
        w.start(f, waiter, {}, "Wait", 174);
        EXPECT_EQ(w.done, 1);
        // 5 isn't a multiple of the period 2, so the unit is confined for one turn; 6 is, so it
        // stays free. Done comes at once in both cases.
        EXPECT_EQ(waiter->abnormalityOf("Confine")->turn, turn == 5 ? 1 : 0);
        waiter->removeSelf();
        // Empties the cell by hand so that the waiter of the next turn can be put at (6, 13).
        f.view->cell(6, 13)->obj = nullptr;
    }
}

// Takes the moving unit off the field 100 ms after the start. Done must still come exactly once
// and the move flag must be cleared, whichever kind was under way.
TEST(SkillEngineMove, AUnitThatFallsMidMoveStillEndsOnce) {
    struct Case {
        const char* kind;
        std::optional<int> skill;
        CellPos at;
        // A column of 0 means no target, as for Withdrawal and ShockWave; columns on the field
        // start at 1.
        CellPos target;
    };
    const Case cases[] = {
        {"Rush", std::nullopt, {3, 10}, {3, 6}},
        {"Warp", std::nullopt, {1, 12}, {4, 10}},
        {"WarpBack", std::nullopt, {1, 12}, {4, 12}},
        {"Jump", std::nullopt, {3, 12}, {5, 11}},
        {"Attracted", std::nullopt, {3, 9}, {3, 12}},
        {"Withdrawal", 140, {3, 11}, {0, 0}},
        {"ShockWave", 138, {3, 11}, {0, 0}},
        {"HeartSteal", std::nullopt, {3, 11}, {3, 10}},
    };
    for (const Case& c : cases) {
        StrikeFixture f;
        f.plainSpread();
        const bool pull = std::string(c.kind) == "Attracted";
        UnitPtr unit = f.unit(pull ? UnitType::enemy : UnitType::player, 1, c.at.col, c.at.row);
        UnitList targets;
        if (c.target.col)
            targets = {
                f.unit(pull ? UnitType::player : UnitType::enemy, 2, c.target.col, c.target.row)};
        DoneCount run;
        run.start(f, unit, targets, c.kind, c.skill);
        f.ms(100);
        // Struck down and taken off the field while it moves.
        UnitPtr falling = pull ? targets.front() : unit;
        falling->hp = 0;
        f.view->removeFromField(falling, "test");
        f.ms(2500);
        EXPECT_EQ(run.done, 1) << c.kind;
        EXPECT_FALSE(falling->move) << c.kind;
    }
}

}  // namespace
}  // namespace game::testing
