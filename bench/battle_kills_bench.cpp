// One frame of the battle, stepped and drawn, while ten kills present at once: numbers, smoke,
// shards, last words, unit drops and the shake. The kills are made outside the timing; the
// frame is taken a little into their presentations.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "rules/chara_data.h"
#include "screens/battle/mode_game.h"

namespace {

using namespace game;

// Holds an entered battle screen on an emptied map with one party unit as the attacker, and makes
// batches of kills on it. Members are destroyed in reverse order, so the platform outlives the
// game built on it.
struct Field {
    platform::Platform p;
    std::unique_ptr<Game> game;
    ModeGame* view = nullptr;
    UnitPtr attacker;
    int speaker = 0;

    Field() : p(config()) {
        game = std::make_unique<Game>(p, makeSetting());
        game->registerView<ModeGame>(views::mode_game);
        view = static_cast<ModeGame*>(game->view(views::mode_game));
        view->init(platform::Json{{"questtype", "normal"}, {"area", 5}, {"stage", 0}});
        p.stepFrames(200);
        // The post's own field is cleared after its 200 frames have run, then replaced by 14 rows
        // of six cells. put looks its cell up in this map, so the attacker is placed only
        // afterwards.
        std::string map;
        for (int r = 0; r < 14; ++r) map += "000000\n";
        view->layers().charaGroup->removeAll();
        view->state().playerData.clear();
        view->state().enemyData.clear();
        view->state().stageParams.map = map;
        view->map().stageSetting();
        view->state().questtype = game::QuestType::normal;
        attacker = put(game::UnitType::player, 1, 3, 13, 19);
        view->state().dropPar[1] = 100;
        // Stops at the lowest number whose record has last words; speaker stays 0 if none below
        // 2000 has any.
        for (int no = 1; no < 2000 && !speaker; ++no) {
            const CharaRecord c = lookupCharaData(no);
            if (c.deadWord && !c.deadWord->empty()) speaker = no;
        }
    }
    // Hands the unit to the drawing group, its cell and its side's table, where it replaces an
    // earlier unit of the same index.
    UnitPtr put(game::UnitType type, int index, int col, int row, int no) {
        auto u = std::make_shared<BattleUnit>(&p.stage());
        view->layers().charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->no = no;
        u->dataNo = 1;
        u->hp = u->maxhp = 100;
        u->img = u->newRect(0, 0, 40, 40);
        u->white = u->newRect(0, 0, 51, 51);
        u->white->isVisible = false;
        MapCell* c = view->cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        (type == game::UnitType::player ? view->state().playerData : view->state().enemyData)[index] = u;
        return u;
    }
    // Ten enemies fall at once; half of them speak last words.
    void tenKills() {
        view->state().getUnit.clear();
        for (int i = 0; i < 10; ++i) {
            // With six columns, i = 7 lands on column 2, row 6, and being odd it takes the
            // speaker's number. Each batch reuses indexes 1 to 10.
            auto u = put(game::UnitType::enemy, i + 1, i % kGridColumns + 1, 4 + i / kGridColumns * 2,
                         i % 2 ? speaker : 19);
            // The 500 is five times the hp that put gives.
            view->damageFunc(u, attacker, 500, 0, "noavoid");
        }
        p.stepFrames(6);
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

void BM_FrameWithTenKills(benchmark::State& state) {
    Field f;
    platform::OffscreenRenderer out(f.p.fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    f.tenKills();
    out.draw(f.p.stage());  // warm the caches
    for (auto _ : state) {
        state.PauseTiming();
        // Two seconds at 60 frames a second, so that effects of successive batches don't pile up
        // in the measured frame.
        f.p.stepFrames(120);  // the last presentations run out
        f.tenKills();
        state.ResumeTiming();
        f.p.stepFrame();
        out.draw(f.p.stage());
        benchmark::DoNotOptimize(out.surface());
    }
}
BENCHMARK(BM_FrameWithTenKills)->Unit(benchmark::kMillisecond);

}  // namespace
