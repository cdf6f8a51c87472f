#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"

namespace game::app {

// What the command line chose.
struct AppOptions {
    bool headless = false;
    bool drive = false;
    // Headless without the driver: how many frames to run.
    std::optional<int> frames;

    std::filesystem::path documents;  // the user's data folder when not given
    std::filesystem::path resources;
    ServerHosts hosts;
    // The device presented: "android", "ios" or "simulator".
    std::string platform = "simulator";
    // The store build; by default "Google" on Android, "iOS" elsewhere.
    StoreBuild build = StoreBuild::iOS;
    std::string language = "ja";
    std::string country = "JP";
    std::string timeZone;
    // A built-in story scene to play over the first screen, to watch it.
    std::string story;
    // Write the developer export into this folder and end.
    std::optional<std::filesystem::path> exportDir;
    // The downloadable assets the export lists (also at the simulator's title).
    std::filesystem::path exportAssets;
    // A scene row of the stage tables ("AREA [STAGE [e]]") to play over the
    // first screen, to watch it as the server keeps it.
    std::vector<std::string> sceneRow;
    // A battle fixture file (post and player) to enter once the first screen stands.
    std::filesystem::path battle;
    // Nothing: 1 headless (runs repeat), a fresh one in the window.
    std::optional<std::uint64_t> seed;
};

// The time zone of this machine: TZ, else /etc/localtime, else "UTC".
std::string systemTimeZone();
// Where the player's files go: $XDG_DATA_HOME/tactics, else ~/.local/share/tactics.
std::filesystem::path defaultDocumentsDir();

// Reads the command line. Nothing when the program should end at once with
// `exitCode` (help shown: 0; a bad or unknown option: a message on `err`, 2).
std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::ostream& out,
                                       std::ostream& err, int& exitCode);

}  // namespace game::app
