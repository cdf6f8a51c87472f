#pragma once

// A headless game on the built resources with recorded audio, for the
// benchmarks that run screens or shared widgets.

#include <memory>
#include <string>

#include "core/game.h"
#include "core/scene_manager.h"
#include "platform/platform.h"

namespace bench {

struct BenchGame {
    platform::Platform p;
    std::unique_ptr<game::Game> game;

    BenchGame() : p(config()) { game = std::make_unique<game::Game>(p, game::makeSetting()); }
    // A bare view under the name, for widgets that need one.
    game::View* bareView(const std::string& name) {
        game->registerView(name, [](game::Game& g) { return std::make_unique<game::View>(g); });
        return game->view(name);
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

}  // namespace bench
