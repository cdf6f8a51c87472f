// The developer export loaded into the reference server's test databases with scripts/db.sh
// and read back through the game's protocol: the trades, shard offers, summons and score
// battle, every area and stage, and every authored scene as the catalogue holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "../core/game_fixture.h"
#include "core/remote_table.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/json.h"
#include "rules/battle_trade_data.h"
#include "rules/gacha_data.h"
#include "rules/piece_trade_data.h"
#include "rules/raid_data.h"
#include "rules/stage_content.h"
#include "screens/title/developer_export.h"
#include "story/adv_data_json.h"
#include "story/stored_scene.h"

namespace game {
namespace {

using platform::Json;
using tableserver::testing::LiveServer;
using testing::DirectHttp;

// Runs the game's developer export, loads the written folder into the test databases through the
// script, then fetches rows over the game's own table protocol and compares them with the data
// functions in memory. SetUp joins the live database and builds the protocol on the settings and
// the application row. exportAndLoad has to run before a test reads exported rows, and it leaves
// the exporting game alive for its files. Reads go through rows and first, which turn a reply into
// plain JSON. The quoting test skips the export and runs the generated SQL directly.
class DeveloperExportServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests use live_ without
        // checking it.
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        setting_ = testing::liveSetting(*live_);
        AppMasterRecord app = testing::liveAppMasters();
        // The test mode's tables, as the reference server's application row routes them.
        (*app.server)["stageMastersTest"] = (*app.server)["stageDatasTest"] = "sub";
        state_.APPMASTERS = app;
        // Built here and not with the other members, since the settings and the routing in state_
        // are filled only now.
        protocol_.emplace(http_, setting_, state_);
    }

    // The export of the built game, as `game --export` writes it, into a fresh folder.
    void exportAndLoad() {
        auto config = testing::headlessConfig();
        fixture_.emplace(config);
        Game& game = fixture_->game();
        game.exportHooks.assetFolder = std::string(TEST_BINARY_DIR "/assets");
        game.exportHooks.storedScenes = [] { return storedScenes(); };
        // The optional is filled in every case: a manifest that can't be opened gives an empty
        // text, not nullopt.
        game.exportHooks.artManifest = []() -> std::optional<std::string> {
            std::ifstream in(std::string(TEST_SOURCE_DIR "/res/art/manifest.txt"));
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        };
        const ExportReport report = runDeveloperExport(game);
        // The message is evaluated only when the check fails, so front() isn't called on a report
        // that is ok.
        ASSERT_TRUE(report.ok()) << report.problems.front();

        const auto& env = tableserver::testing::testEnvironment().values;
        const std::string dir = game.platform.files().root(platform::BaseDir::Documents).string();
        // The variables stand before bash, so they hold for this one process. Single quotes keep
        // socket and folder paths with spaces whole, and only standard output is dropped, so the
        // script's errors still reach the test log.
        const std::string command =
            "TS_DB_SOCKET='" + env.at("TS_DB_SOCKET") + "' TS_DB_MAIN=" + env.at("TS_DB_MAIN") +
            " TS_DB_SUB=" + env.at("TS_DB_SUB") + " TS_DB_SUBEX=" + env.at("TS_DB_SUBEX") +
            " TS_EXPORT_ASSETS=0 bash '" + TEST_SOURCE_DIR + "/scripts/db.sh' load-export '" + dir +
            "' >/dev/null";
        // Taken after the export and before the load, as the moment the score battle's start and
        // end are measured against.
        loadedAt_ = std::time(nullptr);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The reply is ready when loadDB returns, because DirectHttp calls back inside post. A lone
    // object is wrapped in an array, and a reply that is neither object nor array becomes an empty
    // one, so callers handle a single shape. The kind check is an EXPECT because ASSERT can't be
    // used in a function that returns a value.
    Json rows(const std::string& table, const std::string& type, const LoadParams& p) {
        Reply out;
        protocol_->loadDB(table, type, p, [&](const HttpResult& r) { out = classifyReply(r); });
        EXPECT_EQ(out.kind, ReplyKind::Json) << table;
        if (out.json.is_object()) return Json::array({out.json});
        return out.json.is_array() ? out.json : Json::array();
    }
    // A missing row gives an empty object rather than null: value() with a default works on it, so
    // the test reports a mismatch instead of throwing.
    Json first(const std::string& table, int id) {
        const Json found = rows(table, "first", {{{"id", FieldValue(id)}}});
        return found.empty() ? Json::object() : found[0];
    }

    LiveServer* live_ = nullptr;
    DirectHttp http_;
    Setting setting_;
    PlayState state_;
    std::optional<RemoteTableProtocol> protocol_;
    std::optional<testing::GameFixture> fixture_;
    std::int64_t loadedAt_ = 0;
};

// Columns arrive as JSON strings, numeric ones too; a real JSON number or a text that doesn't
// start with a number throws here.
std::int64_t number(const Json& value) {
    return std::stoll(value.get<std::string>());
}

TEST_F(DeveloperExportServer, MasterRowsReadBackAsTheSampleData) {
    exportAndLoad();
    const Json arena = first("battleMasters", 1);
    EXPECT_EQ(arena.value("trade", ""), battleTradeDataJson());
    EXPECT_EQ(arena.value("tradeopen", ""), "1");
    const Json shards = first("pieceMasters", 1);
    EXPECT_EQ(shards.value("data", ""), pieceTradeDataJson());
    EXPECT_EQ(shards.value("open", ""), "1");

    // The summon screen's load: flag 1, at most three, by id.
    const Json summons = rows("gachaMasters", "all", {{{"flag", "1"}}, 3});
    ASSERT_EQ(summons.size(), 3u);
    // Row n - 1 has to carry id n, which checks the order as well as the content.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Json& row = summons[n - 1];
        EXPECT_EQ(row.value("id", ""), std::to_string(n));
        EXPECT_EQ(row.value("name", ""), *getGachaData(n).name);
        EXPECT_EQ(row.value("data", ""), *gachaLineupJson(n));
        EXPECT_EQ(row.value("open", ""), "1");
    }

    // The score battle runs now, its length kept, and is the application row's current one.
    const RaidData sample = getRaidData();
    const Json raid = first("raidMasters", 1);
    EXPECT_EQ(raid.value("name", ""), sample.name);
    EXPECT_EQ(raid.value("open", ""), "1");
    EXPECT_EQ(raid.value("boss", ""), raidBossJson());
    EXPECT_EQ(raid.value("scoregift", ""), raidScoreGiftJson());
    EXPECT_EQ(raid.value("rankgift", ""), raidRankGiftJson());
    EXPECT_EQ(number(raid["power"]), sample.power);
    EXPECT_EQ(number(raid["turn"]), sample.turn);
    const std::int64_t start = number(raid["starttime"]), end = number(raid["endtime"]);
    // The times themselves need not match the sample's, so only the length is compared.
    EXPECT_EQ(end - start, sample.endtime - sample.starttime);
    // The battle must enclose the load with at least an hour left: start <= loadedAt_ and
    // loadedAt_ + 3600 <= end.
    EXPECT_LE(start, loadedAt_);
    EXPECT_GE(end, loadedAt_ + 3600);
    EXPECT_EQ(first("appMasters", 1).value("raidId", ""), "1");
    // The build's downloadable files are listed, the opening's sounds and music apart. The
    // list stays out of the shared test database (the title's cases own its rows there).
    const std::string assetList = fixture_->game().files.dataLoadSys("makeSQL").value_or("");
    EXPECT_NE(assetList.find("'sound/','click.wav','1',"), std::string::npos);
    EXPECT_NE(assetList.find("'sound/','bgm_title.wav','2',"), std::string::npos);
    // Its score table was made.
    EXPECT_TRUE(live_->value(tableserver::testing::kMain,
                             "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                             "DATABASE() AND table_name = 'raidScore1'") ==
                std::optional<std::string>("1"));
}

// Works in two passes: the rows are fetched first, then compared with the content files. The set
// named read collects the keys whose stored scene decoded, and the last check holds it against the
// catalogue's keys, so a scene that belongs to no area or stage fails the test as well.
TEST_F(DeveloperExportServer, EveryAreaAndStageWithEveryCatalogueScene) {
    exportAndLoad();
    const StageContentLoad content = loadStageContent(fixture_->p().files());
    ASSERT_TRUE(content.problems.empty());
    std::set<std::string> read;
    // The default "?" tells a missing column from an empty one: without a catalogue scene only an
    // empty text passes. The ASSERT leaves just this lambda, and the key then stays out of read,
    // so the final comparison fails too.
    auto sceneColumn = [&](const Json& row, const char* column, const std::string& key) {
        SCOPED_TRACE(key);
        const std::string stored = row.value(column, "?");
        const auto catalogue = getAdvDataJson(Json(key));
        if (!catalogue) {
            EXPECT_EQ(stored, "");
            return;
        }
        const auto decoded = decodeStoredScene(stored);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, *catalogue);
        read.insert(key);
    };

    // Every row as the game loads it: an area by its id, a stage by its area and number.
    std::map<std::int64_t, Json> areaRows;
    std::map<std::pair<std::int64_t, std::int64_t>, Json> stageRows;
    for (const auto& [id, area] : content.areas) {
        const Json row = first("stageMasters", static_cast<int>(id));
        // Filed under the id the row itself carries, so a reply with the wrong row is caught by
        // the count check in the second pass.
        if (!row.empty()) areaRows[number(row["id"])] = row;
        for (const StageContent& s : area.stages) {
            const Json stage = rows("stageDatas", "first",
                                    {{{"area", FieldValue(id)}, {"stage", FieldValue(s.stage)}}});
            if (!stage.empty()) stageRows[{id, s.stage}] = stage[0];
        }
    }

    for (const auto& [id, area] : content.areas) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(areaRows.count(id));
        const Json& row = areaRows[id];
        const Json data = Json::parse(row.value("data", ""), nullptr, false);
        EXPECT_EQ(data.value("view", ""), area.view);
        EXPECT_EQ(data["stage"].size(), area.stages.size());
        // Area 3 gives area_3; its stage 2 gives stage_3_2 for adv and stage_3_2_e for advend.
        const std::string key = "area_" + std::to_string(id);
        sceneColumn(row, "adv", key);
        EXPECT_EQ(row.value("advflag", ""), getAdvDataJson(Json(key)) ? "1" : "0");
        for (const StageContent& s : area.stages) {
            ASSERT_TRUE(stageRows.count({id, s.stage})) << s.stage;
            const Json& stageRow = stageRows[{id, s.stage}];
            EXPECT_EQ(stageRow.value("map", ""), s.map);
            EXPECT_EQ(stageRow.value("enemy", ""), stageEnemyText(s));
            EXPECT_EQ(stageRow.value("boss", ""), stageBossText(s));
            const std::string stageKey =
                "stage_" + std::to_string(id) + "_" + std::to_string(s.stage);
            sceneColumn(stageRow, "adv", stageKey);
            sceneColumn(stageRow, "advend", stageKey + "_e");
        }
    }
    const auto& keys = advDataJsonKeys();
    EXPECT_EQ(read, std::set<std::string>(keys.begin(), keys.end()));
}

// A quote, a double quote and a backslash in every kind of text reach the table whole.
TEST_F(DeveloperExportServer, QuotedTextsLoadWhole) {
    std::map<std::int64_t, AreaContent> areas;
    AreaContent& a = areas[999001];
    a.id = 999001;
    // This text passes through two layers of escaping, first as a JSON string within the data
    // column, then as an SQL literal.
    a.view = R"(O'k "area" \ end)";
    a.img = "1";
    a.condition = Json{{"note", "it's"}};
    StageContent s;
    s.stage = 1;
    s.map = "000000";
    s.enemy = {{"1", {{"name", R"(Ga'ro "\")"}}}};
    a.stages.push_back(s);
    const StoredSceneMap scenes = {{"area_999001", R"([{"text":"it's \"here\"￥ｎnext"}])"},
                                   {"stage_999001_1", R"([{"text":"a'b"}])"}};
    // Runs straight on the Sub database, where SetUp routes the two Test tables that the reads
    // below name.
    ASSERT_TRUE(live_->db(tableserver::testing::kSub, areaTableExport(areas, scenes, true).sql).ok);
    ASSERT_TRUE(
        live_->db(tableserver::testing::kSub, stageTableExport(areas, scenes, true).sql).ok);

    const Json area = first("stageMastersTest", 999001);
    EXPECT_EQ(Json::parse(area.value("data", "")).value("view", ""), a.view);
    EXPECT_EQ(area.value("condition", ""), R"({"note":"it's"})");
    // Compared as plain text, without decodeStoredScene, unlike the catalogue scenes in the test
    // above.
    EXPECT_EQ(area.value("adv", ""), scenes.at("area_999001"));
    const Json stage = rows("stageDatasTest", "first", {{{"area", "999001"}, {"stage", "1"}}})[0];
    EXPECT_EQ(stage.value("enemy", ""), stageEnemyText(s));
    EXPECT_EQ(stage.value("adv", ""), scenes.at("stage_999001_1"));
}

}  // namespace
}  // namespace game
