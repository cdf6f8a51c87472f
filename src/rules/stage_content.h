#pragma once

// The authored quest areas and their stages, kept as data files under
// "data/stages/" of the resource folder, one file per area named by its id.
// The developer export turns them into the server's area and stage rows;
// the running game reads those rows, never these files.
//
// A file holds {id, view, img, block, optional zoomX and zoomY, optional
// condition, optional raidId, stages}; each stage is {entry (the stage entry
// the area row lists: name, point, icon, gift, lock, lv, guest, map), map (its
// rows as a list of texts, far end first), enemy, optional boss}.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/json.h"

namespace game {

inline constexpr std::string_view kStageContentDir = "data/stages";

// The fewest rows a stage map may have: an active window of eleven rows and
// the last row, which is never spawned.
inline constexpr std::size_t kStageMapMinRows = 12;

struct StageContent {
    int stage = 0;                                    // from 1, its place in the area
    platform::Json entry = platform::Json::object();  // the stage entry of the area row
    std::string map;  // rows of six map characters, far end first, "\n" between rows
    platform::Json enemy = platform::Json::object();  // enemy kinds keyed by map digit
    platform::Json boss = platform::Json::array();    // the boss list; empty without a boss

    bool hasBoss() const { return !boss.empty(); }
};

struct AreaContent {
    std::int64_t id = 0;
    std::string view;  // the area name
    std::string img;   // floor art folder
    std::int64_t block = 0;
    std::optional<double> zoomX, zoomY;
    std::optional<platform::Json> condition;  // when an event or sub area is shown
    std::optional<std::int64_t> raidId;       // a score battle's entry, which has no stages
    std::vector<StageContent> stages;
};

// The area as the export's authoring map holds it: view, stage (the stage
// entries in order), img, block, and zoomX, zoomY, condition and raidId where
// the area has them.
platform::Json stageDataEntry(const AreaContent& area);

// The enemy list and the boss list in compact JSON, as the stage rows store
// them; the boss text is "" for a stage without a boss.
std::string stageEnemyText(const StageContent& stage);
std::string stageBossText(const StageContent& stage);

// What keeps a map from being played as authored: rows that are not six map
// characters, too few rows, anything on the rows where the party enters, a
// digit without an enemy kind, a boss that is missing, doubled or placed where
// its fight cannot start, enemies the boss fight would never spawn. Empty when
// the map is sound.
std::vector<std::string> checkStageMap(std::string_view map, const platform::Json& enemy,
                                       bool hasBoss);

// Reads one area file. Nothing when the text is not a sound area; the reasons,
// each naming the area and stage, are added to problems.
std::optional<AreaContent> parseAreaContent(std::string_view text,
                                            std::vector<std::string>& problems);

struct StageContentLoad {
    std::map<std::int64_t, AreaContent> areas;
    std::vector<std::string> problems;  // each also logged; their areas are left out
};

// Every "<id>.json" of the folder in the resource folder.
StageContentLoad loadStageContent(const platform::Files& files);

}  // namespace game
