/*
 * Checks gold piles and items lying on the field, from being laid to being picked up, used or
 * expired. Both are kept in the battle state under growing keys, with their pictures in the item
 * layer. checkGetItem is the pass that compares them with where the units stand; its flag tells
 * whether lifetimes are counted down as well. Gold can also be tapped and a portion dragged, and
 * both ways have to work with the pass without paying or healing twice. Fades take about 300 ms,
 * so the tests wait before they look at what is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/draw_kit.h"
#include "platform/display.h"

namespace game::testing {
namespace {

// Values for a unit's skill1: the first lets it pass over traps, the second keeps it from being
// confined.
constexpr int kFloating = 78;
constexpr int kConfineGuard = 23;

struct Spot {
    int col, row;
};

// Counts the pictures in the three layers that drops use, so 0 means that no pile, item, effect or
// number was left behind.
std::size_t leftOnField(const ModeGame& v) {
    return v.layers().itemGroup->children().size() + v.layers().effectGroup->children().size() +
           v.layers().frontEffectGroup->children().size();
}

// Lays the item at the cell's centre and waits for its fade-in.
std::shared_ptr<FieldItem> lay(ModeGameFixture& f, const std::string& type, UnitType setType,
                               Spot at, int turn, double power) {
    const MapCell* c = f.view->cell(at.col, at.row);
    auto item = f.view->items().setItem(type, setType, c->x, c->y, turn, power);
    f.ms(350);
    return item;
}

// Enters the boss in the three places the battle looks for it: its four map cells, its drawn
// position at the centre of the body and enemyData.
UnitPtr putBoss(ModeGameFixture& f, int col, int row, double hp) {
    // col, row: the anchor (lower-left) cell of its body.
    auto boss = f.put(UnitType::boss, 1, col, row, hp);
    f.view->bossMapFunc("set", col, row, boss);
    boss->x = f.view->cell(col, row)->x + kGrid / 2;
    boss->y = f.view->cell(col, row)->y - kGrid / 2;
    f.view->state().enemyData[1] = boss;
    return boss;
}

// A field with piles and one party unit. expectGold of 0 also means that the piles must still be
// there afterwards.
struct GoldCase {
    const char* what;
    std::vector<Spot> piles;  // 50 gold each
    Spot party;
    double partyHp;
    int bottomLine;
    int expectGold;
};

TEST(FieldGold, APassCollectsWhatPartyUnitsStandOnAndWhatReachedTheBottomLine) {
    const GoldCase cases[] = {
        {"a party unit on the pile's cell", {{3, 11}}, {3, 11}, 10, 14, 50},
        {"two piles on one cell", {{3, 11}, {3, 11}}, {3, 11}, 10, 14, 100},
        {"a downed party unit collects too", {{3, 11}}, {3, 11}, 0, 14, 50},
        {"a pile on the bottom line with nobody on it", {{5, 12}}, {1, 10}, 10, 12, 50},
        {"a pile elsewhere stays", {{5, 10}}, {1, 10}, 10, 12, 0},
    };
    for (const GoldCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        f.view->state().bottomLine = c.bottomLine;
        // Standing on the cell is what counts, not being alive, which is why the hp differs
        // between the cases.
        f.put(UnitType::player, 1, c.party.col, c.party.row, c.partyHp);
        f.put(UnitType::enemy, 1, 5, 10);  // enemies never collect
        for (const Spot& p : c.piles) f.view->items().makeDropGold(p.col, p.row, 50);
        f.ms(350);
        // Collects the piles on both kinds of cell in one pass. Two piles on (3, 11) pay 50 each,
        // 100 in all; a pile on row 12 pays without a unit when the bottom line is there.
        f.view->items().checkGetItem(false);
        f.ms(300);
        EXPECT_EQ(f.view->state().gold, c.expectGold) << c.what;
        const std::size_t kept = c.expectGold == 0 ? c.piles.size() : 0;
        EXPECT_EQ(f.view->state().goldData.size(), kept) << c.what;
        EXPECT_EQ(f.view->layers().itemGroup->children().size(), kept) << c.what;
        EXPECT_TRUE(f.view->layers().effectGroup->children().empty()) << c.what;
    }
}

TEST(FieldGold, PilesNeedACellAndGoldAndKeepGrowingKeys) {
    ModeGameFixture f;
    f.openMap(14);
    // Columns run from 1 to 6 and this map has 14 rows, so columns 0 and 7 and row 15 have no
    // cell. These calls and the one without gold lay nothing and use up no key.
    f.view->items().makeDropGold(0, 5, 50);
    f.view->items().makeDropGold(7, 5, 50);
    f.view->items().makeDropGold(2, 15, 50);
    f.view->items().makeDropGold(2, 5, 0);
    EXPECT_TRUE(f.view->state().goldData.empty());
    f.view->items().makeDropGold(2, 5, 50);
    f.view->items().makeDropGold(2, 14, 20);
    f.ms(350);
    // Beside the two piles, not on them, so the pass can collect only by the bottom line.
    f.put(UnitType::player, 1, 2, 13);
    f.view->items().checkGetItem(false);  // the bottom-line pile
    f.view->items().makeDropGold(3, 5, 30);
    std::vector<int> keys;
    for (const auto& [k, pile] : f.view->state().goldData) keys.push_back(k);
    // The pile with key 2 was collected, and the next one gets 3 rather than the free 2. A key
    // therefore never points to a different pile later in the battle.
    EXPECT_EQ(keys, (std::vector<int>{1, 3}));
}

// A pile on the bottom line is paid out, but one already behind it is lost: row 13 with the line
// on 12 goes away with the change of turn, and the gold stays at 0.
TEST(FieldGold, APileBehindTheBottomLineGoesWithTheTurnUncollected) {
    ModeGameFixture f;
    f.openMap(14);
    f.view->state().bottomLine = 12;
    f.put(UnitType::player, 1, 1, 11);
    f.view->items().makeDropGold(4, 13, 50);
    f.ms(350);
    f.view->turns().changeTurn(BattlePhase::stay, 10);
    f.ms(300);
    EXPECT_EQ(f.view->state().gold, 0);
    EXPECT_TRUE(f.view->state().goldData.empty());
    EXPECT_EQ(leftOnField(*f.view), 0u);
}

TEST(FieldGold, ATapCollectsInAnyPhaseOnceAndRunsTheClearTest) {
    ModeGameFixture f;
    f.openMap(14);
    int clearTests = 0;
    // Counts how often the battle asks whether it is won, and answers no so that it goes on.
    f.parts.outcome->clearCheckAnswer = [&] {
        ++clearTests;
        return false;
    };
    f.put(UnitType::player, 1, 1, 12);
    f.view->items().makeDropGold(2, 10, 50);
    // Not touchable during its fade-in.
    auto& stage = f.fixture.p().stage();
    // The reference stays good after the tap, because a collected pile keeps its entry until the
    // next pass.
    const auto& obj = f.view->state().goldData.at(1)->obj;
    const auto at = [&] {
        // The pile's position is relative to the map group, while a finger touches the stage, so
        // the group's offset is added.
        return platform::Point{obj->x + f.view->layers().mapBaseGroup->x,
                               obj->y + f.view->layers().mapBaseGroup->y};
    };
    EXPECT_FALSE(obj->hasTouchListeners());
    f.ms(350);
    f.view->state().phase = BattlePhase::enemyMove;
    stage.fingerDown(0, at().x, at().y);
    stage.fingerUp(0, at().x, at().y);
    stage.fingerDown(1, at().x, at().y);  // a second tap during its exit
    stage.fingerUp(1, at().x, at().y);
    EXPECT_EQ(f.view->state().gold, 50);
    // The amount drops to 0 at the first tap, while the picture is still fading. That is what
    // makes the second tap worth nothing, so the gold is 50 and not 100.
    EXPECT_EQ(f.view->state().goldData.at(1)->qty, 0);
    f.ms(300);
    // The clear test comes once for the pile, not once per tap.
    EXPECT_EQ(clearTests, 1);
    EXPECT_EQ(f.view->state().gold, 50);
    // The floating number is still up; it goes by itself.
    f.ms(1200);
    EXPECT_EQ(leftOnField(*f.view), 0u);
    // The next pass drops the entry of the pile that is gone.
    f.view->items().checkGetItem(false);
    EXPECT_TRUE(f.view->state().goldData.empty());
}

// chars holds the image names with their sign: gains and losses use separate sets of digits, so
// the 2 of a loss is -2.
struct NumCase {
    double n;
    std::vector<std::string> chars;  // image paths of the characters, left to right
    double spacing;
    double scale;
};

// Size and spacing grow together: the spacing is 20 times the scale, such as 24 at 1.2. The first
// step lies between 999 and 1000.
TEST(FieldGold, TheGoldNumberGrowsWithTheAmountAndShowsLossesWithTheirSign) {
    const NumCase cases[] = {
        {999, {"++", "+9", "+9", "+9"}, 20, 1},
        {1000, {"++", "+1", "+0", "+0", "+0"}, 24, 1.2},
        {12345, {"++", "+1", "+2", "+3", "+4", "+5"}, 30, 1.5},
        {100000, {"++", "+1", "+0", "+0", "+0", "+0", "+0"}, 40, 2},
        {-250, {"--", "-2", "-5", "-0"}, 20, 1},
    };
    for (const NumCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        f.view->items().makeGetNumEff(c.n, 100, 200);
        ASSERT_EQ(f.view->layers().frontEffectGroup->children().size(), 1u) << c.n;
        auto group = std::static_pointer_cast<platform::Group>(
            f.view->layers().frontEffectGroup->children()[0]);
        std::vector<std::shared_ptr<platform::Image>> glyphs;
        std::shared_ptr<platform::Image> mark;
        for (const auto& child : group->children()) {
            auto img = std::dynamic_pointer_cast<platform::Image>(child);
            ASSERT_TRUE(img);
            // The gold mark sits in the same group as the digits and is told apart by its path.
            if (img->path() == "image/battle/gold_mark.png") {
                mark = img;
            } else {
                glyphs.push_back(img);
            }
        }
        // The order of the children says nothing about the order on screen, so the characters are
        // sorted by x before they are compared with the expected text.
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const auto& a, const auto& b) { return a->x < b->x; });
        ASSERT_EQ(glyphs.size(), c.chars.size()) << c.n;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i]->path(), "image/font/" + c.chars[i] + ".png") << c.n;
            EXPECT_DOUBLE_EQ(glyphs[i]->xScale, c.scale) << c.n;
            if (i > 0) {
                EXPECT_DOUBLE_EQ(glyphs[i]->x - glyphs[i - 1]->x, c.spacing) << c.n;
            }
        }
        ASSERT_TRUE(mark) << c.n;
        EXPECT_LT(mark->x, glyphs.front()->x) << c.n;
        f.ms(1200);
        EXPECT_TRUE(f.view->layers().frontEffectGroup->children().empty()) << c.n;
    }
    ModeGameFixture f;
    f.openMap(14);
    // An amount of 0 and a missing position both show nothing at all, not even an empty group.
    f.view->items().makeGetNumEff(0, 100, 200);
    f.view->items().makeGetNumEff(50, std::nullopt, 200);
    EXPECT_TRUE(f.view->layers().frontEffectGroup->children().empty());
}

// One item and one unit on the same cell. setType is the side that laid the item, standing the one
// that meets it.
struct ItemCase {
    const char* what;
    const char* type;
    UnitType setType;
    UnitType standing;  // player, enemy or boss
    double hp;          // of the one standing there (max 100)
    int skill;          // 0: none
    bool springs;       // the item is used and leaves the list
    const char* state;  // the state it set ("" none)
    int strike;         // the thorn's strike (0 none)
};

// A trap works against the other side, whether a plain enemy or a boss laid it, and even a downed
// party unit springs it. A portion needs a living party unit. A guarded unit still uses the trap
// up, but takes no state from it.
TEST(FieldItems, APassSpringsTrapsOnTheOtherSideAndPortionsOnLivingPartyUnits) {
    const ItemCase cases[] = {
        {"a wounded party unit drinks a portion", "portion", UnitType::player, UnitType::player, 40,
         0, true, "", 0},
        {"a downed party unit leaves the portion", "portion", UnitType::player, UnitType::player, 0,
         0, false, "", 0},
        {"an enemy leaves the portion", "portion", UnitType::player, UnitType::enemy, 40, 0, false,
         "", 0},
        {"an enemy's silk on a party unit", "SpiderSilk", UnitType::enemy, UnitType::player, 100, 0,
         true, "Confine", 0},
        {"a boss's trap on a party unit", "ParalysisTrap", UnitType::boss, UnitType::player, 100, 0,
         true, "Paralysis", 0},
        {"a downed party unit springs an enemy trap", "SpiderSilk", UnitType::enemy,
         UnitType::player, 0, 0, true, "Confine", 0},
        {"an enemy on its own side's trap", "SpiderSilk", UnitType::enemy, UnitType::enemy, 100, 0,
         false, "", 0},
        {"an enemy on the party's trap", "ParalysisTrap", UnitType::player, UnitType::enemy, 100, 0,
         true, "Paralysis", 0},
        {"a floating party unit over an enemy trap", "Thorn", UnitType::enemy, UnitType::player,
         100, kFloating, false, "", 0},
        {"a guarded unit uses the trap up but keeps free", "SpiderSilk", UnitType::enemy,
         UnitType::player, 100, kConfineGuard, true, "", 0},
        {"a thorn takes its share of max hp", "Thorn", UnitType::player, UnitType::enemy, 100, 0,
         true, "", 30},
        {"a boss takes a quarter of the share", "Thorn", UnitType::player, UnitType::boss, 100, 0,
         true, "", 7},
    };
    for (const ItemCase& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        UnitPtr unit = c.standing == UnitType::boss ? putBoss(f, 2, 11, c.hp)
                                                    : f.put(c.standing, 1, 3, 11, c.hp);
        unit->maxhp = 100;
        if (c.skill) unit->skill1 = c.skill;
        // On the boss's upper-right cell: any of its four springs the trap.
        const std::string type = c.type;
        // power means something different for each kind: hp restored for a portion, a share of max
        // hp for a thorn, and turns of the state for the other traps.
        const double power = type == "portion" ? 2000 : type == "Thorn" ? 0.3 : 2;
        // The boss's anchor is (2, 11), so its upper-right cell is (3, 10); the other units stand
        // on (3, 11) themselves.
        const Spot at{3, c.standing == UnitType::boss ? 10 : 11};
        auto item = lay(f, type, c.setType, at, type == "portion" ? -1 : 10, power);
        f.view->items().checkGetItem(false);
        f.ms(350);
        EXPECT_EQ(f.view->state().itemData.empty(), c.springs) << c.what;
        EXPECT_EQ(f.view->layers().itemGroup->children().empty(), c.springs) << c.what;
        for (std::size_t i = 0; i < kAbnormalityList.size(); ++i) {
            const bool expect = kAbnormalityList[i] == c.state;
            // The trap's power of 2 becomes the turns of the state it names; the other states have
            // to stay at 0.
            EXPECT_EQ(unit->abnormality[i].turn, expect ? 2 : 0)
                << c.what << " " << kAbnormalityList[i];
        }
        if (c.strike) {
            ASSERT_EQ(f.view->recordedStrikes.size(), 1u) << c.what;
            const StrikeCall& s = f.view->recordedStrikes[0];
            EXPECT_EQ(s.target, unit) << c.what;
            // 0.3 of 100 max hp gives 30. A boss takes a quarter of that, 7.5, cut down to 7.
            EXPECT_EQ(s.attacker->attack, c.strike) << c.what;
            // The strike goes through the normal strike path with an attacker that belongs to no
            // side, and in a mode that cannot be avoided.
            EXPECT_EQ(s.attacker->type, UnitType::none) << c.what;
            EXPECT_EQ(s.mode, "noavoid") << c.what;
        } else {
            EXPECT_TRUE(f.view->recordedStrikes.empty()) << c.what;
        }
        if (type == "portion" && c.springs) {
            // 40 plus 2000 is held at the max of 100.
            EXPECT_EQ(unit->hp, 100) << c.what;  // healed up to its max, never past it
            EXPECT_EQ(item->turn, 0) << c.what;
            EXPECT_TRUE(unit->healEffect && unit->healEffect->exists()) << c.what << ": its cue";
        }
    }
}

// Lifetimes count down only in a pass called with true. Such a pass lets units spring traps first
// and expires them after that, so a trap with one turn left still catches a unit that has just
// stepped on it.
TEST(FieldItems, TrapsAgeAtTheInputPhaseAndSpringBeforeTheyExpire) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 1, 12);
    auto lastTurn = lay(f, "SpiderSilk", UnitType::enemy, {4, 10}, 1, 2);
    auto lasting = lay(f, "Thorn", UnitType::enemy, {5, 10}, 3, 0.3);
    auto forever = lay(f, "portion", UnitType::player, {6, 10}, -1, 2000);
    // The passes before the enemies' move and the attack leave lifetimes alone.
    f.view->items().checkGetItem(false);
    EXPECT_EQ(lastTurn->turn, 1);
    // In the input phase's pass a unit that stepped on it still springs it...
    unit->x = f.view->cell(4, 10)->x;
    unit->y = f.view->cell(4, 10)->y;
    f.view->items().checkGetItem(true);
    EXPECT_EQ(unit->abnormalityOf("Confine")->turn, 2);
    EXPECT_EQ(lasting->turn, 2);
    // A lifetime of -1 stays as it is and does not count down.
    EXPECT_EQ(forever->turn, -1);
    // ...and one nobody stepped on expires in it.
    auto other = lay(f, "ParalysisTrap", UnitType::enemy, {2, 10}, 1, 2);
    f.view->items().checkGetItem(true);
    // Reaching 0 starts the fade; the picture is gone after the wait, and the next pass leaves the
    // entry out of itemData.
    EXPECT_EQ(other->turn, 0);
    f.ms(350);
    EXPECT_FALSE(other->obj->exists());
    f.view->items().checkGetItem(false);
    EXPECT_EQ(f.view->state().itemData.size(), 2u);  // the thorn and the portion
}

// Four items get the keys 1 to 4. They differ from the first in side, kind or cell, one thing at a
// time, and only the first may go.
TEST(FieldItems, DeleteTrapTakesOnlyThatSidesItemsOfThatKindOnTheCell) {
    ModeGameFixture f;
    f.openMap(14);
    lay(f, "Thorn", UnitType::player, {2, 10}, 10, 0.3);
    lay(f, "Thorn", UnitType::enemy, {2, 10}, 10, 0.3);
    lay(f, "SpiderSilk", UnitType::player, {2, 10}, 10, 2);
    lay(f, "Thorn", UnitType::player, {3, 10}, 10, 0.3);
    const MapCell* c = f.view->cell(2, 10);
    // A point off the centre: the position is turned into a cell, so it need not match the item's
    // x and y.
    f.view->items().deleteTrap("Thorn", UnitType::player, c->x + 10, c->y - 10);
    std::vector<int> keys;
    for (const auto& [k, item] : f.view->state().itemData) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(f.view->layers().itemGroup->children().size(), 3u);
    // A kind the field does not know gives null and lays nothing.
    EXPECT_EQ(f.view->items().setItem("Gem", UnitType::player, c->x, c->y, 10, 1), nullptr);
}

struct PortionDrop {
    const char* what;
    Spot to;
    double hp;   // of the party unit on (3, 11); its max is 100
    Spot rests;  // where the portion lies after the drop ({0, 0}: drunk)
    double hpAfter;
};

// Dragging a portion is no move of the party, so neither the turn nor the phase changes. Where it
// is let go decides: a party unit drinks it even at full hp, a free cell keeps it, and an enemy's
// cell sends it back to (2, 12).
TEST(FieldItems, APortionIsDraggedOntoAUnitOrACellWithoutPassingTheTurn) {
    const PortionDrop cases[] = {
        {"onto a wounded unit", {3, 11}, 40, {0, 0}, 100},
        {"onto a unit at full hp: used up, nothing gained", {3, 11}, 100, {0, 0}, 100},
        {"onto a free cell", {5, 12}, 40, {5, 12}, 40},
        {"onto an enemy: back where it was", {1, 11}, 40, {2, 12}, 40},
    };
    for (const PortionDrop& c : cases) {
        ModeGameFixture f;
        f.openMap(14);
        auto unit = f.put(UnitType::player, 1, 3, 11, c.hp);
        unit->maxhp = 100;
        f.put(UnitType::enemy, 1, 1, 11);
        auto item = lay(f, "portion", UnitType::player, {2, 12}, -1, 2000);
        auto& stage = f.fixture.p().stage();
        const double ox = f.view->layers().mapBaseGroup->x, oy = f.view->layers().mapBaseGroup->y;
        // A finger on the item's picture starts the drag; from then on touchItem holds it.
        stage.fingerDown(0, item->obj->x + ox, item->obj->y + oy);
        ASSERT_EQ(f.view->state().touchItem, item) << c.what;
        // Nothing else is picked up or moved meanwhile.
        f.view->party().allMove("front");
        EXPECT_EQ(f.view->state().turn, 0) << c.what;
        f.ms(150);
        const MapCell* to = f.view->cell(c.to.col, c.to.row);
        platform::TouchEvent e;
        e.phase = platform::TouchPhase::Moved;
        e.x = to->x + ox;
        e.y = to->y + oy;
        e.time = f.fixture.p().clock().nowMs();
        // The move and the release go straight to the battle view. The same event is used for
        // both, so the finger lifts exactly where it moved to.
        f.view->touch(e);
        e.phase = platform::TouchPhase::Ended;
        f.view->touch(e);
        f.ms(300);
        EXPECT_EQ(f.view->state().touchItem, nullptr) << c.what;
        EXPECT_FALSE(f.view->state().touchMove) << c.what;
        EXPECT_EQ(f.view->state().turn, 0) << c.what;
        EXPECT_EQ(f.view->state().phase, BattlePhase::stay) << c.what;
        EXPECT_EQ(unit->hp, c.hpAfter) << c.what;
        if (c.rests.col == 0) {
            EXPECT_FALSE(item->obj->exists()) << c.what;
            EXPECT_EQ(item->turn, 0) << c.what;
        } else {
            ASSERT_TRUE(item->obj->exists()) << c.what;
            const MapCell* r = f.view->cell(c.rests.col, c.rests.row);
            // A portion laid down again has to be back in the item layer, at the cell's centre,
            // with its column updated and its normal size restored.
            EXPECT_EQ(item->obj->parent(), f.view->layers().itemGroup.get()) << c.what;
            EXPECT_DOUBLE_EQ(item->obj->x, r->x) << c.what;
            EXPECT_DOUBLE_EQ(item->obj->y, r->y) << c.what;
            EXPECT_EQ(item->px, c.rests.col) << c.what;
            EXPECT_DOUBLE_EQ(item->img->xScale, item->DxScale) << c.what;
        }
    }
}

// Unlike gold, which can be tapped in any phase, a portion can be taken only while the party may
// act. The touch leaves it in its layer.
TEST(FieldItems, APortionIsNotPickedUpOutsideTheInputPhase) {
    ModeGameFixture f;
    f.openMap(14);
    auto item = lay(f, "portion", UnitType::player, {2, 12}, -1, 2000);
    f.view->state().phase = BattlePhase::enemyMove;
    auto& stage = f.fixture.p().stage();
    stage.fingerDown(0, item->obj->x + f.view->layers().mapBaseGroup->x,
                     item->obj->y + f.view->layers().mapBaseGroup->y);
    EXPECT_EQ(f.view->state().touchItem, nullptr);
    EXPECT_EQ(item->obj->parent(), f.view->layers().itemGroup.get());
}

// A whole turn by way of the real march: gold lies in front of one unit and a portion in front of
// the other, and both advance from row 12 to row 11.
TEST(FieldDrops, WhatAKillLeavesIsPickedUpByTheUnitThatWalksOntoIt) {
    ModeGameFixture f;
    f.openMap(14);
    auto unit = f.put(UnitType::player, 1, 3, 12, 30);
    unit->maxhp = 100;
    auto other = f.put(UnitType::player, 2, 5, 12);
    // What the kill of two enemies in front of them lays on their cells.
    f.view->items().makeDropGold(3, 11, 50);
    const MapCell* fell = f.view->cell(5, 11);
    f.view->items().setItem("portion", UnitType::player, fell->x, fell->y, -1, 2000);
    f.ms(350);
    // The march goes on through the enemies' part of the turn by itself; 900 ms bring it back to
    // the input phase.
    f.view->party().allMove("front");
    f.ms(900);
    EXPECT_EQ(f.view->state().phase, BattlePhase::stay);
    EXPECT_EQ(f.where(unit).row, 11);
    EXPECT_EQ(f.view->state().gold, 50);
    // A portion heals the unit that walks onto it, not the weakest one, so the wounded unit keeps
    // its 30 hp.
    EXPECT_EQ(unit->hp, 30);  // the portion lay in the other's way
    EXPECT_EQ(f.where(other).row, 11);
    EXPECT_TRUE(f.view->state().itemData.empty());
    f.ms(1200);  // the gold number's time
    EXPECT_EQ(leftOnField(*f.view), 0u);
}

}  // namespace
}  // namespace game::testing
