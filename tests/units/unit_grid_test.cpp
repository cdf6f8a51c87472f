// The shared unit grid: layout, the veil rule of each screen, sort files, picking with a cap, and
// the refusal shake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../hud/hud_world.h"
#include "screens/units/unit_grid.h"

namespace game {
namespace {

using testing::HudWorld;

// Checks the shared unit grid from geometry to picking: where pieces sit, which units a screen
// veils, marks or leaves out, its settings, the stored sort choice, the capped selection, the
// refusal shake and the sorted list. The rules are mostly tables of input and expected result
// passed to free functions. The sort file and shake tests need a HudWorld, for its files and for
// its frames and tweens.
TEST(UnitGrid, PieceCentresFillFiveColumnsWithEqualGaps) {
    // Five pieces of 51 take 255 of the 320 wide stage, and the remaining 65 is split into six
    // gaps of about 10.83: four between the pieces and one at either side.
    const double gap = 65.0 / 6;
    struct Case {
        int position;
        double x, y;
    };
    // Rows use the same gap between them but none above the first, so position 6 starts the second
    // row at y = 10.83 + 76.5, about 87.33.
    const Case cases[] = {
        {1, gap + 25.5, 25.5},
        {5, 5 * gap + 51 * 4.5, 25.5},
        {6, gap + 25.5, gap + 51 * 1.5},
        {11, gap + 25.5, 2 * gap + 51 * 2.5},
    };
    for (const Case& c : cases) {
        const platform::Point p = gridPieceCentre(c.position);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.position;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.position;
    }
    // The fifth piece's right edge leaves the same gap to the stage edge as the first's left.
    EXPECT_NEAR(320 - (gridPieceCentre(5).x + 25.5), gridPieceCentre(1).x - 25.5, 1e-9);
}

TEST(UnitGrid, EachScreenVeilsAndMarksByItsRule) {
    // Fixture collection: one unit per trait.
    GridUnitFacts party, locked, atCap, other, target, plain, edited, noEvol;
    party.inAnyParty = true;
    locked.locked = true;
    atCap.atLevelCap = true;
    atCap.atLimitCap = true;
    other.otherChara = true;
    target.isTarget = true;
    edited.inEditedParty = true;
    edited.inAnyParty = true;
    noEvol.canEvolve = false;
    // The order here fixes the columns of the masks below; a new unit needs a new character in
    // each mask.
    const std::vector<GridUnitFacts> units{party,  locked, atCap,  other,
                                           target, plain,  edited, noEvol};
    // Per screen: veiled units as a mask string over `units` ('v' veiled, '-' free, 'x' left out).
    struct Case {
        GridScreen screen;
        const char* want;
        const char* marks;  // 'm' where the in-party mark shows
    };
    // For example, StrMaterial "vv--x-v-" veils the party, locked and edited units and leaves the
    // target out. OverMaterial also veils the unit of another character. Org looks only at the
    // edited party, so a unit in some other party is neither veiled nor marked there.
    const Case cases[] = {
        {GridScreen::Org, "------v-", "------m-"},
        {GridScreen::StrTarget, "--v-----", "m-----m-"},
        {GridScreen::StrMaterial, "vv--x-v-", "m-----m-"},
        {GridScreen::OverTarget, "--v-----", "m-----m-"},
        {GridScreen::OverMaterial, "vv-vx-v-", "m-----m-"},
        {GridScreen::Evolution, "-v-----v", "m-----m-"},
        {GridScreen::Sale, "vv----v-", "m-----m-"},
        {GridScreen::Summary, "--------", "m-----m-"},
    };
    for (const Case& c : cases) {
        std::string got, marks;
        for (const GridUnitFacts& f : units) {
            const PieceState s = pieceState(c.screen, f);
            // Being left out is tested first, since a veil means nothing on a piece that is not
            // listed.
            got += !s.listed ? 'x' : s.veiled ? 'v' : '-';
            marks += s.listed && s.partyMark ? 'm' : '-';
        }
        const std::string wantMarks = c.marks;
        std::string expectMarks = wantMarks;
        // A piece that is left out cannot show a mark, so its column is cleared whatever the table
        // says.
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] == 'x') expectMarks[i] = '-';
        EXPECT_EQ(got, c.want) << static_cast<int>(c.screen);
        EXPECT_EQ(marks, expectMarks) << static_cast<int>(c.screen);
    }
}

TEST(UnitGrid, VariantsTableHoldsEachScreensFileTopAndCap) {
    struct Case {
        GridScreen screen;
        const char* file;
        double top;
        int cap;
        bool reload;
        bool hold;
    };
    const Case cases[] = {
        {GridScreen::Org, "sort_org", 195, 0, true, true},
        {GridScreen::StrMaterial, "sort_str", 170, 10, false, true},
        {GridScreen::Evolution, "sort_evol", 110, 0, true, true},
        {GridScreen::Sale, "sort_sale", 160, 10, true, true},
        {GridScreen::Summary, "sort_sm", 110, 0, true, false},
    };
    for (const Case& c : cases) {
        const GridVariant& v = gridVariant(c.screen);
        // Compares the characters; EXPECT_EQ on two C strings would compare the pointers.
        EXPECT_STREQ(v.sortFile, c.file);
        EXPECT_EQ(v.top, c.top) << c.file;
        EXPECT_EQ(v.cap, c.cap) << c.file;
        EXPECT_EQ(v.reloadOnSort, c.reload) << c.file;
        EXPECT_EQ(v.hold, c.hold) << c.file;
    }
}

TEST(UnitGrid, SortFilesOutsideOneToEighteenReadAsOneAndAreRewritten) {
    HudWorld w;
    struct Case {
        std::optional<std::string> text;
        int want;
        std::string after;
    };
    // The whole text has to be a number from 1 to 18: "18" is kept, while "19" and "7x" read as 1.
    // The last column is the file after the read, which shows that a bad value is replaced on disk
    // too.
    const Case cases[] = {
        {std::nullopt, 1, "1"}, {"", 1, "1"},   {"abc", 1, "1"},  {"0", 1, "1"},
        {"7", 7, "7"},          {"19", 1, "1"}, {"18", 18, "18"}, {"7x", 1, "1"},
    };
    for (const Case& c : cases) {
        // The rows share one world, so the text left by the row before is cleared first.
        w.game().files.dataSaveSys("sort_sale", "");
        if (c.text) w.game().files.dataSaveSys("sort_sale", *c.text);
        EXPECT_EQ(readSortCase(w.game().files, "sort_sale"), c.want) << c.text.value_or("(none)");
        EXPECT_EQ(w.game().files.dataLoadSys("sort_sale").value_or(""), c.after)
            << c.text.value_or("(none)");
    }
}

TEST(UnitGrid, PicksToggleWithinTheCapAndKeepTheSum) {
    Picks picks;
    // The arguments are the unit's index, its price and the cap.
    EXPECT_EQ(picks.toggle(4, 100, 2), Picks::Toggle::Added);
    EXPECT_EQ(picks.toggle(9, 350, 2), Picks::Toggle::Added);
    EXPECT_EQ(picks.qty, 2);
    EXPECT_EQ(picks.sum, 450);
    // At the cap a new unit is refused and nothing changes.
    EXPECT_EQ(picks.toggle(12, 1000, 2), Picks::Toggle::Refused);
    EXPECT_EQ(picks.qty, 2);
    EXPECT_EQ(picks.sum, 450);
    // A chosen unit still comes off, with its stored price.
    EXPECT_EQ(picks.toggle(4, 999, 2), Picks::Toggle::Removed);
    EXPECT_EQ(picks.qty, 1);
    // 450 less the 100 stored when unit 4 was added; the 999 passed on removal is ignored.
    EXPECT_EQ(picks.sum, 350);
    EXPECT_EQ(picks.indexList, std::vector<std::int64_t>{9});
    picks.clear();
    EXPECT_EQ(picks.qty, 0);
    EXPECT_EQ(picks.sum, 0);
    EXPECT_TRUE(picks.indexList.empty());
}

TEST(UnitGrid, TheShakeIsFiveMovesOver315MsEndingAtTheGridX) {
    double total = 0;
    for (const ShakeMove& m : kShakeMoves) total += m.ms;
    EXPECT_EQ(total, 315);
    HudWorld w;
    auto piece = w.gm().camera()->newRect(0, 0, 51, 51);
    piece->x = 47;  // moved away: the shake starts from the grid x
    shakePiece(w.p().tweens(), piece, 40);
    // The piece is put back on the grid x at once, before any frame runs. Starting from 47 would
    // make the highest x at least 47 instead of 42.
    EXPECT_EQ(piece->x, 40);
    double low = 40, high = 40;
    // The 40 frames must outlast the 315 ms, which takes frames of about 7.9 ms or longer, because
    // the piece is expected to be at rest afterwards.
    for (int i = 0; i < 40; ++i) {
        w.frames(1);
        low = std::min(low, piece->x);
        high = std::max(high, piece->x);
    }
    EXPECT_NEAR(low, 38, 1e-6);
    EXPECT_NEAR(high, 42, 1e-6);
    EXPECT_NEAR(piece->x, 40, 1e-9);
    // A piece removed mid-shake ends it quietly.
    shakePiece(w.p().tweens(), piece, 40);
    w.frames(2);
    piece->removeSelf();
    // Nothing is asserted here: the test passes if these frames run without a crash after the
    // removal.
    w.frames(30);
}

TEST(UnitGrid, UnitListCopiesIndexesAndSorts) {
    std::map<std::string, UnitRecord> units;
    // The records leave their own index unset, so the indexes checked below have to come from the
    // map keys.
    for (int i : {3, 1, 2}) {
        UnitRecord u;
        u.no = 13;
        u.lv = i * 10;
        units[std::to_string(i)] = u;
    }
    const auto byLevelDown = gridUnitList(units, "lvd", {});
    ASSERT_EQ(byLevelDown.size(), 3u);
    EXPECT_EQ(byLevelDown[0].index, 3);
    EXPECT_EQ(byLevelDown[2].index, 1);
    // The filter drops unit 1, whose level is exactly 10, and keeps levels 20 and 30.
    const auto some = gridUnitList(units, "get", {}, [](const UnitRecord& u) { return u.lv > 10; });
    EXPECT_EQ(some.size(), 2u);
}

}  // namespace
}  // namespace game
