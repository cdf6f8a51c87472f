/*
 * Tests the text form in which scenes are stored, and plays such text in the game. The first tests
 * encode and decode without a game: each authored scene must come back equal. StoredPlayTest then
 * hands a decoded scene to makeADV, runs frames and reads the live AdvScene to see which line and
 * step it has reached.
 */
#include "story/stored_scene.h"

#include <gtest/gtest.h>

#include "core/story_player.h"
#include "game_fixture.h"
#include "kit_test_support.h"
#include "story/adv_data_json.h"

namespace game {
namespace {

using platform::Json;

TEST(StoredScene, EveryScenePassesThroughTheStoredFormUnchanged) {
    const auto stored = storedScenes();
    ASSERT_EQ(stored.size(), advDataJsonKeys().size());
    for (const auto& [key, text] : stored) {
        EXPECT_EQ(text.find('\n'), std::string::npos) << key;
        EXPECT_EQ(text.find("\\n"), std::string::npos) << key << " keeps an escaped line break";
        const auto back = decodeStoredScene(text);
        ASSERT_TRUE(back) << key;
        EXPECT_EQ(*back, *getAdvDataJson(key)) << key;
    }
}

TEST(StoredScene, LineBreaksAreWrittenAsTheFullWidthMark) {
    const Json steps = Json::array({{{"text", "一\n二\n三"}, {"pos", Json::array()}}});
    const std::string stored = encodeStoredScene(steps);
    EXPECT_EQ(stored, R"([{"pos":[],"text":"一￥ｎ二￥ｎ三"}])");
    EXPECT_EQ((*decodeStoredScene(stored))[0]["text"], "一\n二\n三");
    // Text that is no JSON and JSON that is no list both give nothing.
    EXPECT_FALSE(decodeStoredScene("not json"));
    EXPECT_FALSE(decodeStoredScene(R"({"text": "a"})"));
}

// Stored scenes played as the game plays a server row.
class StoredPlayTest : public ::testing::Test {
  protected:
    StoredPlayTest() : view(f.addView("mode_test")) {
        testing::installSounds(f.p());
        f.attach();
        f.switchTo("mode_test");
        // MASTERS must hold a record before a test can set the name through the arrow.
        f.game().state.MASTERS = MasterRecord{};
    }
    void play(const std::string& stored) {
        makeADV(view, *decodeStoredScene(stored));
        f.frames(31);  // the dimming fades in; step 1 is drawn
    }
    // Null both when there is no advScene node and when the scene behind its weak_ptr has gone, so
    // the tests assert it before reading from it.
    std::shared_ptr<AdvScene> scene() {
        auto g = testing::findNamed(f.gm().front_adv(), "advScene");
        if (!g) return nullptr;
        auto* w = g->attachedAs<std::weak_ptr<AdvScene>>("scene");
        return w ? w->lock() : nullptr;
    }

    // f must stay declared above view: members are built in that order, and view is taken from f.
    testing::GameFixture f;
    testing::RecordingView& view;
};

TEST_F(StoredPlayTest, AStoredTextShowsOnItsLinesWithTheNameAsTyped) {
    // % and $1 mean something in format strings and regex replacements; here they must come out as
    // typed.
    f.game().state.MASTERS->name = "100%勇者$1";
    play(encodeStoredScene(Json::array({{{"text", "［ルル］\nmastersnameさん\nようこそ"}}})));
    ASSERT_TRUE(scene());
    EXPECT_EQ(scene()->line(), "［ルル］\n100%勇者$1さん\nようこそ");
}

TEST_F(StoredPlayTest, SilentAutoStepsWaitOnlyForTheirHeldPictures) {
    const Json steps = Json::parse(R"([
        {"newimg": [{"name": "navi", "file": "navi/1", "params": {"x": 70, "y": 280}}],
         "transition": [{"name": "gone", "params": {"alpha": 0, "time": 5000}},
                        {"name": "navi", "params": {"alpha": 0, "time": 3000}}],
         "text": " ", "auto": true},
        {"transition": [{"name": "gone", "params": {"x": 0, "time": 5000}}],
         "text": " ", "auto": true},
        {"text": "end"}])");
    play(encodeStoredScene(steps));
    ASSERT_TRUE(scene());
    f.frames(170);  // about 2850 ms: the 3000 ms fade still runs
    // index is 1 while the first step shows. If the 5000 ms motion of the empty slot "gone" were
    // waited for, it would still be 1 at the last check.
    EXPECT_EQ(scene()->index, 1);
    f.frames(20);
    ASSERT_TRUE(scene());
    // Step 2's only motion names an empty slot, so it goes on as soon as its blank shows.
    f.frames(5);
    EXPECT_EQ(scene()->index, 3);
}

}  // namespace
}  // namespace game
