// The unit menu, party editor, unit list and sale on a headless game with a scripted server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/view_names.h"
#include "screens/units/mode_org.h"
#include "screens/units/mode_sale.h"
#include "screens/units/mode_summary.h"
#include "screens/units/units_screens.h"

namespace game {
namespace {

using testing::HudWorld;

// Drives the unit screens through fake touches and frames, then checks three things: each view's
// own state, the named objects under the camera, and what was sent or saved. Tests fill PARTY, the
// units and the saved files first and enter a view afterwards, then run a few frames before they
// read or tap.
class UnitScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        registerUnitsScreens(w.game());
        w.localPlayer(1, 10, 0);  // cost limit 25
        w.state().AID = 77;
        // Party 1 is the current one, so the editor tests below open on the first entry of their
        // PartyList.
        w.state().MASTERS->partyno = 1;
        w.game().files.dataSaveSys("msg_org_front_1", "true");
        w.game().files.dataSaveSys("lock", "{}");
    }
    // Stores the unit under its index written as text, the same form of key the lock file uses. A
    // second call with one index replaces the first unit; no is the kind of unit, so several may
    // share it.
    void addUnit(int index, int no, int lv = 1) {
        UnitRecord u;
        u.index = index;
        u.no = no;
        u.lv = lv;
        w.state().UNITS[std::to_string(index)] = u;
    }
    platform::ObjectPtr named(const std::string& name) {
        return testing::findNamed(w.gm().camera(), name);
    }
    // Taps the object's own origin, turned into stage coordinates. A missing object ends only this
    // helper, not the calling test, because ASSERT_TRUE just returns from the function it stands
    // in.
    void tapNamed(const std::string& name) {
        auto o = named(name);
        ASSERT_TRUE(o) << name;
        const platform::Point p = o->localToStage({0, 0});
        w.tap(p.x, p.y);
    }
    // Counts sent requests whose body contains the text, over the whole test so far, so a later
    // check sees the earlier requests too.
    std::size_t sentWith(const std::string& piece) {
        std::size_t n = 0;
        for (const auto& s : w.fake().sent())
            if (s.body.find(piece) != std::string::npos) ++n;
        return n;
    }
    template <class V>
    V& view(const char* name) {
        // The cast is unchecked: V has to be the class registered under that name.
        return *static_cast<V*>(w.game().view(name));
    }

    HudWorld w;
};

TEST_F(UnitScreens, MenuPagedAwayAndBackSavesNothing) {
    w.state().PARTY =
        PartyList({PartySlots::fromText("0,0,1,0,0"), PartySlots::fromText("0,0,0,0,0"),
                   PartySlots::fromText("0,0,0,0,0")});
    addUnit(1, 13);
    w.enter(views::mode_org_front);
    for (const char* v : {views::mode_org, views::mode_str, views::mode_evolution,
                          views::mode_over_limits, views::mode_sale, views::mode_summary})
        EXPECT_TRUE(named(std::string("entry_") + v)) << v;
    // Forward and back ends on party 1 again, so leaving for home has no change to send.
    tapNamed("party_next");
    tapNamed("party_previous");
    w.enter(views::mode_home);
    EXPECT_EQ(sentWith("masters"), 0u);

    w.enter(views::mode_org_front);
    // Now the menu is left on party 2, which gives the single request and the new partyno.
    tapNamed("party_next");
    w.enter(views::mode_home);
    EXPECT_EQ(sentWith("masters"), 1u);
    // Slot 3 of party 2 is empty: the old leader is kept.
    EXPECT_EQ(w.state().MASTERS->partyno, 2);
}

TEST_F(UnitScreens, PartyEditorPlacesByTapAndJudgesTheCost) {
    w.state().PARTY =
        PartyList({PartySlots::fromText("0,0,1,0,0"), PartySlots::fromText("0,0,2,0,0"),
                   PartySlots::fromText("0,0,0,0,0")});
    addUnit(1, 66);  // rarity 5: cost 25, the whole limit
    addUnit(2, 13);  // rarity 1: cost 3, in party 2
    addUnit(3, 13);
    w.enter(views::mode_org);
    w.frames(3);
    auto& org = view<ModeOrg>(views::mode_org);
    EXPECT_EQ(org.now->partyCost, 25);
    EXPECT_TRUE(org.now->okEnabled);
    EXPECT_TRUE(named("veil_1"));
    EXPECT_FALSE(named("veil_2")) << "a unit of party 2 is free here";

    // Unit 2 costs 3, so the total becomes 25 + 3 = 28 against a limit of 25 and OK goes grey.
    tapNamed("unit_2");  // leader set: goes to slot 1
    w.frames(2);
    EXPECT_EQ(org.now->edit.slots.join(), "2,0,1,0,0");
    EXPECT_EQ(org.now->partyCost, 28);
    EXPECT_FALSE(org.now->okEnabled) << "one over the limit";

    // One clear takes off the unit just placed in slot 1 and leaves the leader in slot 3, which
    // brings the cost back to 25.
    tapNamed("clear");
    w.frames(2);
    EXPECT_EQ(org.now->edit.slots.join(), "0,0,1,0,0");
    EXPECT_TRUE(org.now->okEnabled);

    // OK without a change saves nothing and goes back to the menu.
    tapNamed("ok");
    w.frames(40);
    EXPECT_EQ(sentWith("parties"), 0u);
    EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_org_front);
}

TEST_F(UnitScreens, PartyEditorFiveClearsGreyOkOnlyAtTheLast) {
    w.state().PARTY =
        PartyList({PartySlots::fromText("1,2,3,4,5"), PartySlots::fromText("0,0,0,0,0"),
                   PartySlots::fromText("0,0,0,0,0")});
    for (int i = 1; i <= 5; ++i) addUnit(i, 13);
    w.enter(views::mode_org);
    w.frames(3);
    auto& org = view<ModeOrg>(views::mode_org);
    // Each pass empties one more of the five slots. After four clears a unit is still there and OK
    // stays lit; the fifth leaves the party empty.
    for (int i = 1; i <= 5; ++i) {
        tapNamed("clear");
        w.frames(2);
        EXPECT_EQ(org.now->okEnabled, i < 5) << "after clear " << i;
    }
}

TEST_F(UnitScreens, UnitListWritesTheLockFileOnlyWhenItChanged) {
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,0,0,0")});
    addUnit(1, 13);
    addUnit(2, 13, 5);
    w.game().files.dataSaveSys("sort_sm", "1");
    w.enter(views::mode_summary);
    w.frames(3);
    auto& sm = view<ModeSummary>(views::mode_summary);
    ASSERT_EQ(sm.grid->unitList.size(), 2u);

    // Lock and unlock before closing: nothing written.
    w.game().files.dataSaveSys("lock", "{ }");
    tapNamed("unit_1");
    ASSERT_TRUE(sm.now->statusData);
    (*w.state().LOCK)["1"] = true;
    w.state().LOCK->erase("1");
    // A tap here, away from the unit tapped before, closes the status card.
    w.tap(160, 240);
    EXPECT_FALSE(sm.now->statusData);
    // The space in "{ }" is the marker: a rewrite of an empty lock set would give "{}", as the
    // swipe below does, so the old text proves that no write took place.
    EXPECT_EQ(w.game().files.dataLoadSys("lock").value_or(""), "{ }");

    // Lock and close: written, key drawn.
    tapNamed("unit_1");
    (*w.state().LOCK)["1"] = true;
    w.tap(160, 240);
    EXPECT_EQ(w.game().files.dataLoadSys("lock").value_or(""), R"({"1":true})");
    EXPECT_TRUE(named("lock_1"));

    // Unlock and swipe to the next unit: written, key gone; no move past the end.
    tapNamed("unit_1");
    w.state().LOCK->erase("1");
    // A drag of 70 pixels to the left, from 250 to 180, counts as a swipe to the next unit.
    w.p().stage().fingerDown(1, 250, 300);
    w.p().stage().fingerMove(1, 180, 300);
    w.p().stage().fingerUp(1, 180, 300);
    w.frames(5);
    EXPECT_EQ(w.game().files.dataLoadSys("lock").value_or(""), "{}");
    EXPECT_FALSE(named("lock_1"));
    EXPECT_EQ(sm.now->listIndex, 2);
    // The same swipe on the last of the two units keeps both the index and the open card.
    w.p().stage().fingerDown(1, 250, 300);
    w.p().stage().fingerMove(1, 180, 300);
    w.p().stage().fingerUp(1, 180, 300);
    w.frames(5);
    EXPECT_EQ(sm.now->listIndex, 2);
    EXPECT_TRUE(sm.now->statusData);
}

TEST_F(UnitScreens, SaleCapsAtTenAndShakesTheEleventh) {
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,20,0,0")});
    // Units 1 to 18 can be sold; 19 is locked by the file below and 20 leads the party.
    for (int i = 1; i <= 20; ++i) addUnit(i, 13);
    w.game().files.dataSaveSys("lock", R"({"19":true})");
    w.enter(views::mode_sale);
    w.frames(4);
    auto& sale = view<ModeSale>(views::mode_sale);
    EXPECT_TRUE(named("veil_19")) << "locked";
    EXPECT_TRUE(named("veil_20")) << "in a party";
    for (int i = 1; i <= 10; ++i) tapNamed("unit_" + std::to_string(i));
    EXPECT_EQ(sale.now->picks.qty, 10);
    // Ten units of the same kind at 100 each.
    EXPECT_EQ(sale.now->picks.sum, 1000);
    auto eleventh = named("unit_11");
    // The resting position is noted before the touch, since the shake shows only as a change of x.
    const double x = eleventh->x;
    const platform::Point p = eleventh->localToStage({0, 0});
    w.p().stage().fingerDown(1, p.x, p.y);
    w.p().stage().fingerUp(1, p.x, p.y);
    w.frames(3);
    EXPECT_NE(eleventh->x, x) << "shaking";
    // Thirty more frames let the shake run out, and x must come back to exactly the old value.
    w.frames(30);
    EXPECT_EQ(eleventh->x, x);
    EXPECT_EQ(sale.now->picks.qty, 10);
    EXPECT_EQ(sale.now->picks.sum, 1000);
    // A chosen one still comes off.
    tapNamed("unit_3");
    EXPECT_EQ(sale.now->picks.qty, 9);
}

TEST_F(UnitScreens, AHoldOpensAVeiledPiecesCardAndAMoveCancelsIt) {
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,1,0,0")});
    addUnit(1, 13);
    w.enter(views::mode_sale);
    w.frames(4);
    const platform::Point p = named("unit_1")->localToStage({0, 0});
    w.p().stage().fingerDown(1, p.x, p.y);
    // Six pixels of movement are enough to cancel the hold, so even 80 frames open nothing.
    w.p().stage().fingerMove(1, p.x + 6, p.y);
    w.frames(80);
    w.p().stage().fingerUp(1, p.x + 6, p.y);
    EXPECT_EQ(w.gm().status_view()->numChildren(), 0);
    w.p().stage().fingerDown(1, p.x, p.y);
    // The same finger held still for 70 frames opens the card, though the unit is veiled as a
    // party member.
    w.frames(70);
    EXPECT_GT(w.gm().status_view()->numChildren(), 0);
    w.p().stage().fingerUp(1, p.x, p.y);
}

}  // namespace
}  // namespace game
