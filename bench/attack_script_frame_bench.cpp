// One frame, stepped and drawn, while the heaviest aimed and fixed-direction attack scripts
// play on a full field with their downloaded art: a leaf charged shot in flight with its
// particles every 25 ms, and the tornado volley with its leaves and three particle shots.
#include <benchmark/benchmark.h>

#include <string>

#include "script_frame_field.h"

namespace {

using namespace game;

// attackNo 0: the field alone, for comparison.
void frameDuring(benchmark::State& state, int attackNo, int atMs) {
    bench::ScriptFrameField f;
    const ActionScript* script = f.game->scripts.find("data.attack." + std::to_string(attackNo));
    if (attackNo != 0 && (!script || !script->func)) {
        state.SkipWithError("the script has no body in this build");
        return;
    }
    BattleUnit& actor = *f.view->state().playerData[3];
    if (attackNo != 0) actor.range = makeRange(f.game->scripts, actor.type, attackNo).cells;
    f.timeFrameDuring(
        state,
        [&] {
            if (attackNo != 0) script->func(*f.view, actor, [] {});
        },
        atMs);
}

void BM_FrameOfTheFieldAlone(benchmark::State& state) {
    frameDuring(state, 0, 0);
}
BENCHMARK(BM_FrameOfTheFieldAlone)->Unit(benchmark::kMillisecond);

// 197: the widest leaf shot, its target three rows ahead; in flight at 1100 ms.
void BM_FrameDuringLeafChargedShot(benchmark::State& state) {
    frameDuring(state, 197, 1100);
}
BENCHMARK(BM_FrameDuringLeafChargedShot)->Unit(benchmark::kMillisecond);

// 100: the tornado with its leaves while the three particle shots fly.
void BM_FrameDuringTornadoVolley(benchmark::State& state) {
    frameDuring(state, 100, 300);
}
BENCHMARK(BM_FrameDuringTornadoVolley)->Unit(benchmark::kMillisecond);

}  // namespace
