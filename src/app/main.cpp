// The game: the window by default, or headless (driven from standard input
// with --drive, or for a number of frames).
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/built_in_scene.h"
#include "app/driver.h"
#include "app/options.h"
#include "app/scene_row.h"
#include "app/sent_requests.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "core/startup.h"
#include "data/action_scripts.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/sdl_backend.h"
#include "screens/all_screens.h"
#include "screens/battle/battle_entry.h"
#include "screens/title/developer_export.h"
#include "story/stored_scene.h"

namespace {

// The scene catalogue and the art list for the developer export, which stands below both.
void setExportHooks(game::Game& game, const std::filesystem::path& assets) {
    game.exportHooks.assetFolder = assets;
    game.exportHooks.storedScenes = [] { return game::storedScenes(); };
    // The manifest is opened on each call rather than when the hook is set, and a file that cannot
    // be opened gives nullopt instead of an empty text.
    game.exportHooks.artManifest = []() -> std::optional<std::string> {
        std::ifstream in(GAME_ART_MANIFEST);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
}

// The export alone, into its folder: the documents folder of a game that never starts.
int runExport(const game::app::AppOptions& options) {
    // Runs on the headless backend and without Startup or registered screens, so it needs no
    // display.
    platform::PlatformConfig config;
    config.resourceDir = options.resources;
    config.documentsDir = *options.exportDir;
    config.devicePlatform = "simulator";
    platform::Platform platform(config, std::make_unique<platform::HeadlessBackend>());
    game::SettingOptions settingOptions;
    settingOptions.build = options.build;
    settingOptions.hosts = options.hosts;
    game::Game game(platform, game::makeSetting(settingOptions));
    setExportHooks(game, options.exportAssets);
    const game::ExportReport report = game::runDeveloperExport(game);
    // Written keys are relative to the export folder and go to standard output as full paths, one
    // a line, while problems go to standard error. Both lists are printed before the exit code is
    // chosen, so a failed export still names the files it wrote.
    for (const std::string& key : report.written) {
        std::cout << (*options.exportDir / key).string() << "\n";
    }
    for (const std::string& problem : report.problems) std::cerr << "game: " << problem << "\n";
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = game::app::parseOptions(argc, argv, std::cout, std::cerr, exitCode);
    // No options means the run ends here, with the exit code parseOptions has set.
    if (!options) return exitCode;
    // Comes before a backend is made, so an export never tries to open a window.
    if (options->exportDir) return runExport(*options);

    std::unique_ptr<platform::Backend> backend;
    if (options->headless) {
        backend = std::make_unique<platform::HeadlessBackend>();
    } else {
        auto sdl = platform::makeSdlBackend();
        if (!sdl) {
            std::cerr << "game: cannot open a window here (no display?); --headless runs "
                         "without one\n";
            return 1;
        }
        backend = std::move(sdl);
    }

    platform::PlatformConfig config;
    config.resourceDir = options->resources;
    config.documentsDir = options->documents;
    config.timeZone = options->timeZone;
    // Headless runs repeat with the same seed; a played game gets a fresh one.
    config.seed = options->seed.value_or(options->headless ? 1 : platform::secure_random::next());
    config.devicePlatform = options->platform;
    config.appStore = options->build == game::StoreBuild::amazon ? "amazon" : "";
    config.uiLanguage = options->language;
    config.localeCountry = options->country;
    config.browserMayOpen = !options->headless;
    config.webViewsShowPages = true;
    platform::Platform platform(config, std::move(backend));
    // A driven game counts what it sends, for the driver's state answer.
    std::shared_ptr<game::app::SentRequests> sent;
    if (options->drive) {
        sent = std::make_shared<game::app::SentRequests>();
        // The transport is replaced before Startup runs, so requests sent during startup are
        // counted too. The same counter object is handed to the Driver further down.
        platform.http().setTransport(
            game::app::countingTransport(platform::makeCurlTransport(), sent));
    }

    game::SettingOptions settingOptions;
    settingOptions.build = options->build;
    settingOptions.hosts = options->hosts;
    // Taken from the same option as config.devicePlatform above, so the settings and the platform
    // agree on whether this is a simulator.
    settingOptions.simulator = options->platform == "simulator";
    game::Game game(platform, game::makeSetting(settingOptions));
    setExportHooks(game, options->exportAssets);
    // Screens and action scripts are registered before startup.run(), so that they are in place
    // when the first view is asked for.
    game::registerAllScreens(game);
    game::installActionScripts(game.scripts);

    game::Startup startup(game);
    startup.run();

    // The listener has to remove itself, but its id is known only once addFrameListener has
    // returned. The id therefore lives in a shared int that the lambda copies: it holds 0 at first
    // and the real id before a frame can run. The scene row and battle blocks below work the same
    // way.
    if (!options->story.empty()) {
        // Once the first screen stands, play the scene over it.
        auto id = std::make_shared<int>(0);
        *id = platform.addFrameListener(
            [&game, &platform, id, key = options->story](const platform::FrameEvent&) {
                // While no view stands or the scene manager is busy, the listener stays registered
                // and looks again on the next frame.
                if (!game.gm().nowView() || game.gm().busy()) return;
                std::string why;
                if (!game::app::playBuiltInScene(game, key, why)) platform::logWarn(why);
                // Reached after one attempt whether or not the scene played, so a bad key is
                // logged once and not on each frame.
                platform.removeFrameListener(*id);
            });
    }

    if (!options->sceneRow.empty()) {
        auto id = std::make_shared<int>(0);
        *id = platform.addFrameListener(
            [&game, &platform, id,
             row = *game::app::sceneRowOf(options->sceneRow)](const platform::FrameEvent&) {
                if (!game.gm().nowView() || game.gm().busy()) return;
                // Removed before the call, because playSceneRow reports through a callback that
                // may come later; a listener still registered could start the row again on the
                // next frame.
                platform.removeFrameListener(*id);
                // An empty reason means the scene started, so only a non-empty one is logged.
                game::app::playSceneRow(game, row, [](const std::string& why) {
                    if (!why.empty()) platform::logWarn("the scene row does not play: " + why);
                });
            });
    }

    // The fixture is read and parsed before any frame is stepped here, so bad JSON ends the
    // program with code 2 instead of failing in the middle of a run. The listener keeps its own
    // copy, as the local one is gone when this block ends.
    if (!options->battle.empty()) {
        std::ifstream in(options->battle);
        std::stringstream text;
        text << in.rdbuf();
        const auto fixture = platform::parseJsonValue(text.str());
        if (fixture.is_discarded()) {
            std::cerr << "game: the battle fixture is not JSON: " << options->battle << "\n";
            return 2;
        }
        auto id = std::make_shared<int>(0);
        *id =
            platform.addFrameListener([&game, &platform, id, fixture](const platform::FrameEvent&) {
                if (!game.gm().nowView() || game.gm().busy()) return;
                std::string why;
                if (!game::enterBattle(game, fixture, why)) platform::logWarn(why);
                platform.removeFrameListener(*id);
            });
    }

    // Driving wins over a frame count: with both given, the count is ignored. The listeners added
    // above fire only as frames run, so in a driven game they wait for the driver to step it.
    if (options->drive) {
        game::app::Driver driver(game, sent);
        return driver.run(std::cin, std::cout);
    }
    // A scene or battle asked for above starts only if a view stands idle within this many frames;
    // otherwise the run still ends with 0.
    if (options->frames) {
        platform.stepFrames(*options->frames);
        return 0;
    }
    return platform.run();
}
