// One frame of the game with the scene manager switching screens back and
// forth: through the white fade, and through the "downup" camera slide.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/scene_manager.h"
#include "platform/platform.h"

namespace {

using namespace game;

// A screen with a modest scene of its own, built in init and removed in final.
class BenchView : public View {
  public:
    explicit BenchView(Game& g) : View(g) {}
    void init(const Post&) override {
        group_ = gm.camera()->newGroup();
        for (int i = 0; i < 100; ++i) {
            auto r = group_->newRect(i % 10 * 32.0 + 16, i / 10 * 48.0 + 24, 30, 46);
            r->setFillColor(40, 80, 120);
        }
    }
    void final() override {
        group_->removeSelf();
        group_.reset();
    }

  private:
    std::shared_ptr<platform::Group> group_;
};

struct Bench {
    platform::Platform p;
    std::unique_ptr<Game> game;
    bool onA = true;

    Bench() : p(config()) {
        game = std::make_unique<Game>(p, makeSetting());
        for (const char* name : {"a", "b"}) {
            game->registerView(name, [](Game& g) { return std::make_unique<BenchView>(g); });
        }
        p.addFrameListener([this](const platform::FrameEvent& e) { game->gm().play(e); });
        game->gm().setView("a");
        p.stepFrames(20);
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
    // Keeps a switch running: a new one starts as soon as the last has ended.
    void frame(const std::optional<std::string>& slide) {
        SceneManager& gm = game->gm();
        if (!gm.busy() && !gm.nextView()) {
            onA = !onA;
            gm.setView(onA ? "a" : "b", std::nullopt, slide.value_or(""));
        }
        p.stepFrame();
    }
};

void BM_FrameDuringWhiteFade(benchmark::State& state) {
    Bench b;
    std::int64_t switches = 0;
    for (auto _ : state) {
        const bool wasA = b.onA;
        b.frame(std::nullopt);
        switches += wasA != b.onA;
    }
    state.counters["switches"] = static_cast<double>(switches);
}
BENCHMARK(BM_FrameDuringWhiteFade)->Unit(benchmark::kMicrosecond);

void BM_FrameDuringSlide(benchmark::State& state) {
    Bench b;
    std::int64_t switches = 0;
    for (auto _ : state) {
        const bool wasA = b.onA;
        b.frame(std::string("downup"));
        switches += wasA != b.onA;
    }
    state.counters["switches"] = static_cast<double>(switches);
}
BENCHMARK(BM_FrameDuringSlide)->Unit(benchmark::kMicrosecond);

// The manager's own step alone (no tweens, timers or input), during a white fade.
void BM_ManagerPlayDuringWhiteFade(benchmark::State& state) {
    Bench b;
    platform::FrameEvent e;
    for (auto _ : state) {
        SceneManager& gm = b.game->gm();
        if (!gm.busy() && !gm.nextView()) {
            b.onA = !b.onA;
            gm.setView(b.onA ? "a" : "b");
        }
        gm.play(e);
    }
}
BENCHMARK(BM_ManagerPlayDuringWhiteFade)->Unit(benchmark::kMicrosecond);

}  // namespace
