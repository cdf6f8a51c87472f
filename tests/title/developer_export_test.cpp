// The developer export: the statements' rows and escaping, the scenes and their reading texts,
// the asset list and its tags, and the files one run writes.
#include "screens/title/developer_export.h"

#include <gtest/gtest.h>

#include <string>

#include "../core/game_fixture.h"
#include "platform/json.h"
#include "rules/adv_data.h"
#include "rules/raid_data.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using platform::Json;

// Builds the smallest stage the exports can show. The nested braces give JSON objects, so `enemy`
// reads {"1":{"name":...}}, and the map is two rows joined by a real line break, which the
// expected stage row holds unescaped.
StageContent stage(int n, std::string enemyName, bool boss = false) {
    StageContent s;
    s.stage = n;
    s.entry = {{"name", "stage " + std::to_string(n)}};
    s.map = "000000\n010000";
    s.enemy = {{"1", {{"name", std::move(enemyName)}}}};
    // Asked for as an array by name, because braces around string-first pairs alone would be read
    // as an object. The value is [{"no":60}]; without a boss the field keeps its default, which
    // the stage row shows as ''.
    if (boss) s.boss = Json::array({{{"no", 60}}});
    return s;
}

// Area 1 with two stages (the second with a boss), event area 1008 with a condition and no
// scene, and score-battle area 1009 without stages.
std::map<std::int64_t, AreaContent> fixtureAreas() {
    // The references taken below stay valid while further areas are added, since inserting into a
    // std::map moves no element.
    std::map<std::int64_t, AreaContent> areas;
    AreaContent& a = areas[1];
    a.id = 1;
    a.view = "草原";
    a.img = "1";
    a.block = 1;
    a.zoomX = 80;
    a.stages = {stage(1, "ぷるん"), stage(2, "ガロ", true)};
    AreaContent& e = areas[1008];
    e.id = 1008;
    e.view = "行進";
    e.img = "2";
    e.block = 2;
    e.condition = Json{{"area", 1}};
    e.stages = {stage(1, "ぷるん")};
    AreaContent& r = areas[1009];
    r.id = 1009;
    r.view = "襲来";
    r.raidId = 1;
    return areas;
}

// A key ties a scene to its place: area_1 to an area, stage_1_1 to the `adv` column of stage 1,
// and stage_1_2_e to the `advend` column of stage 2. The second step of area_1 has no text on
// purpose: in the reading text it adds only its own two line breaks, so four end that scene.
const StoredSceneMap kScenes = {
    {"area_1", R"([{"text":"一行目￥ｎ二行目"},{"auto":1}])"},
    {"stage_1_1", R"([{"text":"はじめ"}])"},
    {"stage_1_2_e", R"([{"text":"おわり"}])"},
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The last JSON case shows both escapes meeting: in a\"b the backslash is doubled and the quote
// gets one of its own, which gives a\\\"b.
TEST(DeveloperExport, SqlTextsEscapeQuotesAndBackslashes) {
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"O'k", R"('O\'k')"},
        {R"(say "hi")", R"('say \"hi\"')"},
        {R"(a\b)", R"('a\\b')"},
        {R"({"name":"a\"b"})", R"('{\"name\":\"a\\\"b\"}')"},
        {"勇者'", R"('勇者\'')"},
    };
    for (const auto& c : cases) EXPECT_EQ(sqlQuoted(c.text), c.quoted) << c.text;
}

TEST(DeveloperExport, StageRowsCarryTheirScenesAndEscapedTexts) {
    auto areas = fixtureAreas();
    // JSON leaves a single quote alone while SQL must escape it, so this name shows that the
    // quoting is applied to the finished JSON text.
    areas[1].stages[0].enemy = {{"1", {{"name", "O'k"}}}};
    const TableExport live = stageTableExport(areas, kScenes, false);
    EXPECT_TRUE(live.sql.starts_with("INSERT INTO `stageDatas` "));
    // Two stages of area 1, one of area 1008, none of the score battle.
    EXPECT_TRUE(has(live.sql,
                    "(NULL,1,1,'000000\n010000','{\\\"1\\\":{\\\"name\\\":\\\"O\\'k\\\"}}',"
                    "'','[{\\\"text\\\":\\\"はじめ\\\"}]','')"))
        << live.sql;
    EXPECT_TRUE(has(live.sql, "(NULL,1,2,"));
    // The tail of stage 2's row: the boss, an empty `adv`, then the closing scene in `advend`. A
    // scene put in the wrong one of the two columns fails here.
    EXPECT_TRUE(has(live.sql, "'[{\\\"no\\\":60}]','','[{\\\"text\\\":\\\"おわり\\\"}]')"));
    EXPECT_TRUE(has(live.sql, "(NULL,1008,1,"));
    EXPECT_FALSE(has(live.sql, "(NULL,1009,"));
    EXPECT_TRUE(has(live.sql,
                    " ON DUPLICATE KEY UPDATE `map`=VALUES(`map`),`enemy`=VALUES(`enemy`),"
                    "`boss`=VALUES(`boss`),`adv`=VALUES(`adv`),`advend`=VALUES(`advend`);"));
    // Only scenes that found a stage are listed, in row order; area_1 is in the same map but
    // belongs to the area export.
    EXPECT_EQ(live.sceneKeys, (std::vector<std::string>{"stage_1_1", "stage_1_2_e"}));
    EXPECT_EQ(live.reading, "■ステージ 1_1\n\nはじめ\n\n■ステージ 1_2_e\n\nおわり\n\n");

    EXPECT_TRUE(
        stageTableExport(areas, kScenes, true).sql.starts_with("INSERT INTO `stageDatasTest` "));
    // No areas must give no statement at all, as an INSERT without rows is not valid SQL.
    EXPECT_EQ(stageTableExport({}, kScenes, false).sql, "");
}

// The second value of a row tells the kinds apart: 1 for a main area, 2 for an event area and for
// the score battle alike. Inside `data` the keys come in alphabetical order, whatever order the
// fixture sets them in.
TEST(DeveloperExport, AreaRowsByKind) {
    const TableExport live = areaTableExport(fixtureAreas(), kScenes, false);
    EXPECT_TRUE(live.sql.starts_with("INSERT INTO `stageMasters` "));
    // A main area: its settings without the condition, NULL for none, its scene with flag 1.
    EXPECT_TRUE(has(live.sql,
                    "(1,1,'{\\\"block\\\":1,\\\"img\\\":\\\"1\\\",\\\"stage\\\":[{\\\"name\\\":"
                    "\\\"stage 1\\\"},{\\\"name\\\":\\\"stage 2\\\"}],\\\"view\\\":\\\"草原\\\","
                    "\\\"zoomX\\\":80}',NULL,'[{\\\"text\\\":\\\"一行目￥ｎ二行目\\\"},"
                    "{\\\"auto\\\":1}]',1)"))
        << live.sql;
    // An event area without a scene: its condition quoted, "" and flag 0.
    EXPECT_TRUE(has(live.sql, ",'{\\\"area\\\":1}','',0)"));
    EXPECT_TRUE(has(live.sql, "(1008,2,"));
    // The score battle's entry: only its name and event, an empty condition, no scene.
    EXPECT_TRUE(has(live.sql, "(1009,2,'{\\\"raidId\\\":1,\\\"view\\\":\\\"襲来\\\"}','','',0)"));
    EXPECT_TRUE(has(live.sql,
                    " ON DUPLICATE KEY UPDATE `data`=VALUES(`data`),"
                    "`condition`=VALUES(`condition`),`adv`=VALUES(`adv`),"
                    "`advflag`=VALUES(`advflag`);"));
    // A line break of a text reads as two spaces; a step without text as an empty one.
    EXPECT_EQ(live.reading, "■エリア 1 (草原)\n\n一行目  二行目\n\n\n\n");
    EXPECT_TRUE(areaTableExport(fixtureAreas(), kScenes, true)
                    .sql.starts_with("INSERT INTO `stageMastersTest` "));
}

TEST(DeveloperExport, AssetTagsFromTheManifestElseByFolder) {
    const auto tags = manifestAssetTags(
        "# tag=2 in a comment\n"
        "box image/document/chara_b/251.png tag=1 200 260 #8060C0 251\n"
        "tone sound/bgm_title.wav tag=0 1500 330\n"
        "box image/ui/ok.png 160 64 #F2B134 OK\n");
    // Two of the four lines count: the first is a comment despite its "tag=2", and the last has no
    // tag. A tag of 0 is an entry like any other.
    EXPECT_EQ(tags.size(), 2u);
    const struct {
        AssetFile file;
        int tag;
    } cases[] = {
        {{"image/document/chara_b/", "251.png"}, 1},  // the manifest wins
        {{"sound/", "bgm_title.wav"}, 0},
        {{"sound/", "bgm_home.wav"}, 2},
        {{"sound/", "click.wav"}, 1},
        {{"image/document/map/1/", "tile_1.png"}, 1},
        {{"image/document/map/block/", "1.png"}, 1},
        {{"image/document/map/2/", "tile_1.png"}, 0},
        {{"image/document/chara_b/", "15.png"}, 1},
        {{"image/document/chara_b/", "150.png"}, 0},
        {{"/", "top.png"}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(assetTag(tags, c.file), c.tag) << c.file.directory << c.file.name;
    }
}

TEST(DeveloperExport, AssetListWalksTheFolderForImagesAndSounds) {
    // Declared before the platform that works in it, so the folder is removed only after the
    // platform is gone.
    testsupport::TempDir dir("assets");
    auto config = testing::headlessConfig();
    config.temporaryDir = dir.path();
    platform::Platform p(config);
    auto& files = p.files();
    const auto tmp = platform::BaseDir::Temporary;
    ASSERT_TRUE(files.makeDir("sound", tmp));
    ASSERT_TRUE(files.makeDir("image/document/map/1", tmp));
    files.write("top.png", "x", tmp);
    // Neither an image nor a sound, so it must be missing from the list below.
    files.write("loadfiles.sql", "x", tmp);
    files.write("sound/click.wav", "x", tmp);
    files.write("image/document/map/1/tile_1.png", "x", tmp);
    const auto assets = listAssetFiles(files, tmp);
    // Folders come before the files beside them, each directory ends in a slash, and the top
    // folder itself is written as "/".
    EXPECT_EQ(assets, (std::vector<AssetFile>{{"image/document/map/1/", "tile_1.png"},
                                              {"sound/", "click.wav"},
                                              {"/", "top.png"}}));
    // With no manifest tags the folder rules decide, here 1, 1 and 0. The time is left to the
    // database, so the statement can be compared whole.
    EXPECT_EQ(assetListSql(assets, {}),
              "INSERT INTO `loadfiles` (`id`,`directory`,`name`,`tag`,`flag`,`modified`) VALUES "
              "(NULL,'image/document/map/1/','tile_1.png','1','1',UNIX_TIMESTAMP()) ,"
              "(NULL,'sound/','click.wav','1','1',UNIX_TIMESTAMP()) ,"
              "(NULL,'/','top.png','0','1',UNIX_TIMESTAMP()) ON DUPLICATE KEY UPDATE "
              "`tag`=VALUES(`tag`),`modified`=VALUES(`modified`);");
    EXPECT_EQ(assetListSql({}, {}), "");
}

TEST(DeveloperExport, ARunWritesEveryFileInOrderAndNamesScenesWithoutAStage) {
    testsupport::TempDir assets("assets");
    auto config = testing::headlessConfig();
    config.temporaryDir = assets.path();
    testing::GameFixture f(config);
    Game& game = f.game();
    // Set before the run, which takes its scenes from here: one that fits area 1, and one for a
    // stage 99 that area 1 lacks.
    game.exportHooks.storedScenes = [] {
        return std::vector<std::pair<std::string, std::string>>{
            {"area_1", R"([{"text":"a"}])"}, {"stage_1_99", R"([{"text":"b"}])"}};
    };
    // Has to exist before the run to catch what it logs.
    testing::LogCapture log;
    const ExportReport report = runDeveloperExport(game);
    EXPECT_EQ(
        report.written,
        (std::vector<std::string>{
            "data_trade", "data_piece", "data_raid_boss", "data_raid_scoregift",
            "data_raid_rankgift", "data_raid", "gacha_normal", "gacha_dia", "gacha_event",
            "adv_stage_text", "stagedata", "adv_quest_text", "stagemasters", "makeSQL", "server"}));
    // The stray scene is reported but stops nothing: the list above is still complete.
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{
                  "the scene \"stage_1_99\" names no area or stage of the stage content"}));
    EXPECT_TRUE(log.contains("stage_1_99"));
    // A missing file reads as "?", so it cannot pass for one written empty, as makeSQL is.
    auto read = [&](const std::string& key) {
        return game.platform.files().read(key, platform::BaseDir::Documents).value_or("?");
    };
    // Compared as parsed JSON, so the file's spacing and key order do not matter.
    EXPECT_EQ(Json::parse(read("server")), Json(game.setting.server));
    // The score battle's field goes with its times, so the seed row has a map and art.
    const Json raid = Json::parse(read("data_raid"));
    EXPECT_NE(raid.value("map", "").find('B'), std::string::npos);
    EXPECT_EQ(raid.value("img", ""), getRaidData().img);
    EXPECT_EQ(raid.value("block", 0), getRaidData().block);
    EXPECT_EQ(read("makeSQL"), "");
    EXPECT_TRUE(read("adv_quest_text").starts_with("■エリア 1 ("));
    EXPECT_TRUE(has(read("stagemasters"), ",'[{\\\"text\\\":\\\"a\\\"}]',1)"));
}

TEST(DeveloperExport, RunsAtTheTitleOnlyInTheSimulatorWithDebugOn) {
    const struct {
        std::string device;
        bool debug, runs;
    } cases[] = {{"simulator", true, true}, {"simulator", false, false}, {"ios", true, false}};
    for (const auto& c : cases) {
        auto config = testing::headlessConfig();
        config.devicePlatform = c.device;
        // Each case needs a fixture of its own: the first writes stagemasters, and finding it
        // again would fail the other two.
        testing::GameFixture f(config);
        f.game().setting.debug = c.debug;
        EXPECT_EQ(titleDeveloperExport(f.game()).has_value(), c.runs) << c.device << c.debug;
        EXPECT_EQ(f.p().files().exists("stagemasters", platform::BaseDir::Documents), c.runs);
    }
}

TEST(DeveloperExport, BuiltInSceneTextsOnlyInTheSimulatorsTestMode) {
    for (const bool sandbox : {true, false}) {
        testing::GameFixture f;
        f.game().setting.sandbox = sandbox;
        EXPECT_EQ(titleBuiltInSceneText(f.game()), sandbox);
        const auto text = f.p().files().read("adv_text", platform::BaseDir::Documents);
        // Stops the test on a mismatch, since the lines below dereference the text.
        ASSERT_EQ(text.has_value(), sandbox);
        if (!sandbox) continue;
        // Each step's text on one line, between empty lines.
        EXPECT_FALSE(text->empty());
        EXPECT_EQ(text->find("\n\n\n\n\n"), std::string::npos);
        for (const std::string& key : advDataKeys()) {
            for (const Json& step : getAdvData(key, f.game().state)) {
                if (!step.contains("text")) continue;
                std::string one = step["text"].get<std::string>();
                // The file keeps each text on one line, so its line breaks are dropped, with
                // nothing in their place, before the search.
                std::erase(one, '\n');
                // The line break put in front lets the file's first text match too. With the
                // breaks on both sides a text must fill its whole line: "b" is not found in a line
                // "ab".
                EXPECT_NE(("\n" + *text).find("\n" + one + "\n\n"), std::string::npos) << one;
            }
        }
    }
}

}  // namespace
}  // namespace game
