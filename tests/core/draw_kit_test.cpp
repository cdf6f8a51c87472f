/*
 * Checks how texts, digit images and pictures are put on the display tree and how objects are
 * taken off it again. A test draws through the environment of a chosen device, which decides
 * fonts, offsets and file names, and then reads the children of the resulting group. Child indexes
 * start at 1 and a higher index lies further on top, so shadow and outline copies come before the
 * text they belong to. The deletion tests keep their own pointers to removed objects, so that they
 * can still ask whether these exist.
 */
#include "core/draw_kit.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"

namespace game {
namespace {

using platform::Color;
using platform::Image;
using platform::Text;

class DrawKitTest : public ::testing::Test {
  protected:
    // kit must be declared before layer, because layer is created from its stage.
    testing::KitPlatform kit;
    std::shared_ptr<platform::Group> layer = kit.platform().stage().root()->newGroup();
};

TEST(TextShadowAlpha, FollowsColourAndStyle) {
    const struct {
        Color rgba;
        TextStyle style;
        double alpha;
    } cases[] = {
        {{0, 0, 0, 255}, TextStyle::Shadow, 0},    // opaque black: no shadow
        {{0, 0, 0, 128}, TextStyle::Shadow, 128},  // see-through black keeps its alpha
        {{0, 0, 0, 255}, TextStyle::Full, 0},
        {{0, 0, 0, 255}, TextStyle::FullWhite, 220},  // white outline, capped
        {{255, 255, 255, 255}, TextStyle::Shadow, 220},
        {{255, 255, 255, 255}, TextStyle::Plain, 0},
        {{80, 0, 0, 255}, TextStyle::Full, 220},
    };
    // The alpha is the text's own, capped at 220: 255 becomes 220 and 128 stays. Plain texts get
    // 0, and so does opaque black unless the outline is white.
    for (const auto& c : cases)
        EXPECT_EQ(textShadowAlpha(c.rgba, c.style), c.alpha)
            << c.rgba.r << "," << c.rgba.a << " style " << static_cast<int>(c.style);
}

TEST_F(DrawKitTest, DropShadowLiesUnderTheTextToTheLowerRight) {
    auto g = drawText(kit.env(), "HP", 0, 0, 20, Color{255, 255, 255, 255}, TextStyle::Shadow);
    ASSERT_EQ(g->numChildren(), 2);
    auto shadow = std::static_pointer_cast<Text>(g->child(1));
    auto text = std::static_pointer_cast<Text>(g->child(2));
    EXPECT_DOUBLE_EQ(shadow->x, 1.0);  // size / 20
    EXPECT_DOUBLE_EQ(shadow->y, 1.0);
    EXPECT_EQ(shadow->fill, (Color{20, 10, 0, 220}));
    EXPECT_EQ(text->text(), "HP");
    EXPECT_DOUBLE_EQ(text->x, 0);
    EXPECT_EQ(text->fill, (Color{255, 255, 255, 255}));
    EXPECT_EQ(text->options().font, "MigMix 1P");
}

TEST_F(DrawKitTest, OutlinesHaveEightCopiesAroundTheText) {
    for (auto style : {TextStyle::Full, TextStyle::FullWhite}) {
        auto g = drawText(kit.env(DeviceKind::Android), "A", 0, 0, 10, Color{0, 0, 0, 128}, style);
        ASSERT_EQ(g->numChildren(), 9);
        // A see-through black text gets a dark outline at its alpha; the
        // white outline keeps the full (capped) alpha.
        const Color copy =
            style == TextStyle::Full ? Color{20, 10, 0, 128} : Color{255, 255, 255, 220};
        // The copies are children 1 to 8 and the text is child 9. The offsets are scaled by size /
        // 20, which is 0.5 for size 10.
        for (int i = 0; i < 8; ++i) {
            auto c = g->child(i + 1);
            EXPECT_DOUBLE_EQ(c->x, kOutlineOffsets[i].x * 0.5) << i;
            EXPECT_DOUBLE_EQ(c->y, kOutlineOffsets[i].y * 0.5) << i;
            EXPECT_EQ(c->fill, copy) << i;
        }
        EXPECT_EQ(g->child(9)->fill, (Color{0, 0, 0, 128}));
        // The font name depends on the device: Android gets the file-style name, while the default
        // environment above uses the family name.
        EXPECT_EQ(std::static_pointer_cast<Text>(g->child(9))->options().font, "migmix-1p-regular");
    }
}

TEST_F(DrawKitTest, PlainAndOpaqueBlackTextsHaveNoCopies) {
    EXPECT_EQ(
        drawText(kit.env(), "a", 0, 0, 12, Color{255, 0, 0, 255}, TextStyle::Plain)->numChildren(),
        1);
    EXPECT_EQ(drawText(kit.env(), "a", 0, 0, 12, Color{0, 0, 0, 255})->numChildren(), 1);
    // A number is drawn in decimal; the default colour is opaque white.
    auto g = drawText(kit.env(), 12.0, 0, 0, 12);
    // The text is child 2 because the default white colour with the default style also brings a
    // shadow copy. The double 12.0 is written without decimals.
    EXPECT_EQ(std::static_pointer_cast<Text>(g->child(2))->text(), "12");
    EXPECT_EQ(g->child(2)->fill, (Color{255, 255, 255, 255}));
}

TEST_F(DrawKitTest, BoxedTextWrapsInItsBox) {
    // The third argument is the box width. Ten full-width characters at size 12 need about 120, so
    // a box of 60 has to break them.
    auto g = drawText(kit.env(), "あいうえおかきくけこ", 60, 0, 12, Color{80, 0, 0, 255},
                      TextStyle::Plain);
    auto t = std::static_pointer_cast<Text>(g->child(1));
    EXPECT_DOUBLE_EQ(t->options().width, 60);
    EXPECT_GT(t->layout().lines.size(), 1u);
}

TEST_F(DrawKitTest, IosMovesEverythingDownAndHonoursBreaks) {
    {
        auto g = drawText(kit.env(DeviceKind::IOS), "A", 0, 0, 15, std::nullopt, TextStyle::Shadow);
        ASSERT_EQ(g->numChildren(), 2);
        EXPECT_DOUBLE_EQ(g->child(1)->x, 1.0);  // one line: d = size / 15
        // The text itself sits 0.5 lower on iOS and the shadow adds 15 / 15 = 1 to that, which
        // makes 1.5.
        EXPECT_DOUBLE_EQ(g->child(1)->y, 1.5);
        EXPECT_DOUBLE_EQ(g->child(2)->y, 0.5);
    }
    {
        auto g = drawText(kit.env(DeviceKind::IOS), "A", 0, 0, 6, std::nullopt, TextStyle::Plain);
        EXPECT_DOUBLE_EQ(g->child(1)->y, 2.0);  // (10 - 6) * 0.5
    }
    {
        auto g = drawText(kit.env(DeviceKind::IOS), "ab\nlonger line", 0, 0, 20, std::nullopt,
                          TextStyle::Shadow);
        auto t = std::static_pointer_cast<Text>(g->child(2));
        EXPECT_DOUBLE_EQ(g->child(1)->x, 1.0);  // line breaks: d = size / 20
        // The box must be at least as wide as the longest line; otherwise wrapping would add
        // breaks to the one in the text and give more than two lines.
        EXPECT_GE(t->options().width, kit.platform().fonts().measure("longer line", 20));
        EXPECT_EQ(t->layout().lines.size(), 2u);
    }
}

TEST_F(DrawKitTest, DrawNumOldPlacesCharactersByAlignment) {
    const struct {
        NumAlign align;
        double spacing;
        double x1, x2, x3;
    } cases[] = {
        {NumAlign::Right, 7, 0, 7, 14},
        {NumAlign::Center, 10, -10, 0, 10},
    };
    for (const auto& c : cases) {
        auto g = layer->newGroup();
        // With Right the first digit stands at x and the others follow at the spacing: 0, 7, 14.
        // With Center the row is spread around x: -10, 0, 10.
        drawNumOld(kit.env(), *g, 123, 0, 5, c.align,
                   NumStyle{std::nullopt, c.spacing, 0.8, std::nullopt});
        ASSERT_EQ(g->numChildren(), 3);
        // Placed from the last character to the first.
        auto three = std::static_pointer_cast<Image>(g->child(1));
        auto one = std::static_pointer_cast<Image>(g->child(3));
        EXPECT_DOUBLE_EQ(one->x, c.x1);
        EXPECT_DOUBLE_EQ(g->child(2)->x, c.x2);
        EXPECT_DOUBLE_EQ(three->x, c.x3);
        EXPECT_DOUBLE_EQ(one->y, 5);
        EXPECT_DOUBLE_EQ(one->xScale, 0.8);
    }
}

// The path is built from the prefix and the character, so prefix lv and 4 give lv4.png. For a
// negative number the minus sign becomes part of the digit's file name.
TEST_F(DrawKitTest, DrawNumOldNamesItsDigitImages) {
    kit.image("image/font/lv4.png", 20, 20);
    kit.image("image/font/-7.png", 20, 20);
    auto g = layer->newGroup();
    drawNumOld(kit.env(), *g, 4, 0, 0, NumAlign::Right,
               NumStyle{"lv", 16, 0.8, Color{1, 2, 3, 255}});
    auto lv = std::static_pointer_cast<Image>(g->child(1));
    EXPECT_EQ(lv->path(), "image/font/lv4.png");
    EXPECT_EQ(lv->fill, (Color{1, 2, 3, 255}));

    auto neg = layer->newGroup();
    drawNumOld(kit.env(), *neg, -7, 0, 0, NumAlign::Right);
    EXPECT_EQ(std::static_pointer_cast<Image>(neg->child(1))->path(), "image/font/-7.png");

    // A text value draws each character; a missing image shows white.
    auto txt = layer->newGroup();
    drawNumOld(kit.env(), *txt, "x9", 0, 0, NumAlign::Center,
               NumStyle{"lv", 16, 0.8, std::nullopt});
    ASSERT_EQ(txt->numChildren(), 2);
    // Child 1 is the last character, 9. Its image lv9.png was not created above, so the white
    // picture takes its place.
    EXPECT_EQ(std::static_pointer_cast<Image>(txt->child(1))->path(), "image/ui/white.png");
}

TEST_F(DrawKitTest, SetImageReadsDocumentsAndFallsBackToWhite) {
    kit.documentImage("image/document/chara/3.png", 10, 12);
    kit.documentImage("image/document/chara/4.png.txt", 10, 12);
    const struct {
        std::string path;
        DeviceKind device;
        std::string shown;
        platform::BaseDir base;
    } cases[] = {
        {"image/document/chara/3.png", DeviceKind::Simulator, "image/document/chara/3.png",
         platform::BaseDir::Documents},
        {"image/document/chara/4.png", DeviceKind::Android, "image/document/chara/4.png.txt",
         platform::BaseDir::Documents},
        {"image/document/chara/3.png", DeviceKind::Android, "image/ui/white.png",
         platform::BaseDir::Resource},
        {"image/ui/none.png", DeviceKind::IOS, "image/ui/white.png", platform::BaseDir::Resource},
    };
    // Paths under image/document are read from the Documents folder, and Android looks for the
    // name with .txt added. That is why 3.png, which exists only without the ending, is found on
    // the simulator but turns white on Android.
    for (const auto& c : cases) {
        auto img = setImage(kit.env(c.device), *layer, c.path);
        EXPECT_EQ(img->path(), c.shown) << c.path;
        EXPECT_EQ(img->base(), c.base) << c.path;
        EXPECT_TRUE(img->loaded()) << c.path;
        EXPECT_EQ(layer->child(layer->numChildren()), img);  // on top, nothing left behind
    }
    // Four cases leave four children, so a failed load before the fallback adds no extra object.
    EXPECT_EQ(layer->numChildren(), 4);
}

TEST_F(DrawKitTest, DelRemovesOnlyLiveObjects) {
    auto live = layer->newRect(0, 0, 5, 5);
    // del returns null after removing a live object, so a caller can store the result back into
    // its own pointer. The object's memory lasts as long as live holds it; only exists() changes.
    EXPECT_EQ(del(live), nullptr);
    EXPECT_FALSE(live->exists());
    // Already removed, or nothing: given back unchanged.
    EXPECT_EQ(del(live), live);
    EXPECT_EQ(del(std::shared_ptr<platform::Rect>()), nullptr);
}

TEST_F(DrawKitTest, ResetViewEmptiesLayersAndKeepsThem) {
    auto a = layer->newGroup();
    auto b = layer->newGroup();
    auto inA = a->newRect(0, 0, 1, 1);
    a->newRect(0, 0, 1, 1);
    b->newGroup()->newRect(0, 0, 1, 1);
    // The layers are passed as plain pointers and only their contents go, including nested groups,
    // so the same layers can be drawn on again.
    resetView({a.get(), b.get()});
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(b->numChildren(), 0);
    EXPECT_TRUE(a->exists());
    EXPECT_FALSE(inA->exists());
}

TEST_F(DrawKitTest, AllDeleteEmptiesNestedGroupsAndKeepsTheGroup) {
    auto inner = layer->newGroup();
    auto deep = inner->newGroup();
    auto leaf = deep->newRect(0, 0, 1, 1);
    auto top = layer->newRect(0, 0, 1, 1);
    allDelete(*layer);
    EXPECT_TRUE(layer->exists());
    EXPECT_EQ(layer->numChildren(), 0);
    // Child groups are emptied before they go, so what callers still hold
    // of them is empty too.
    EXPECT_EQ(inner->numChildren(), 0);
    EXPECT_EQ(deep->numChildren(), 0);
    // The cast to ObjectPtr gives groups and rectangles one common type, which the braced list
    // needs.
    for (const auto& o : {platform::ObjectPtr(inner), platform::ObjectPtr(deep),
                          platform::ObjectPtr(leaf), platform::ObjectPtr(top)})
        EXPECT_FALSE(o->exists());
}

}  // namespace
}  // namespace game
