/*
 * Tests the checker of scene conventions and the reader of the scene shorthand. The authored
 * scenes must pass checkSceneConventions without a fault. Small scripts then go through
 * readSceneScript into the checker, which must name the rule they break, and further faults are
 * made by editing the steps the reader gave. The last two tests look at the reader alone: the
 * steps it writes and the line numbers it reports.
 */
#include "story/scene_conventions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "story/adv_data_json.h"
#include "story/scene_script.h"

namespace game {
namespace {

using platform::Json;

// If the manifest cannot be opened, the text stays empty and artManifestPaths gets an empty
// string.
ArtPaths shippedArt() {
    std::ifstream in(std::string(TEST_SOURCE_DIR "/res/art/manifest.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return artManifestPaths(text.str());
}

// Takes a string and not a char, because あ is several bytes in UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SceneConventions, EveryAuthoredSceneKeepsThem) {
    const ArtPaths art = shippedArt();
    int tints = 0, removals = 0;
    for (const std::string& key : advDataJsonKeys()) {
        const Json steps = *getAdvDataJson(key);
        for (const std::string& p : checkSceneConventions(key, steps, art)) {
            ADD_FAILURE() << key << " " << p;
        }
        for (const Json& step : steps) {
            // Tints are counted by entry but removals by step, so a step that removes two pictures
            // adds 1. A step may leave out either key, hence the check before reading.
            tints += step.contains("color") ? static_cast<int>(step["color"].size()) : 0;
            removals += step.contains("del") && !step["del"].empty() ? 1 : 0;
        }
    }
    EXPECT_EQ(tints, 1) << "one figure not yet revealed is tinted";
    EXPECT_EQ(removals, 4) << "steps that remove a picture";
}

// A sound scene, then the same with one rule broken; each must name its fault.
TEST(SceneConventions, ASceneBreakingOneRuleIsRejected) {
    const ArtPaths art = shippedArt();
    // This is already a whole first step with navi standing at 70,280. What a case appends becomes
    // the steps after it, so the fault lies in the appended part.
    const std::string head = "name navi ルル\n== stage_1_2 1\n+navi=n1@70,280 @navi | はい。\n";
    const struct {
        const char* key;
        std::string script;
        const char* fault;  // nullptr: keeps the conventions
    } cases[] = {
        {"stage_1_2", head + "@navi^ | 次です。", nullptr},
        {"stage_1_2", head + "@s1 | [ルル]/誰もいない所へ。", "holds no picture"},
        {"stage_1_2", head + ">bg_3:x200 @navi | 動かします。", "the tile bg_3 is moved"},
        {"stage_1_2", head + ">bg_3:a0 @navi | 消します。", "fades in a step with a line"},
        {"stage_1_2", head + "blackout\nreturn\nfadeout 3000", nullptr},
        {"stage_1_2", head + "@navi | [mastersname]/名前です。", "placeholder stands in the label"},
        {"stage_1_2", head + "| mastersnameさんが来た。", "placeholder stands outside a speech"},
        {"stage_1_2", head + ">s1:100 @navi | いない者を動かす。", "transition names the slot"},
        {"stage_1_2", head + "+s1=c3@200,280 @navi | 舞台の上に現れる。", "enters on the stage"},
        {"stage_1_2", head + "+s1=quest/back_quest@400,280 @navi | よそ者。",
         "is not one of the scene images"},
        {"stage_1_2", head + "@navi | 一/二/三/四/五", "a speech of 5 lines"},
        {"stage_1_2", head + "@navi & | ", "a silent step has a tail"},
        {"stage_1_2", head + "@navi | " + repeat("あ", 50), "the line is too long"},
        {"stage_2001_1", "name navi ルル\n== stage_2001_1 1\n+navi=n1@70,160 @navi | はい。\n",
         nullptr},
        {"stage_2001_1", "name navi ルル\n== stage_2001_1 11\n+navi=n1@70,160 @navi | 遠い地図。\n",
         "does not suit the area"},
    };
    for (const auto& c : cases) {
        const SceneScript script = readSceneScript(c.script);
        // A script the reader rejects would prove nothing about the checker, so this ends the
        // test. The message is built only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(script.problems.empty()) << c.script << ": " << script.problems.front();
        ASSERT_EQ(script.scenes.size(), 1u);
        const auto faults = checkSceneConventions(c.key, script.scenes[0].steps, art);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.script << ": " << faults.front();
            continue;
        }
        bool named = false;
        // Other faults may stand beside the expected one; it is enough that one contains the
        // words.
        for (const std::string& f : faults) named = named || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(named) << c.script << " should fail with \"" << c.fault << "\"";
    }
}

// Faults that the reader cannot write: the steps are spelled out.
TEST(SceneConventions, HandWrittenFaultsAreRejected) {
    const ArtPaths art = shippedArt();
    // The first step's newimg holds the seven backdrop tiles at 0 to 6 and navi at 7, and the
    // edits below rely on that. The checker's messages count tiles from 1, so index 2 is tile 3.
    const Json good =
        readSceneScript("name navi ルル\n== stage_1_2 1\n+navi=n1@70,280 @navi | は\n")
            .scenes[0]
            .steps;
    // Checked first, so that a fault found below comes from the edit.
    ASSERT_TRUE(checkSceneConventions("stage_1_2", good, art).empty());
    const struct {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* fault;
    } cases[] = {
        {"tile out of place", [](Json& s) { s[0]["newimg"][2]["params"]["y"] = 150; },
         "backdrop tile 3"},
        {"tiles of two maps", [](Json& s) { s[0]["newimg"][6]["file"] = "document/map/2/tile_1"; },
         "backdrop tile 7"},
        {"another area's map",
         [](Json& s) {
             // All seven tiles change together, so the backdrop is of one map again and only its
             // match with the area is broken.
             for (int k = 0; k < 7; ++k) s[0]["newimg"][k]["file"] = "document/map/2/tile_1";
         },
         "does not suit the area"},
        {"figure with yScale", [](Json& s) { s[0]["newimg"][7]["params"]["yScale"] = 0.75; },
         "sets yScale"},
        {"figure at scale 1", [](Json& s) { s[0]["newimg"][7]["params"]["xScale"] = 1; },
         "xScale 0.75"},
        {"list left out", [](Json& s) { s[0].erase("del"); }, "leaves out del"},
        {"short key in a main area",
         [](Json& s) {
             // The reader writes this short m for area_2001 in the test below, where it is
             // expected.
             s[0]["transition"] = Json::array({{{"name", "navi"}, {"m", "jump"}}});
         },
         "short key"},
        {"silent step waiting for a touch",
         [](Json& s) {
             s[0]["text"] = " ";
             s[0]["pos"] = Json::array();
         },
         "does not go on by itself"},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy, so the faults do not add up.
        Json steps = good;
        c.breakIt(steps);
        bool named = false;
        for (const std::string& f : checkSceneConventions("stage_1_2", steps, art)) {
            named = named || f.find(c.fault) != std::string::npos;
        }
        EXPECT_TRUE(named) << c.what;
    }
}

TEST(SceneScript, ShorthandsExpandToThePlayersSteps) {
    // In the text, / breaks the line, || leaves a blank line between speeches, and a name in
    // square brackets labels its speech. Empty brackets, as in area_5, leave out the label that
    // @navi would give.
    const SceneScript s = readSceneScript(
        "name navi ルル\n"
        "== area_2001 3\n"
        "+navi=n1@-100,160 >navi:70,t2000 @navi^ | 一行目/二行目||[？？？]/誰？\n"
        "%navi=n2 navi.rev -navi\n"
        "== area_5 5\n"
        "+navi=n1@60,280,-,a0 >navi:a1\n"
        "%navi=n3 @navi~ | [] 風が吹いた。\n"
        "fadeout 3000\n");
    ASSERT_TRUE(s.problems.empty()) << s.problems.front();
    ASSERT_EQ(s.scenes.size(), 2u);
    const Json& sub = s.scenes[0].steps;
    EXPECT_EQ(sub[0]["newimg"].size(), 8u);
    // Entries keep the order written, the move before the jump from @navi^. This scene has the
    // short keys p and m, where area_5 below has params.
    EXPECT_EQ(
        sub[0]["transition"],
        Json::parse(R"([{"name":"navi","p":{"x":70,"time":2000}},{"name":"navi","m":"jump"}])"));
    EXPECT_EQ(sub[0]["text"], "［ルル］\n一行目\n二行目\n\n［？？？］\n誰？");
    EXPECT_FALSE(sub[0].contains("auto"));
    EXPECT_EQ(sub[1]["newimg"], Json::parse(R"([{"name":"navi","file":"navi/2"}])"));
    EXPECT_EQ(sub[1]["del"], Json::parse(R"([{"name":"navi"}])"));
    // The script line has no text part, so the step gets a single blank and goes on by itself.
    EXPECT_EQ(sub[1]["text"], " ");
    EXPECT_EQ(sub[1]["auto"], true);
    EXPECT_FALSE(sub[0].contains("del"));

    const Json& main = s.scenes[1].steps;
    EXPECT_EQ(main[0]["newimg"][7]["params"],
              Json::parse(R"({"x":60,"y":280,"xScale":-0.75,"alpha":0})"));
    // The change keeps where the picture stands, the faded-in alpha included.
    EXPECT_EQ(main[1]["newimg"][0]["params"],
              Json::parse(R"({"x":60,"y":280,"xScale":-0.75,"alpha":1})"));
    EXPECT_EQ(main[1]["text"], "風が吹いた。");
    EXPECT_EQ(main[1]["del"], Json::array());
    // The fade takes in the whole stage: seven tiles and navi make 8.
    EXPECT_EQ(main[2]["transition"].size(), 8u);
    EXPECT_EQ(main[2]["transition"][0]["params"], Json::parse(R"({"alpha":0,"time":3000})"));
}

TEST(SceneScript, AnUnreadableLineIsReportedWithItsNumber) {
    const SceneScript s = readSceneScript("== area_1 1\n+navi=n1 | 座標なし\nnavi.jmp ?x\n");
    ASSERT_EQ(s.problems.size(), 2u);
    EXPECT_EQ(s.problems[0].rfind("line 2:", 0), 0u);
    EXPECT_EQ(s.problems[1].rfind("line 3:", 0), 0u);
}

}  // namespace
}  // namespace game
