// One frame of the summon cut-scene's reveal after a ten-unit pull: the two
// turning circles, the large unit and its stars, nine tokens and six pulsing
// sparkles, stepped with the scene manager as the game's frame loop does.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "core/view_names.h"
#include "screens/services/mode_gacha_play.h"

namespace {

using namespace game;

void BM_GachaRevealFrame(benchmark::State& state) {
    bench::BenchGame b;
    b.game->registerView<ModeGachaPlay>(views::mode_gacha_play);
    b.p.addFrameListener([&b](const platform::FrameEvent& e) { b.game->gm().play(e); });
    platform::Json units = platform::Json::array();
    for (int i = 0; i < 10; ++i) units.push_back({{"no", 1 + i * 7}, {"lv", 10}, {"index", 41 + i}});
    b.game->gm().setView(views::mode_gacha_play,
                         platform::Json{{"case", 1}, {"qty", 10}, {"getData", units}});
    auto* play = static_cast<ModeGachaPlay*>(b.game->view(views::mode_gacha_play));
    const auto revealing = [play] { return play->now && play->now->viewFlag; };
    for (int i = 0; i < 600 && !revealing(); ++i) b.p.stepFrames(1);
    if (!revealing()) {
        state.SkipWithError("the reveal did not start");
        return;
    }
    // Holds the reveal: its timer to the cards finds the flag down and waits.
    play->now->viewFlag = false;
    for (auto _ : state) b.p.stepFrames(1);
}
BENCHMARK(BM_GachaRevealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
