// One frame, stepped and drawn, while the heaviest specials that strike every opponent play on
// a full field with their downloaded art: the rain of 200 arrows, and the arrow walls with
// their trails over the fire storm.
#include <benchmark/benchmark.h>

#include "rules/special_data.h"
#include "script_frame_field.h"

namespace {

using namespace game;

// special 0: the field alone, for comparison.
void frameDuring(benchmark::State& state, int special, int atMs) {
    bench::ScriptFrameField f;
    const ActionScript* script =
        special ? f.game->scripts.find(specialModuleName(getSpecialData(special).file)) : nullptr;
    if (special != 0 && (!script || !script->func)) {
        state.SkipWithError("the special has no body in this build");
        return;
    }
    BattleUnit& actor = *f.view->state().playerData[3];
    actor.special = special;
    f.timeFrameDuring(
        state,
        [&] {
            if (script) script->func(*f.view, actor, [] {});
        },
        atMs);
}

void BM_FrameOfTheFieldAlone(benchmark::State& state) {
    frameDuring(state, 0, 0);
}
BENCHMARK(BM_FrameOfTheFieldAlone)->Unit(benchmark::kMicrosecond);

// Special 65 runs the arrow rain; 1 s after the rain starts most of its arrows are falling.
void BM_FrameDuringArrowRain(benchmark::State& state) {
    frameDuring(state, 65, 2100);
}
BENCHMARK(BM_FrameDuringArrowRain)->Unit(benchmark::kMicrosecond);

// Special 51 runs the arrow walls; at 1500 ms all fourteen arrows fly with their trails.
void BM_FrameDuringArrowWalls(benchmark::State& state) {
    frameDuring(state, 51, 1500);
}
BENCHMARK(BM_FrameDuringArrowWalls)->Unit(benchmark::kMicrosecond);

}  // namespace
