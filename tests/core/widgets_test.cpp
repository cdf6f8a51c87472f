/*
 * Checks the builders of small interface pieces (gauge, button, unit token, cursor, drop piece)
 * and then the shop's consent questions. The piece tests first register images of a known size
 * with the kit, so the expected measures follow from them: 102 pixels become 51 points. The
 * consent tests drive a game fixture instead: they open the check, answer the open alert, step
 * frames, and then read the stored answer, the overlay and the ALERT flags. Child numbers and
 * alert buttons count from 1.
 */
#include "core/widgets.h"

#include <gtest/gtest.h>

#include "core/iap_first_check.h"
#include "core/loading_overlay.h"
#include "core/text_data.h"
#include "game_fixture.h"
#include "kit_test_support.h"

namespace game {
namespace {

using platform::Color;

class WidgetsTest : public ::testing::Test {
  protected:
    testing::KitPlatform kit;
    // Must stay declared after kit: members are initialised in order of declaration, and this one
    // already asks kit for its stage.
    std::shared_ptr<platform::Group> layer = kit.platform().stage().root()->newGroup();
};

// The fill is placed by its centre, so x is baseX plus half the shown width: 50 of 100 gives scale
// 0.5 and -50 + 25 = -25. Zero and negative values share a tiny scale of 0.001, hence the offset
// of 0.05, and are hidden through alpha.
TEST_F(WidgetsTest, UpdateGaugeFillsFromTheLeftEdge) {
    const struct {
        double value;
        double scale, alpha, x;
    } cases[] = {
        {0, 0.001, 0, -50 + 0.05},  // hidden
        {-5, 0.001, 0, -50 + 0.05}, {50, 0.5, 1, -25}, {100, 1, 1, 0},
        {150, 1.5, 1, 25},  // not capped: past the right end
    };
    Gauge g = makeGauge(*layer, 100, 6, {Color{0, 0, 0, 255}, Color{0, 200, 0, 255}});
    EXPECT_DOUBLE_EQ(g.baseX, -50);
    EXPECT_EQ(layer->child(1), g.base);
    EXPECT_EQ(layer->child(2), g.fill);
    for (const auto& c : cases) {
        updateGauge(c.value, 100, g);
        EXPECT_DOUBLE_EQ(g.fill->xScale, c.scale) << c.value;
        EXPECT_DOUBLE_EQ(g.fill->alpha, c.alpha) << c.value;
        EXPECT_NEAR(g.fill->x, c.x, 1e-9) << c.value;
        // The left edge stays at baseX while shown.
        if (c.alpha > 0) {
            EXPECT_NEAR(g.fill->stageBounds().xMin, -50, 1e-9) << c.value;
        }
    }
}

// A new position moves the base and derives baseX again from its shown width: 10 - 200 / 2 = -90.
// The fill keeps its own width of 100, so a quarter of it is 25 wide and its centre lies 12.5 to
// the right of that edge.
TEST_F(WidgetsTest, UpdateGaugeMovesAndRecolours) {
    Gauge g = makeGauge(*layer, 100, 6, {Color{0, 0, 0, 255}, Color{0, 200, 0, 255}});
    g.base->xScale = 2;  // the background shows 200 wide
    updateGauge(25, 100, g, platform::Point{10, 20}, Color{255, 0, 0, 255});
    EXPECT_DOUBLE_EQ(g.base->x, 10);
    EXPECT_DOUBLE_EQ(g.base->y, 20);
    EXPECT_DOUBLE_EQ(g.baseX, -90);
    EXPECT_DOUBLE_EQ(g.fill->y, 20);
    EXPECT_DOUBLE_EQ(g.fill->x, -90 + 12.5);
    EXPECT_EQ(g.fill->fill, (Color{255, 0, 0, 255}));
}

// The button image is halved, so 120 by 56 pixels show as 60 by 28. A short label keeps scale 1,
// while a long one is narrowed to 42, which leaves a margin on both sides.
TEST_F(WidgetsTest, FreeButtonSqueezesLongLabels) {
    kit.image("image/ui/button.png", 120, 56);
    auto shortOne = makeFreeButton(kit.env(), "OK");
    ASSERT_EQ(shortOne->numChildren(), 2);
    auto image = std::static_pointer_cast<platform::Image>(shortOne->child(1));
    EXPECT_EQ(image->path(), "image/ui/button.png");
    EXPECT_DOUBLE_EQ(image->xScale, 0.5);
    auto label = std::static_pointer_cast<platform::Group>(shortOne->child(2));
    EXPECT_DOUBLE_EQ(label->x, 1);
    EXPECT_DOUBLE_EQ(label->xScale, 1);
    // The text itself is the last of the nine children, so it is drawn over its outline; that is
    // why the colour is read from child 9.
    EXPECT_EQ(label->numChildren(), 9);  // "full" outline by default
    EXPECT_EQ(label->child(9)->fill, (Color{255, 255, 255, 255}));

    auto longOne =
        makeFreeButton(kit.env(), "引継ぎコード入力", Color{0, 0, 0, 255}, TextStyle::Plain);
    auto longLabel = longOne->child(2);
    EXPECT_NEAR(longLabel->contentWidth(), 42, 1e-9);
}

// The pair {12, 2} picks the pictures: 12 names the character's image, 2 the lower and upper piece
// images around it. The order of the children is the drawing order, so the character lies between
// the two. An enemy gets a fourth child, the mark, which must not widen the token: both kinds
// measure 51.
TEST_F(WidgetsTest, CharaPieceIsA51PointToken) {
    kit.image("image/battle/piece_b_2.png", 102, 102);
    kit.image("image/battle/piece_t_2.png", 102, 102);
    kit.image("image/battle/enemy_mark.png", 40, 40);
    kit.documentImage("image/document/chara/12.png", 90, 90);
    const struct {
        UnitType kind;
        int children;
    } cases[] = {{UnitType::player, 3}, {UnitType::enemy, 4}};
    for (const auto& c : cases) {
        auto piece = makeCharaPiece(kit.env(), c.kind, {12, 2});
        layer->insert(piece);
        ASSERT_EQ(piece->numChildren(), c.children) << c.kind;
        EXPECT_EQ(std::static_pointer_cast<platform::Image>(piece->child(1))->path(),
                  "image/battle/piece_b_2.png");
        EXPECT_EQ(piece->chara, piece->child(2));
        EXPECT_EQ(piece->chara->path(), "image/document/chara/12.png");
        EXPECT_EQ(std::static_pointer_cast<platform::Image>(piece->child(3))->path(),
                  "image/battle/piece_t_2.png");
        EXPECT_NEAR(piece->contentWidth(), 51, 1e-9) << c.kind;
        EXPECT_NEAR(piece->contentHeight(), 51, 1e-9) << c.kind;
        EXPECT_DOUBLE_EQ(piece->x, 0);
        if (c.children == 4) {
            EXPECT_DOUBLE_EQ(piece->child(4)->x, 30);
            EXPECT_DOUBLE_EQ(piece->child(4)->y, 17);
            EXPECT_DOUBLE_EQ(piece->child(4)->alpha, 0.75);
        }
    }
}

// Only the upper image fades; the lower one stays at full alpha, so the cursor remains visible at
// the low point of the pulse. At 60 frames a second, 30 frames are the 500 ms of each half.
TEST_F(WidgetsTest, SelectCursorPulsesItsUpperImage) {
    kit.image("image/battle/select_1.png", 112, 112);
    kit.image("image/battle/select_2.png", 112, 112);
    auto cursor = makeSelectCursor(kit.env());
    layer->insert(cursor);
    ASSERT_EQ(cursor->numChildren(), 2);
    auto upper = cursor->child(2);
    EXPECT_EQ(std::static_pointer_cast<platform::Image>(upper)->path(),
              "image/battle/select_2.png");
    EXPECT_DOUBLE_EQ(upper->xScale, 0.5);
    kit.platform().stepFrames(31);  // 1 ms, then 500 ms to alpha 0
    EXPECT_DOUBLE_EQ(upper->alpha, 0);
    kit.platform().stepFrames(30);
    EXPECT_DOUBLE_EQ(upper->alpha, 1);
    EXPECT_DOUBLE_EQ(cursor->child(1)->alpha, 1);
}

// The two numbers form the path, 3 and 4 giving 3_4.png. The piece comes without a parent, so the
// caller has to insert it. With no image registered for 9 and 9, the white picture takes its
// place.
TEST_F(WidgetsTest, DropPieceNamesAttributeAndRarity) {
    kit.image("image/piece/3_4.png", 64, 64);
    auto piece = makeDropPiece(kit.env(), 3, 4);
    EXPECT_EQ(piece->path(), "image/piece/3_4.png");
    EXPECT_EQ(piece->parent(), nullptr);
    EXPECT_EQ(makeDropPiece(kit.env(), 9, 9)->path(), "image/ui/white.png");
}

// The shop's consent questions.
class IapFirstCheckTest : public ::testing::Test {
  protected:
    // The view is bound in the initialiser list, which works because f is declared before it. The
    // title view is needed as well, since one path of the check switches to it.
    IapFirstCheckTest() : view(f.addView("mode_shop")) {
        f.addView("mode_title");
        f.switchTo("mode_shop");
    }
    std::vector<platform::OpenAlert> alerts() { return f.p().alerts().open(); }
    // Buttons count from 1. The extra frame lets the answer take effect before the caller looks. A
    // failed assertion here leaves only this helper, not the test that called it.
    void answer(int button) {
        ASSERT_TRUE(f.p().alerts().answer(button));
        f.frames(1);
    }
    bool overlayShown() { return f.gm().nowLoadingGroup().shown(); }

    testing::GameFixture f;
    testing::RecordingView& view;
    int declined = 0;
    std::function<void()> onDecline = [this] { ++declined; };
};

// The number passed to the check ends the storage key, so 1 reads paymentCheck1. With "OK" stored
// there, neither an alert nor a flag may appear, even some frames later.
TEST_F(IapFirstCheckTest, ConsentGivenAsksNothing) {
    f.game().files.dataSaveSys("paymentCheck1", "OK");
    iapFirstCheck(view, 1, onDecline);
    f.frames(5);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(declined, 0);
    EXPECT_FALSE(f.game().ui.ALERT.any());
}

// Consent is stored only after two answers: going on, then not being a minor. A minor's answer
// stores nothing but does not call onDecline either; that callback belongs to the first question
// alone.
TEST_F(IapFirstCheckTest, AnswersDecideWhatIsStored) {
    const struct {
        const char* name;
        std::vector<int> answers;
        int declined;
        std::string stored;
    } cases[] = {
        {"declines", {1}, 1, ""},
        {"goes on, not a minor", {2, 1}, 0, "OK"},
        {"goes on, a minor", {2, 2}, 0, ""},
    };
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        declined = 0;
        // Each case takes a fresh number (2, 3, 4), so the "OK" stored by one case cannot silence
        // the questions of the next.
        iapFirstCheck(view, ++n, onDecline);
        EXPECT_TRUE(overlayShown());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, getTextData(70));
        EXPECT_EQ(alerts()[0].title, getTextData(17));
        EXPECT_EQ(alerts()[0].buttons,
                  (std::vector<std::string>{getTextData(28), getTextData(29)}));
        EXPECT_TRUE(f.game().ui.ALERT.any());
        answer(c.answers[0]);
        if (c.answers.size() > 1) {
            // Between the two questions no alert is open, yet the overlay has to stay up, or the
            // shop could be used during the pause.
            EXPECT_TRUE(overlayShown());
            EXPECT_TRUE(alerts().empty());
            f.frames(6);  // 100 ms
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].message, getTextData(71));
            EXPECT_TRUE(f.game().ui.ALERT.any());
            answer(c.answers[1]);
        }
        EXPECT_FALSE(f.game().ui.ALERT.any());
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(declined, c.declined);
        const std::string key = "paymentCheck" + std::to_string(n);
        EXPECT_EQ(f.game().files.dataLoadSys(key).value_or(""), c.stored);
        // The next opening asks again only without consent.
        iapFirstCheck(view, n, onDecline);
        EXPECT_EQ(alerts().size(), c.stored.empty() ? 1u : 0u);
        // alerts() returns a copy, so cancelling does not disturb the loop. The repeated question
        // is never answered, so the flags and the overlay are reset by hand for the next case.
        for (auto& a : alerts()) f.p().alerts().cancel(a.handle);
        f.game().ui.ALERT.clear();
        f.gm().nowLoadingGroup().stopFunc();
    }
}

// This device case gets a single OK button instead of the questions. Answering it requests the
// title view, and onDecline is not called although the shop is left.
TEST_F(IapFirstCheckTest, TheAuspBuildGoesBackToTheTitle) {
    f.game().setting.deviceCase = "ausp";
    iapFirstCheck(view, 1, onDecline);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, getTextData(72));
    EXPECT_EQ(alerts()[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(f.game().ui.ALERT.any());
    answer(1);
    EXPECT_FALSE(f.game().ui.ALERT.any());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(f.gm().nextView(), f.game().view("mode_title"));
    EXPECT_EQ(declined, 0);
}

}  // namespace
}  // namespace game
