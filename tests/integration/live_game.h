/*
 * Wires a platform and a game together for tests that wait on real server replies. The setting
 * supplies the hosts, the caller's transport carries the requests, and the platform's frame and
 * touch events are forwarded to the scene manager. The game moves only as a test steps frames,
 * directly or through stepUntil, and its state can be read in between.
 */
#pragma once

// A headless game whose three servers are the reference server's, with a
// plain test screen current and the default routing of every table.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/http.h"
#include "platform/platform.h"

namespace game::testing {

class LiveScreen : public View {
  public:
    using View::View;
};

// Members are destroyed in reverse order, so the game goes before the platform it was built on.
struct LiveGame {
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<Game> game;
    View* view = nullptr;  // "mode_test"; "mode_title" is registered for the network alert
};

inline LiveGame startLiveGame(const Setting& setting, const std::string& documents,
                              std::unique_ptr<platform::HttpTransport> transport) {
    platform::PlatformConfig config;
    config.resourceDir = std::string(TEST_BINARY_DIR "/res");
    config.documentsDir = documents;
    config.audioBackend = platform::AudioBackendChoice::Recording;
    LiveGame out;
    out.platform = std::make_unique<platform::Platform>(config);
    platform::Platform& p = *out.platform;
    // Installed before the game exists, so requests made during its start already take this
    // transport.
    p.http().setTransport(std::move(transport));
    out.game = std::make_unique<Game>(p, setting);
    Game& g = *out.game;
    g.registerView("mode_test", [](Game& game) { return std::make_unique<LiveScreen>(game); });
    g.registerView("mode_title", [](Game& game) { return std::make_unique<LiveScreen>(game); });
    // The listeners hold a reference to the heap-allocated game: moving LiveGame keeps it valid,
    // resetting `game` does not, so step no frames after that.
    p.addFrameListener([&g](const platform::FrameEvent& e) { g.gm().play(e); });
    p.stage().addRuntimeTouchListener(
        [&g](const platform::TouchEvent& e) { return g.gm().touch(e); });
    g.gm().setView("mode_test");
    p.stepFrames(20);
    out.view = g.gm().nowView();
    g.state.APPMASTERS = liveAppMasters();
    return out;
}

inline LiveGame startLiveGame(tableserver::testing::LiveServer& live, const std::string& documents,
                              std::unique_ptr<platform::HttpTransport> transport) {
    return startLiveGame(liveSetting(live), documents, std::move(transport));
}

// Steps frames until `done` holds (real replies take real time), 20 s at most.
inline bool stepUntil(platform::Platform& p, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
        p.stepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a condition met by the last frame still counts; `done` must bear
    // repeated calls.
    return done();
}

}  // namespace game::testing
