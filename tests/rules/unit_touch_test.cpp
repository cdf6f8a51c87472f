// Opening a unit's card from its token, and the sort badge on it.
#include "rules/unit_touch.h"

#include <gtest/gtest.h>

#include "core/game_fixture.h"
#include "core/scene_manager.h"
#include "rules/script_catalogue.h"
#include "rules/sort_badge.h"
#include "rules/unit_growth.h"
#include "rules/unit_sort.h"

namespace game {
namespace {

using testing::GameFixture;

// Sets up one unit of character 1 under key "3", a token at (160, 450) to touch, and the status
// layer the card opens in. Each test attaches its own touch handler to the token.
class UnitTouchTest : public ::testing::Test {
  protected:
    UnitTouchTest() : view(f.addView("mode_touch_test")) {
        registerScriptCatalogue(f.game().scripts);
        UnitRecord u;
        u.index = 3;
        u.no = 1;
        u.lv = 12;
        f.game().state.UNITS["3"] = u;
        token = f.gm().front_ui()->newRect(160, 450, 51, 51);
        layer = f.gm().status_view();
    }
    // The card is recognised by the name of its panel among the layer's direct children.
    bool cardOpen() {
        for (const auto& c : layer->children()) {
            if (c->name == "statusPanel") return true;
        }
        return false;
    }

    // Must be declared before view, because members are initialised in this order and view is
    // taken from f.
    GameFixture f;
    View& view;
    platform::ObjectPtr token;
    std::shared_ptr<platform::Group> layer;
};

TEST_F(UnitTouchTest, LongTouchOpensTheSimpleCardBehindAShield) {
    setLongTouch(view, token, layer, "3");
    f.p().injectFingerDown(1, 160, 450);
    // The finger is still down when the card is checked, so it is the holding that opens it and
    // not the release.
    f.frames(61);
    ASSERT_TRUE(cardOpen());
    // The last child is drawn on top, which lets the shield receive a touch before the card does.
    EXPECT_EQ(layer->children().back()->name, "longTouchShield");
    // The first tap after it is swallowed by the shield; the next one closes the card.
    f.p().injectFingerUp(1, 160, 450);
    f.frames(2);
    f.p().injectTap(160, 150);
    f.frames(2);
    EXPECT_TRUE(cardOpen());
    f.p().injectTap(160, 150);
    f.frames(2);
    EXPECT_FALSE(cardOpen());
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(UnitTouchTest, TapOpensAtOnceAndAMissingUnitOpensNothing) {
    setTouchStatus(view, token, layer, "3");
    f.p().injectTap(160, 450);
    f.frames(1);
    EXPECT_TRUE(cardOpen());
    // Removes the first card, so that a card found later could only come from the missing unit
    // "99".
    layer->removeAll();
    auto other = f.gm().front_ui()->newRect(40, 450, 51, 51);
    setTouchStatus(view, other, layer, "99");
    f.p().injectTap(40, 450);
    f.frames(1);
    EXPECT_FALSE(cardOpen());
}

TEST_F(UnitTouchTest, SortBadgeOnlyForHpAttackAndSpeed) {
    const DrawEnv env = f.game().drawEnv();
    const auto& units = f.game().state.UNITS;
    EXPECT_FALSE(drawSortAddView(env, units, "lv", 3));
    EXPECT_FALSE(drawSortAddView(env, units, "get", 3));
    // No unit has index 4, so even a key that normally has a badge gives none.
    EXPECT_FALSE(drawSortAddView(env, units, "hp", 4));
    auto badge = drawSortAddView(env, units, "speedd", 3);
    ASSERT_TRUE(badge);
    const auto speed =
        std::to_string(makeParams(f.p().random(), UnitType::player, units, "3")->speed);
    // The badge holds one child per digit, so a speed such as 55 needs two.
    ASSERT_EQ(badge->numChildren(), static_cast<int>(speed.size()));
    auto digit = std::static_pointer_cast<platform::Image>(badge->child(1));
    EXPECT_EQ(digit->path(), "image/font/lv_" + speed.substr(speed.size() - 1) + ".png");
    EXPECT_EQ(digit->fill, kSortBadgeStyle.tint);
}

}  // namespace
}  // namespace game
