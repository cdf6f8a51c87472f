/*
 * Checks how enemies choose their cells in the enemy phase and what follows. Each case sets up a
 * field, scripts the random draws, runs enemyMove once and then compares where the foes end up.
 * The plan is settled within that call, including whether the foes all stopped, and the moves
 * themselves need time afterwards. Because leftover and extra draws both count as errors, the
 * cases also fix how many draws a plan takes and in which order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/mode_game_fixture.h"

namespace game::testing {
namespace {

constexpr int kFrontLineSkill = 1;
constexpr int kHealSkill = 2;

struct Spot {
    int col, row;
};

// range holds the cells the foe can hit as offsets from its own, with a positive second number
// pointing to higher rows. From (2, 5) the offset {0, 2} reaches (2, 7).
struct Foe {
    Spot at;
    std::vector<std::pair<int, int>> range;
    Spot expected;
};

// One field and its outcome. allStop is false when a foe moves, but also when it stays because a
// party unit is already in range. setUp runs once the units stand on the field and before the
// draws are scripted.
struct EnemyCase {
    const char* what;
    std::vector<Spot> party;
    std::vector<Foe> foes;  // index 1, 2, ...
    std::vector<long long> draws;
    bool allStop;
    std::function<void(ModeGameFixture&, std::vector<UnitPtr>&)> setUp = nullptr;
};

TEST(EnemyMove, PlansFollowTheirOrderAndConflictsYield) {
    // For a foe with nobody in range the first draw is about support and the second about
    // wandering; a 1 there lets it wander, and a third draw picks the direction. So {2, 1, 0}
    // moves it from (3, 5) to (3, 6), and {2, 2} leaves it there. In the leap cases a second draw
    // of 1 reverses the search, which turns the landing from column 4 to column 5.
    const EnemyCase cases[] = {
        {"a party unit in range: it stays",
         {{2, 7}},
         {{{2, 5}, {{0, 2}, {0, 1}}, {2, 5}}},
         {},
         false},
        {"two rows away it steps one row down", {{2, 7}}, {{{2, 5}, {{0, 1}}, {2, 6}}}, {}, false},
        {"from the bottom row it climbs", {{1, 12}}, {{{3, 14}, {}, {3, 13}}}, {}, false},
        {"with the three cells above taken it stays",
         {{1, 12}},
         {{{3, 14}, {}, {3, 14}}},
         {2, 2},
         true,
         [](ModeGameFixture& f, std::vector<UnitPtr>&) {
             // The three cells a foe on (3, 14) could climb to.
             f.put(UnitType::block, 1, 2, 13);
             f.put(UnitType::block, 2, 3, 13);
             f.put(UnitType::block, 3, 4, 13);
         }},
        {"two movers into one cell: exactly one moves",
         {{2, 7}},
         {{{1, 5}, {{0, 1}}, {2, 6}}, {{3, 5}, {{0, 1}}, {3, 5}}},
         {2, 2},
         false},
        {"never into a Confined enemy's cell",
         {{2, 7}},
         {{{2, 5}, {{0, 1}}, {2, 5}}, {{2, 6}, {}, {2, 6}}},
         {},
         true,
         [](ModeGameFixture&, std::vector<UnitPtr>& foes) { foes[1]->abnormality[0].turn = 2; }},
        {"into a cell that is being left",
         {{2, 9}},
         {{{2, 6}, {{0, 2}}, {2, 7}}, {{2, 7}, {{0, 1}}, {2, 8}}},
         {},
         false},
        {"a wander on a draw of 1 in 3", {{1, 12}}, {{{3, 5}, {}, {3, 6}}}, {2, 1, 0}, false},
        {"no wander on a failed draw", {{1, 12}}, {{{3, 5}, {}, {3, 5}}}, {2, 2}, true},
        {"no wander onto an enemy's cell",
         {{1, 12}},
         {{{3, 5}, {}, {3, 5}}, {{3, 6}, {}, {3, 6}}},
         {2, 1, 0, 2, 2},
         true},
        {"a leap to the first cell in range",
         {{4, 12}},
         {{{1, 3}, {{0, 1}}, {4, 11}}},
         {1, 2},
         false,
         [](ModeGameFixture&, std::vector<UnitPtr>& foes) { foes[0]->skill1 = kFrontLineSkill; }},
        {"a reversed leap searches from the last column",
         {{4, 12}, {5, 12}},
         {{{1, 3}, {{0, 1}}, {5, 11}}},
         {1, 1},
         false,
         [](ModeGameFixture&, std::vector<UnitPtr>& foes) { foes[0]->skill1 = kFrontLineSkill; }},
        {"never into a cell of the boss's body",
         {{3, 6}},
         {{{3, 3}, {{0, 2}}, {3, 3}}},
         {2, 2},
         true,
         [](ModeGameFixture& f, std::vector<UnitPtr>&) {
             // The body anchored at (3, 5) also covers (3, 4), the cell from which the foe on (3,
             // 3) would reach the party unit on (3, 6). With that step barred, the foe stays.
             auto boss = std::make_shared<BattleUnit>(&f.fixture.p().stage());
             f.view->layers().charaGroup->insert(boss);
             boss->type = UnitType::boss;
             boss->index = 9;
             boss->hp = 100;
             const MapCell* anchor = f.view->cell(3, 5);
             // A boss is drawn at the centre of its four cells, half a cell right of and half a
             // cell above its anchor.
             boss->x = anchor->x + kGrid / 2;
             boss->y = anchor->y - kGrid / 2;
             f.view->state().enemyData[9] = boss;
             f.view->bossMapFunc("set", 3, 5, boss);
         }},
        {"a healer moves up toward a fellow",
         {{1, 12}},
         {{{3, 8}, {}, {3, 7}}, {{3, 5}, {}, {3, 5}}},
         {1, 2, 2, 2, 2},
         false,
         [](ModeGameFixture&, std::vector<UnitPtr>& foes) {
             foes[0]->skill1 = kHealSkill;
             // The healer reaches two rows up. From (3, 8) that is (3, 6), which misses the fellow
             // on (3, 5); from (3, 7) it fits, so one step up is expected.
             foes[0]->skillRange[1] = RangeCells{};
             foes[0]->skillRange[1]->set(0, -2, true);
         }},
    };
    for (const EnemyCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        for (std::size_t i = 0; i < c.party.size(); ++i)
            f.put(UnitType::player, static_cast<int>(i) + 1, c.party[i].col, c.party[i].row);
        std::vector<UnitPtr> foes;
        for (std::size_t i = 0; i < c.foes.size(); ++i) {
            auto u =
                f.put(UnitType::enemy, static_cast<int>(i) + 1, c.foes[i].at.col, c.foes[i].at.row);
            for (const auto& [dx, dy] : c.foes[i].range) u->range.set(dx, dy, true);
            foes.push_back(u);
        }
        if (c.setUp) c.setUp(f, foes);
        f.scriptDraws(c.draws);
        // enemyMove does nothing in another phase, so this has to be set before the call.
        f.view->state().phase = BattlePhase::enemyMove;
        f.view->enemies().enemyMove();
        // Read before any time passes, since the plan is already decided here.
        EXPECT_EQ(f.view->state().lastEnemyPlanStop, c.allStop) << c.what;
        f.ms(400);
        for (std::size_t i = 0; i < foes.size(); ++i) {
            const CellPos at = f.where(foes[i]);
            EXPECT_EQ(at, (CellPos{c.foes[i].expected.col, c.foes[i].expected.row}))
                << c.what << ": enemy " << i + 1 << " at " << at.col << "," << at.row;
            // The unit's own position and the map have to agree; a move that updated just one of
            // them fails here.
            EXPECT_EQ(f.at(at.col, at.row), foes[i]) << c.what;
        }
        // Together with the next check this fixes the number of draws exactly.
        EXPECT_TRUE(f.script.empty()) << c.what << ": draws left over";
        EXPECT_EQ(f.overdrawn, 0) << c.what << ": more draws than scripted";
    }
}

// The same foe and cell as in the wander cases, but in area 1, stage 1 one draw is taken instead
// of two: the wander is not even rolled for.
TEST(EnemyMove, TheTutorialStageNeverWanders) {
    ModeGameFixture f;
    f.openMap(14);
    f.view->state().area = 1;
    f.view->state().stage = 1;
    f.put(UnitType::player, 1, 1, 12);
    auto e = f.put(UnitType::enemy, 1, 3, 5);
    f.scriptDraws({2});  // only the support draw
    f.view->state().phase = BattlePhase::enemyMove;
    f.view->enemies().enemyMove();
    f.ms(100);
    EXPECT_EQ(f.where(e), (CellPos{3, 5}));
    EXPECT_EQ(f.overdrawn, 0);
}

TEST(EnemyMove, TheBossNeverMovesAndAStillFieldAttacksAfterTenMs) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    auto boss = std::make_shared<BattleUnit>(&f.fixture.p().stage());
    f.view->layers().charaGroup->insert(boss);
    boss->type = UnitType::boss;
    boss->index = 1;
    boss->hp = boss->maxhp = 100;
    boss->skill1 = kHealSkill;
    const MapCell* anchor = f.view->cell(3, 5);
    boss->x = anchor->x + kGrid / 2;
    boss->y = anchor->y - kGrid / 2;
    f.view->state().enemyData[1] = boss;
    f.view->bossMapFunc("set", 3, 5, boss);
    // An empty script: the boss may not use a single draw, although it has the healing skill.
    f.scriptDraws({});
    f.view->state().phase = BattlePhase::enemyMove;
    f.view->enemies().enemyMove();
    EXPECT_TRUE(f.view->state().lastEnemyPlanStop);
    // Long enough for the 10 ms wait, but short enough that a wait of the usual length for moves
    // would show up.
    f.ms(30);
    // The attack phase ran: the 10 ms wait is over.
    EXPECT_TRUE(f.calls().has("attackFunc player"));
    EXPECT_EQ(f.view->displacement().getBossMainObj(3, 5), (CellPos{3, 5}));
    EXPECT_EQ(f.overdrawn, 0);
}

// A late call, made once the phase has changed, must leave the phase alone and start nothing.
TEST(EnemyMove, DoesNothingOutsideItsPhase) {
    ModeGameFixture f;
    f.openMap(14);
    f.put(UnitType::player, 1, 1, 12);
    f.view->state().phase = BattlePhase::stay;
    f.view->enemies().enemyMove();
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_TRUE(f.calls().lines.empty());
}

}  // namespace
}  // namespace game::testing
