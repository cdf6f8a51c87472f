// One unit status card built from nothing (master data, ranges from the resource texts, every
// image and text of the card) and emptied again, as a tap on a token does.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_game.h"
#include "rules/script_catalogue.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"

namespace {

using namespace game;

struct Bench : bench::BenchGame {
    View* view = nullptr;
    std::shared_ptr<platform::Group> group;

    Bench() {
        registerScriptCatalogue(game->scripts);
        view = bareView("card");
        UnitRecord u;
        u.index = 7;
        u.no = 1;
        u.lv = 20;
        u.exp = 40;
        game->state.UNITS["7"] = u;
        group = game->gm().status_view()->newGroup();
    }
};

void BM_StatusCardBuild(benchmark::State& state) {
    Bench b;
    const UnitParams params =
        *makeParams(b.p.random(), game::UnitType::player, b.game->state.UNITS, std::string("7"));
    for (auto _ : state) {
        makeStatusWindow(*b.view, params, b.group, StatusMode::Summary, [] {});
        benchmark::DoNotOptimize(b.group->numChildren());
        b.group->removeAll();
    }
}
BENCHMARK(BM_StatusCardBuild)->Unit(benchmark::kMicrosecond);

// The same with the card's pictures still decoded: another card stays open meanwhile, so the
// figure is the card's own work without loading its images.
void BM_StatusCardBuildArtKept(benchmark::State& state) {
    Bench b;
    const UnitParams params =
        *makeParams(b.p.random(), game::UnitType::player, b.game->state.UNITS, std::string("7"));
    auto kept = b.game->gm().status_view()->newGroup();
    makeStatusWindow(*b.view, params, kept, StatusMode::Summary, [] {});
    for (auto _ : state) {
        makeStatusWindow(*b.view, params, b.group, StatusMode::Summary, [] {});
        benchmark::DoNotOptimize(b.group->numChildren());
        b.group->removeAll();
    }
}
BENCHMARK(BM_StatusCardBuildArtKept)->Unit(benchmark::kMicrosecond);

}  // namespace
