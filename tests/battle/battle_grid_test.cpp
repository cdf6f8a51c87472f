/*
 * Follows the battle grid from plain arithmetic up to spawned units. Points turn into cells, map
 * text is repaired into rows of six characters, the rows become a grid with a count of the enemies
 * still to come, and objects then spawn row by row from the bottom upward. Random maps are checked
 * on their own and through the stage setting. The screen state links the steps: loading a map sets
 * bottomLine, loadedLine and the enemy counts, and spawning lowers loadedLine and takes back the
 * count of objects that cannot appear.
 */
#include "screens/battle/battle_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "screens/battle/random_map.h"

namespace game {
namespace {

using testing::BattleFixture;

// Cells are 51 wide and high and the grid starts at x = 7, so the raw column is (x - 7) / 51
// rounded up: 58.1 gives 51.1 / 51 and so column 2, while 7 itself gives 0. A cell therefore owns
// its right and bottom edges, not its left and top ones.
TEST(BattleGeometry, PointsToCells) {
    struct Case {
        double x, y;
        CellPos clamped, raw;
    };
    const int rows = 20;
    const std::vector<Case> cases = {
        {7, 0, {1, 1}, {0, 0}},         // on the left edge and the top edge: clamped
        {32.5, 51, {1, 1}, {1, 1}},     // the centre of column 1, the bottom edge of row 1
        {58.1, 51.1, {2, 2}, {2, 2}},   // just past the first edges
        {320, 2000, {6, 20}, {7, 40}},  // past the right edge, below the map
        {0, -10, {1, 1}, {0, 0}},       // above and left of the grid
    };
    // posXY needs the row count because it pulls the result into the map: 2000 / 51 rounds up to
    // 40, which calcXY reports as it is and posXY cuts to 20.
    for (const auto& c : cases) {
        EXPECT_EQ(posXY(c.x, c.y, rows), c.clamped) << c.x << ", " << c.y;
        EXPECT_EQ(calcXY(c.x, c.y), c.raw) << c.x << ", " << c.y;
    }
    // A centre lies half a cell before the far edge: 7 + 51 - 25.5 = 32.5 and 3 * 51 - 25.5 =
    // 127.5. Nine rows are 459 high, and a scroll of 21 puts their lower edge at 480.
    EXPECT_DOUBLE_EQ(cellCentreX(1), 32.5);
    EXPECT_DOUBLE_EQ(cellCentreY(3), 127.5);
    EXPECT_DOUBLE_EQ(mapScrollY(9), 21);
}

TEST(BattleGeometry, GridCheckStopsAtTheBottomLineAndTheMapEdges) {
    BattleFixture f;
    f.openMap(20);
    // Loading sets bottomLine to the row count, so the value has to be changed after openMap; set
    // earlier it would be overwritten with 20.
    f.view.state().bottomLine = 17;
    struct Case {
        int col, row;
        bool ok;
    };
    for (const auto& c : std::vector<Case>{{3, 18, false},
                                           {3, 17, true},
                                           {3, 2, true},  // above the window still passes
                                           {3, 0, false},
                                           {0, 5, false},
                                           {7, 5, false},
                                           {6, 1, true}}) {
        EXPECT_EQ(f.view.gridCheck(c.col, c.row), c.ok) << c.col << ", " << c.row;
    }
    f.view.state().bottomLine = 25;  // never past the last row
    EXPECT_FALSE(f.view.gridCheck(1, 21));
    // Outside the grid cell() answers null, so code that has not asked gridCheck first must test
    // the pointer.
    EXPECT_EQ(f.view.cell(1, 21), nullptr);
    EXPECT_EQ(f.view.cell(0, 1), nullptr);
}

// A short line is padded on the right, 01 to 010000, and a long one loses what follows its sixth
// character, here the b. An empty line between others becomes zeros and is reported as EmptyLine,
// not ShortLine. A boss mark is the lower-left cell of a body two cells wide and high, so in the
// top row or in column 6, where the body would not fit, it turns to 0.
TEST(BattleMapText, NormalisesOnce) {
    struct Case {
        std::string text;
        std::vector<std::string> rows;
        std::set<MapTextFix> fixes;
    };
    const std::vector<Case> cases = {
        {"0b0000\r\n001000\r\n", {"0b0000", "001000"}, {}},
        {"0b0000\n001000", {"0b0000", "001000"}, {}},
        {"01\n0000000b\n000000",
         {"010000", "000000", "000000"},
         {MapTextFix::ShortLine, MapTextFix::LongLine}},
        {"000000\n\n000000\n", {"000000", "000000", "000000"}, {MapTextFix::EmptyLine}},
        {"B0000B\n00000B\n0B0000", {"000000", "000000", "0B0000"}, {MapTextFix::BossOffGrid}},
        {"", {}, {}},
    };
    // A closing newline adds no row and a carriage return before it is dropped; neither is
    // reported as a fix.
    for (const auto& c : cases) {
        const NormalisedMap m = normaliseMapText(c.text);
        EXPECT_EQ(m.rows, c.rows) << c.text;
        EXPECT_EQ(m.fixes, c.fixes) << c.text;
    }
}

// In the first case the 1 and the 2 count but the b does not, as a block is no enemy. In the last
// the B has no room and is wiped, and the 1 stands on the bottom line, which leaves 0.
TEST(BattleMapText, BuildsTheGridAndCountsWhatCanAppear) {
    struct Case {
        std::string text;
        int rows;
        int enemies;
        std::string master;
    };
    // Kinds 1 and 2 exist; 7 has no kind; the last line never spawns.
    const std::vector<Case> cases = {
        {"010000\r\n0b2000\r\n000000\r\n", 3, 2, "010000\n0b2000\n000000"},
        {"010000\n070000\n000011", 3, 1, "010000\n070000\n000011"},
        {"000000\n0B0000\n000000", 3, 1, "000000\n0B0000\n000000"},
        {"00000B\n1", 2, 0, "000000\n100000"},
    };
    for (const auto& c : cases) {
        BattleFixture f;
        // Kinds and boss list must be in place before loadMap, because the count is taken while
        // the map loads: a digit without a kind adds nothing.
        f.view.state().enemyChara[1] = BattleFixture::params(15, 40);
        f.view.state().enemyChara[2] = BattleFixture::params(15, 40);
        f.view.state().stageParams.boss = R"([{"no":251,"hp":500,"range":1}])";
        f.loadMap(c.text);
        EXPECT_EQ(f.view.rows(), c.rows) << c.text;
        EXPECT_EQ(f.view.state().bottomLine, c.rows);
        EXPECT_EQ(f.view.state().loadedLine, c.rows);
        EXPECT_EQ(f.view.state().enemyQty, c.enemies) << c.text;
        EXPECT_EQ(f.view.state().enemyMax, c.enemies) << c.text;
        // The master data is the repaired text, not the input: rows joined by a bare newline, with
        // none at the end.
        EXPECT_EQ(f.view.state().mapMasterData, c.master);
        EXPECT_DOUBLE_EQ(f.view.layers().mapBaseGroup->y, mapScrollY(c.rows));
    }
}

TEST(BattleMapText, ABossMarkWithoutABossListCountsNothing) {
    BattleFixture f;
    f.loadMap("000000\n0B0000\n000000\n");
    EXPECT_EQ(f.view.state().enemyQty, 0);
}

// Three short lines in two maps leave one log line, so the record of reported fixes has to outlive
// a reload on the same screen.
TEST(BattleMapText, EachFixIsLoggedOncePerScreen) {
    testing::LogCapture log;
    BattleFixture f;
    f.loadMap("01\n02\n000000");
    f.loadMap("03\n000000");
    int shortLines = 0;
    for (const auto& l : log.lines)
        if (l.find(describeMapFix(MapTextFix::ShortLine)) != std::string::npos) ++shortLines;
    EXPECT_EQ(shortLines, 1);
}

TEST(BattleMapText, CellsHoldTheirCharacterAndCentre) {
    BattleFixture f;
    f.loadMap("0b0000\n000003");
    const MapCell* c = f.view.cell(2, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dataNo, 'b');
    EXPECT_DOUBLE_EQ(c->x, 83.5);
    EXPECT_DOUBLE_EQ(c->y, 25.5);
    EXPECT_EQ(f.view.cell(6, 2)->dataNo, '3');
    EXPECT_EQ(f.view.cell(6, 2)->obj, nullptr);
    // Two tiles for rows 1 and 2, then the far-end picture over them; lines for each cell.
    EXPECT_EQ(f.view.layers().tileGroup->numChildren(), 3);
    EXPECT_EQ(f.view.layers().gridGroup->numChildren(), 6 * 2 * 2 + 2);
}

// Every row has an enemy in column 1, so looking at that column tells which rows have spawned.
class LoadObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.view.state().enemyChara[1] = BattleFixture::params(15, 40);
        std::string text;
        for (int r = 0; r < 25; ++r) text += "100000\n";
        f.loadMap(text);
    }
    BattleFixture f;
};

TEST_F(LoadObjectTest, SpawnsTheTenRowsAboveTheBottomAndNeverTheLast) {
    EXPECT_EQ(f.view.state().enemyQty, 24);
    f.view.units().startCharaSetting();
    // loadedLine is the topmost row already spawned. Indices follow the spawn order, so row 24
    // holds index 1 and row 15 index 10.
    EXPECT_EQ(f.view.state().loadedLine, 15);
    ASSERT_EQ(f.view.state().enemyData.size(), 10u);
    int index = 1;
    for (int row = 24; row >= 15; --row, ++index) {
        ASSERT_TRUE(f.at(1, row)) << row;
        EXPECT_EQ(f.at(1, row), f.view.state().enemyData.at(index));
    }
    EXPECT_FALSE(f.at(1, 25));
    EXPECT_FALSE(f.at(1, 14));
    EXPECT_EQ(f.view.state().enemyDataIndex, 11);
    // Rows are spawned once, in falling order.
    f.view.map().laodObject(20);
    // Row 20 is already behind loadedLine, so asking for it again spawns nothing; row 14 is the
    // next one due.
    EXPECT_EQ(f.view.state().enemyData.size(), 10u);
    f.view.map().laodObject(14);
    EXPECT_TRUE(f.at(1, 14));
}

TEST_F(LoadObjectTest, AnOccupiedCellDropsTheMapsObjectAndItsCount) {
    // put() stands the walker on its cell without entering it in enemyData, so 10 - 1 = 9 entries
    // remain, and both counts drop from 24 to 23.
    const UnitPtr walker = f.put(UnitType::enemy, 99, 1, 20);
    f.view.units().startCharaSetting();
    EXPECT_EQ(f.at(1, 20), walker);
    EXPECT_EQ(f.view.state().enemyData.size(), 9u);
    EXPECT_EQ(f.view.state().enemyQty, 23);
    EXPECT_EQ(f.view.state().enemyMax, 23);
}

// In the shortest map, 20 rows, enemies may use rows 5 to 9. That is 30 cells, enough for the
// largest count of 15.
TEST(RandomMap, KeepsItsBoundsOverManySeeds) {
    const auto enemies = platform::Json::parse(R"({"1":{"par":100},"2":{}})");
    int kind2 = 0, total = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        platform::Random rng(seed);
        const RandomMap m = drawRandomMap(rng, enemies);
        const int rows = static_cast<int>(m.rows.size());
        ASSERT_GE(rows, 20);
        ASSERT_LE(rows, 30);
        int count = 0;
        for (int r = 1; r <= rows; ++r) {
            ASSERT_EQ(m.rows[r - 1].size(), 6u);
            for (char c : m.rows[r - 1]) {
                if (c == 'b') {
                    EXPECT_LE(r, rows - 5) << "seed " << seed;
                }
                if (c == '1' || c == '2') {
                    EXPECT_GE(r, 5) << "seed " << seed;
                    EXPECT_LE(r, rows - 11) << "seed " << seed;
                    ++count;
                    if (c == '2') ++kind2;
                }
            }
        }
        EXPECT_EQ(count, m.enemies);
        EXPECT_GE(count, 10) << "seed " << seed;
        EXPECT_LE(count, 15) << "seed " << seed;
        // With at least 10 enemies in each of 300 maps the share of kind 2 rests on 3000 draws or
        // more, which makes the margin of 0.03 around 0.23 a wide one.
        total += count;
    }
    // A kind without par or app weighs 30 against the other's 100.
    EXPECT_NEAR(static_cast<double>(kind2) / total, 30.0 / 130.0, 0.03);
}

// app wins over par, so kind 1 weighs 5 and not 90. Numbers written as strings count too, a
// negative weight becomes 0 but stays in the list, and the key x is left out.
TEST(RandomMap, WeightsFromAppThenParThenThirty) {
    const auto list = platform::Json::parse(
        R"({"1":{"app":"5","par":90},"2":{"par":"12"},"3":{},"x":{"par":1},"4":{"par":-3}})");
    const std::vector<std::pair<char, long long>> expected{
        {'1', 5}, {'2', 12}, {'3', 30}, {'4', 0}};
    EXPECT_EQ(enemyWeights(list), expected);
}

// An empty list and one whose weights add up to 0 end alike: noKinds is set and the rows carry no
// blocks either.
TEST(RandomMap, WeightsBelowOnePlaceNothing) {
    platform::Random rng(3);
    for (const char* list : {R"({})", R"({"1":{"par":0}})"}) {
        const RandomMap m = drawRandomMap(rng, platform::Json::parse(list));
        EXPECT_TRUE(m.noKinds);
        EXPECT_EQ(m.enemies, 0);
        for (const auto& row : m.rows) EXPECT_EQ(row, "000000");
    }
}

TEST(RandomMap, TheStageSettingWritesItOutAndRepeatsWithTheSeed) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        BattleFixture f;
        // Seeding comes after the fixture is built, so random numbers drawn during construction
        // cannot shift the map.
        f.fixture.p().random().seed(77);
        f.view.state().enemyChara[1] = BattleFixture::params(15, 40);
        f.view.state().stageParams.enemy = R"({"1":{"par":20}})";
        f.view.map().stageSetting();
        const std::string& text = f.view.state().mapMasterData;
        EXPECT_NE(text.back(), '\n');
        // Six characters and a newline for each row, less the last newline: 20 rows make 139
        // characters.
        EXPECT_EQ(text.size(), static_cast<std::size_t>(f.view.rows() * 7 - 1));
        EXPECT_GE(f.view.state().enemyQty, 10);
        if (run == 0) {
            first = text;
        } else {
            EXPECT_EQ(text, first);
        }
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The mark at (3, 4) spreads the body over columns 3 and 4 and rows 3 and 4, which covers both map
// enemies, at (4, 4) and (3, 3). The count of 3 falls to 2 when row 4 is spawned and to 1 with row
// 3, leaving the boss itself.
TEST(LoadObjectBoss, TheBossLandsOnItsRowAndTakesItsBodysObjects) {
    BattleFixture f;
    f.view.state().enemyChara[1] = BattleFixture::params(15, 40);
    f.view.state().stageParams.boss = R"([{"no":251,"hp":500,"range":1}])";
    f.loadMap("000000\n000000\n001000\n00B100\n000000\n000000\n000000\n000000");
    EXPECT_EQ(f.view.state().enemyQty, 3);
    const UnitPtr party = f.put(UnitType::player, 1, 3, 4);
    f.view.map().laodObject(4);
    ASSERT_EQ(f.view.state().enemyData.size(), 1u);
    const UnitPtr boss = f.view.state().enemyData.at(1);
    EXPECT_EQ(boss->type, UnitType::boss);
    EXPECT_EQ(f.at(3, 4), boss);
    EXPECT_EQ(f.at(4, 4), boss);
    EXPECT_TRUE(party->move);  // pushed aside, off the body
    // The push is a move that runs over frames, so the party unit's new cell is read after it has
    // had time to finish.
    f.fixture.frames(8);
    const CellPos now = f.view.cellOf(*party);
    EXPECT_EQ(f.at(now.col, now.row), party);
    EXPECT_NE(f.view.displacement().getBossMainObj(now.col, now.row), (CellPos{3, 4}));
    // The enemy under the body's right half can never appear, nor the one above it.
    EXPECT_EQ(f.view.state().enemyQty, 2);
    f.view.map().laodObject(3);
    EXPECT_EQ(f.view.state().enemyData.size(), 1u);
    EXPECT_EQ(f.view.state().enemyQty, 1);
    EXPECT_EQ(f.view.state().enemyMax, 1);
}

}  // namespace
}  // namespace game
