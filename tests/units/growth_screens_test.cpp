// Strengthening, limit break and evolution with its cut-scene on a headless game with a
// scripted server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/view_names.h"
#include "rules/unit_growth.h"
#include "screens/units/mode_evolution.h"
#include "screens/units/mode_evolution_play.h"
#include "screens/units/mode_over_limits.h"
#include "screens/units/mode_str.h"
#include "screens/units/strengthen_rules.h"
#include "screens/units/units_screens.h"

namespace game {
namespace {

using testing::HudWorld;

// The red of a figure that has reached or passed its limit: the full number of materials, or a
// price above the gold held.
constexpr platform::Color kRedText{255, 0, 0, 255};
// The usual colour of the same figures.
constexpr platform::Color kDarkRedText{80, 0, 0, 255};

// Puts a player with one empty party, no locks and plenty of gold on a headless game. Tests add
// units, enter a screen and tap objects by name, then read the screen's own state, the player
// state and the requests sent.
class GrowthScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        registerUnitsScreens(w.game());
        w.localPlayer(1, 10, 0);
        // The same id goes into the units of addUnit and turns up as `mid`=77 in the SQL.
        w.state().AID = 77;
        w.state().MASTERS->partyno = 1;
        // No test adds its units as the saved leader: this 13 at level 1 is there to show whether
        // a leader save has replaced it.
        w.state().MASTERS->leaderno = 13;
        w.state().MASTERS->leaderlv = 1;
        w.state().PLAYERS->gold = 100000;
        w.state().PARTY = PartyList({PartySlots::fromText("0,0,0,0,0")});
        // The locks are an object with unit indexes as keys, so this one locks nothing.
        w.game().files.dataSaveSys("lock", "{}");
        for (const char* f : {"sort_str", "sort_over", "sort_evol"})
            w.game().files.dataSaveSys(f, "1");
    }
    void addUnit(int index, int no, int lv = 1, int limit = 0, int exp = 0) {
        UnitRecord u;
        u.index = index;
        u.mid = 77;
        u.no = no;
        u.lv = lv;
        u.limit = limit;
        u.exp = exp;
        w.state().UNITS[std::to_string(index)] = u;
    }
    // Throws when the unit is gone, so a test cannot read a deleted unit unnoticed.
    const UnitRecord& unit(int index) { return w.state().UNITS.at(std::to_string(index)); }
    // Gives null when no object on the stage has the name, which is how the tests show that
    // something is absent.
    platform::ObjectPtr named(const std::string& name) {
        return testing::findNamed(w.p().stage().root(), name);
    }
    void tapNamed(const std::string& name) {
        auto o = named(name);
        ASSERT_TRUE(o) << name;
        // Taps the object's own origin in stage coordinates, so the tap passes through whatever
        // lies over it, as a real touch would.
        const platform::Point p = o->localToStage({0, 0});
        w.tap(p.x, p.y);
    }
    std::string text(const std::string& name) {
        // The text for an absent object differs from an empty one, so the two cannot be mixed up
        // in a comparison.
        auto o = named(name);
        return o ? testing::textsIn(*o) : "(none)";
    }
    std::optional<platform::Color> colour(const std::string& name) {
        return testing::textColour(named(name));
    }
    // Answers every request of a chain as confirmed, in order: a save "UPDATE", SQL "null".
    void confirmAll(int n) {
        // Call this before the tap that starts the chain, as the replies are queued in advance.
        // With n = 3 they answer the gold save, the deletion of the materials and the update of
        // the unit.
        for (int i = 0; i < n; ++i) w.fake().queueReply(i == 0 ? "UPDATE" : "null");
    }
    // Lists the requests since the start of the test, so a test that sent some earlier has to
    // count from there.
    std::vector<std::string> bodies() {
        std::vector<std::string> out;
        for (const auto& s : w.fake().sent()) out.push_back(s.body);
        return out;
    }
    template <class V>
    V& view(const char* name) {
        // The cast is unchecked: V must be the class registered under the name.
        return *static_cast<V*>(w.game().view(name));
    }
    // Strengthens `target` with unit `material` and runs the gauge to its end.
    ModeStr& feedToTheEnd(int target, int material) {
        // The index in the post makes this unit the target, and the screen opens on the choice of
        // materials.
        enterWith(views::mode_str, Post{{"index", target}});
        auto& str = view<ModeStr>(views::mode_str);
        tapNamed("unit_" + std::to_string(material));
        tapNamed("ok");
        confirmAll(3);
        tapNamed("popupOk");
        // The limit of 200 frames keeps a gauge that does not end from hanging the test.
        for (int i = 0; i < 200 && str.now->animating; ++i) w.frames(1);
        return str;
    }
    void enterWith(const char* name, const Post& post) {
        w.gm().setView(name, post);
        // Waits until the change of view is over, for at most 60 frames, and then a little longer
        // so that the new screen is laid out before anything is tapped.
        for (int i = 0; i < 60 && (w.gm().busy() || w.gm().nextView()); ++i) w.frames(1);
        w.frames(4);
    }

    HudWorld w;
};

TEST_F(GrowthScreens, StrengthenFromTheCardStartsOnMaterialsAndBackGoesToTheTargets) {
    for (int i = 1; i <= 12; ++i) addUnit(i, 13, 2);
    addUnit(13, 13, 10);  // at its cap
    enterWith(views::mode_str, Post{{"index", 1}});
    auto& str = view<ModeStr>(views::mode_str);
    EXPECT_EQ(str.choice->selectIndex, 1);
    EXPECT_TRUE(named("target"));
    EXPECT_FALSE(named("unit_1")) << "the target is not in the grid";
    EXPECT_EQ(text("unitCount"), "13/50") << "but it is counted";

    // Ten materials are the most that can be picked, and at ten the count turns red.
    for (int i = 2; i <= 11; ++i) tapNamed("unit_" + std::to_string(i));
    EXPECT_EQ(str.choice->picks.qty, 10);
    EXPECT_EQ(colour("qty"), kRedText);
    tapNamed("unit_12");
    EXPECT_EQ(str.choice->picks.qty, 10) << "the eleventh shakes";
    // The target is at level 2, so each of the ten costs 200; the refused one adds nothing.
    EXPECT_EQ(str.choice->picks.sum, 10 * 200);

    tapNamed("back");
    w.frames(3);
    // The first tap on back gives up the target and the picks but stays on the screen; the second
    // leaves it.
    EXPECT_FALSE(str.choice->selectIndex);
    EXPECT_EQ(text("guide"), "強化したいユニットを選択");
    EXPECT_TRUE(named("veil_13")) << "a unit at its cap is no target";
    EXPECT_EQ(str.choice->picks.qty, 0);
    tapNamed("back");
    w.frames(40);
    EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_org_front);
}

TEST_F(GrowthScreens, StrengthenSumAboveTheGoldGreysOk) {
    addUnit(1, 13, 3);
    addUnit(2, 13, 1);
    // One material for a target at level 3 costs 300, so the player is one gold short.
    w.state().PLAYERS->gold = 299;
    enterWith(views::mode_str, Post{{"index", 1}});
    tapNamed("unit_2");
    w.frames(2);
    EXPECT_EQ(colour("sum"), kRedText);
    EXPECT_EQ(named("ok")->fill.r, 100);
    tapNamed("ok");
    EXPECT_FALSE(named("popupOk"));
    w.state().PLAYERS->gold = 300;
    // The gold was changed behind the screen, so the material is taken out and put in again to
    // have the sum judged anew.
    tapNamed("unit_2");
    tapNamed("unit_2");
    w.frames(2);
    EXPECT_EQ(colour("sum"), kDarkRedText);
    tapNamed("ok");
    EXPECT_TRUE(named("popupOk"));
}

// The commit pays, deletes and raises in that order; the gauge moves in at most 30 steps a
// level with one level-up effect per level and the new-skill effect at skill1lv.
TEST_F(GrowthScreens, StrengthenCommitAndGauge) {
    // 13: rarity 1, lvmax 10, skill1lv 5, special at 10. From lv 4 to lv 6.
    const std::int64_t need = getExpTable(1, 4) + getExpTable(1, 5) + 10;
    addUnit(1, 13, 4);
    // Materials of 13 (same attribute): ceil(ceil(100 x lv / 4) x 1.2) each.
    int index = 2;
    std::int64_t fed = 0;
    while (fed < need) {
        // A material of 13 gives 30 EXP a level, so the division rounds the missing EXP up to
        // whole levels: 31 missing gives (31 + 29) / 30 = 2, worth 60. The total passes the need
        // by less than 30.
        const std::int64_t lv = std::min<std::int64_t>(10, (need - fed + 29) / 30);
        addUnit(index, 13, static_cast<int>(lv));
        fed += materialExp(unit(index), 13);
        ++index;
    }
    // The two checks guard the fixture: more than ten materials could not be picked, and EXP up to
    // level 7 would spoil the numbers expected below.
    ASSERT_LE(index - 2, 10);
    ASSERT_LT(strengthenLevelUp(unit(1), fed).lv, 7);
    // The middle slot of the party in use makes unit 1 the leader, so a fourth request follows the
    // three of the commit.
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,1,0,0")});
    enterWith(views::mode_str, Post{{"index", 1}});
    auto& str = view<ModeStr>(views::mode_str);
    tapNamed("unit_2");
    w.frames(2);
    // The level is drawn as a picture, so the preview is read from the path of its image, and
    // exactly one such image must be there.
    const auto previewShows = [&](int lv) {
        const auto preview = named("afterLv");
        return preview &&
               testing::imagesWithPath(preview, "image/font/lv_" + std::to_string(lv) + ".png")
                       .size() == 1;
    };
    EXPECT_TRUE(previewShows(str.now->afterLv)) << str.now->afterLv;
    for (int i = 3; i < index; ++i) tapNamed("unit_" + std::to_string(i));
    w.frames(2);
    const int afterLv = str.now->afterLv;
    EXPECT_EQ(afterLv, 6);
    EXPECT_TRUE(previewShows(6)) << "the preview follows the materials picked";
    tapNamed("ok");
    // The requests of the commit are counted from here.
    const std::size_t before = w.fake().sent().size();
    confirmAll(3);
    w.fake().queueReply("UPDATE");  // the leader save
    tapNamed("popupOk");
    w.frames(6);
    const auto sent = bodies();
    ASSERT_GE(sent.size(), before + 4);
    EXPECT_NE(sent[before].find("gold"), std::string::npos);
    EXPECT_NE(sent[before + 1].find("DELETE"), std::string::npos);
    EXPECT_NE(sent[before + 2].find("UPDATE `units` SET `lv`=6,`exp`="), std::string::npos)
        << sent[before + 2];
    EXPECT_NE(sent[before + 3].find("leaderlv"), std::string::npos) << "it leads the party";
    EXPECT_EQ(w.state().MASTERS->leaderlv, 6);
    EXPECT_EQ(unit(1).lv, 6);
    EXPECT_EQ(w.state().UNITS.size(), 1u);
    // The target was at level 4 when it was fed, so each material cost 400.
    EXPECT_EQ(w.state().PLAYERS->gold, 100000 - 400 * (index - 2));

    // The player state already holds the result at this point; what still moves is the display.
    ASSERT_TRUE(str.now->animating);
    // The gauge waits for the first aura to reach the target: held in its flight, nothing moves.
    const std::string expBefore = text("expText");
    std::vector<platform::ObjectPtr> auras;
    // A std::function because the walk calls itself by name. It goes down through groups and
    // collects every aura in flight, since holding a single one could leave another to arrive.
    const std::function<void(const platform::ObjectPtr&)> collect = [&](const auto& o) {
        if (o->name == "aura") auras.push_back(o);
        if (o->kind() == platform::DisplayKind::Group)
            for (const auto& c : static_cast<const platform::Group&>(*o).children()) collect(c);
    };
    collect(w.p().stage().root());
    ASSERT_FALSE(auras.empty());
    for (const auto& a : auras) w.p().tweens().pauseAll(a.get());
    // 60 frames are longer than the flight of an aura, which the limit below puts at 36, so a
    // gauge that did not wait would have moved by now.
    w.frames(60);
    EXPECT_EQ(text("expText"), expBefore);
    EXPECT_EQ(str.now->lvups, 0);
    for (const auto& a : auras) w.p().tweens().resumeAll(a.get());
    int frames = 0;
    while (str.now->animating && frames < 400) {
        w.frames(1);
        ++frames;
    }
    EXPECT_FALSE(str.now->animating);
    // Three levels are touched: the whole of 4 and 5 and the start of 6.
    EXPECT_LE(frames, 36 + 3 * 30) << "the aura flight, then at most 30 steps a level";
    // From 4 to 5 and from 5 to 6. The skill comes at level 5, so it counts once, and the special
    // at level 10 is not reached.
    EXPECT_EQ(str.now->lvups, 2);
    EXPECT_EQ(str.now->newSkills, 1);
    EXPECT_EQ(str.now->beforeLv, 6);
    // A brighter red than the usual one marks the values once a level was gained.
    EXPECT_EQ(colour("afterHp"), (platform::Color{255, 50, 50, 255}));
    // The after values start at x 235, right of the arrow at 220.
    EXPECT_NEAR(named("afterHp")->stageBounds().xMin, 235, 0.5);
    EXPECT_NEAR(named("afterAttack")->stageBounds().xMin, 235, 0.5);
    EXPECT_EQ(str.choice->selectIndex, 1) << "below the cap the target stays";
    // The next tap anywhere closes the popup.
    w.tap(160, 240);
    EXPECT_FALSE(named("popupOk"));
    EXPECT_FALSE(named("commitVeil"));
}

TEST_F(GrowthScreens, StrengthenToTheCapShowsMaxAndReturnsToTheTargets) {
    // One level below the cap, with 5 EXP in hand that must be gone at the end.
    addUnit(1, 13, 9, 0, 5);
    addUnit(2, 213, 1);  // 5125 EXP, far above the last level's need
    ModeStr& str = feedToTheEnd(1, 2);
    EXPECT_EQ(text("lvText"), "MAX");
    EXPECT_FALSE(named("expText"));
    // A unit at its cap can take nothing more, so it is dropped as the target while the popup is
    // still open.
    EXPECT_FALSE(str.choice->selectIndex);
    EXPECT_EQ(unit(1).lv, 10);
    EXPECT_EQ(unit(1).exp, 0);
    w.tap(160, 240);
    EXPECT_EQ(text("guide"), "強化したいユニットを選択");
    // After the popup closes the unit is listed with the others, veiled because it is at its cap.
    EXPECT_TRUE(named("veil_1"));
}

TEST_F(GrowthScreens, StrengthenWithoutALevelKeepsTheAfterValuesDark) {
    addUnit(1, 13, 5);
    // Level 1 of rarity 1 gives 100 / 4 = 25, and the matching attribute makes it 25 x 1.2 = 30.
    addUnit(2, 13, 1);  // 30 EXP, below a level
    ModeStr& str = feedToTheEnd(1, 2);
    EXPECT_EQ(str.now->lvups, 0);
    EXPECT_EQ(colour("afterHp"), kDarkRedText);
    EXPECT_EQ(unit(1).exp, 30);
    // No leader: the chain's three writes and nothing more.
    for (const auto& b : bodies()) EXPECT_EQ(b.find("leaderlv"), std::string::npos);
}

// The level shown before the commit and the level written by it must be the same for mixed
// rarities, attributes, breaks and EXP already held.
TEST_F(GrowthScreens, StrengthenPreviewEqualsTheCommitOverRandomFixtures) {
    // The fixed seed gives the same sequence of draws in each run.
    std::mt19937 rng(26);
    const int targets[] = {13, 1, 21, 247};
    const int materials[] = {13, 21, 213, 230, 1};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        w.state().UNITS.clear();
        const int no = targets[rng() % 4];
        addUnit(1, no, 1 + static_cast<int>(rng() % 8), static_cast<int>(rng() % 3),
                static_cast<int>(rng() % 20));
        // One to five materials, well within the ten that can be picked.
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) addUnit(2 + i, materials[rng() % 5], 1 + rng() % 10);
        enterWith(views::mode_str, Post{{"index", 1}});
        auto& str = view<ModeStr>(views::mode_str);
        for (int i = 0; i < n; ++i) tapNamed("unit_" + std::to_string(2 + i));
        w.frames(2);
        // Read before the commit, because the unit in the player state is overwritten by it.
        const int preview = str.now->afterLv;
        tapNamed("ok");
        confirmAll(3);
        tapNamed("popupOk");
        w.frames(6);
        EXPECT_EQ(unit(1).lv, preview);
        // Leaves the screen so that the next round enters it anew with its own units.
        w.enter(views::mode_home);
    }
}

TEST_F(GrowthScreens, LimitBreakRequiredVeilsAndTheLastBreak) {
    // lvmax 70 and 28 breaks make 98, so a single break leads to the top of 99.
    addUnit(1, 247, 1, 28);  // rarity 5, cap 98
    addUnit(2, 247, 1);
    addUnit(3, 247, 1);     // locked
    addUnit(4, 247, 1);     // in a party
    addUnit(5, 13, 1);      // another character
    addUnit(6, 13, 1, 89);  // cap 99
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,4,0,0")});
    w.game().files.dataSaveSys("lock", R"({"3":true})");
    // Exactly the price of one break, 98 x 5 x 10, so the gold ends at 0.
    w.state().PLAYERS->gold = 4900;
    w.enter(views::mode_over_limits);
    w.frames(4);
    auto& over = view<ModeOverLimits>(views::mode_over_limits);
    // For the choice of a target the cap alone counts. Locks and parties bar a unit as a material,
    // which is why 3 and 4 get their veils after the target is chosen.
    EXPECT_TRUE(named("veil_6")) << "cap 99 is no target";
    EXPECT_FALSE(named("veil_3")) << "a locked unit can be a target";
    EXPECT_FALSE(named("veil_4")) << "a unit in a party can be a target";
    tapNamed("unit_1");
    w.frames(3);
    EXPECT_EQ(over.now->required, 1);
    EXPECT_EQ(text("qty"), "0/1");
    EXPECT_TRUE(named("veil_3"));
    EXPECT_TRUE(named("veil_4"));
    EXPECT_TRUE(named("organized_4"));
    EXPECT_TRUE(named("veil_5"));
    EXPECT_FALSE(named("veil_2"));
    tapNamed("unit_2");
    EXPECT_EQ(over.choice->picks.sum, 4900);
    // Red here means that the required number is reached, not that the gold is short.
    EXPECT_EQ(colour("qty"), kRedText);
    tapNamed("ok");
    confirmAll(3);
    tapNamed("popupOk");
    w.frames(8);
    EXPECT_EQ(w.state().PLAYERS->gold, 0);
    EXPECT_EQ(unit(1).limit, 29);
    EXPECT_FALSE(w.state().UNITS.contains("2"));
    const auto sent = bodies();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_NE(sent.back().find("UPDATE `units` SET `limit`=29 WHERE `mid`=77 AND `index`=1"),
              std::string::npos);
    w.frames(30);
    // The message names the new cap, 98 + 1.
    EXPECT_NE(testing::textsIn(*w.gm().front_message()).find("99になりました!"), std::string::npos);
    EXPECT_FALSE(over.choice->selectIndex) << "cap 99: the target is dropped";
    EXPECT_TRUE(named("veil_1"));
}

TEST_F(GrowthScreens, LimitBreakBelowTheTopKeepsTheTargetAndRaisesThePrice) {
    addUnit(1, 13, 1);  // rarity 1: three materials at 100
    // Four candidates for three places, so that one is left over for the refused pick and for the
    // second break.
    for (int i = 2; i <= 5; ++i) addUnit(i, 13, 1);
    w.enter(views::mode_over_limits);
    w.frames(4);
    auto& over = view<ModeOverLimits>(views::mode_over_limits);
    tapNamed("unit_1");
    w.frames(3);
    EXPECT_EQ(text("qty"), "0/3");
    for (int i = 2; i <= 4; ++i) tapNamed("unit_" + std::to_string(i));
    EXPECT_EQ(over.choice->picks.sum, 300);
    tapNamed("unit_5");
    EXPECT_EQ(over.choice->picks.qty, 3) << "the fourth shakes";
    tapNamed("ok");
    // A slow gold save and OK tapped twice: one break.
    w.fake().queueReply("UPDATE", 200, 30);
    w.fake().queueReply("null");
    w.fake().queueReply("null");
    const platform::Point ok = named("popupOk")->localToStage({0, 0});
    w.tap(ok.x, ok.y);
    // The second tap comes while the gold save is still unanswered. It must not start another
    // chain, or the player would pay twice.
    w.tap(ok.x, ok.y);
    w.frames(40);
    EXPECT_EQ(w.fake().sent().size(), 3u);
    EXPECT_EQ(over.choice->selectIndex, 1);
    EXPECT_EQ(unit(1).limit, 1);
    w.frames(30);
    // The message has to be closed before the grid can be tapped again.
    w.tap(160, 240);  // the message
    w.frames(30);
    tapNamed("unit_5");
    EXPECT_EQ(over.choice->picks.sum, 110) << "(10 + 1) x 1 x 10";
}

TEST_F(GrowthScreens, EvolutionPopupCostAndCommit) {
    // 1 (rarity 2, lvmax 25) becomes 2 with 230, 230, 231; two breaks are kept.
    addUnit(1, 1, 25, 2);
    // With units 3 and 4 these are the materials: number 1 needs 230 twice and 231 once.
    addUnit(2, 230, 3);
    addUnit(3, 230, 1);
    addUnit(4, 231, 1);
    addUnit(5, 1, 24);  // one level short
    // The unit to evolve may stand in a party, while its materials may not. In the middle slot it
    // leads, so a leader save is due.
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,1,0,0")});
    w.state().PLAYERS->gold = 4999;
    w.enter(views::mode_evolution);
    w.frames(4);
    auto& evo = view<ModeEvolution>(views::mode_evolution);
    EXPECT_TRUE(named("veil_5"));
    EXPECT_FALSE(named("veil_1"));
    EXPECT_FALSE(named("unit_2")) << "no evolution: not listed";
    // A veiled unit still opens the popup, which then says what is missing.
    tapNamed("unit_5");
    EXPECT_FALSE(evo.now->possible);
    EXPECT_EQ(text("note1"), "[!]進化前のユニットはLvMAXである必要があります");
    tapNamed("popupClose");
    tapNamed("unit_1");
    EXPECT_EQ(colour("cost"), kRedText) << "one gold short";
    EXPECT_FALSE(evo.now->possible);
    EXPECT_TRUE(named("afterSilhouette")) << "never owned";
    tapNamed("popupOk");
    EXPECT_TRUE(w.fake().sent().empty());
    tapNamed("popupClose");

    // The popup is closed and opened again around the change of gold, so the cost is judged with
    // the new amount.
    w.state().PLAYERS->gold = 5000;
    tapNamed("unit_1");
    EXPECT_TRUE(evo.now->possible);
    // These are unit indexes, not character numbers, and they are the units the commit deletes.
    EXPECT_EQ(evo.now->indexList, (std::vector<std::int64_t>{2, 3, 4}));
    confirmAll(3);
    w.fake().queueReply("UPDATE");  // the leader
    w.fake().queueReply("null");    // the book
    tapNamed("popupOk");
    w.frames(10);
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_NE(sent[0].find("gold"), std::string::npos);
    EXPECT_NE(sent[1].find("DELETE"), std::string::npos);
    // The level and the EXP start again. The breaks are not among the fields at the head of the
    // statement, and the cap below shows that they are kept: lvmax 35 of number 2 plus 2.
    EXPECT_NE(sent[2].find("UPDATE `units` SET `lv`=1,`no`=2,`exp`=0"), std::string::npos);
    EXPECT_NE(sent[3].find("leaderno"), std::string::npos);
    EXPECT_NE(sent[4].find("INSERT INTO `books`"), std::string::npos);
    EXPECT_EQ(w.state().PLAYERS->gold, 0);
    EXPECT_EQ(unit(1).no, 2);
    EXPECT_EQ(getLvCap(unit(1)), 35 + 2);
    EXPECT_EQ(w.state().MASTERS->leaderno, 2);
    EXPECT_EQ(w.state().MASTERS->leaderlv, 1);
    EXPECT_TRUE(w.state().BOOKS.contains("2"));
    EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_evolution_play);
}

TEST_F(GrowthScreens, EvolutionOfAUnitLeadingAnotherPartySavesNoLeader) {
    addUnit(1, 19, 10);  // 19 becomes 20 with 242, 242
    addUnit(2, 242, 1);
    addUnit(3, 242, 1);
    // The new number is already in the books, so the popup shows its picture and no insert
    // follows.
    w.state().BOOKS["20"] = 1;
    // Unit 1 leads the second party, while partyno is 1, so the saved leader is not touched.
    w.state().PARTY =
        PartyList({PartySlots::fromText("0,0,0,0,0"), PartySlots::fromText("0,0,1,0,0")});
    w.enter(views::mode_evolution);
    w.frames(4);
    tapNamed("unit_1");
    EXPECT_TRUE(named("after")) << "owned before: no silhouette";
    // Three replies are the whole chain here: the gold, the materials and the unit.
    confirmAll(3);
    tapNamed("popupOk");
    w.frames(10);
    EXPECT_EQ(bodies().size(), 3u) << "no leader save, no book";
    EXPECT_EQ(w.state().MASTERS->leaderno, 13);
}

TEST_F(GrowthScreens, EvolutionOfALockedUnitOrWithABoundMaterialIsInert) {
    addUnit(1, 19, 10);  // 19 becomes 20 with 242, 242
    addUnit(2, 242, 1);
    addUnit(3, 242, 1);  // in a party
    w.state().PARTY = PartyList({PartySlots::fromText("0,0,3,0,0")});
    // The lock bars the unit itself and the party bars its second material, so there are two
    // reasons against the evolution and the note names the lock.
    w.game().files.dataSaveSys("lock", R"({"1":true})");
    w.enter(views::mode_evolution);
    w.frames(4);
    auto& evo = view<ModeEvolution>(views::mode_evolution);
    EXPECT_TRUE(named("veil_1")) << "locked";
    EXPECT_TRUE(named("lock_1"));
    tapNamed("unit_1");
    EXPECT_TRUE(named("beforeKey"));
    EXPECT_TRUE(named("beforeVeil"));
    // The number in the name is the place among the materials, not a unit index.
    EXPECT_FALSE(named("matVeil_1")) << "a free one is taken first";
    EXPECT_TRUE(named("matVeil_2")) << "the one in the party is shown veiled";
    EXPECT_FALSE(evo.now->possible);
    EXPECT_EQ(text("note2"), "[!]保護しているユニットは進化できません");
    tapNamed("popupOk");
    EXPECT_TRUE(w.fake().sent().empty());
}

TEST_F(GrowthScreens, EvolutionEmptyGridSaysSo) {
    // The unit is at its highest level, but its number has no evolution, so the grid stays empty.
    addUnit(1, 13, 10);
    w.enter(views::mode_evolution);
    w.frames(4);
    EXPECT_EQ(text("noUnits"), "進化できるユニットはいません");
}

TEST_F(GrowthScreens, CutSceneTimingAndReturn) {
    // 3 and 4 share one sound; 2 and 5 have their own.
    EXPECT_STREQ(ModeEvolutionPlay::jingleFor(2), "sound/gacha_1.wav");
    EXPECT_STREQ(ModeEvolutionPlay::jingleFor(3), "sound/gacha_2.wav");
    EXPECT_STREQ(ModeEvolutionPlay::jingleFor(4), "sound/gacha_2.wav");
    EXPECT_STREQ(ModeEvolutionPlay::jingleFor(5), "sound/gacha_3.wav");
    // 1 has three materials.
    enterWith(views::mode_evolution_play, Post{{"beforeNo", 1}, {"afterNo", 2}});
    auto& play = view<ModeEvolutionPlay>(views::mode_evolution_play);
    // messageAt stays 0 until the message is due, and 600 frames limit the wait.
    for (int i = 0; i < 600 && play.now->messageAt == 0; ++i) w.frames(1);
    // The times are noted on whole frames, so they are compared with some room on either side.
    EXPECT_NEAR(play.now->arrivedAt, 2100, 40);
    EXPECT_NEAR(play.now->messageAt - play.now->jingleAt, 1000, 20);
    w.frames(30);
    EXPECT_NE(testing::textsIn(*w.gm().front_message()).find("進化しました!"), std::string::npos);
    EXPECT_TRUE(named("afterArt"));
    w.frames(30);
    w.tap(160, 240);
    w.frames(60);
    // Closing the message leads back to the list of evolutions.
    EXPECT_EQ(w.gm().nowView()->viewName(), views::mode_evolution);
}

}  // namespace
}  // namespace game
