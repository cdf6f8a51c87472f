/*
 * Tests the checker that reads a scene's steps and returns its complaints as a list of texts,
 * empty for a well-formed scene. The built-in scenes are held against the art manifest in the
 * source tree, and small scenes written here against a list of two pictures. Complaints are
 * compared word for word, so a change of wording in the checker has to be made here too.
 */
#include "rules/adv_step_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rules/adv_data.h"

namespace game {
namespace {

using platform::Json;

// A manifest that cannot be opened gives an empty text and so no paths, not an error.
ArtPaths shippedArt() {
    std::ifstream in(std::string(TEST_SOURCE_DIR "/res/art/manifest.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return artManifestPaths(text.str());
}

TEST(AdvStepCheck, TheBuiltInScenesAreWellFormed) {
    const ArtPaths art = shippedArt();
    // Without this stop, an unread manifest would show up as a missing picture in scene after
    // scene.
    ASSERT_TRUE(art.count("image/navi/1.png"));
    PlayState state;
    state.MASTERS = MasterRecord{};
    for (const auto& key : advDataKeys()) {
        const std::vector<std::string> problems = checkAdvSteps(getAdvData(key, state), art);
        // The message is built when the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(problems.empty()) << key << ": " << problems.front();
    }
}

TEST(AdvStepCheck, TheManifestNamesEveryFileItMakes) {
    // Comments and blank lines give nothing. A digits line makes one picture for each character of
    // its last field, so 01 yields lv0.png and lv1.png, while a label with spaces does not disturb
    // the path.
    const ArtPaths art = artManifestPaths(
        "# comment\n"
        "\n"
        "box    image/a.png 8 8 #FFFFFF LABEL WITH SPACES\n"
        "digits image/font/lv 28 36 #FFE27A 01\n"
        "tone   sound/x.wav 80 440\n");
    EXPECT_EQ(art,
              (ArtPaths{"image/a.png", "image/font/lv0.png", "image/font/lv1.png", "sound/x.wav"}));
}

// Each scene breaks one rule; the well-formed one uses every field and both short forms.
TEST(AdvStepCheck, AMalformedStepIsRejected) {
    const ArtPaths art{"image/navi/1.png", "image/back.png"};
    // The well-formed scene also marks what is allowed: a transition may name a slot without a
    // picture, as gone does, and a pos entry may have no name. A pos that names an empty slot is a
    // problem, even when an earlier step had filled it.
    const struct {
        const char* scene;
        const char* problem;  // nullptr: well formed
    } cases[] = {
        {R"([{"del": [], "newimg": [{"name": "navi", "file": "navi/1",
              "params": {"x": 10, "y": 280, "xScale": -0.75, "yScale": 0.75, "alpha": 0,
                         "rotation": 5}},
             {"name": "bg", "file": "back", "p": {"x": 160}}],
             "color": [{"name": "navi", "params": [50, 50, 50, 255]}],
             "transition": [{"name": "navi", "params": {"x": 160, "time": 300}},
                            {"name": "bg", "m": "shake"}, {"name": "gone", "macro": "rev"}],
             "pos": [{"name": "navi"}, {"x": 40}], "text": "[a]\nb", "auto": false},
            {"del": [{"name": "bg"}], "pos": [{"name": "navi"}], "text": " ", "auto": true}])",
         nullptr},
        {R"({"text": "a"})", "the scene is not a list of steps"},
        {R"([{"text": "a"}, "text"])", "step 2: the step is not a record"},
        {R"([{"text": "a", "speaker": "b"}])",
         "step 1: the step has the unknown field \"speaker\""},
        {R"([{"newimg": [{"name": "navi", "file": "navi/1", "params": {"z": 1}}]}])",
         "step 1: newimg \"navi\" params has the unknown field \"z\""},
        {R"([{"newimg": [{"name": "navi", "file": "navi/1", "scale": 1}]}])",
         "step 1: a newimg entry has the unknown field \"scale\""},
        {R"([{"newimg": [{"name": "navi", "file": "navi/1"}], "transition": [{"name": "navi",
              "params": {"time": "slow"}}]}])",
         "step 1: transition \"navi\" params time is not a number"},
        {R"([{"pos": [{"name": "navi"}]}])",
         "step 1: pos names the slot \"navi\", which holds no picture"},
        {R"([{"newimg": [{"name": "navi", "file": "navi/1"}]}, {"del": [{"name": "navi"}],
              "pos": [{"name": "navi"}]}])",
         "step 2: pos names the slot \"navi\", which holds no picture"},
        {R"([{"newimg": [{"name": "navi", "file": "navi/7"}]}])",
         "step 1: newimg \"navi\" shows image/navi/7.png, which the art manifest does not make"},
        {R"([{"newimg": [{"name": "navi"}]}])", "step 1: newimg \"navi\" has no file"},
        {R"([{"transition": [{"name": "navi", "macro": "jmup"}]}])",
         "step 1: transition \"navi\" has the unknown macro \"jmup\""},
        {R"([{"transition": [{"name": "navi"}]}])",
         "step 1: transition \"navi\" has neither params nor a macro"},
        {R"([{"transition": [{"name": "navi", "m": "jump", "macro": "jump"}]}])",
         "step 1: transition \"navi\" has both macro and m"},
        {R"([{"color": [{"name": "navi", "params": [50, 50, 50]}]}])",
         "step 1: color \"navi\" params is not four values from 0 to 255"},
        {R"([{"del": {"name": "navi"}}])", "step 1: del is not a list"},
        {R"([{"text": ["a"]}])", "step 1: text is not a text"},
        {R"([{"auto": 1}])", "step 1: auto is not true or false"},
        {R"([{"pos": [{"x": "left"}]}])", "step 1: a pos entry's x is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const Json scene = Json::parse(c.scene);
        const std::vector<std::string> problems = checkAdvSteps(scene, art);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            // Comparing the whole list means that one broken rule must give one complaint, with no
            // others following from it.
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        }
    }
}

}  // namespace
}  // namespace game
