/*
 * Turns the command line into an AppOptions, or into a message and an exit code. parseOptions
 * declares the options, lets CLI11 parse them and check single values, and then tests by hand what
 * depends on several options or on the disk. Values whose absence matters land first in locals
 * with a mark for "not given" (-1 or an empty string) and move into the result afterwards.
 * systemTimeZone and defaultDocumentsDir take their defaults from the environment, and the local
 * helpers bring server addresses to one form and check them.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <system_error>

#include "app/scene_row.h"
#include "rules/adv_data.h"

namespace game::app {

namespace {

// A host is an http address with a host and an optional port, no path.
bool validHost(const std::string& url) {
    const std::string scheme = "http://";
    const std::string secure = "https://";
    std::string rest;
    if (url.rfind(scheme, 0) == 0) {
        rest = url.substr(scheme.size());
    } else if (url.rfind(secure, 0) == 0) {
        rest = url.substr(secure.size());
    } else {
        return false;
    }
    if (rest.empty() || rest.find('/') != std::string::npos) return false;
    return rest.find_first_of(" \t\r\n?#") == std::string::npos;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

std::string systemTimeZone() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string zone = tz;
        // POSIX lets TZ start with a colon: ":Europe/Berlin" gives "Europe/Berlin", while a lone
        // ":" leaves nothing and falls through to the link below.
        if (zone.front() == ':') zone.erase(0, 1);
        if (!zone.empty()) return zone;
    }
    std::error_code ec;
    // This needs /etc/localtime to be a symbolic link; for a plain copy of a zone file the call
    // sets ec and the result is "UTC".
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        const std::string path = target.string();
        const std::string marker = "zoneinfo/";
        // A target of /usr/share/zoneinfo/Asia/Tokyo gives "Asia/Tokyo".
        if (auto at = path.find(marker); at != std::string::npos) {
            return path.substr(at + marker.size());
        }
    }
    return "UTC";
}

// A variable that is set but empty counts as unset. The folder is only named here, not created.
std::filesystem::path defaultDocumentsDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "tactics";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "tactics";
    }
    // With neither variable the path is relative, so it depends on the working directory.
    return std::filesystem::path("tactics-data");
}

std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::ostream& out,
                                       std::ostream& err, int& exitCode) {
    AppOptions o;
    // Set before the options are declared, because the help text of --resources quotes it; the
    // same holds for exportAssets and capture_default_str.
    o.resources = GAME_RES_DIR;
    std::string documents, resources, store, timeZone, exportDir;
    o.exportAssets = GAME_ASSET_DIR;
    // The range checks of --seed and --frames start at 0, so a value still negative after parsing
    // means the option was not given.
    std::int64_t seed = -1;
    int frames = -1;

    CLI::App cli{"The tactics RPG. Opens a window; --headless runs without one."};
    cli.add_flag("--headless", o.headless, "run without a window (virtual clock, no sound)");
    cli.add_flag("--drive", o.drive,
                 "with --headless: read one command a line on standard input and answer each "
                 "with one JSON line (send \"help\" for the list)");
    cli.add_option("--frames", frames, "with --headless and without --drive: frames to run")
        ->check(CLI::Range(0, 100000000));
    cli.add_option(
        "--documents", documents,
        "the writable documents folder (default: " + defaultDocumentsDir().string() + ")");
    cli.add_option("--resources", resources,
                   "the resource folder (default: " + o.resources.string() + ")");
    cli.add_option("--server-main", o.hosts.main, "address of the main server")
        ->capture_default_str();
    cli.add_option("--server-sub", o.hosts.sub, "address of the sub server")->capture_default_str();
    cli.add_option("--server-subex", o.hosts.subex, "address of the subex server")
        ->capture_default_str();
    cli.add_option("--platform", o.platform, "the device to present")
        ->check(CLI::IsMember({"android", "ios", "simulator"}))
        ->capture_default_str();
    cli.add_option("--store", store,
                   "the store build: iOS, Google, ausp or amazon (default: Google on android, "
                   "iOS elsewhere)")
        ->check(CLI::IsMember({"iOS", "Google", "ausp", "amazon"}));
    cli.add_option("--language", o.language, "the device's UI language")->capture_default_str();
    cli.add_option("--country", o.country, "the device's locale country")->capture_default_str();
    cli.add_option("--time-zone", timeZone,
                   "the device's time zone, an IANA name (default: this machine's)");
    cli.add_option("--story", o.story,
                   "play this built-in story scene over the first screen, to watch it")
        ->check(CLI::IsMember(advDataKeys()));
    cli.add_option("--scene-row", o.sceneRow,
                   "play the scene of this stage-table row over the first screen, to watch it: "
                   "AREA (its introduction), AREA STAGE (before the stage) or AREA STAGE e "
                   "(after it)")
        ->expected(1, 3);
    cli.add_option("--export", exportDir,
                   "write the developer export (master data, stage and area SQL with their "
                   "scenes, the asset list) into this folder, then end");
    cli.add_option("--export-assets", o.exportAssets,
                   "the folder of downloadable assets the developer export lists")
        ->capture_default_str();
    std::string battle;
    cli.add_option("--battle", battle,
                   "enter the battle of this fixture file (a post and a player) once the first "
                   "screen stands")
        ->check(CLI::ExistingFile);
    cli.add_option("--seed", seed, "the seed of every random draw (default: 1 with --headless)")
        ->check(CLI::Range(static_cast<std::int64_t>(0), INT64_MAX));

    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would be reported as an error with exit code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        err << "game: " << e.what() << "\n"
            << "Run with --help for the options.\n";
        exitCode = 2;
        return std::nullopt;
    }

    // Reports in the same form as a parse error and returns the empty result, so that each check
    // below can end the function in one return.
    auto fail = [&err, &exitCode](const std::string& message) -> std::optional<AppOptions> {
        err << "game: " << message << "\nRun with --help for the options.\n";
        exitCode = 2;
        return std::nullopt;
    };

    // Only the form of the words is tested; they stay in o.sceneRow as given, and whether such a
    // row exists is not looked up here.
    if (!o.sceneRow.empty() && !app::sceneRowOf(o.sceneRow)) {
        return fail(std::string("--scene-row takes ") + app::kSceneRowUsage);
    }
    if (!exportDir.empty()) o.exportDir = std::filesystem::path(exportDir);
    if (o.drive && !o.headless) return fail("--drive needs --headless");
    // --frames 0 counts as given, so it too is refused without --headless.
    if (frames >= 0) {
        if (!o.headless || o.drive)
            return fail("--frames goes with --headless and without --drive");
        o.frames = frames;
    }
    // A headless run needs something that ends it or steers it; an export ends by itself and so
    // may stand alone.
    if (o.headless && !o.drive && !o.frames && !o.exportDir)
        return fail("--headless needs --drive or --frames");
    for (std::string* host : {&o.hosts.main, &o.hosts.sub, &o.hosts.subex}) {
        *host = withoutTrailingSlash(*host);
        if (!validHost(*host)) {
            return fail("a server address is http:// or https:// and a host[:port]: " + *host);
        }
    }
    // Copied after the loop, so that both get the address without its trailing slash.
    o.hosts.test = o.hosts.main;
    o.hosts.support = o.hosts.main;

    if (!store.empty()) {
        // The optional is dereferenced without a test: each name that the check of --store admits
        // must be one storeBuildFromName knows.
        o.build = *storeBuildFromName(store);
    } else {
        o.build = o.platform == "android" ? StoreBuild::Google : StoreBuild::iOS;
    }
    if (o.language.empty()) return fail("--language must not be empty");

    o.timeZone = timeZone.empty() ? systemTimeZone() : timeZone;
    {
        // An unknown zone would silently act as UTC; tell the operator instead.
        std::error_code ec;
        // The name becomes part of a path, so ".." is refused to keep the lookup inside the
        // zoneinfo folder. A bare region such as "Asia" is a directory and fails too. "UTC" passes
        // without a file, which keeps the last resort of systemTimeZone valid on a machine that
        // has no zone data.
        const bool known = o.timeZone == "UTC" || (o.timeZone.find("..") == std::string::npos &&
                                                   std::filesystem::is_regular_file(
                                                       "/usr/share/zoneinfo/" + o.timeZone, ec));
        if (!known) return fail("unknown time zone: " + o.timeZone);
    }

    o.documents = documents.empty() ? defaultDocumentsDir() : std::filesystem::path(documents);
    if (!resources.empty()) o.resources = resources;
    // With an error code the test does not throw; a folder that is missing or can't be read gives
    // false and ends in the message below.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.resources, ec)) {
        return fail("the resource folder does not exist: " + o.resources.string());
    }
    o.battle = battle;
    // Left empty when no seed was given, so that the default can differ between a headless run and
    // the window.
    if (seed >= 0) o.seed = static_cast<std::uint64_t>(seed);
    exitCode = 0;
    return o;
}

}  // namespace game::app
