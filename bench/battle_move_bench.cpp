// One enemies' move on a full window (15 enemies, some of them leapers) and one group move of
// the party, the planning and the start of the slides only: the frames that play the slides and
// the rest of the turn run outside the timing, and the field is put back before each round.
#include <benchmark/benchmark.h>

#include <string>

#include "battle_bench_field.h"

namespace {

using namespace game;

constexpr int kFrontLineSkill = 1;
constexpr int kHealSkill = 2;

struct Field : bench::BattleBenchField {
    Field()
        : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 30) {
        const int bottom = view->state().bottomLine;
        for (int i = 0; i < 15; ++i) {
            const int col = i % kGridColumns + 1;
            const int row = bottom - 10 + (i / kGridColumns) * 2;
            auto u = put(game::UnitType::enemy, i + 1, col, row);
            u->range.set(0, 1, true);
            u->range.set(0, 2, true);
            if (i % 4 == 0) u->skill1 = kFrontLineSkill;
            if (i % 5 == 1) {
                u->skill1 = kHealSkill;
                u->skillRange[1] = RangeCells{};
                u->skillRange[1]->set(0, -1, true);
            }
        }
        for (int slot = 1; slot <= 5; ++slot) put(game::UnitType::player, slot, slot, bottom - 2);
    }
    // Lets the turn run out and puts every unit back on its cell.
    void reset() {
        p.stepFrames(60);
        putBack();
    }
};

void BM_EnemyMoveFullWindow(benchmark::State& state) {
    Field f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.view->state().phase = BattlePhase::enemyMove;
        state.ResumeTiming();
        f.view->enemies().enemyMove();
    }
}
BENCHMARK(BM_EnemyMoveFullWindow)->Unit(benchmark::kMicrosecond);

void BM_GroupMove(benchmark::State& state) {
    Field f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        f.view->party().allMove("left");
    }
}
BENCHMARK(BM_GroupMove)->Unit(benchmark::kMicrosecond);

}  // namespace
