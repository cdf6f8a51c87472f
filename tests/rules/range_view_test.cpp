// The overlay squares and the cycle that shows a holder's overlays in turn.
#include "rules/range_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_fixture.h"
#include "core/scene_manager.h"

namespace game {
namespace {

using testing::GameFixture;

// Fills the cells and the overlay from one list so that they agree. The overlay is created first
// and therefore exists even for an empty list.
RangeBuild squares(RangeOverlayKind kind, std::vector<std::pair<int, int>> cells) {
    RangeBuild b;
    b.overlay.emplace();
    for (auto [dx, dy] : cells) {
        b.cells.set(dx, dy, true);
        b.overlay->push_back({dx, dy, kind});
    }
    return b;
}

class RangeViewTest : public ::testing::Test {
  protected:
    RangeViewTest() : view(f.addView("mode_range_test")) {}

    // A holder with the attack overlay and those of `kinds`.
    std::shared_ptr<platform::Group> holder(const std::vector<RangeOverlayKind>& kinds) {
        UnitRanges r;
        r.attack = squares(RangeOverlayKind::Attack, {{0, -1}});
        for (auto k : kinds) {
            // The extra overlays share one cell, different from the attack's. They are told apart
            // by kind, not by place.
            RangeBuild b = squares(k, {{1, -1}});
            (k == RangeOverlayKind::Skill1   ? r.skill1
             : k == RangeOverlayKind::Skill2 ? r.skill2
                                             : r.special) = b;
        }
        auto h = f.gm().front_ui()->newGroup();
        addUnitOverlays(*h, r);
        return h;
    }
    // Which overlay shows; Attack when none does is flagged by the count.
    std::vector<RangeOverlayKind> shown(platform::Group& h) {
        std::vector<RangeOverlayKind> out;
        for (auto k : {RangeOverlayKind::Attack, RangeOverlayKind::Skill1, RangeOverlayKind::Skill2,
                       RangeOverlayKind::Special}) {
            // An overlay may be absent, so the pointer is tested before its alpha. Hidden overlays
            // stay in the holder with alpha 0.
            if (auto o = rangeOverlayOf(h, k); o && o->alpha > 0) out.push_back(k);
        }
        return out;
    }
    // Thirty frames are 500 ms at 60 frames a second, one step of the cycle.
    void wait500() { f.frames(30); }

    // Declared before view because the constructor takes view from it, and members are built in
    // order of declaration.
    GameFixture f;
    View& view;
};

TEST_F(RangeViewTest, OverlaySquaresAreHiddenSizedAndColoured) {
    auto h = holder({RangeOverlayKind::Special});
    auto attack = rangeOverlayOf(*h, RangeOverlayKind::Attack);
    ASSERT_TRUE(attack);
    EXPECT_EQ(attack->alpha, 0);
    auto sq = std::static_pointer_cast<platform::Rect>(attack->child(1));
    // One cell up is one square of 51, so dy = -1 gives y = -51. Children count from 1, and this
    // is the overlay's single square.
    EXPECT_EQ(sq->y, -51);
    EXPECT_EQ(sq->width(), 51);
    EXPECT_EQ(sq->fill, rangeOverlayColour(RangeOverlayKind::Attack));
    EXPECT_FALSE(rangeOverlayOf(*h, RangeOverlayKind::Skill1));
    // A range without an overlay adds nothing; the attack range always has one.
    auto bare = f.gm().front_ui()->newGroup();
    // None of these ranges has an overlay, yet the attack's is still added, which gives the cycle
    // something to start from.
    addUnitOverlays(*bare, UnitRanges{});
    EXPECT_TRUE(rangeOverlayOf(*bare, RangeOverlayKind::Attack));
    EXPECT_EQ(bare->numChildren(), 1);
}

TEST_F(RangeViewTest, CyclesThroughTheOverlaysThatExist) {
    using K = RangeOverlayKind;
    struct Case {
        std::vector<K> kinds;
        std::vector<K> sequence;
    };
    // The sequences run one step past the last overlay to show the return to Attack. With nothing
    // else to show, Attack simply stays.
    const std::vector<Case> cases{
        {{}, {K::Attack, K::Attack, K::Attack}},
        {{K::Skill2}, {K::Attack, K::Skill2, K::Attack}},
        {{K::Skill1, K::Skill2, K::Special},
         {K::Attack, K::Skill1, K::Skill2, K::Special, K::Attack}},
    };
    for (const auto& c : cases) {
        auto h = holder(c.kinds);
        rangeImageView(view, h);
        for (std::size_t i = 0; i < c.sequence.size(); ++i) {
            SCOPED_TRACE(i);
            // Checked before waiting, since the first overlay must appear as soon as the cycle
            // starts.
            EXPECT_EQ(shown(*h), std::vector<K>{c.sequence[i]});
            wait500();
        }
    }
}

TEST_F(RangeViewTest, ANewHolderOrARemovedOneEndsTheCycleCleanly) {
    auto a = holder({RangeOverlayKind::Skill1});
    auto b = holder({RangeOverlayKind::Skill2});
    rangeImageView(view, a);
    // Stops partway through the first step, so a's next change is still due when b takes over.
    f.frames(10);
    rangeImageView(view, b);
    EXPECT_TRUE(shown(*a).empty());
    EXPECT_EQ(shown(*b), std::vector{RangeOverlayKind::Attack});
    // Long enough for a's old step to have come due. If it were still running, a would show an
    // overlay again.
    wait500();
    EXPECT_TRUE(shown(*a).empty());
    EXPECT_EQ(shown(*b), std::vector{RangeOverlayKind::Skill2});

    b->removeSelf();
    // The next step finds the holder gone and clears the view's handle instead of going on.
    wait500();
    EXPECT_FALSE(view.rangeImageViewTrans);
    // Called with the view alone it only stops.
    rangeImageView(view, a);
    rangeImageView(view);
    EXPECT_TRUE(shown(*a).empty());
    // Waits a full step to prove that nothing was left running that could show an overlay again.
    wait500();
    EXPECT_TRUE(shown(*a).empty());
}

TEST_F(RangeViewTest, MiniGridScalesTheOverlaysOntoItsSquares) {
    UnitRanges r;
    r.attack = squares(RangeOverlayKind::Attack, {{2, 1}});
    auto parent = f.gm().front_ui()->newGroup();
    auto h = makeMiniGrid(view, *parent, 250, 274, r);
    auto sq = rangeOverlayOf(*h, RangeOverlayKind::Attack)->child(1);
    // Goes through the scaled parent groups to the stage, so both the grid's position and its
    // scale are tested: cell (2, 1) lies two squares right and one down from 250, 274.
    const platform::Point at = sq->localToStage({0, 0});
    EXPECT_NEAR(at.x, 250 + 2 * kMiniGridSquareSize, 1e-9);
    EXPECT_NEAR(at.y, 274 + kMiniGridSquareSize, 1e-9);
    EXPECT_EQ(shown(*h), std::vector{RangeOverlayKind::Attack});
}

}  // namespace
}  // namespace game
