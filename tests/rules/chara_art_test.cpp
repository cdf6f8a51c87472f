/*
 * Checks how a character's art is put into a layer: a picture when the documents folder holds one
 * for the number, otherwise a frame with the name and the rarity. Two helpers walk the display
 * tree that setCharaArt returns, one finding a part by its name and the other gathering its text,
 * so the tests do not depend on the position of a part.
 */
#include "rules/chara_art.h"

#include <gtest/gtest.h>

#include <string>

#include "../core/kit_test_support.h"
#include "core/game_fixture.h"
#include "core/scene_manager.h"
#include "rules/chara_data.h"

namespace game {
namespace {

using testing::GameFixture;

// Searches depth first and compares a child before its descendants, so the first match in that
// order wins. The group g itself is not compared, and null means that nothing matched.
platform::ObjectPtr named(const platform::Group& g, const std::string& name) {
    for (const auto& c : g.children()) {
        if (c->name == name) return c;
        if (c->kind() == platform::DisplayKind::Group)
            if (auto found = named(static_cast<const platform::Group&>(*c), name)) return found;
    }
    return nullptr;
}

// Null gives an empty string, so a missing part fails the text comparison instead of crashing the
// test.
std::string textIn(const platform::ObjectPtr& obj) {
    if (!obj) return "";
    if (obj->kind() == platform::DisplayKind::Text)
        return static_cast<const platform::Text&>(*obj).text();
    if (obj->kind() != platform::DisplayKind::Group) return "";
    std::string out;
    for (const auto& c : static_cast<const platform::Group&>(*obj).children()) out += textIn(c);
    return out;
}

// Character 1 has rarity 2; its art is written into the documents folder or left out.
TEST(CharaArt, ThePictureOrTheStandInFrameWithNameAndRarity) {
    constexpr int kNo = 1;
    const CharaRecord chara = lookupCharaData(kNo);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "picture" : "no picture");
        GameFixture f;
        if (present) {
            testing::writeSolidPng(f.p().files().root(platform::BaseDir::Documents) /
                                       ("image/document/chara_b/" + std::to_string(kNo) + ".png"),
                                   200, 260, {1, 2, 3, 255});
        }
        auto layer = f.gm().camera()->newGroup();
        auto art = setCharaArt(f.game().drawEnv(), *layer, kNo);
        ASSERT_EQ(art->parent(), layer.get());
        EXPECT_EQ(named(*art, "charaArtImage") != nullptr, present);
        const auto frame = named(*art, "charaArtFrame");
        EXPECT_EQ(frame != nullptr, !present);
        // Checked in both passes, so the picture and the frame must each fill the same space to
        // within 8 units.
        EXPECT_NEAR(art->width(), kCharaArtWidth, 8);
        EXPECT_NEAR(art->height(), kCharaArtHeight, 8);
        if (present) continue;
        EXPECT_NE(textIn(named(*art, "charaArtName")).find(chara.name), std::string::npos);
        const auto stars = named(*art, "charaArtRare");
        ASSERT_TRUE(stars);
        // One child stands for one step of rarity, so character 1 needs two.
        EXPECT_EQ(static_cast<const platform::Group&>(*stars).numChildren(), chara.rare);
    }
}

TEST(CharaArt, TheFootAnchorStandsTheArtOnTheOriginAndATintReachesEveryPart) {
    GameFixture f;
    auto layer = f.gm().camera()->newGroup();
    auto art = setCharaArt(f.game().drawEnv(), *layer, 1, CharaArtAnchor::Foot);
    const auto frame = named(*art, "charaArtFrame");
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->y, -kCharaArtHeight / 2);
    tintCharaArt(*art, 10, 20, 30);
    const auto name = named(*art, "charaArtName");
    ASSERT_TRUE(name);
    const auto& parts = static_cast<const platform::Group&>(*name).children();
    ASSERT_FALSE(parts.empty());
    // This part sits inside the name group, so its fill changes only if the tint goes down through
    // nested groups.
    EXPECT_EQ(parts.back()->fill.r, 10);
    EXPECT_EQ(parts.back()->fill.b, 30);
}

}  // namespace
}  // namespace game
