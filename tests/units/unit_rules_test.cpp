// The party editor's tap state machine, the sale prices and warning, and the unit list's swipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/units/mode_sale.h"
#include "screens/units/mode_summary.h"
#include "screens/units/party_edit.h"

namespace game {
namespace {

// Checks the decision logic of the unit screens without a game world or server. The party tests
// feed taps to a PartyEdit, which holds the five slots and the current selection, and compare both
// afterwards along with the returned rebuild flag. The sale and swipe tests call plain functions
// with small tables of input. Slots and list positions count from 1, and "0" in a party text is an
// empty slot.
PartyPick slotPick(int s) {
    return {PartyPick::Type::Party, s, "0"};
}
PartyPick stockPick(int position, std::string unit) {
    return {PartyPick::Type::Stock, position, std::move(unit)};
}

TEST(PartyEdit, TapsMoveUnitsBySelection) {
    enum class Tap { Slot, Free, Clear };
    struct Case {
        const char* name;
        const char* slots;
        std::optional<PartyPick> crip;
        Tap tap;
        // Clear rows pass 0 here, since tapClear takes no argument.
        int target;  // slot, or the free unit's index
        const char* wantSlots;
        std::optional<PartyPick> wantCrip;
        // In these rows a rebuild is asked for whenever a tap ends with the selection used up,
        // even if the slots stay the same, as when one slot is tapped twice. A tap that only sets
        // or moves the selection returns false, and so does clearing an empty party.
        bool rebuild;
    };
    // With nothing selected, a free unit goes to the first empty slot, the leader's slot 3 before
    // the others: "1,2,0,0,0" becomes "1,2,9,0,0". Clearing goes the other way and takes slot 3
    // last, so "0,0,3,4,5" loses slot 4.
    const Case cases[] = {
        {"slot, nothing selected: select it",
         "1,2,3,0,0",
         {},
         Tap::Slot,
         2,
         "1,2,3,0,0",
         slotPick(2),
         false},
        {"slot after slot: swap", "1,2,3,4,5", slotPick(2), Tap::Slot, 5, "1,5,3,4,2", {}, true},
        {"same slot twice: nothing but the selection",
         "1,2,3,4,5",
         slotPick(2),
         Tap::Slot,
         2,
         "1,2,3,4,5",
         {},
         true},
        {"slot after a grid unit: placed",
         "1,2,3,4,5",
         stockPick(7, "9"),
         Tap::Slot,
         4,
         "1,2,3,9,5",
         {},
         true},
        {"free unit after a slot: placed",
         "1,0,3,0,0",
         slotPick(4),
         Tap::Free,
         9,
         "1,0,3,9,0",
         {},
         true},
        {"free unit after a grid unit: selection moves", "1,2,3,4,5", stockPick(7, "8"), Tap::Free,
         9, "1,2,3,4,5", stockPick(1, "9"), false},
        {"free unit, leader empty: fills slot 3",
         "1,2,0,0,0",
         {},
         Tap::Free,
         9,
         "1,2,9,0,0",
         {},
         true},
        {"free unit, slot 2 empty: fills slot 2",
         "1,0,3,0,0",
         {},
         Tap::Free,
         9,
         "1,9,3,0,0",
         {},
         true},
        {"free unit, party full: selected",
         "1,2,3,4,5",
         {},
         Tap::Free,
         9,
         "1,2,3,4,5",
         stockPick(1, "9"),
         false},
        {"clear a selected slot", "1,2,3,4,5", slotPick(3), Tap::Clear, 0, "1,2,0,4,5", {}, true},
        {"clear with a grid unit selected drops it",
         "1,2,3,4,5",
         stockPick(2, "9"),
         Tap::Clear,
         0,
         "1,2,3,4,5",
         {},
         true},
        {"clear with nothing selected: first of 1,2,4,5,3",
         "0,0,3,4,5",
         {},
         Tap::Clear,
         0,
         "0,0,3,0,5",
         {},
         true},
        {"clear an empty party: nothing", "0,0,0,0,0", {}, Tap::Clear, 0, "0,0,0,0,0", {}, false},
    };
    for (const Case& c : cases) {
        PartyEdit e{PartySlots::fromText(c.slots), c.crip};
        bool rebuild = false;
        switch (c.tap) {
            case Tap::Slot:
                rebuild = e.tapSlot(c.target);
                break;
            case Tap::Free:
                // The grid position is fixed at 1, which is why the expected selection is
                // stockPick(1, "9") even where position 7 was selected before.
                rebuild = e.tapFreeUnit(1, std::to_string(c.target));
                break;
            case Tap::Clear:
                rebuild = e.tapClear();
                break;
        }
        EXPECT_EQ(e.slots.join(), c.wantSlots) << c.name;
        EXPECT_EQ(e.crip, c.wantCrip) << c.name;
        EXPECT_EQ(rebuild, c.rebuild) << c.name;
    }
}

TEST(PartyEdit, EmptyChecks) {
    struct Case {
        const char* slots;
        int empty;
        bool allEmpty;
    };
    // The result is the slot to fill next, or 0 for a full party. "1,0,0,0,0" gives 3 and not 2,
    // because an empty leader slot comes first.
    for (const Case& c :
         {Case{"0,0,0,0,0", 3, true}, Case{"1,2,3,0,5", 4, false}, Case{"0,2,3,4,5", 1, false},
          Case{"1,2,3,4,5", 0, false}, Case{"1,0,0,0,0", 3, false}}) {
        PartyEdit e{PartySlots::fromText(c.slots), {}};
        EXPECT_EQ(e.partyEmptyCheck(), c.empty) << c.slots;
        EXPECT_EQ(e.partyAllEmptyCheck(), c.allEmpty) << c.slots;
    }
}

TEST(PartyEdit, FiveClearsEmptyTheLeaderLast) {
    // One editor is kept through all the clears, so each expected text builds on the one before:
    // the slots empty in the order 1, 2, 4, 5, 3.
    PartyEdit e{PartySlots::fromText("1,2,3,4,5"), {}};
    const char* after[] = {"0,2,3,4,5", "0,0,3,4,5", "0,0,3,0,5", "0,0,3,0,0", "0,0,0,0,0"};
    for (const char* want : after) {
        EXPECT_TRUE(e.tapClear());
        EXPECT_EQ(e.slots.join(), want);
    }
    // With no unit left there is nothing to clear, so the sixth tap asks for no rebuild.
    EXPECT_FALSE(e.tapClear());
}

UnitRecord unit(std::int64_t no, std::int64_t lv) {
    UnitRecord u;
    u.no = no;
    u.lv = lv;
    return u;
}

TEST(UnitSale, PricesByRarityLevelAndSaleUpSkills) {
    struct Case {
        const char* name;
        UnitRecord unit;
        std::int64_t price;
    };
    // The skill amount is added on top of the base: 100 + 500 = 600 and 500 + 9000 = 9500. With
    // 500 as the rarity 5 price at level 1, the 3950 at level 70 is 3450 more over 69 levels, or
    // 50 a level.
    const Case cases[] = {
        {"rarity 1 at level 1", unit(13, 1), 100},
        {"rarity 5 at level 70", unit(66, 70), 3950},
        {"rarity 1 with the 500 skill", unit(245, 1), 600},
        {"rarity 5 with the 9000 skill", unit(247, 1), 9500},
    };
    for (const Case& c : cases) EXPECT_EQ(salePrice(c.unit), c.price) << c.name;
}

TEST(UnitSale, TheWarningNeedsRarityThreeOrMore) {
    // Only unit 3, number 21, reaches the rarity. Adding it to the same two units turns the
    // warning on, so one such unit is enough.
    const std::map<std::string, UnitRecord> units{
        {"1", unit(13, 1)}, {"2", unit(20, 1)}, {"3", unit(21, 1)}};
    EXPECT_FALSE(saleWarning(units, {1, 2}));
    EXPECT_TRUE(saleWarning(units, {1, 2, 3}));
    // An empty selection gives no warning.
    EXPECT_FALSE(saleWarning(units, {}));
}

TEST(UnitList, SwipesStopAtEitherEnd) {
    struct Case {
        // A mark of -1 asks for the previous unit, 1 for the next and 0 for no move.
        int listIndex, mark, size;
        std::optional<int> want;
    };
    // The list does not wrap: from 1 by -1 and from 3 by 1 in a list of 3 there is no target,
    // while from 2 the same marks give 1 and 3.
    for (const Case& c :
         {Case{1, -1, 3, std::nullopt}, Case{2, -1, 3, 1}, Case{3, 1, 3, std::nullopt},
          Case{2, 1, 3, 3}, Case{2, 0, 3, std::nullopt}}) {
        EXPECT_EQ(swipeTarget(c.listIndex, c.mark, c.size), c.want)
            << c.listIndex << " by " << c.mark;
    }
}

}  // namespace
}  // namespace game
