// The suspend record of a full 30-row field (every free cell an enemy, two party units, blocks):
// writing it as the save's JSON text, and rebuilding the field from it on a fresh screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_bench_field.h"
#include "screens/battle/suspend_resume.h"

namespace {

using namespace game;

// Measures both directions of the suspend record on one large field. Field prepares unit
// parameters and an empty screen, and fill lays out the map and its units. Saving then turns the
// full field into text again and again, while restoring empties it before each pass and rebuilds
// it from a record taken once.
constexpr int kRows = 30;

struct Field : bench::BattleBenchField {
    Field()
        : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}},
                           kRows) {
        UnitParams u;
        u.no = 15;
        u.lv = 10;
        u.hp = 120;
        u.attack = 30;
        u.speed = 7;
        // fill passes these same numbers: 1 and 2 for the party, 1 for every enemy.
        view->state().playerChara[1] = view->state().playerChara[2] = u;
        view->state().enemyChara[1] = u;
        view->state().stageParams.block = std::string("1");
        clear();
    }
    void clear() {
        view->layers().charaGroup->removeAll();
        view->state().playerData.clear();
        view->state().enemyData.clear();
        view->state().blockData.clear();
    }
    std::string map() const {
        std::string text;
        // Rows 3, 10, 17 and 24 carry a b in their second column.
        for (int r = 1; r <= kRows; ++r) text += r % 7 == 3 ? "0b0000\n" : "000000\n";
        return text;
    }
    void fill() {
        view->state().stageParams.map = map();
        view->map().stageSetting();
        int index = 1;
        // Runs after stageSetting, so cells it has filled are skipped. The index moves on only
        // when an enemy is placed, which keeps the numbers without gaps. Rows 1 to 27 are visited,
        // and the party stands in row 29.
        for (int row = 1; row < kRows - 2; ++row)
            for (int col = 1; col <= 6; ++col)
                if (!view->cell(col, row)->obj) view->units().enemyCharaSet(1, col, row, index++);
        view->units().playerCharaSet(1, 1, kRows - 1);
        view->units().playerCharaSet(2, 2, kRows - 1);
    }
};

void BM_SaveFullField(benchmark::State& state) {
    Field f;
    f.fill();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = suspendData(*f.view).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveFullField)->Unit(benchmark::kMicrosecond);

void BM_RestoreFullField(benchmark::State& state) {
    Field f;
    f.fill();
    // Taken while the field is full, because clear empties the unit lists. Being const, it serves
    // each pass unchanged.
    const platform::Json data = suspendData(*f.view);
    const std::string map = mapToRecord(f.view->state().mapMasterData);
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        f.view->state().breaksData = data;
        f.view->state().breaksMap = map;
        // Set again for each pass, since the previous rebuild moves on to the input phase.
        f.view->state().phase = BattlePhase::event;
        state.ResumeTiming();
        restoreSuspended(*f.view);
        state.PauseTiming();
        // The delayed input phase runs out before the next rebuild.
        f.p.stepFrames(30);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreFullField)->Unit(benchmark::kMicrosecond);

}  // namespace
