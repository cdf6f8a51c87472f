// The summon cut-scene in virtual time: circles, falling pieces, the reveal
// with its jingle and tokens, the cards and the way back to the shop.
#include "screens/services/mode_gacha_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "../rules/rules_world.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "rules/chara_data.h"

namespace game {
namespace {

using testing::RulesWorld;

TEST(GachaPlayRules, JinglesByBestRarityAndTokenPlaces) {
    const std::pair<int, const char*> jingles[] = {{1, "sound/gacha_1.wav"},
                                                   {2, "sound/gacha_1.wav"},
                                                   {3, "sound/gacha_2.wav"},
                                                   {4, "sound/gacha_2.wav"},
                                                   {5, "sound/gacha_3.wav"}};
    for (const auto& [rare, file] : jingles) EXPECT_EQ(gachaJingle(rare), file) << rare;

    const std::map<int, platform::Point> places = {
        {2, {50, 45}},  {3, {105, 45}},  {4, {160, 45}},  {5, {215, 45}},  {6, {270, 45}},
        {7, {50, 100}}, {8, {105, 100}}, {9, {160, 100}}, {10, {215, 100}}};
    for (const auto& [k, at] : places) {
        EXPECT_DOUBLE_EQ(gachaTokenPlace(k).x, at.x) << k;
        EXPECT_DOUBLE_EQ(gachaTokenPlace(k).y, at.y) << k;
    }
}

// A character number of each rarity, from the master data.
std::map<int, int> charaOfEachRarity() {
    std::map<int, int> out;
    for (int no = 1; no <= 400 && out.size() < 5; ++no) {
        const int rare = lookupCharaData(no).rare;
        if (rare >= 1 && rare <= 5 && !out.contains(rare)) out[rare] = no;
    }
    return out;
}

class GachaPlay : public ::testing::Test {
  protected:
    GachaPlay() : byRare(charaOfEachRarity()) {
        w.f.game().registerView<ModeGachaPlay>(views::mode_gacha_play);
        shop = &w.f.addView(views::mode_gacha_front);
        for (const char* s :
             {"sound/skill.wav", "sound/gacha_1.wav", "sound/gacha_2.wav", "sound/gacha_3.wav"}) {
            w.f.p().files().write(s, platform::RecordingAudioBackend::silentWav(20000),
                                  platform::BaseDir::Documents);
        }
    }
    // Enters with one unit of each rarity listed, in that order.
    void enter(const std::vector<int>& rarities, int gachaCase = 2, bool withArt = true) {
        platform::Json units = platform::Json::array();
        int index = 41;
        for (int rare : rarities) {
            const auto art = "image/document/chara_b/" + std::to_string(byRare.at(rare)) + ".png";
            if (withArt)
                testing::writeSolidPng(w.f.p().files().root(platform::BaseDir::Documents) / art,
                                       200, 260, {1, 2, 3, 255});
            units.push_back({{"no", byRare.at(rare)}, {"lv", 10}, {"index", index++}});
        }
        w.f.gm().setView(views::mode_gacha_play,
                         platform::Json{{"case", gachaCase},
                                        {"qty", static_cast<int>(rarities.size())},
                                        {"getData", units}});
        // The white fade into the screen; the cut-scene's clock starts at its first frame.
        for (int i = 0; i < 200 && w.f.gm().nowView() != w.f.game().view(views::mode_gacha_play);
             ++i)
            w.f.frames(1);
        play = static_cast<ModeGachaPlay*>(w.f.game().view(views::mode_gacha_play));
        ASSERT_EQ(w.f.gm().nowView(), play);
        start = now();
    }
    double now() { return w.f.p().clock().nowMs(); }
    // Steps until `ms` after the first frame of the screen.
    void until(double ms) {
        while (now() - start < ms) w.f.frames(1);
    }
    int count(const std::string& name) {
        int n = 0;
        std::function<void(const platform::ObjectPtr&)> walk = [&](const platform::ObjectPtr& o) {
            if (!o || !o->exists()) return;
            n += o->name == name;
            if (o->kind() == platform::DisplayKind::Group)
                for (const auto& c : static_cast<const platform::Group&>(*o).children()) walk(c);
        };
        walk(w.f.gm().camera());
        return n;
    }
    platform::ObjectPtr named(const std::string& name) {
        if (auto o = testing::findNamed(w.f.gm().camera(), name)) return o;
        return testing::findNamed(w.f.gm().button_ui(), name);
    }
    bool cardShown() { return !w.f.gm().status_view()->children().empty(); }
    void swipe(double from, double to) {
        w.f.p().stage().fingerDown(1, from, 300);
        w.f.p().stage().fingerMove(1, to, 300);
        w.f.p().stage().fingerUp(1, to, 300);
        w.f.frames(5);
    }
    void leave() {
        for (int i = 0; i < 200 && w.f.gm().nowView() != shop; ++i) w.f.frames(1);
    }

    RulesWorld w;
    std::map<int, int> byRare;
    testing::RecordingView* shop = nullptr;
    ModeGachaPlay* play = nullptr;
    double start = 0;
};

TEST_F(GachaPlay, TenPiecesFallAHundredMsApartThenTheBestIsRevealed) {
    ASSERT_EQ(byRare.size(), 5u);
    enter({2, 1, 3, 5, 2, 4, 1, 2, 3, 2});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(play->now->maxRare, 5);
    EXPECT_EQ(play->now->getData.front().no, byRare[5]);

    // Every piece's first sighting, in ms after the first frame.
    std::vector<double> seen;
    // Held, so that no later piece can take a removed one's address.
    std::vector<platform::ObjectPtr> known;
    while (now() - start < 2700) {
        w.f.frames(1);
        std::function<void(const platform::ObjectPtr&)> walk = [&](const platform::ObjectPtr& o) {
            if (!o || !o->exists()) return;
            if (o->name == "piece" && std::find(known.begin(), known.end(), o) == known.end()) {
                known.push_back(o);
                seen.push_back(now() - start);
            }
            if (o->kind() == platform::DisplayKind::Group)
                for (const auto& c : static_cast<const platform::Group&>(*o).children()) walk(c);
        };
        walk(w.f.gm().camera());
    }
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_NEAR(seen.front(), 1300, 40);
    EXPECT_NEAR(seen.back() - seen.front(), 900, 40);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/skill.wav"), 1);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/gacha_3.wav"), 0);

    // The reveal 700 ms after the last piece's step began.
    until(2900);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/gacha_3.wav"), 1);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/gacha_1.wav"), 0);
    ASSERT_TRUE(named("best"));
    auto best = std::static_pointer_cast<platform::Image>(named("charaArtImage"));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->path(), "image/document/chara_b/" + std::to_string(byRare[5]) + ".png");
    auto stars = std::static_pointer_cast<platform::Group>(named("stars"));
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->children().size(), 5u);
    EXPECT_EQ(count("token"), 9);
    EXPECT_EQ(count("sparkle"), 6);
    EXPECT_FALSE(named("square_3")->isVisible);

    // Without a tap the cards open 3000 ms after the reveal.
    until(2800 + 2950);
    EXPECT_FALSE(cardShown());
    until(2800 + 3100);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(play->now->listIndex, 1);
    EXPECT_FALSE(named("token")) << "the cut-scene is gone";
    EXPECT_FALSE(named("prev"));
    EXPECT_TRUE(named("next"));

    // Swipes: none toward a card that does not exist; left is the next card.
    swipe(180, 250);
    EXPECT_EQ(play->now->listIndex, 1);
    swipe(250, 180);
    EXPECT_EQ(play->now->listIndex, 2);
    EXPECT_TRUE(named("prev"));
    swipe(180, 250);
    EXPECT_EQ(play->now->listIndex, 1);

    // The close button goes back to the shop from the first card of ten.
    w.tap(295, 25);
    leave();
    ASSERT_EQ(w.f.gm().nowView(), shop);
    EXPECT_EQ(shop->posts.back()["case"], 2);
    EXPECT_TRUE(w.f.gm().status_view()->children().empty());
}

TEST_F(GachaPlay, OnePullShowsOnlyTheLargeUnitAndATapOpensItsCardAtOnce) {
    enter({3}, 3);
    ASSERT_FALSE(HasFatalFailure());
    until(1850);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/gacha_2.wav"), 0);
    until(1950);
    EXPECT_EQ(testing::soundPlays(w.f.p(), "sound/gacha_2.wav"), 1);
    EXPECT_EQ(count("token"), 0);
    EXPECT_EQ(std::static_pointer_cast<platform::Group>(named("stars"))->children().size(), 3u);

    w.tap(160, 240);
    EXPECT_TRUE(cardShown());
    EXPECT_FALSE(named("prev"));
    EXPECT_FALSE(named("next"));
    // The reveal's timer comes later and does nothing.
    until(1900 + 3200);
    EXPECT_EQ(play->now->listIndex, 1);
    EXPECT_TRUE(cardShown());

    // On the only card a swipe does nothing; a plain touch goes back to the shop.
    swipe(250, 180);
    EXPECT_EQ(play->now->listIndex, 1);
    const int clicks = testing::soundPlays(w.f.p(), "sound/click.wav");
    w.f.p().stage().fingerDown(1, 250, 300);
    w.f.p().stage().fingerUp(1, 250, 300);
    leave();
    ASSERT_EQ(w.f.gm().nowView(), shop);
    EXPECT_EQ(shop->posts.back()["case"], 3);
    EXPECT_GT(testing::soundPlays(w.f.p(), "sound/click.wav"), clicks);
}

// A unit whose picture is not on the device is revealed by its stand-in frame, named and with
// its rarity, on the reveal and on its card: never a blank box.
TEST_F(GachaPlay, AMissingPictureShowsTheUnitsFrame) {
    enter({4}, 2, false);
    ASSERT_FALSE(HasFatalFailure());
    until(1950);
    const auto best = named("best");
    ASSERT_TRUE(best);
    ASSERT_TRUE(testing::findNamed(best, "charaArtFrame"));
    EXPECT_FALSE(testing::findNamed(best, "charaArtImage"));
    const std::string name = lookupCharaData(byRare.at(4)).name;
    EXPECT_NE(testing::textsIn(*best).find(name), std::string::npos);
    w.tap(160, 240);
    ASSERT_TRUE(cardShown());
    const auto card = testing::findNamed(w.f.gm().status_view(), "statusArt");
    ASSERT_TRUE(card);
    const auto stars = testing::findNamed(card, "charaArtRare");
    ASSERT_TRUE(stars);
    EXPECT_EQ(std::static_pointer_cast<platform::Group>(stars)->numChildren(), 4);
}

TEST_F(GachaPlay, PlainTouchesWalkTheCardsToTheShop) {
    enter({1, 1});
    ASSERT_FALSE(HasFatalFailure());
    until(2100);
    w.tap(160, 240);
    ASSERT_EQ(play->now->listIndex, 1);
    w.f.p().stage().fingerDown(1, 250, 300);
    w.f.p().stage().fingerUp(1, 250, 300);
    w.f.frames(5);
    EXPECT_EQ(play->now->listIndex, 2);
    EXPECT_EQ(w.f.gm().nowView(), play);
    w.f.p().stage().fingerDown(1, 250, 300);
    w.f.p().stage().fingerUp(1, 250, 300);
    leave();
    EXPECT_EQ(w.f.gm().nowView(), shop);
}

}  // namespace
}  // namespace game
