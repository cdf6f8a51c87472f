// One whole turn's logic headless: a group move of six party units, the enemies' move of ten
// enemies, and the attack phase in which every unit with an opponent in range attacks, up to
// the next input phase. Rendering is off; the frames the turn's waits take are stepped inside
// the timing, since they are the turn's logic too. And one frame, stepped and drawn, while the
// heaviest script of the whole-range family plays on that full field.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "battle_bench_field.h"
#include "core/fade.h"
#include "core/scene_manager.h"
#include "data/action_scripts.h"
#include "platform/render.h"

namespace {

using namespace game;

constexpr int kAttackNo = 1;

struct Field : bench::BattleBenchField {
    Field() : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 14) {
        const std::string module = "data.attack." + std::to_string(kAttackNo);
        // Where the family has no body, a stand-in that strikes every opponent in range.
        const ActionScript* s = game->scripts.find(module);
        if (!s || !s->func) {
            game->scripts.add(module, std::nullopt);
            game->scripts.setFunc(module, [](BattleScreen& v, BattleUnit& u, ActionDone done) {
                auto self = std::static_pointer_cast<BattleUnit>(u.shared_from_this());
                v.visit().delay(100, [&v, self] {
                    for (const UnitPtr& t : v.targets().checkAttackRange(*self))
                        v.damageSendFunc(self, t, "avoid");
                });
                v.visit().delay(200, done);
                return true;
            });
        }
        // The field's enemies are placed by hand, so the counts a victory reads stay at 0:
        // the turn is measured up to the next input, never into a victory.
        outcome->noVictory = true;
        const int bottom = view->state().bottomLine;
        UnitParams params;
        params.range = kAttackNo;
        for (int slot = 1; slot <= 6; ++slot) {
            auto u = fighter(game::UnitType::player, slot, slot, bottom - 2, 8 + slot % 3);
            u->range.set(0, -1, true);
            u->range.set(0, -2, true);
            view->state().playerChara[static_cast<std::size_t>(slot)] = params;
        }
        view->state().enemyChara[1] = params;
        for (int i = 0; i < 10; ++i) {
            auto u = fighter(game::UnitType::enemy, i + 1, i % kGridColumns + 1,
                             bottom - 4 - (i / kGridColumns) * 2, 5 + i % 4);
            u->dataNo = 1;
            u->range.set(0, 1, true);
            u->range.set(0, 2, true);
        }
    }
    UnitPtr fighter(game::UnitType type, int index, int col, int row, int speed) {
        UnitPtr u = put(type, index, col, row, 1e12);
        u->attack = 1;
        u->speed = speed;
        return u;
    }
    void reset() {
        putBack();
        view->recordedStrikes.clear();
        // A bonus or state of the last turn must not carry into the next.
        for (const auto* side : {&view->state().playerData, &view->state().enemyData})
            for (const auto& [i, u] : *side) u->abnormality = {};
    }
};

// Times turns from a group move to the next input phase; the field is set back outside the
// timing.
void timeTurns(benchmark::State& state, Field& f) {
    int frames = 0;
    std::size_t strikes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        f.view->party().allMove("foot");
        int n = 0;
        do {
            f.p.stepFrames(1);
            ++n;
        } while (f.view->state().phase != BattlePhase::stay && n < 2000);
        frames = n;
        strikes = f.view->recordedStrikes.size();
    }
    state.counters["frames"] = frames;
    state.counters["strikes"] = static_cast<double>(strikes);
}

void BM_WholeTurn(benchmark::State& state) {
    Field f;
    timeTurns(state, f);
}
BENCHMARK(BM_WholeTurn)->Unit(benchmark::kMicrosecond);

// The same turn with every unit holding two skills within reach of its fellows and foes: the
// party a step heal and an attack bonus before its attack, the enemies a dodge and a push on
// hit. The field's hp is never low, so the heal is looked for but finds nobody to mend.
void BM_WholeTurnTwoSkillsEach(benchmark::State& state) {
    Field f;
    RangeCells around;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) around.set(dx, dy, true);
    const auto give = [&](const std::map<int, UnitPtr>& side, int s1, int s2) {
        for (const auto& [i, u] : side) {
            u->skill1 = s1;
            u->skill2 = s2;
            u->skillRange[1] = around;
            u->skillRange[2] = around;
        }
    };
    give(f.view->state().playerData, 10, 47);  // heal at 0.5, attack bonus of 50% for two turns
    give(f.view->state().enemyData, 40, 30);   // dodge at 60, side push at 50
    timeTurns(state, f);
}
BENCHMARK(BM_WholeTurnTwoSkillsEach)->Unit(benchmark::kMicrosecond);

constexpr int kHeaviestNo = 67;
constexpr int kFrameAtMs = 300;

void BM_FrameDuringHeaviestScript(benchmark::State& state) {
    Field f;
    // The screen was entered without a scene change, so the change's white still lies over it:
    // cleared as the change's fade-in ends, so that the field itself is drawn.
    f.game->gm().fade().setFade(0, 0, 1);
    // The game's own attack scripts, as the app installs them.
    installActionScripts(f.game->scripts);
    const ActionScript* script = f.game->scripts.find("data.attack." + std::to_string(kHeaviestNo));
    if (!script || !script->func) {
        state.SkipWithError("the script has no body in this build");
        return;
    }
    platform::OffscreenRenderer out(f.p.fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BattleUnit& actor = *f.view->state().playerData[1];
    out.draw(f.p.stage());  // warm the caches
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(300);  // the last run's fades run out
        f.reset();
        script->func(*f.view, actor, [] {});
        f.p.stepFrames(kFrameAtMs * 60 / 1000);
        state.ResumeTiming();
        f.p.stepFrame();
        out.draw(f.p.stage());
        benchmark::DoNotOptimize(out.surface());
    }
}
BENCHMARK(BM_FrameDuringHeaviestScript)->Unit(benchmark::kMillisecond);

}  // namespace
