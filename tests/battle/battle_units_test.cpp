/*
 * Builds party units, enemies, bosses and blocks through the screen's unit builders and checks
 * their fields, their ranges and the order in which their parts are drawn. A built unit is entered
 * twice, on the cell or cells it covers and in a state table under its index, and the tests look
 * it up both ways. The builders read the parameter tables and the stage's boss list, so these are
 * filled before a builder is called. The closing test has startCharaSetting place a whole party.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "rules/chara_data.h"

namespace game {
namespace {

using testing::BattleFixture;

// Position of each named child among the unit's children, counted from the bottom.
std::vector<platform::DisplayObject*> childOrder(const BattleUnit& u) {
    // Plain pointers are enough for comparing, since the unit keeps its children alive; a test
    // must not hold the list longer than the unit.
    std::vector<platform::DisplayObject*> out;
    for (const auto& c : u.children()) out.push_back(c.get());
    return out;
}

// Party kind 1 and enemy kind 3 share attack range 4 and skill 2, so the same patterns can be seen
// as written and turned. The boss list is JSON text that gives skill3 as a string and leaves out
// skill2 and skill4.
class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Attack 4 reaches two rows ahead; skill 2 has range file 1; skill 1 none.
        f.view.state().playerChara[1] = BattleFixture::params(15, 120, 4, 2, 1);
        f.view.state().enemyChara[3] = BattleFixture::params(251, 80, 4, 2, 0);
        f.view.state().stageParams.block = "1";
        f.view.state().stageParams.boss =
            R"([{"no":251,"hp":900,"lv":30,"attack":70,"speed":2,"range":1,"skill1":2,"skill3":"5","special":0}])";
        f.openMap(20);
    }
    BattleFixture f;
};

TEST_F(BuilderTest, PartyUnitFieldsAndChildren) {
    const UnitPtr u = f.view.units().playerCharaSet(1, 3, 12);
    ASSERT_TRUE(u);
    EXPECT_EQ(f.at(3, 12), u);
    EXPECT_EQ(f.view.state().playerData.at(1), u);
    EXPECT_EQ(u->parent(), f.view.layers().charaGroup.get());
    EXPECT_DOUBLE_EQ(u->x, cellCentreX(3));
    EXPECT_DOUBLE_EQ(u->y, cellCentreY(12));
    // atb and spMax come from the character record of number 15, while level, hit points, attack,
    // speed and skills come from the parameters.
    const CharaRecord chara = lookupCharaData(15);
    EXPECT_EQ(u->type, UnitType::player);
    EXPECT_EQ(u->index, 1);
    EXPECT_EQ(u->dataNo, 1);
    EXPECT_EQ(u->no, 15);
    EXPECT_DOUBLE_EQ(u->hp, 120);
    EXPECT_DOUBLE_EQ(u->maxhp, 120);
    EXPECT_EQ(u->lv, 10);
    EXPECT_DOUBLE_EQ(u->attack, 30);
    EXPECT_EQ(u->speed, 7);
    EXPECT_EQ(u->skill1, 2);
    EXPECT_EQ(u->skill2, 1);
    EXPECT_FALSE(u->skill3);
    EXPECT_FALSE(u->skill4);
    EXPECT_EQ(u->atb, chara.atb);
    EXPECT_DOUBLE_EQ(u->sp, 0);
    EXPECT_DOUBLE_EQ(u->spMax, chara.sp);
    EXPECT_TRUE(u->range.at(0, -2));  // read as written: ahead is up the screen
    EXPECT_FALSE(u->range.at(0, 2));
    // skillRange is indexed by slot, not by skill number: slot 1 holds skill 2, which has a range,
    // and slot 2 holds skill 1, which has none.
    ASSERT_TRUE(u->skillRange[1]);
    EXPECT_TRUE(u->skillRange[1]->at(0, -1));
    for (const auto& a : u->abnormality) EXPECT_EQ(a, Abnormality{});
    // Piece, flash, attack overlay, skill 1 overlay (skill 2 and the special have none),
    // gauge, icons and aura: the gauge covers the overlays.
    ASSERT_TRUE(u->rangeImage && u->skillRangeImage[1]);
    EXPECT_FALSE(u->skillRangeImage[2]);
    EXPECT_FALSE(u->specialRangeImage);
    EXPECT_EQ(childOrder(*u), (std::vector<platform::DisplayObject*>{
                                  u->img.get(), u->white.get(), u->rangeImage.get(),
                                  u->skillRangeImage[1].get(), u->hpGauge.base.get(),
                                  u->hpGauge.fill.get(), u->abtGroup.get(), u->auraGroup.get()}));
    // The range overlay is hidden by its alpha and the white flash by isVisible, so code that
    // shows one of them must change the matching property.
    EXPECT_DOUBLE_EQ(u->rangeImage->alpha, 0);
    EXPECT_FALSE(u->white->isVisible);
    EXPECT_DOUBLE_EQ(u->hpGauge.base->width(), 45);
    EXPECT_DOUBLE_EQ(u->hpGauge.base->y, 22.5);
}

TEST_F(BuilderTest, EnemyFieldsAndChildren) {
    // The arguments are kind, column, row and index: kind 3 stands at (2, 8) and is entered under
    // 5.
    const UnitPtr u = f.view.units().enemyCharaSet(3, 2, 8, 5);
    ASSERT_TRUE(u);
    EXPECT_EQ(f.at(2, 8), u);
    EXPECT_EQ(f.view.state().enemyData.at(5), u);
    EXPECT_EQ(u->type, UnitType::enemy);
    EXPECT_EQ(u->index, 5);
    EXPECT_EQ(u->dataNo, 3);
    EXPECT_EQ(u->no, 251);
    EXPECT_DOUBLE_EQ(u->hp, 80);
    // The turn is already in the stored range, so whoever reads it adds the offset to the unit's
    // cell as it stands; turning it again would point the enemy up the screen.
    EXPECT_TRUE(u->range.at(0, 2));  // turned: ahead is down the screen
    EXPECT_FALSE(u->range.at(0, -2));
    EXPECT_TRUE(u->skillRange[1]->at(0, 1));
    // The overlays cover the gauge.
    EXPECT_EQ(childOrder(*u),
              (std::vector<platform::DisplayObject*>{
                  u->img.get(), u->white.get(), u->hpGauge.base.get(), u->hpGauge.fill.get(),
                  u->rangeImage.get(), u->skillRangeImage[1].get(), u->abtGroup.get(),
                  u->auraGroup.get()}));
    EXPECT_EQ(u->hpGauge.fill->fill, (platform::Color{235, 145, 0, 255}));

    // Two of one kind share the parameters, not their state.
    const UnitPtr other = f.view.units().enemyCharaSet(3, 4, 8, 6);
    other->hp = 1;
    other->abnormalityOf("Poison")->turn = 2;
    EXPECT_DOUBLE_EQ(u->hp, 80);
    EXPECT_EQ(u->abnormalityOf("Poison")->turn, 0);
}

// Entry 1 of the boss list gets its home, the lower-left cell of the body, at (3, 6) and is
// entered under index 4.
TEST_F(BuilderTest, BossBodyHomeOverlaysAndSkillsPresent) {
    const UnitPtr b = f.view.units().bossCharaSet(1, 3, 6, 4);
    ASSERT_TRUE(b);
    EXPECT_TRUE(f.view.state().bossSetFlag);
    EXPECT_EQ(f.fixture.game().bgm.filename, "sound/bgm_boss.wav");
    EXPECT_EQ(f.view.state().enemyData.at(4), b);
    for (const CellPos p : {CellPos{3, 6}, CellPos{4, 6}, CellPos{3, 5}, CellPos{4, 5}})
        EXPECT_EQ(f.at(p.col, p.row), b) << p.col << ", " << p.row;
    // The boss is centred on the corner where its four cells meet: x = 134.5 + 25.5 = 160 and y =
    // 280.5 - 25.5 = 255. Right and bottom edges belong to a cell, so posXY gives 153 / 51 = 3 and
    // 255 / 51 = 5, the upper-left cell and not the home. Code that needs the home must not take
    // it from posXY alone.
    EXPECT_DOUBLE_EQ(b->x, cellCentreX(3) + 25.5);
    EXPECT_DOUBLE_EQ(b->y, cellCentreY(6) - 25.5);
    EXPECT_EQ(f.view.posXY(b->x, b->y), (CellPos{3, 5}));
    EXPECT_EQ(b->type, UnitType::boss);
    EXPECT_EQ(b->dataNo, 1);
    EXPECT_DOUBLE_EQ(b->hp, 900);
    EXPECT_EQ(b->lv, 30);
    EXPECT_DOUBLE_EQ(b->attack, 70);
    EXPECT_EQ(b->speed, 2);
    EXPECT_EQ(b->skill1, 2);
    EXPECT_FALSE(b->skill2);
    EXPECT_EQ(b->skill3, 5);
    EXPECT_FALSE(b->skill4);
    EXPECT_TRUE(b->skillRange[1] && b->skillRange[3]);
    EXPECT_FALSE(b->skillRange[2] || b->skillRange[4]);
    EXPECT_EQ(b->range, makeRange(f.scripts, UnitType::boss, 1).cells);
    // A special range can exist without an overlay, so the one says nothing about the other.
    EXPECT_TRUE(b->specialRange);
    EXPECT_FALSE(b->specialRangeImage);
    // Half a cell left and down from the centre lies the home cell, so the overlays are drawn
    // around the cell that the range offsets count from.
    for (const auto& overlay : {b->rangeImage, b->skillRangeImage[1], b->skillRangeImage[3]}) {
        ASSERT_TRUE(overlay);
        EXPECT_DOUBLE_EQ(overlay->x, -25.5);
        EXPECT_DOUBLE_EQ(overlay->y, 25.5);
    }
    // The flash covers two cells, 2 * 51 = 102. The gauge sits 3 above the body's lower edge, 51 -
    // 3 = 48, just as a small unit's does at 25.5 - 3 = 22.5.
    EXPECT_DOUBLE_EQ(b->white->width(), 102);
    EXPECT_DOUBLE_EQ(b->hpGauge.base->width(), 90);
    EXPECT_DOUBLE_EQ(b->hpGauge.base->y, 48);
    EXPECT_EQ(childOrder(*b),
              (std::vector<platform::DisplayObject*>{
                  b->img.get(), b->white.get(), b->hpGauge.base.get(), b->hpGauge.fill.get(),
                  b->rangeImage.get(), b->skillRangeImage[1].get(), b->skillRangeImage[3].get(),
                  b->abtGroup.get(), b->auraGroup.get()}));
}

TEST(BossHome, IsTheMapsBossMark) {
    BattleFixture f;
    f.view.state().stageParams.boss = R"([{"no":251,"hp":10,"range":1}])";
    f.loadMap("000000\n000000\n00B000\n000000\n000000");
    f.view.state().bottomLine = 5;
    f.view.map().laodObject(3);
    ASSERT_EQ(f.view.state().enemyData.size(), 1u);
    // The entry is taken with begin() so that the test does not depend on the index the map loader
    // chose.
    const UnitPtr b = f.view.state().enemyData.begin()->second;
    EXPECT_EQ(b->dx, 3);
    EXPECT_EQ(b->dy, 3);
    EXPECT_EQ(f.at(4, 2), b);
}

TEST_F(BuilderTest, BlockHasTenHitPointsAndNothingElse) {
    // Here column and row come first and the index last; there is no kind number in front as with
    // the other builders.
    const UnitPtr b = f.view.units().blockCharaSet(5, 9, 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(f.view.state().blockData.at(2), b);
    EXPECT_EQ(f.at(5, 9), b);
    EXPECT_EQ(b->type, UnitType::block);
    EXPECT_DOUBLE_EQ(b->hp, 10);
    EXPECT_DOUBLE_EQ(b->maxhp, 10);
    // Gauge and overlays stay null on a block, so code that handles all unit types has to test
    // them before use.
    EXPECT_FALSE(b->hpGauge.base);
    EXPECT_FALSE(b->rangeImage);
    EXPECT_EQ(b->numChildren(), 1);
    EXPECT_DOUBLE_EQ(b->img->contentWidth(), 51);
}

// A slot number doubles as the column, so slots 2 and 4 leave columns 1 and 3 empty instead of
// closing up.
TEST(StartCharaSetting, SlotsAreColumnsTwoRowsAboveTheBottom) {
    struct Case {
        std::vector<int> slots;
    };
    for (const Case& c : {Case{{2, 4}}, Case{{1, 6}}}) {
        BattleFixture f;
        for (int s : c.slots) f.view.state().playerChara[s] = BattleFixture::params(15, 50);
        f.openMap(25);
        f.view.units().startCharaSetting();
        ASSERT_EQ(f.view.state().playerData.size(), c.slots.size());
        for (int s : c.slots) {
            const UnitPtr u = f.view.state().playerData.at(s);
            // Cell and picture disagree on purpose at this point: the cell in row 23 already holds
            // the unit, while its y is 1249.5 + 51 = 1300.5, three rows below that cell's centre
            // at 1147.5. Until the march is over, ask the cell and not the position.
            EXPECT_EQ(f.at(s, 23), u) << "slot " << s;
            EXPECT_DOUBLE_EQ(u->x, cellCentreX(s));
            EXPECT_DOUBLE_EQ(u->y, cellCentreY(25) + 51);  // below the map, to march in
        }
    }
}

}  // namespace
}  // namespace game
