/*
 * Checks the built-in scenes twice over: as data, by reading what getAdvData gives for each key,
 * and in play, by running them through makeADV on a headless game until the end callback fires.
 * The data tests hand in a PlayState with a player name, which the opening scene puts into its
 * text, and compare steps, pictures and timings with written-out values. The play tests advance by
 * frames and injected taps, and look at the running scene through a weak pointer attached to its
 * object in the front layer. One of them also renders a frame and reads its pixels.
 */
#include "rules/adv_data.h"

#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "core/story_player.h"
#include "core/text_utils.h"
#include "rules/built_in_scene_files.h"

namespace game {
namespace {

using platform::Json;

// MASTERS has to be given a record before the name can be written through it.
PlayState named(const std::string& name) {
    PlayState s;
    s.MASTERS = MasterRecord{};
    s.MASTERS->name = name;
    return s;
}

// A set drops repeats and order, so the table below says which pictures a scene uses, not how
// often or when. Each step must carry a newimg list, even an empty one.
std::set<std::string> filesOf(const Json& scene) {
    std::set<std::string> out;
    for (const auto& step : scene)
        for (const auto& img : step["newimg"]) out.insert(img["file"].get<std::string>());
    return out;
}

// Steps are numbered from 1, so scene[4] is reported as 5. The presence of the field is enough
// here; the test of the form checks that its value is true.
std::vector<int> autoSteps(const Json& scene) {
    std::vector<int> out;
    for (std::size_t i = 0; i < scene.size(); ++i)
        if (scene[i].contains("auto")) out.push_back(static_cast<int>(i) + 1);
    return out;
}

TEST(AdvData, EachKeyHasItsSceneFileAndEachFileItsKey) {
    std::set<std::string> files;
    for (const EmbeddedText& file : builtInSceneFiles()) files.insert(std::string(file.name));
    // Equal sets catch a key without a file as well as a file without a key. Order and count are
    // left to the next test.
    EXPECT_EQ(files, std::set<std::string>(advDataKeys().begin(), advDataKeys().end()));
}

TEST(AdvData, BuiltInScenesHaveTheirStepsPicturesAndAutoSteps) {
    const struct {
        const char* key;
        std::size_t steps;
        std::set<std::string> files;
        std::vector<int> autos;
    } cases[] = {
        {"story_1", 4, {"quest/back_quest"}, {}},
        {"story_2",
         10,
         {"quest/back_quest", "navi/1", "navi/2", "navi/3", "navi/4", "navi/6",
          "document/chara_b/15"},
         {}},
        {"battle_area", 5, {"battle_area/back", "document/chara_b/15"}, {}},
        {"battle_area_2", 5, {"battle_area/back", "document/chara_b/15"}, {5}},
        {"piece_trade", 9, {"home/trade_back", "navi/3", "navi/4"}, {5, 6, 7, 8}},
        {"piece_trade_1",
         9,
         {"home/trade_back", "navi/1", "navi/3", "navi/4", "navi/5", "navi/6",
          "document/chara_b/251"},
         {}},
    };
    const PlayState state = named("ゆうしゃ");
    // The loop indexes the keys by the row of the table, so a different count has to stop the test
    // first.
    ASSERT_EQ(advDataKeys().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(advDataKeys()[i], c.key);  // the export's order
        const Json scene = getAdvData(c.key, state);
        ASSERT_TRUE(scene.is_array());
        EXPECT_EQ(scene.size(), c.steps);
        EXPECT_EQ(filesOf(scene), c.files);
        EXPECT_EQ(autoSteps(scene), c.autos);
    }
}

TEST(AdvData, StepsKeepTheBuiltInForm) {
    const PlayState state = named("ゆうしゃ");
    for (const auto& key : advDataKeys()) {
        SCOPED_TRACE(key);
        const Json scene = getAdvData(key, state);
        // Names of the pictures on the stage, carried from step to step. Within a step del is
        // applied first, then newimg, then transition and pos are checked, so a motion may name a
        // picture that its own step brings in, but not one it has just removed.
        std::set<std::string> shown;
        for (std::size_t i = 0; i < scene.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Json& step = scene[i];
            for (const char* field : {"del", "newimg", "pos", "transition"})
                EXPECT_TRUE(step[field].is_array()) << field;
            // The step checker accepts color, but the built-in scenes do without it.
            EXPECT_FALSE(step.contains("color"));
            if (step.contains("auto")) {
                EXPECT_EQ(step["auto"], true);
            }
            const std::string text = step["text"].get<std::string>();
            // Line breaks must be real ones; the two full-width characters must not be left in the
            // text.
            EXPECT_EQ(text.find("￥ｎ"), std::string::npos);
            // Three breaks make four lines, the most allowed. As the speaker takes the first,
            // three are left for the speech.
            const std::size_t lines = stringCount(text, "\n") + 1;
            EXPECT_LE(lines, 4u);
            if (step.contains("auto")) {
                // An auto step says nothing, but its text is a single space, not an empty string.
                EXPECT_EQ(text, " ");
            } else if (i > 0) {
                EXPECT_EQ(text.rfind("［", 0), 0u) << text;  // a speaker line first
            }
            for (const auto& d : step["del"]) shown.erase(d["name"].get<std::string>());
            for (const auto& img : step["newimg"]) {
                // The checker also takes p and m as short forms of params and macro; these scenes
                // keep to the long ones.
                EXPECT_FALSE(img.contains("p"));
                const std::string name = img["name"];
                // A name already on the stage is a change to a standing picture, whose place and
                // scale are free. A name removed by del in this same step counts as new again.
                if (!shown.count(name)) {
                    // A new picture: backgrounds at x 160 and scale 0.5,
                    // figures at y 280 and scale 0.75.
                    const Json& p = img["params"];
                    const std::string file = img["file"];
                    const bool figure =
                        file.rfind("navi/", 0) == 0 || file.rfind("document/", 0) == 0;
                    if (figure) {
                        EXPECT_EQ(p["y"], 280) << file;
                        // A mirrored figure has xScale -0.75, so the sign is dropped here; yScale
                        // is never negative.
                        EXPECT_DOUBLE_EQ(std::abs(p["xScale"].get<double>()), 0.75) << file;
                        EXPECT_EQ(p["yScale"], 0.75) << file;
                    } else if (key != "story_1") {
                        // The background of story_1 starts at scale 1 and shrinks to 0.5, so it is
                        // left out here and has its own test below.
                        EXPECT_EQ(p["x"], 160) << file;
                        EXPECT_EQ(p["xScale"], 0.5) << file;
                        EXPECT_EQ(p["y"], key == "story_2" ? 240 : 180) << file;
                    }
                }
                shown.insert(name);
            }
            // Motions and tails name pictures that are shown.
            for (const auto& t : step["transition"]) {
                EXPECT_TRUE(shown.count(t["name"].get<std::string>())) << t.dump();
                EXPECT_FALSE(t.contains("p"));
                EXPECT_FALSE(t.contains("m"));
                // A motion given by a macro has no params and so no time to check. Both limits are
                // in use: 1000 ms in story_1, 200 ms in piece_trade.
                if (t.contains("params")) {
                    const double ms = t["params"]["time"];
                    EXPECT_GE(ms, 200);
                    EXPECT_LE(ms, 1000);
                }
            }
            for (const auto& p : step["pos"])
                EXPECT_TRUE(shown.count(p["name"].get<std::string>()));
        }
    }
}

TEST(AdvData, TheOpeningGreetsThePlayerByTheNameAtTheCall) {
    PlayState state = named("アリス");
    Json first = getAdvData("story_1", state);
    EXPECT_NE(first[0]["text"].get<std::string>().find("アリス"), std::string::npos);
    // The form test skips the speaker line of a scene's first step, so the opening's is checked
    // here.
    EXPECT_EQ(first[0]["text"].get<std::string>().rfind("［？？？］\n", 0), 0u);
    // The name is read at each call: the same state with a changed name gives a changed text.
    state.MASTERS->name = "ボブ";
    Json again = getAdvData("story_1", state);
    EXPECT_NE(again[0]["text"].get<std::string>().find("ボブ"), std::string::npos);
    // Step 2 brings the background from scale 1, transparent, to 0.5, opaque, in 1000 ms.
    const Json& bg = again[1]["newimg"][0];
    EXPECT_EQ(bg["file"], "quest/back_quest");
    EXPECT_EQ(bg["params"]["xScale"], 1);
    EXPECT_EQ(bg["params"]["alpha"], 0);
    EXPECT_EQ(bg["params"]["y"], 240);
    const Json& t = again[1]["transition"][0]["params"];
    EXPECT_EQ(t["xScale"], 0.5);
    EXPECT_EQ(t["alpha"], 1);
    EXPECT_EQ(t["time"], 1000);
}

TEST(AdvData, SpecialSteps) {
    const PlayState state = named("a");
    // The gatekeepers step aside in 300 ms, one of them mirrored.
    const Json gate = getAdvData("battle_area_2", state);
    const Json& aside = gate[4]["transition"];
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& t : aside) EXPECT_EQ(t["params"]["time"], 300);
    const Json& keepers = gate[0]["newimg"];
    // The sign of xScale tells the two apart: below zero the picture is mirrored.
    EXPECT_GT(keepers[1]["params"]["xScale"].get<double>(), 0);
    EXPECT_LT(keepers[2]["params"]["xScale"].get<double>(), 0);
    // The guide looks about: mirrored and not, with 200 ms waits.
    const Json trade = getAdvData("piece_trade", state);
    // Indexes 4 to 7 are steps 5 to 8, the auto steps of the table. Each one pairs the rev macro
    // with a timed entry that sets the pace.
    for (int i = 4; i < 8; ++i) {
        const Json& t = trade[static_cast<std::size_t>(i)]["transition"];
        EXPECT_EQ(t[0]["macro"], "rev");
        EXPECT_EQ(t[1]["params"]["time"], 200);
    }
}

TEST(AdvData, EveryCallGivesAFreshListAndOtherKeysNone) {
    const PlayState state = named("a");
    Json one = getAdvData("battle_area", state);
    Json two = getAdvData("battle_area", state);
    // One copy gets a new text and loses a step; the other must keep its five steps and its own
    // text.
    one[0]["text"] = "changed";
    one.erase(1);
    EXPECT_EQ(two.size(), 5u);
    EXPECT_NE(two[0]["text"], "changed");
    // An unknown key gives an empty list, not null or an error.
    EXPECT_EQ(getAdvData("story_3", state), Json::array());
    EXPECT_EQ(getAdvData("", state), Json::array());
}

// A built-in scene played to its end by touches, headless, with a picture
// of one of its frames.
class AdvPlayTest : public ::testing::Test {
  protected:
    AdvPlayTest() : view(f.addView("mode_test")) {
        testing::installSounds(f.p());
        f.attach();
        f.switchTo("mode_test");
        f.game().state.MASTERS = MasterRecord{};
        f.game().state.MASTERS->name = "テスト";
    }
    // Looks the scene up afresh on each call and gives null when no scene object stands in the
    // layer or the scene is already gone.
    std::shared_ptr<AdvScene> scene() {
        auto g = testing::findNamed(f.gm().front_adv(), "advScene");
        auto* w = g ? g->attachedAs<std::weak_ptr<AdvScene>>("scene") : nullptr;
        return w ? w->lock() : nullptr;
    }
    // Stands before view because members are built in the order they are declared, and view refers
    // to what f returns.
    testing::GameFixture f;
    testing::RecordingView& view;
};

TEST_F(AdvPlayTest, EachScenePlaysToItsEndByTouches) {
    for (const auto& key : advDataKeys()) {
        SCOPED_TRACE(key);
        const Json steps = getAdvData(key, f.game().state);
        int ended = 0;
        // Counts the calls instead of setting a flag, so that an end reported twice fails the test
        // too.
        makeADV(view, steps, nullptr, [&ended] { ++ended; });
        int touches = 0;
        std::set<int> seen;
        // The limit of 6000 frames is 100 seconds at 60 a second; a scene that hangs ends the loop
        // with ended still 0.
        for (int frame = 0; frame < 6000 && !ended; ++frame) {
            // The index counts from 1 and is noted in mode 2 alone. The set keeps each index once,
            // so its size equals the step count when no step was passed over.
            if (auto s = scene(); s && s->mode == 2) seen.insert(s->index);
            if (frame % 20 == 19) {
                f.p().injectTap(160, 300);
                ++touches;
            }
            f.frames(1);
        }
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(seen.size(), steps.size());  // every step was shown
        // The layer must be empty again, since the next scene of the loop is put into the same
        // one.
        EXPECT_EQ(f.gm().front_adv()->numChildren(), 0);
    }
}

TEST_F(AdvPlayTest, AFrameShowsTheSpeechWindowAndItsText) {
    // The downloaded figures, as the asset download would have left them.
    std::error_code copied;
    std::filesystem::copy(std::string(TEST_BINARY_DIR "/assets/image"),
                          f.p().files().root(platform::BaseDir::Documents) / "image",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          copied);
    makeADV(view, getAdvData("battle_area", f.game().state));
    // Through the fade-in, step 1 and into step 2, fully typed.
    f.frames(31 + 40);
    f.p().injectTap(160, 300);
    f.frames(60);
    auto s = scene();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->index, 2);
    ASSERT_TRUE(s->textFlag);
    EXPECT_EQ(testing::textsIn(*testing::findNamed(f.gm().front_adv(), "advText")), s->line());

    const auto png = f.p().files().root(platform::BaseDir::Temporary) / "story_frame.png";
    ASSERT_TRUE(f.p().renderToPng(png));
    std::error_code ec;
    // The copy leaves the picture in the build folder; its error code is not looked at, so the
    // test does not depend on it.
    std::filesystem::copy_file(png, std::string(TEST_BINARY_DIR "/story_frame.png"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    auto image = f.p().images().load("story_frame.png", platform::BaseDir::Temporary);
    ASSERT_TRUE(image);
    SDL_Surface* surface = image->surface();
    // The lambda below reads memory without checking its range, so the size is settled first.
    ASSERT_EQ(surface->w, 320);
    ASSERT_EQ(surface->h, 480);
    // A row starts at y times pitch, which can be more than width times 4, and each pixel takes
    // four bytes: x 12 lies 48 bytes into its row.
    auto pixel = [surface](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Adds up the differences of the three channels: 20 in each gives 60 and still counts as the
    // same, 21 in each gives 63 and differs.
    auto differs = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    };
    // Inside the window box (away from the text) against the dimmed scene above it.
    const auto window = pixel(12, 470);
    const auto above = pixel(12, 340);
    EXPECT_TRUE(differs(window, above)) << window[0] << "," << window[1] << "," << window[2];
    EXPECT_GT(window[0], 200);
    EXPECT_GT(window[1], 200);
    // Text: dark pixels inside the text box, on the light window.
    int textPixels = 0;
    // Scans 90 rows of 290 pixels. Whatever differs from the window's colour counts, and over 100
    // such pixels are taken as text.
    for (int y = 385; y < 475; ++y)
        for (int x = 15; x < 305; ++x)
            if (differs(pixel(x, y), window)) ++textPixels;
    EXPECT_GT(textPixels, 100);
}

}  // namespace
}  // namespace game
