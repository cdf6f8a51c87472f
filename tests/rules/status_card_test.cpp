/*
 * Opens the status card for a unit built from character 1 and inspects the display tree it leaves
 * behind. Each part is found by its name in a shared group, and taps are injected at stage
 * coordinates to reach the lock key, the strengthen shortcut, the cut-in or the panel. The group
 * must be emptied between two cards of one test, or the lookups would still find the first one.
 * The last test goes further and reads pixels back from a rendered picture, comparing them with
 * the attack range computed separately.
 */
#include "rules/status_card.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/game_fixture.h"
#include "core/scene_manager.h"
#include "platform/images.h"
#include "rules/chara_data.h"
#include "rules/range_patterns.h"
#include "rules/range_view.h"
#include "rules/script_catalogue.h"
#include "rules/unit_growth.h"

namespace game {
namespace {

using testing::GameFixture;

// Searches depth first in drawing order and returns the first match. The object passed in is not
// compared itself, and anything that is not a group ends the search with null.
platform::ObjectPtr findNamed(const platform::DisplayObject& obj, const std::string& name) {
    if (obj.kind() != platform::DisplayKind::Group) return nullptr;
    for (const auto& c : static_cast<const platform::Group&>(obj).children()) {
        if (c->name == name) return c;
        if (auto found = findNamed(*c, name)) return found;
    }
    return nullptr;
}

// Reads the last child of a group, which must be the text. An empty result can mean a missing
// part, an empty label or a last child of another kind. The caller must pass a group, because the
// cast is not checked.
std::string textOf(const platform::ObjectPtr& group) {
    if (!group) return "";
    const auto& kids = static_cast<const platform::Group&>(*group).children();
    if (kids.empty() || kids.back()->kind() != platform::DisplayKind::Text) return "";
    return static_cast<const platform::Text&>(*kids.back()).text();
}

// Character 1: rarity 2 (cap 25, curve 2), skill 1 from level 5, skill 2 from 10, special
// from 15, SP 30.
constexpr int kChara = 1;

class StatusCardTest : public ::testing::Test {
  protected:
    StatusCardTest() {
        registerScriptCatalogue(f.game().scripts);
        view = &f.addView("mode_card_test");
        group = f.gm().status_view()->newGroup();
    }

    // Keeps the record under UNITS["7"] and the parameters built with key "7" in step, since the
    // lock key works by that same key. A missing limit is 0 in the record but stays missing in the
    // parameters, which is what the card goes by.
    UnitParams unit(int lv, std::optional<int> limit = 0, UnitType type = UnitType::player) {
        UnitRecord rec;
        rec.index = 7;
        rec.no = kChara;
        rec.lv = lv;
        rec.exp = 12;
        rec.limit = limit.value_or(0);
        f.game().state.UNITS["7"] = rec;
        UnitParams p = makeParams(f.p().random(), type, UnitEntry{kChara, lv, limit}, "7");
        return p;
    }

    void open(const UnitParams& p, StatusMode mode) {
        makeStatusWindow(*view, p, group, mode, [this] {
            // Closing empties the group, so after a tap that closes the card no part can be found
            // by name.
            ++closed;
            group->removeAll();
        });
    }
    platform::ObjectPtr named(const std::string& name) const { return findNamed(*group, name); }
    void tap(double x, double y) {
        f.p().injectTap(x, y);
        f.frames(8);
    }

    GameFixture f;
    View* view = nullptr;
    std::shared_ptr<platform::Group> group;
    int closed = 0;
};

TEST_F(StatusCardTest, EachModeShowsAndHidesItsParts) {
    // The experience needed at level 20 on curve 2. It is the figure after the slash in every
    // mode, while the one before it is 12 or 0.
    const int next = getExpTable(2, 20);
    struct Case {
        StatusMode mode;
        double veil;
        bool strengthen;
        std::string exp;
        const char* key;  // nullptr: no key
        bool keyDimmed;
    };
    const std::vector<Case> cases{
        {StatusMode::Summary, 1, true, "12/", "lockKey0", false},
        {StatusMode::Simple, 150, true, "12/", "lockKey0", true},
        {StatusMode::Battle, 150, false, "12/", "lockKey0", true},
        {StatusMode::Result, 150, false, "0/", nullptr, false},
        {StatusMode::Evolution, 150, false, "0/", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Without this the search would return the parts of the previous mode's card, which come
        // first in the group.
        group->removeAll();
        open(unit(20), c.mode);
        EXPECT_EQ(named("statusVeil")->fill.a, c.veil);
        EXPECT_EQ(named("statusStrengthen") != nullptr, c.strengthen);
        EXPECT_EQ(textOf(named("statusExp")), c.exp + std::to_string(next));
        EXPECT_EQ(textOf(named("statusLevel")), "20/25");
        ASSERT_EQ(named("lockKey0") != nullptr, c.key != nullptr);
        if (c.key) {
            // An alpha of 100 is how the card draws a dimmed key; the key is present either way.
            EXPECT_EQ(named(c.key)->fill.a == 100, c.keyDimmed);
        }
        // Evolution shows a character not in the book as a silhouette.
        EXPECT_EQ(named("statusSilhouette") != nullptr, c.mode == StatusMode::Evolution);
    }
    // Once character 1 is entered in the book, the same Evolution card is drawn without the
    // silhouette.
    f.game().state.BOOKS["1"] = 1;
    group->removeAll();
    open(unit(20), StatusMode::Evolution);
    EXPECT_FALSE(named("statusSilhouette"));
}

TEST_F(StatusCardTest, LevelCapAndUnitsWithoutLimit) {
    // With limit 0 the cap is 25, so this unit is at its maximum. Experience, strip and shortcut
    // all disappear, because there is nothing left to gain.
    open(unit(25), StatusMode::Simple);
    EXPECT_EQ(textOf(named("statusLevel")), "25/25");
    EXPECT_FALSE(named("statusExp"));
    EXPECT_FALSE(named("statusExpStrip"));
    EXPECT_FALSE(named("statusStrengthen"));

    // No limit: no "/", the cap is lvmax, no shortcut even for a player unit.
    group->removeAll();
    open(unit(20, std::nullopt), StatusMode::Simple);
    EXPECT_EQ(textOf(named("statusLevel")), "20");
    EXPECT_FALSE(named("statusStrengthen"));
    // Enemies never show their own experience, a key or the shortcut.
    group->removeAll();
    open(unit(20, std::nullopt, UnitType::enemy), StatusMode::Battle);
    EXPECT_EQ(textOf(named("statusExp")).substr(0, 2), "0/");
    EXPECT_FALSE(named("lockKey0"));
    // The strip covers the unfilled part of the bar, flush with its right end.
    auto strip = std::static_pointer_cast<platform::Rect>(named("statusExpStrip"));
    ASSERT_TRUE(strip);
    // The enemy shows 0 experience, so the whole bar is unfilled and the strip is at its full
    // width.
    EXPECT_DOUBLE_EQ(strip->width(), 157.5);
}

TEST_F(StatusCardTest, SkillAndSpecialRows) {
    struct Case {
        int lv;
        std::string skill1, dis1, special, disSp, spTag;
    };
    // Level 3 is below each threshold, 14 is one short of the special's 15, and 15 opens it. Until
    // then the name is hidden and the description gives the level to reach. The SP tag appears
    // only with the opened special.
    const std::vector<Case> cases{
        {3, "？？？", "Lv5で習得", "？？？", "Lv15で開放", ""},
        {14, getSkillData(67).record.name, getSkillDis(67), "？？？", "Lv15で開放", ""},
        {15, getSkillData(67).record.name, getSkillDis(67), getSpecialData(40).name,
         getSpecialDis(40), "SP30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lv);
        group->removeAll();
        open(unit(c.lv), StatusMode::Simple);
        EXPECT_EQ(textOf(named("skillName1")), c.skill1);
        EXPECT_EQ(textOf(named("skillDis1")), c.dis1);
        EXPECT_EQ(textOf(named("skillName3")), c.special);
        EXPECT_EQ(textOf(named("skillDis3")), c.disSp);
        EXPECT_EQ(textOf(named("skillTag3")), c.spTag);
    }
    // A character without a second skill shows "---" there.
    ASSERT_EQ(lookupCharaData(13).skill2, 0);
    UnitParams p = unit(20);
    p.no = 13;
    group->removeAll();
    open(p, StatusMode::Simple);
    EXPECT_EQ(textOf(named("skillName2")), "---");

    // The tag is the skill's type; a skill without one gets no tag rather than "0".
    p = unit(20);
    p.skill1 = 142;
    group->removeAll();
    open(p, StatusMode::Simple);
    EXPECT_EQ(textOf(named("skillTag1")), "Hit");
    p.skill1 = 9999;
    group->removeAll();
    open(p, StatusMode::Simple);
    EXPECT_FALSE(named("skillTag1"));
}

// The card is 430 points tall over the top of the stage; the HUD's bottom bar lies below it.
// Every row, the special's included, ends above that edge.
TEST_F(StatusCardTest, EveryRowEndsAboveTheCardsLowerEdge) {
    // Level 15 is the lowest at which the special's name, description and tag are all drawn, so
    // all three have bounds to measure.
    open(unit(15), StatusMode::Simple);
    for (const char* name : {"skillName3", "skillDis3", "skillTag3", "statusSpeed"}) {
        const auto obj = named(name);
        ASSERT_TRUE(obj) << name;
        EXPECT_LE(obj->stageBounds().yMax, 428) << name;
    }
    int bases = 0;
    for (const auto& c : group->children())
        if (c->kind() == platform::DisplayKind::Image &&
            static_cast<const platform::Image&>(*c).path() == "image/home/status_skill_base.png") {
            ++bases;
            EXPECT_LE(c->stageBounds().yMax, 428);
        }
    // Keeps the loop from passing without a check: if the image path changed, no base would be
    // found and no edge compared.
    EXPECT_EQ(bases, 3);
}

TEST_F(StatusCardTest, LockKeyTogglesLockWithoutWritingTheFile) {
    f.game().files.dataSaveSys("lock", R"({"7":true,"9":true})");
    open(unit(20), StatusMode::Summary);
    ASSERT_TRUE(named("lockKey1"));
    tap(295, 25);
    // Unlocking removes the entry instead of storing false, so a unit counts as locked by having
    // its key in the map.
    EXPECT_FALSE(f.game().state.LOCK->count("7"));
    EXPECT_TRUE(named("lockKey0"));
    EXPECT_FALSE(named("lockKey1"));
    tap(295, 25);
    EXPECT_TRUE(f.game().state.LOCK->at("7"));
    EXPECT_TRUE(named("lockKey1"));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(f.game().files.dataLoadSys("lock"), R"({"7":true,"9":true})");

    // A dimmed key does nothing: the tap reaches the panel and closes the card.
    group->removeAll();
    open(unit(20), StatusMode::Simple);
    tap(295, 25);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(f.game().state.LOCK->at("7"));
}

TEST_F(StatusCardTest, MissingLockFileGivesAnEmptyMapWrittenOnce) {
    open(unit(20), StatusMode::Summary);
    EXPECT_TRUE(f.game().state.LOCK && f.game().state.LOCK->empty());
    // The first opening creates both the map and the file. The tap below changes only the map:
    // unit 7 is locked in memory while the file still holds the empty object.
    EXPECT_EQ(f.game().files.dataLoadSys("lock"), "{}");
    tap(295, 25);
    EXPECT_TRUE(f.game().state.LOCK->at("7"));
    EXPECT_EQ(f.game().files.dataLoadSys("lock"), "{}");
}

TEST_F(StatusCardTest, StrengthenClosesThenAsksForTheScreen) {
    open(unit(20), StatusMode::Simple);
    tap(50, 205);
    EXPECT_EQ(closed, 1);
    const auto& asked = f.gm().lastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->view, "mode_str");
    // The screen is asked for with the unit's index as the number 7, not with the text key used in
    // UNITS and LOCK.
    EXPECT_EQ(asked->post, (platform::Json{{"index", 7}}));
    EXPECT_FALSE(asked->refused.empty());  // no such screen yet
}

TEST_F(StatusCardTest, CutInFromLevelFifty) {
    open(unit(50, 25), StatusMode::Simple);
    // The cut-in is built hidden together with the card, and taps only switch its visibility, so
    // this one pointer stays valid through the steps below.
    auto cutin = named("statusCutin");
    ASSERT_TRUE(cutin);
    EXPECT_FALSE(cutin->isVisible);
    tap(32, 32);
    EXPECT_TRUE(cutin->isVisible);
    EXPECT_EQ(closed, 0);
    // While the cut-in is shown it takes the tap. The panel underneath does not get it, so the
    // card stays open.
    tap(160, 400);
    EXPECT_FALSE(cutin->isVisible);
    EXPECT_EQ(closed, 0);

    // Below level 50 the token closes the card like the panel.
    group->removeAll();
    open(unit(49, 25), StatusMode::Simple);
    EXPECT_FALSE(named("statusCutin"));
    tap(32, 32);
    EXPECT_EQ(closed, 1);
}

TEST(DisGsub, NameThenParAnywhere) {
    // A placeholder is replaced only when its value is given; without one, the word stays in the
    // text as it is.
    EXPECT_EQ(dis_gsub(std::nullopt, 30, "parの確率"), "30%の確率");
    EXPECT_EQ(dis_gsub(std::nullopt, std::nullopt, "name par"), "name par");
    EXPECT_EQ(dis_gsub(78, std::nullopt, "nameと"), lookupCharaData(78).name + "と");
    // Removing "name" (character 0 has none) leaves "par", which is filled next.
    EXPECT_EQ(dis_gsub(0, 30, "panamer"), "30%");
    EXPECT_EQ(dis_gsub(0, std::nullopt, "rename"), "re");
    // These skills name a character in their record, which the dereference below relies on. Their
    // finished description must hold that character's name in place of the placeholder.
    for (int id : {121, 122, 123}) {
        const std::string dis = getSkillDis(id);
        EXPECT_EQ(dis.find("name"), std::string::npos) << id;
        EXPECT_NE(dis.find(lookupCharaData(*getSkillData(id).record.chara).name), std::string::npos)
            << id;
    }
}

// The card drawn for a real character in every mode, saved as a picture and read back: the
// mini-grid shows the attack range's cells where the pattern puts them.
TEST_F(StatusCardTest, DrawnCardShowsTheRangeOnTheMiniGrid) {
    // Reads red, green and blue from a surface of four bytes per pixel. Rows are stepped by pitch,
    // because a row may be longer than its visible pixels.
    const auto pixel = [](SDL_Surface* s, double x, double y) {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        const auto* p = static_cast<const Uint8*>(s->pixels) + py * s->pitch + px * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    struct Case {
        StatusMode mode;
        UnitType type;
    };
    const std::vector<Case> cases{{StatusMode::Summary, UnitType::player},
                                  {StatusMode::Simple, UnitType::player},
                                  {StatusMode::Battle, UnitType::enemy},
                                  {StatusMode::Result, UnitType::player},
                                  {StatusMode::Evolution, UnitType::player}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        group->removeAll();
        const UnitParams p = unit(20, 0, c.type);
        open(p, c.mode);
        // The expected cells come from the same scripts, side and range as the card, but are built
        // apart from it. The enemy case therefore checks the grid for the other side too.
        const RangeBuild attack = makeRange(f.game().scripts, c.type, p.range);
        ASSERT_GT(attack.cells.reachedCount(), 0);
        const std::string file = "card" + std::to_string(n++) + ".png";
        // Written into Documents and loaded again by its bare name from the same base. The counter
        // in the name gives each case its own picture, so a cached or leftover one cannot stand in
        // for it.
        ASSERT_TRUE(f.p().renderToPng(f.p().files().root(platform::BaseDir::Documents) / file));
        const auto image = f.p().images().load(file, platform::BaseDir::Documents);
        ASSERT_TRUE(image);
        SDL_Surface* s = image->surface();
        int reached = 0;
        for (int dx = -4; dx <= 4; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                // The centre is the unit's own square and is coloured by neither rule below.
                if (dx == 0 && dy == 0) continue;
                // The point (250, 274) is the corner of the centre square, and the extra 1 steps
                // inside the border of each square. For dx = 2 and dy = -1 the sample lies two
                // squares to the right and one up.
                const auto rgb = pixel(s, 250 + dx * kMiniGridSquareSize + 1,
                                       274 + dy * kMiniGridSquareSize + 1);
                if (attack.cells.at(dx, dy)) {
                    ++reached;
                    // A reached cell is clearly redder than green. An unreached one is nearly
                    // white: green is at least 235 and red lies within 5 of it.
                    EXPECT_GT(rgb[0] - rgb[1], 60) << dx << "," << dy;
                } else {
                    EXPECT_GE(rgb[1], 235) << dx << "," << dy;
                    EXPECT_LT(std::abs(rgb[0] - rgb[1]), 5) << dx << "," << dy;
                }
            }
        }
        // The range may reach beyond the 9 by 7 squares sampled here, so a positive reachedCount
        // alone would not prove that a red cell was compared.
        EXPECT_GT(reached, 0);
    }
}

}  // namespace
}  // namespace game
