#pragma once

// Fields for timing frames of action scripts: one ready for scripts, and a full one with six
// party units and three full rows of enemies ahead of them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "battle_bench_field.h"
#include "core/fade.h"
#include "data/action_scripts.h"
#include "platform/files.h"
#include "platform/render.h"

namespace bench {

// An arena field of 14 rows ready for scripts: the art the title's download leaves in the
// documents folder, no scene change's white over the field, no clear, every script's body.
struct ScriptField : BattleBenchField {
    ScriptField()
        : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 14) {
        std::error_code ec;
        std::filesystem::copy(
            std::filesystem::path(GAME_RES_DIR).parent_path() / "assets" / "image",
            p.files().root(platform::BaseDir::Documents) / "image",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
            ec);
        game->gm().fade().setFade(0, 0, 1);
        outcome->noVictory = true;
        game::installActionScripts(game->scripts);
    }
};

struct ScriptFrameField : ScriptField {
    ScriptFrameField() {
        const int bottom = view->state().bottomLine;
        for (int slot = 1; slot <= 6; ++slot) put(game::UnitType::player, slot, slot, bottom - 2, 1e12);
        // Three full rows of enemies, the nearest three rows ahead of the party.
        int index = 1;
        for (int row = bottom - 5; row >= bottom - 7; --row)
            for (int col = 1; col <= game::kGridColumns; ++col)
                put(game::UnitType::enemy, index++, col, row, 1e12);
        for (const Placed& pl : placed) pl.unit->attack = 1;
    }

    // Times one frame, stepped and drawn, atMs after `start` set the script going (nothing
    // started: the field alone). The "sprites" counter tells what the effect layers held.
    void timeFrameDuring(benchmark::State& state, const std::function<void()>& start, int atMs) {
        platform::OffscreenRenderer out(p.fonts(), 320, 480);
        if (!out.ok()) {
            state.SkipWithError("no software renderer");
            return;
        }
        out.draw(p.stage());  // warm the caches
        std::size_t drawn = 0;
        for (auto _ : state) {
            state.PauseTiming();
            p.stepFrames(400);  // the last run's fades, arrows and particles run out
            putBack();
            if (start) start();
            p.stepFrames(atMs * 60 / 1000);
            drawn = view->layers().effectGroup->numChildren() + view->layers().frontEffectGroup->numChildren();
            for (const Placed& pl : placed) drawn += pl.unit->numChildren();
            state.ResumeTiming();
            p.stepFrame();
            out.draw(p.stage());
            benchmark::DoNotOptimize(out.surface());
        }
        state.counters["sprites"] = static_cast<double>(drawn);
    }
};

}  // namespace bench
