#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// What the developer export needs from above its own layer; the executable sets them.
struct DeveloperExportHooks {
    // Every authored scene as (key, stored text). Unset: the export writes no scenes.
    std::function<std::vector<std::pair<std::string, std::string>>()> storedScenes;
    // The art manifest's text, which gives every downloaded file its tag. Unset or nothing:
    // the tags follow the folders the opening and the first battle show.
    std::function<std::optional<std::string>()> artManifest;
    // The folder of the downloadable assets to list. Nothing: the temporary folder.
    std::optional<std::filesystem::path> assetFolder;
};

}  // namespace game
