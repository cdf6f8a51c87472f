// Sorting a full unit list by each of the 18 keys, the way a unit screen re-sorts its list: the
// parameter orders derive every unit's hit points, attack or speed from its growth.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/unit_sort.h"

namespace {

using namespace game;

constexpr int kUnits = 500;

std::vector<UnitRecord> collection() {
    std::vector<UnitRecord> units;
    units.reserve(kUnits);
    for (int i = 0; i < kUnits; ++i) {
        UnitRecord u;
        u.index = i + 1;
        u.no = 1 + (i * 37) % 250;  // characters with and without a record, many repeated
        u.lv = 1 + (i * 13) % 70;
        units.push_back(u);
    }
    return units;
}

LockMarks someLocked() {
    LockMarks lock;
    for (int i = 1; i <= kUnits; i += 7) lock[std::to_string(i)] = true;
    return lock;
}

void BM_SortUnits(benchmark::State& state) {
    const std::string key = getSortType()[static_cast<std::size_t>(state.range(0))].case_;
    const std::vector<UnitRecord> units = collection();
    const LockMarks lock = someLocked();
    for (auto _ : state) {
        std::vector<UnitRecord> list = units;
        sortFunc(list, key, lock);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel(key);
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_SortUnits)->DenseRange(0, 17)->Unit(benchmark::kMicrosecond);

}  // namespace
