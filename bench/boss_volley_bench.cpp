// One frame, stepped and drawn, while a boss's fourteen trailed shots fly (the volley before
// its blink) over a full boss field: six party units, ten enemies and the boss's body.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_bench_field.h"
#include "core/fade.h"
#include "core/scene_manager.h"
#include "data/action_scripts.h"
#include "platform/render.h"

namespace {

using namespace game;

constexpr int kModule = 13;
// The shots appear over 1000 ms, then fly; 140 ms into the flight all fourteen still fly (the
// nearest ends after 160 ms), each with its first trail copies.
constexpr int kFrameAtMs = 1140;
constexpr CellPos kAnchor{3, 4};

struct Field : bench::BattleBenchField {
    UnitPtr boss;

    Field() : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 9) {
        outcome->noVictory = true;
        for (int slot = 1; slot <= 6; ++slot) put(game::UnitType::player, slot, slot, 7, 1e12);
        for (int i = 0; i < 10; ++i) put(game::UnitType::enemy, i + 1, i % kGridColumns + 1, 1 + i / 6 * 5, 1e12);
        boss = std::make_shared<BattleUnit>(&p.stage());
        view->layers().charaGroup->insert(boss);
        boss->type = game::UnitType::boss;
        boss->index = 50;
        boss->hp = boss->maxhp = 1e12;
        boss->attack = 1;
        boss->img = boss->newRect(0, 0, 90, 90);
        view->state().enemyData[50] = boss;
    }
    // Everyone back on their cells, the boss on its body.
    void reset() {
        putBack();
        const MapCell* c = view->cell(kAnchor.col, kAnchor.row);
        boss->x = c->x + kGrid / 2;
        boss->y = c->y - kGrid / 2;
        boss->alpha = 1;
        view->bossMapFunc("set", kAnchor.col, kAnchor.row, boss);
        view->recordedStrikes.clear();
    }
};

void BM_FrameDuringTrailedBossVolley(benchmark::State& state) {
    Field f;
    // Entered without a scene change: the change's white is cleared so the field is drawn.
    f.game->gm().fade().setFade(0, 0, 1);
    installActionScripts(f.game->scripts);
    const ActionScript* script = f.game->scripts.find("data.bossattack." + std::to_string(kModule));
    if (!script || !script->func) {
        state.SkipWithError("the boss attack has no body in this build");
        return;
    }
    platform::OffscreenRenderer out(f.p.fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    out.draw(f.p.stage());  // warm the caches
    int objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(300);  // the last run's volley, blink and numbers run out
        f.reset();
        script->func(*f.view, *f.boss, [] {});
        f.p.stepFrames(kFrameAtMs * 60 / 1000);
        objects = f.boss->numChildren();
        state.ResumeTiming();
        f.p.stepFrame();
        out.draw(f.p.stage());
        benchmark::DoNotOptimize(out.surface());
    }
    state.counters["bossChildren"] = objects;
}
BENCHMARK(BM_FrameDuringTrailedBossVolley)->Unit(benchmark::kMillisecond);

}  // namespace
