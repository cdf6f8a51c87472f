// The unit grid of 300 units built from the collection: the copy, the sort by HP (so every
// piece draws its sort value), and every piece with its marks, as a screen's load and build do.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_game.h"
#include "screens/units/unit_grid.h"

namespace {

using namespace game;

struct Bench : bench::BenchGame {
    View* view = nullptr;
    std::shared_ptr<platform::Group> layer;

    Bench() {
        view = bareView("grid");
        game->state.LOCK.emplace();
        for (int i = 1; i <= 300; ++i) {
            UnitRecord u;
            u.index = i;
            u.no = 1 + i % 60;
            u.lv = 1 + i % 40;
            game->state.UNITS[std::to_string(i)] = u;
            if (i % 7 == 0) (*game->state.LOCK)[std::to_string(i)] = true;
        }
        game->state.PARTY = PartyList({PartySlots::fromText("1,2,3,4,5")});
        layer = game->gm().camera()->newGroup();
    }
};

void BM_UnitGridBuild300(benchmark::State& state) {
    Bench b;
    GridBuild setup;
    setup.screen = GridScreen::Sale;
    setup.sortKey = "hpd";
    setup.layer = b.layer;
    setup.statusLayer = b.game->gm().status_view();
    setup.facts = [&](const UnitRecord& u) {
        GridUnitFacts f;
        f.locked = b.game->state.LOCK->contains(std::to_string(u.index));
        f.inAnyParty = u.index <= 5;
        return f;
    };
    setup.onTap = [](const GridPiece&) {};
    for (auto _ : state) {
        const auto list = gridUnitList(b.game->state.UNITS, setup.sortKey, *b.game->state.LOCK);
        const auto pieces = buildGrid(*b.view, list, setup);
        benchmark::DoNotOptimize(pieces.size());
        b.p.tweens().cancelEverything();
    }
}
BENCHMARK(BM_UnitGridBuild300)->Unit(benchmark::kMillisecond);

}  // namespace
