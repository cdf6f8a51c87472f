/*
 * Runs a battle view through the boss's entrance on a virtual clock and checks the field, the
 * battle phase and the warning pictures at chosen moments. BossField builds a map already scrolled
 * close to the boss, and the tests add the party they need before calling bossInitFnc. That call
 * settles the counts and the gold at once, but leaves the party's line-up and the new bottom line
 * to the end of the slide. Clock then steps frames to times counted from the call, so its stops
 * have to be made in rising order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "battle/mode_game_fixture.h"
#include "platform/display.h"

namespace game::testing {
namespace {

// Milliseconds from bossInitFnc to the end of the slide. The first test looks at 2100 and 2250 ms,
// just before and just after it.
constexpr double kEntry = 2200;

// Fourteen rows; enemies of kind 1 marked on rows 2 and 3 (never spawned: only rows from 5 are
// loaded) and on row 10, where one stands. The boss's body covers columns 3-4 of rows 3-4.
struct BossField {
    ModeGameFixture f;
    UnitPtr boss, enemy, block;

    explicit BossField(int bossNo) {
        f.view->state().enemyChara[1] = UnitParams{};
        std::string text;
        for (int row = 1; row <= 14; ++row)
            text += row == 2    ? "100000\n"
                    : row == 3  ? "010000\n"
                    : row == 10 ? "000010\n"
                                : "000000\n";
        f.loadMap(text);
        f.view->state().bottomLine = 12;
        f.view->state().loadedLine = 5;
        f.view->state().bossSetFlag = true;
        // Stands on the cell marked in row 10, column 5; with the marks of rows 2 and 3 that makes
        // the enemyQty of 3 the first test starts from.
        enemy = f.put(UnitType::enemy, 1, 5, 10);
        block = f.put(UnitType::block, 1, 4, 7);
        boss = f.put(UnitType::boss, 2, 3, 4, 500);
        boss->no = bossNo;
        f.view->bossMapFunc("set", 3, 4, boss);
        // Filed under its index 2 beside the enemy's key 1, so a test can see the entry drop one
        // and keep the other.
        f.view->state().enemyData[2] = boss;
    }
};

// Steps the virtual clock to ms after the clock's start (60 frames a second).
struct Clock {
    ModeGameFixture& f;
    int done = 0;
    void to(double ms) {
        // Frames are counted from zero each time and only the difference is stepped, so rounding
        // down does not add up: 500 ms is frame 30 and 1300 ms frame 78, whatever the stops
        // between.
        const int frame = static_cast<int>(ms * 60 / 1000);
        if (frame > done) f.frames(frame - done);
        done = std::max(done, frame);
    }
};

int redBars(const platform::Group& layer) {
    int n = 0;
    for (const auto& c : layer.children())
        if (auto r = std::dynamic_pointer_cast<platform::Rect>(c);
            r && r->fill == platform::Color{204, 0, 0, 255})
            ++n;
    return n;
}

bool barAt(const platform::Group& layer, int i) {
    // Bar 1 has the greatest y and each next bar lies one kGrid higher. The exact comparison finds
    // a bar only at this very height.
    const double y = 480 - kGrid * (i - 0.5);
    for (const auto& c : layer.children())
        if (auto r = std::dynamic_pointer_cast<platform::Rect>(c);
            r && r->fill == platform::Color{204, 0, 0, 255} && r->y == y)
            return true;
    return false;
}

TEST(BossEntry, ClearsTheFieldAndLinesThePartyUpOnRowSevenBySlot) {
    BossField b(20);
    ModeGameFixture& f = b.f;
    auto p1 = f.put(UnitType::player, 1, 1, 11);
    auto p2 = f.put(UnitType::player, 2, 2, 10);
    // Put down with 0 hit points, so it must get no place in the line-up.
    auto fallen = f.put(UnitType::player, 3, 3, 11, 0);
    // Slot 4 starts in column 6; ending in column 4 shows that the slot, not the old column, picks
    // the place.
    auto p4 = f.put(UnitType::player, 4, 6, 11);
    f.view->items().makeDropGold(2, 9, 40);
    f.ms(350);
    // Read while the 40 gold still lies on the field, as the entry itself has to collect it.
    const int goldBefore = f.view->state().gold;
    ASSERT_EQ(f.view->state().enemyQty, 3);

    f.view->bossEntry().bossInitFnc();
    EXPECT_EQ(f.view->state().phase, BattlePhase::event);
    // The standing enemy and the two never spawned leave the count; none is a kill.
    EXPECT_EQ(f.view->state().enemyQty, 0);
    EXPECT_EQ(f.view->state().enemyMax, 1);
    EXPECT_EQ(f.view->state().enemyBuster, 0);
    EXPECT_EQ(f.view->state().enemyData.count(1), 0u);
    EXPECT_EQ(f.view->state().enemyData.at(2), b.boss);
    EXPECT_EQ(f.at(5, 10), nullptr);
    EXPECT_EQ(f.view->state().gold, goldBefore + 40);
    EXPECT_TRUE(f.view->state().goldData.empty());

    f.ms(kEntry - 100);
    EXPECT_EQ(f.view->state().bottomLine, 12) << "row 7 is taken only when the slide ends";
    f.ms(150);
    EXPECT_FALSE(b.enemy->exists());
    EXPECT_EQ(f.view->state().bottomLine, 9);
    EXPECT_DOUBLE_EQ(f.view->layers().mapBaseGroup->y, 21);
    EXPECT_EQ(f.at(1, 7), p1);
    EXPECT_EQ(f.at(2, 7), p2);
    EXPECT_EQ(f.at(4, 7), p4) << "the block there is pushed aside";
    EXPECT_DOUBLE_EQ(p4->x, f.view->cell(4, 7)->x);
    EXPECT_DOUBLE_EQ(p4->y, f.view->cell(4, 7)->y);
    EXPECT_TRUE(b.block->exists());
    EXPECT_EQ(f.view->state().blockData.at(1), b.block);
    EXPECT_NE(f.where(b.block), (CellPos{4, 7}));
    EXPECT_EQ(f.at(f.where(b.block).col, f.where(b.block).row), b.block);
    EXPECT_TRUE(fallen->exists());
    EXPECT_DOUBLE_EQ(fallen->x, f.view->cell(3, 11)->x) << "the fallen stay where they fell";
    for (int col = 1; col <= kGridColumns; ++col)
        for (int row = 1; row <= f.view->rows(); ++row)
            EXPECT_NE(f.at(col, row), fallen) << col << "," << row;
    EXPECT_EQ(f.at(3, 4), b.boss);
    EXPECT_EQ(f.at(4, 3), b.boss);
}

TEST(BossEntry, InputOpensAfterTheSlideAndTheBossWords) {
    struct Case {
        const char* what;
        int bossNo;
        double stayAfter;  // ms from the entry's start
    };
    // Without words input opens at 2200 + 500 + 350 = 3050 ms; the words add 1200 + 300, which
    // makes 4550 ms.
    const Case cases[] = {
        {"a boss without start words", 20, kEntry + 500 + 350},
        {"a boss with start words", 2, kEntry + 500 + 1200 + 300 + 350},
    };
    for (const Case& c : cases) {
        BossField b(c.bossNo);
        b.f.put(UnitType::player, 1, 1, 11);
        b.f.view->bossEntry().bossInitFnc();
        Clock clock{b.f};
        clock.to(kEntry + 600);
        EXPECT_EQ(b.f.view->ui().wordGroup->children().empty(), c.bossNo == 20) << c.what;
        clock.to(c.stayAfter - 50);
        EXPECT_EQ(b.f.view->state().phase, BattlePhase::event) << c.what;
        clock.to(c.stayAfter + 50);
        EXPECT_EQ(b.f.view->state().phase, BattlePhase::stay) << c.what;
        EXPECT_EQ(b.f.view->state().bottomLine, 9) << c.what;
    }
}

TEST(BossEntry, WarningShowPiecesComeAtTheirTimesAndTheMiddleBarsLeaveFirst) {
    BossField b(20);
    ModeGameFixture& f = b.f;
    const platform::Group& layer = *f.view->ui().screenEffectGroup;
    f.view->bossEntry().bossInitFnc();
    Clock clock{f};
    EXPECT_EQ(layer.numChildren(), 3) << "two strips and the black veil";
    clock.to(400);
    EXPECT_EQ(redBars(layer), 0) << "the bars wait for the veil's fade-in";
    clock.to(500);
    EXPECT_EQ(redBars(layer), 11);
    clock.to(1300);  // the middle bar has gone, its neighbours not yet
    EXPECT_FALSE(barAt(layer, 5));
    EXPECT_TRUE(barAt(layer, 4));
    EXPECT_TRUE(barAt(layer, 6));
    // The bars leave outwards from bar 5, so the next pair, 4 and 6, is gone while 3 and 7 still
    // stand.
    clock.to(1400);
    EXPECT_FALSE(barAt(layer, 4));
    EXPECT_FALSE(barAt(layer, 6));
    EXPECT_TRUE(barAt(layer, 3));
    EXPECT_TRUE(barAt(layer, 7));
    EXPECT_TRUE(barAt(layer, 1));
    EXPECT_TRUE(barAt(layer, 11));
    clock.to(2000);
    EXPECT_EQ(redBars(layer), 0);
    EXPECT_EQ(layer.numChildren(), 2) << "the veil has faded and gone";
    clock.to(2300);
    EXPECT_EQ(layer.numChildren(), 2) << "the strips have gone, caption and band are on";
    clock.to(3200);
    EXPECT_EQ(layer.numChildren(), 0) << "nothing of the show is left";
}

}  // namespace
}  // namespace game::testing
