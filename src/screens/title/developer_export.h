#pragma once

// The developer export: the master data kept in the client, the authored areas and stages with
// their scenes, the asset list and the table -> server map, written as local files (JSON texts
// and SQL statements) for loading into the servers' tables. The running game never reads them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "rules/stage_content.h"

namespace game {

class Game;

// Scene key -> stored text, as the catalogue hands them over.
using StoredSceneMap = std::map<std::string, std::string, std::less<>>;

// A text between single quotes, its quotes and backslashes escaped.
std::string sqlQuoted(std::string_view text);

// One scene of a reading text: the heading line, then each step's text (a line break as two
// spaces) between empty lines.
std::string sceneReadingText(std::string_view heading, std::string_view stored);

struct TableExport {
    std::string sql;                     // one statement; "" when there is no row
    std::string reading;                 // the reading text of the scenes written
    std::vector<std::string> sceneKeys;  // the scenes the rows hold
};

// The stage rows of every area with stages: into `stageDatas`, or `stageDatasTest` in the test
// mode.
TableExport stageTableExport(const std::map<std::int64_t, AreaContent>& areas,
                             const StoredSceneMap& scenes, bool sandbox);
// One row a area: into `stageMasters`, or `stageMastersTest` in the test mode.
TableExport areaTableExport(const std::map<std::int64_t, AreaContent>& areas,
                            const StoredSceneMap& scenes, bool sandbox);

struct AssetFile {
    std::string directory;  // below the asset folder, ending with "/"; "/" at the top
    std::string name;

    bool operator==(const AssetFile&) const = default;
};

// Every ".png" and ".wav" file below the folder, depth first in name order.
std::vector<AssetFile> listAssetFiles(const platform::Files& files, platform::BaseDir base);

// Path -> tag of the art manifest's downloaded files ("tag=N" after the path).
std::map<std::string, int, std::less<>> manifestAssetTags(std::string_view manifest);

// The download group of a file: the manifest's tag when it lists the file, else 1 for what the
// opening and the first battle show, 2 for music and 0 for the rest.
int assetTag(const std::map<std::string, int, std::less<>>& manifestTags, const AssetFile& file);

// The upsert of the asset list into `loadfiles`, stamped with the server's time; "" for none.
std::string assetListSql(const std::vector<AssetFile>& assets,
                         const std::map<std::string, int, std::less<>>& manifestTags);

// The score battle's own columns (name, period, stamina, turns) as JSON, for its row.
std::string raidEventJson();

struct ExportReport {
    std::vector<std::string> written;   // local file keys, in the order written
    std::vector<std::string> problems;  // each also logged
    bool ok() const { return problems.empty(); }
};

// Writes every export file into the documents folder.
ExportReport runDeveloperExport(Game& game);

// At the title's entry: the export, only in the desktop simulator with the debug setting on.
std::optional<ExportReport> titleDeveloperExport(Game& game);

// When the title is ready, in the simulator with the test mode on: the reading text of the
// built-in scenes ("adv_text"). False when it was not written.
bool titleBuiltInSceneText(Game& game);

}  // namespace game
