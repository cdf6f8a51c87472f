// One frame, stepped and drawn, while the heaviest aimed and fixed-direction attack scripts
// play on a full field with their downloaded art: a leaf charged shot in flight with its
// particles every 25 ms, and the tornado volley with its leaves and three particle shots.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "battle_bench_field.h"
#include "core/fade.h"
#include "data/action_scripts.h"
#include "platform/files.h"
#include "platform/render.h"

namespace {

using namespace game;

struct Field : bench::BattleBenchField {
    Field()
        : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 14) {
        // The art the title's download leaves in the documents folder.
        std::error_code ec;
        std::filesystem::copy(
            std::filesystem::path(GAME_RES_DIR).parent_path() / "assets" / "image",
            p.files().root(platform::BaseDir::Documents) / "image",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
            ec);
        game->gm().fade().setFade(0, 0, 1);  // no scene change's white over the field
        view->clearCheck = [] { return false; };
        installActionScripts(game->scripts);
        const int bottom = view->bottomLine;
        for (int slot = 1; slot <= 6; ++slot) put("player", slot, slot, bottom - 2, 1e12);
        // Three full rows of enemies, the nearest three rows ahead of the party.
        int index = 1;
        for (int row = bottom - 5; row >= bottom - 7; --row)
            for (int col = 1; col <= kGridColumns; ++col) put("enemy", index++, col, row, 1e12);
        for (const Placed& pl : placed) pl.unit->attack = 1;
    }
};

// attackNo 0: the field alone, for comparison.
void frameDuring(benchmark::State& state, int attackNo, int atMs) {
    Field f;
    const ActionScript* script = f.game->scripts.find("data.attack." + std::to_string(attackNo));
    if (attackNo != 0 && (!script || !script->func)) {
        state.SkipWithError("the script has no body in this build");
        return;
    }
    platform::OffscreenRenderer out(f.p.fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BattleUnit& actor = *f.view->playerData[3];
    if (attackNo != 0) actor.range = makeRange(f.game->scripts, actor.type, attackNo).cells;
    out.draw(f.p.stage());  // warm the caches
    std::size_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(300);  // the last run's fades and particles run out
        f.putBack();
        if (attackNo != 0) script->func(*f.view, actor, [] {});
        f.p.stepFrames(atMs * 60 / 1000);
        drawn = f.view->effectGroup->numChildren() + actor.numChildren();
        state.ResumeTiming();
        f.p.stepFrame();
        out.draw(f.p.stage());
        benchmark::DoNotOptimize(out.surface());
    }
    state.counters["sprites"] = static_cast<double>(drawn);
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
