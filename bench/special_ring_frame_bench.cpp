// One frame step while a ring special's twelve shots fly with their flame trails, fired by a
// party unit on a field with two rows of enemies: each shot in flight drops an after-image
// every 100 ms and checks the cell under it every step.
#include <benchmark/benchmark.h>

#include <string>

#include "script_frame_field.h"
#include "rules/special_data.h"

namespace {

using namespace game;

struct Field : bench::ScriptField {
    Field() {
        const int bottom = view->state().bottomLine;
        put(game::UnitType::player, 1, 3, bottom - 4, 1e12);
        // Two full rows of enemies beyond the ring's reach: the shots fly their whole way.
        int index = 1;
        for (int row = bottom - 10; row <= bottom - 9; ++row)
            for (int col = 1; col <= kGridColumns; ++col) put(game::UnitType::enemy, index++, col, row, 1e12);
        for (const Placed& pl : placed) pl.unit->attack = 1;
    }
};

int specialWithFile(int file) {
    for (int id = 1; id < 1000; ++id)
        if (getSpecialData(id).file == SpecialFile{file}) return id;
    return 0;
}

// file 0: the field alone, for comparison. The frame measured comes atMs after the firing.
void stepDuring(benchmark::State& state, int file, int atMs) {
    Field f;
    BattleUnit& user = *f.view->state().playerData[1];
    const ActionScript* script = nullptr;
    if (file != 0) {
        user.special = specialWithFile(file);
        script = f.game->scripts.find(specialModuleName(getSpecialData(user.special).file));
        if (!script || !script->func) {
            state.SkipWithError("the special has no body in this build");
            return;
        }
    }
    std::size_t sprites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(300);  // the last firing's shots and trails run out
        f.putBack();
        if (script) script->func(*f.view, user, [] {});
        f.p.stepFrames(atMs * 60 / 1000);
        sprites = user.numChildren() + f.view->layers().effectGroup->numChildren();
        state.ResumeTiming();
        f.p.stepFrame();
        benchmark::DoNotOptimize(user.numChildren());
    }
    state.counters["sprites"] = static_cast<double>(sprites);
}

void BM_FrameStepOfTheFieldAlone(benchmark::State& state) {
    stepDuring(state, 0, 0);
}
BENCHMARK(BM_FrameStepOfTheFieldAlone)->Unit(benchmark::kMicrosecond);

// At 1500 ms: ten shots launched, the last five still in flight with their trails.
void BM_FrameStepDuringFlameRing(benchmark::State& state) {
    stepDuring(state, 9, 1500);
}
BENCHMARK(BM_FrameStepDuringFlameRing)->Unit(benchmark::kMicrosecond);

void BM_FrameStepDuringWispRing(benchmark::State& state) {
    stepDuring(state, 81, 1500);
}
BENCHMARK(BM_FrameStepDuringWispRing)->Unit(benchmark::kMicrosecond);

}  // namespace
