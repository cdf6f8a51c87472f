// The friend list drawn with 50 friends: every row with its leader token, name, level and
// class marks and the "new" mark, the count line and the seen-friends file, as each visit's
// drawing and each redraw after a removal do.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "screens/services/mode_friend.h"
#include "screens/services/services_screens.h"

namespace {

using namespace game;

struct Bench {
    platform::Platform p;
    std::unique_ptr<Game> game;
    ModeFriend* screen = nullptr;

    Bench() : p(config()) {
        auto t = std::make_unique<platform::FakeHttpTransport>();
        auto* fake = t.get();
        p.http().setTransport(std::move(t));
        game = std::make_unique<Game>(p, makeSetting());
        AppMasterRecord app;
        app.server = defaultServerMap();
        game->state.APPMASTERS = app;
        game->state.AID = 5;
        MasterRecord me;
        me.lv = 90;
        game->state.MASTERS = me;
        registerServicesScreens(*game);
        p.addFrameListener([this](const platform::FrameEvent& e) { game->gm().play(e); });
        std::string rows = "[", profiles = "[";
        for (int i = 1; i <= 50; ++i) {
            const std::string id = std::to_string(1000 - i), sep = i > 1 ? "," : "";
            rows += sep + R"({"id":")" + std::to_string(i) + R"(","ida":"5","idb":")" + id +
                    R"(","case":"1","send":"5"})";
            profiles += sep + R"({"id":")" + id + R"(","name":"フレンド)" + id +
                        R"(","lv":"40","class":"3","leaderno":")" + std::to_string(1 + i % 60) +
                        R"(","leaderlv":"25"})";
        }
        fake->queueReply(rows + "]");
        fake->queueReply(profiles + "]");
        game->gm().setView(views::mode_friend);
        p.stepFrames(40);
        screen = static_cast<ModeFriend*>(game->view(views::mode_friend));
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

void BM_FriendListDraw50(benchmark::State& state) {
    Bench b;
    if (b.screen->masters().size() != 50) {
        state.SkipWithError("the list was not read");
        return;
    }
    for (auto _ : state) {
        // The next frame draws the list again, as after a removal.
        b.screen->mode = 2;
        b.p.stepFrame();
        benchmark::DoNotOptimize(b.screen->scrollGroup()->numChildren());
    }
}
BENCHMARK(BM_FriendListDraw50)->Unit(benchmark::kMillisecond);

}  // namespace
