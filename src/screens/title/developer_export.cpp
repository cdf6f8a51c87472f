/*
 * Writes the game's data as text files for the server: JSON for trades, raid and summons, SQL for
 * stages, areas and asset files, and plain text for reading the scenes. runDeveloperExport drives
 * it: the table functions return their SQL, reading text and the scene keys they used, and
 * ExportWriter saves each text and collects the problems, so one failed write does not stop the
 * rest. Scenes, manifest and asset folder come from optional hooks. titleDeveloperExport and
 * titleBuiltInSceneText are the entries that check the settings first.
 */
#include "screens/title/developer_export.h"

#include <sstream>
#include <utility>

#include "core/game.h"
#include "core/remote_table.h"
#include "core/text_utils.h"
#include "platform/json.h"
#include "platform/log.h"
#include "rules/adv_data.h"
#include "rules/battle_trade_data.h"
#include "rules/gacha_data.h"
#include "rules/piece_trade_data.h"
#include "rules/raid_data.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

using platform::Json;

// The mark for a line break inside a stored scene's text; the built-in scenes use a real newline,
// which is why stepTexts takes the mark as a parameter.
constexpr std::string_view kStoredBreak = "￥ｎ";

// The reading text of the steps, each text with its line breaks as `lineBreak`.
std::string stepTexts(const Json& steps, std::string_view storedBreak, std::string_view lineBreak) {
    std::string out;
    if (!steps.is_array()) return out;
    for (const Json& step : steps) {
        std::string text;
        if (step.is_object() && step.contains("text") && step["text"].is_string()) {
            text = replaceAll(step["text"].get<std::string>(), storedBreak, lineBreak);
        }
        out += text + "\n\n";
    }
    return out;
}

// The stored scene under the key, or "" when there is none.
std::string sceneOf(const StoredSceneMap& scenes, const std::string& key, std::string_view heading,
                    TableExport& out) {
    const auto found = scenes.find(key);
    if (found == scenes.end()) return "";
    // Only a scene that exists leaves a trace in out; its key later serves to find the scenes that
    // no area or stage asked for.
    out.reading += sceneReadingText(heading, found->second);
    out.sceneKeys.push_back(key);
    return found->second;
}

std::string upsert(std::string_view table, const std::vector<std::string>& columns,
                   const std::vector<std::string>& rows, const std::vector<std::string>& updated,
                   std::string_view rowSeparator) {
    // Names and rows go in as they are: the names must be plain constants and each row a finished,
    // already quoted value list. At least one row is needed for valid SQL, so the callers skip an
    // empty list. When a row hits an existing key, only the updated columns change.
    std::vector<std::string> quoted, sets;
    for (const std::string& c : columns) quoted.push_back("`" + c + "`");
    for (const std::string& c : updated) sets.push_back("`" + c + "`=VALUES(`" + c + "`)");
    return "INSERT INTO `" + std::string(table) + "` (" + joined(quoted, ",") + ") VALUES " +
           joined(rows, rowSeparator) + " ON DUPLICATE KEY UPDATE " + joined(sets, ",") + ";";
}

bool isAssetName(std::string_view name) {
    return name.find(".png") != std::string_view::npos ||
           name.find(".wav") != std::string_view::npos;
}

void walkAssets(const platform::Files& files, platform::BaseDir base, const std::string& folder,
                std::vector<AssetFile>& out) {
    // The root is passed as an empty folder and listed as "."; its files get the directory "/",
    // those below it one such as "image/ui/". A folder that cannot be listed adds nothing and
    // raises no error.
    const auto entries = files.list(folder.empty() ? "." : folder, base);
    if (!entries) return;
    for (const std::string& name : *entries) {
        if (isAssetName(name)) {
            out.push_back({folder.empty() ? "/" : folder + "/", name});
        } else {
            const std::string path = folder.empty() ? name : folder + "/" + name;
            if (files.isDir(path, base)) walkAssets(files, base, path, out);
        }
    }
}

// The folders the opening and the first battle show, with the tag their files get without a
// manifest tag: music, the opening's sounds, map 1, its blocks and the starter's picture.
int tagByPath(std::string_view path) {
    const auto startsWith = [&](std::string_view prefix) { return path.starts_with(prefix); };
    // Music has to be tested first, as its path also starts with sound/ and would otherwise get 1.
    if (startsWith("sound/bgm_")) return 2;
    if (startsWith("sound/") || startsWith("image/document/map/1/") ||
        startsWith("image/document/map/block/") || path == "image/document/chara_b/15.png") {
        return 1;
    }
    return 0;
}

struct ExportWriter {
    Game& game;
    ExportReport report;

    void write(const std::string& key, const std::string& text) {
        if (game.files.dataSaveSys(key, text)) {
            report.written.push_back(key);
        } else {
            problem("cannot write the export file \"" + key + "\"");
        }
    }
    void problem(std::string text) {
        platform::logError("developer export: " + text);
        report.problems.push_back(std::move(text));
    }
};

}  // namespace

std::string sqlQuoted(std::string_view text) {
    return "'" + escapeSqlLiteral(text) + "'";
}

std::string sceneReadingText(std::string_view heading, std::string_view stored) {
    return std::string(heading) + "\n\n" +
           stepTexts(platform::parseJsonValue(stored), kStoredBreak, "  ");
}

TableExport stageTableExport(const std::map<std::int64_t, AreaContent>& areas,
                             const StoredSceneMap& scenes, bool sandbox) {
    TableExport out;
    std::vector<std::string> rows;
    for (const auto& [id, area] : areas) {
        for (const StageContent& stage : area.stages) {
            const std::string key =
                "stage_" + std::to_string(id) + "_" + std::to_string(stage.stage);
            const std::string heading =
                "■ステージ " + std::to_string(id) + "_" + std::to_string(stage.stage);
            // For area 3, stage 2 the keys are stage_3_2 and stage_3_2_e. A missing scene gives an
            // empty text, and since both columns are among the updated ones it also replaces what
            // the table holds.
            const std::string adv = sceneOf(scenes, key, heading, out);
            const std::string advend = sceneOf(scenes, key + "_e", heading + "_e", out);
            // NULL rather than an empty id, which a strict server refuses.
            rows.push_back("(NULL," + std::to_string(id) + "," + std::to_string(stage.stage) + "," +
                           sqlQuoted(stage.map) + "," + sqlQuoted(stageEnemyText(stage)) + "," +
                           sqlQuoted(stageBossText(stage)) + "," + sqlQuoted(adv) + "," +
                           sqlQuoted(advend) + ")");
        }
    }
    if (!rows.empty()) {
        // area and stage are not updated; with id NULL, a row can only meet an existing one
        // through some other unique key of the table.
        out.sql = upsert(sandbox ? "stageDatasTest" : "stageDatas",
                         {"id", "area", "stage", "map", "enemy", "boss", "adv", "advend"}, rows,
                         {"map", "enemy", "boss", "adv", "advend"}, ",");
    }
    return out;
}

TableExport areaTableExport(const std::map<std::int64_t, AreaContent>& areas,
                            const StoredSceneMap& scenes, bool sandbox) {
    TableExport out;
    std::vector<std::string> rows;
    for (const auto& [id, area] : areas) {
        Json data;
        std::string condition, adv;
        if (area.raidId) {
            // A raid area has only its view and raid id as data, an empty text instead of NULL for
            // a missing condition, and no scene lookup.
            data = {{"view", area.view}, {"raidId", *area.raidId}};
            condition = sqlQuoted(area.condition ? platform::dumpJson(*area.condition) : "");
        } else {
            data = stageDataEntry(area);
            data.erase("condition");
            data.erase("raidId");
            condition = area.condition ? sqlQuoted(platform::dumpJson(*area.condition)) : "NULL";
            adv = sceneOf(scenes, "area_" + std::to_string(id),
                          "■エリア " + std::to_string(id) + " (" + area.view + ")", out);
        }
        // condition is already quoted or the bare word NULL, so quoting it here would turn NULL
        // into text. advflag follows adv: 1 only when there is scene text.
        rows.push_back("(" + std::to_string(id) + "," + std::to_string(getQuestType(id)) + "," +
                       sqlQuoted(platform::dumpJson(data)) + "," + condition + "," +
                       sqlQuoted(adv) + "," + (adv.empty() ? "0" : "1") + ")");
    }
    if (!rows.empty()) {
        // type is not among the updated columns, so a row already in the table keeps its type.
        out.sql = upsert(sandbox ? "stageMastersTest" : "stageMasters",
                         {"id", "type", "data", "condition", "adv", "advflag"}, rows,
                         {"data", "condition", "adv", "advflag"}, ",");
    }
    return out;
}

std::vector<AssetFile> listAssetFiles(const platform::Files& files, platform::BaseDir base) {
    std::vector<AssetFile> out;
    walkAssets(files, base, "", out);
    return out;
}

std::map<std::string, int, std::less<>> manifestAssetTags(std::string_view manifest) {
    std::map<std::string, int, std::less<>> tags;
    std::istringstream in{std::string(manifest)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, path, tag;
        words >> kind >> path >> tag;
        // Exactly one digit is read: tag=1 gives 1, while tag=12 is 6 characters long and is
        // passed over like a line without a tag. A later line for the same path wins.
        if (tag.size() == 5 && tag.starts_with("tag=") && tag[4] >= '0' && tag[4] <= '9') {
            tags[path] = tag[4] - '0';
        }
    }
    return tags;
}

int assetTag(const std::map<std::string, int, std::less<>>& manifestTags, const AssetFile& file) {
    const std::string path = (file.directory == "/" ? "" : file.directory) + file.name;
    const auto found = manifestTags.find(path);
    // A manifest tag wins over the path rules even when it is 0.
    return found != manifestTags.end() ? found->second : tagByPath(path);
}

std::string assetListSql(const std::vector<AssetFile>& assets,
                         const std::map<std::string, int, std::less<>>& manifestTags) {
    std::vector<std::string> rows;
    for (const AssetFile& file : assets) {
        // The server's clock fills modified when the SQL runs. For a file already in the table
        // flag keeps its value, as only tag and modified are updated.
        rows.push_back("(NULL," + sqlQuoted(file.directory) + "," + sqlQuoted(file.name) + ",'" +
                       std::to_string(assetTag(manifestTags, file)) + "','1',UNIX_TIMESTAMP())");
    }
    if (rows.empty()) return "";
    return upsert("loadfiles", {"id", "directory", "name", "tag", "flag", "modified"}, rows,
                  {"tag", "modified"}, " ,");
}

std::string raidEventJson() {
    const RaidData raid = getRaidData();
    std::string map;
    for (const std::string& row : raid.map) map += (map.empty() ? "" : "\n") + row;
    return platform::dumpJson(Json{{"name", raid.name},
                                   {"starttime", raid.starttime},
                                   {"endtime", raid.endtime},
                                   {"power", raid.power},
                                   {"turn", raid.turn},
                                   {"map", map},
                                   {"img", raid.img},
                                   {"block", raid.block}});
}

ExportReport runDeveloperExport(Game& game) {
    ExportWriter w{game, {}};
    w.write("data_trade", battleTradeDataJson());
    w.write("data_piece", pieceTradeDataJson());
    w.write("data_raid_boss", raidBossJson());
    w.write("data_raid_scoregift", raidScoreGiftJson());
    w.write("data_raid_rankgift", raidRankGiftJson());
    w.write("data_raid", raidEventJson());
    for (int n = 1; n <= 3; ++n) {
        const GachaData gacha = getGachaData(n);
        // A summon without a name has no file name, and one without a lineup has nothing to write;
        // neither is reported.
        if (!gacha.name) continue;
        if (auto lineup = gachaLineupJson(n)) w.write("gacha_" + *gacha.name, *lineup);
    }

    StageContentLoad content = loadStageContent(game.platform.files());
    // These go straight into the report, without the log line that problem() adds.
    for (std::string& p : content.problems) w.report.problems.push_back(std::move(p));
    StoredSceneMap scenes;
    if (game.exportHooks.storedScenes) {
        for (auto& [key, stored] : game.exportHooks.storedScenes()) scenes.emplace(key, stored);
    } else {
        w.problem("no scene catalogue: the areas and stages are written without scenes");
    }
    const bool sandbox = game.setting.sandbox;
    const TableExport stages = stageTableExport(content.areas, scenes, sandbox);
    w.write("adv_stage_text", stages.reading);
    w.write("stagedata", stages.sql);
    const TableExport areas = areaTableExport(content.areas, scenes, sandbox);
    w.write("adv_quest_text", areas.reading);
    w.write("stagemasters", areas.sql);
    // A scene whose area or stage the stage content lacks would never reach the server.
    StoredSceneMap unwritten = scenes;
    // Both tables have to be built by now, since sceneKeys is filled while their rows are made.
    for (const auto& key : stages.sceneKeys) unwritten.erase(key);
    for (const auto& key : areas.sceneKeys) unwritten.erase(key);
    for (const auto& entry : unwritten) {
        w.problem("the scene \"" + entry.first + "\" names no area or stage of the stage content");
    }

    std::optional<std::string> manifest;
    if (game.exportHooks.artManifest) manifest = game.exportHooks.artManifest();
    // Without a manifest the map is empty and each file is tagged by its path; decltype only names
    // the map's type, nothing is called.
    const auto tags = manifest ? manifestAssetTags(*manifest) : decltype(manifestAssetTags("")){};
    std::vector<AssetFile> assets;
    if (game.exportHooks.assetFolder) {
        // A Files object made on the hook's folder lets both cases use the same walk with the same
        // BaseDir.
        const platform::Files folder("", "", *game.exportHooks.assetFolder);
        assets = listAssetFiles(folder, platform::BaseDir::Temporary);
    } else {
        assets = listAssetFiles(game.platform.files(), platform::BaseDir::Temporary);
    }
    w.write("makeSQL", assetListSql(assets, tags));

    // Started as an object so that an empty server list is written as {} and not as null.
    Json server = Json::object();
    for (const auto& [table, name] : game.setting.server) server[table] = name;
    w.write("server", platform::dumpJson(server));
    return w.report;
}

std::optional<ExportReport> titleDeveloperExport(Game& game) {
    // nullopt means the export did not run; a run that met problems still returns its report.
    if (!game.isSimulator() || !game.setting.debug) return std::nullopt;
    return runDeveloperExport(game);
}

bool titleBuiltInSceneText(Game& game) {
    // This one asks for sandbox, not debug. false stands for both a refused run and a failed save.
    if (!game.isSimulator() || !game.setting.sandbox) return false;
    std::string text;
    for (const std::string& key : advDataKeys()) {
        // Line breaks inside a step are dropped, so each step is one line followed by a blank one.
        text += stepTexts(getAdvData(key, game.state), "\n", "");
    }
    return game.files.dataSaveSys("adv_text", text);
}

}  // namespace game
