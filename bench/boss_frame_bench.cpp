// One frame, stepped and drawn, in the heaviest moments of the boss fight: the flash cut-in of
// a special, and the fullest ring volley of a boss (all twenty shots in flight).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_bench_field.h"
#include "core/fade.h"
#include "core/scene_manager.h"
#include "data/action_scripts.h"
#include "platform/render.h"
#include "rules/script_catalogue.h"

namespace {

using namespace game;

constexpr int kFlashChara = 9;  // rarity 4: below level 50 its cut-in is the flash
constexpr int kReviveOne = 6;   // a special whose script has its body

struct Field : bench::BattleBenchField {
    Field()
        : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 14) {
        // Entered without a scene change: the change's white is cleared so the field is drawn.
        game->gm().fade().setFade(0, 0, 1);
        installActionScripts(game->scripts);
        outcome->noVictory = true;
        const int bottom = view->state().bottomLine;
        for (int slot = 1; slot <= 5; ++slot)
            put(game::UnitType::player, slot, slot, bottom - 1, 1e12);
    }
};

// Times one frame stepped and drawn atMs into what start() began; the field is given
// settleFrames to come back to rest between runs, outside the timing.
template <class Start>
void timeFrame(benchmark::State& state, Field& f, double atMs, int settleFrames, Start start) {
    platform::OffscreenRenderer out(f.p.fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    out.draw(f.p.stage());  // warm the caches
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(settleFrames);
        f.putBack();
        if (!start()) {
            state.SkipWithError("nothing to start in this build");
            return;
        }
        f.p.stepFrames(static_cast<int>(atMs * 60 / 1000));
        state.ResumeTiming();
        f.p.stepFrame();
        out.draw(f.p.stage());
        benchmark::DoNotOptimize(out.surface());
    }
}

void BM_FrameDuringFlashCutIn(benchmark::State& state) {
    Field f;
    const UnitPtr& unit = f.view->state().playerData[1];
    unit->no = kFlashChara;
    unit->lv = 49;
    unit->special = kReviveOne;
    unit->spMax = 10;
    timeFrame(state, f, 1000, 400, [&] {
        unit->sp = unit->spMax;
        f.view->state().phase = BattlePhase::event;
        f.view->specials().specialAttack(unit, nullptr);
        return true;
    });
}
BENCHMARK(BM_FrameDuringFlashCutIn)->Unit(benchmark::kMillisecond);

// A boss of the given module on rows 3 and 4, the party on the bottom row; every draw of the
// attack gives its lowest value (for a ring: every point fires).
void timeBossAttackFrame(benchmark::State& state, int module, double atMs) {
    Field f;
    f.view->services().scriptDraw = [](long long lo, long long) { return lo; };
    const ActionScript* script = f.game->scripts.find(bossAttackModuleName(module));
    if (!script || !script->func) {
        state.SkipWithError("the boss attack has no body in this build");
        return;
    }
    auto boss = f.put(game::UnitType::boss, 1, 3, 4, 1e12);
    f.view->cell(3, 4)->obj = nullptr;
    const MapCell* c = f.view->cell(3, 4);
    boss->x = c->x + kGrid / 2.0;
    boss->y = c->y - kGrid / 2.0;
    f.view->bossMapFunc("set", 3, 4, boss);
    f.placed.pop_back();  // put back by its body, not as a unit of one cell
    timeFrame(state, f, atMs, 600, [&] {
        f.view->bossMapFunc("set", 3, 4, boss);
        return script->func(*f.view, *boss, [] {});
    });
}

// Module 7: the self-heal, then all twenty ring shots in flight.
void BM_FrameDuringFullRingVolley(benchmark::State& state) {
    timeBossAttackFrame(state, 7, 200);
}
BENCHMARK(BM_FrameDuringFullRingVolley)->Unit(benchmark::kMillisecond);

}  // namespace
