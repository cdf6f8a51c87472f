// One enemies' move on a full window (15 enemies, some of them leapers) and one group move of
// the party, the planning and the start of the slides only: the frames that play the slides and
// the rest of the turn run outside the timing, and the field is put back before each round.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "screens/battle/mode_game.h"

namespace {

using namespace game;

constexpr int kFrontLineSkill = 1;
constexpr int kHealSkill = 2;

struct Placed {
    UnitPtr unit;
    CellPos cell;
};

struct Field {
    platform::Platform p;
    std::unique_ptr<Game> game;
    ModeGame* view = nullptr;
    std::vector<Placed> placed;

    Field() : p(config()) {
        game = std::make_unique<Game>(p, makeSetting());
        game->registerView<ModeGame>(views::mode_game);
        view = static_cast<ModeGame*>(game->view(views::mode_game));
        view->init(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}});
        p.stepFrames(200);
        std::string map;
        for (int r = 0; r < 30; ++r) map += "000000\n";
        view->charaGroup->removeAll();
        view->playerData.clear();
        view->enemyData.clear();
        view->stageParams.map = map;
        view->stageSetting();
        const int bottom = view->bottomLine;
        for (int i = 0; i < 15; ++i) {
            const int col = i % kGridColumns + 1;
            const int row = bottom - 10 + (i / kGridColumns) * 2;
            auto u = put("enemy", i + 1, col, row);
            u->range.set(0, 1, true);
            u->range.set(0, 2, true);
            if (i % 4 == 0) u->skill1 = kFrontLineSkill;
            if (i % 5 == 1) {
                u->skill1 = kHealSkill;
                u->skillRange[1] = RangeCells{};
                u->skillRange[1]->set(0, -1, true);
            }
        }
        for (int slot = 1; slot <= 5; ++slot) put("player", slot, slot, bottom - 2);
    }
    UnitPtr put(const std::string& type, int index, int col, int row) {
        auto u = std::make_shared<BattleUnit>(&p.stage());
        view->charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->hp = u->maxhp = 100;
        u->img = u->newRect(0, 0, 40, 40);
        MapCell* c = view->cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        (type == "player" ? view->playerData : view->enemyData)[index] = u;
        placed.push_back({u, {col, row}});
        return u;
    }
    // Lets the turn run out and puts every unit back on its cell.
    void reset() {
        p.stepFrames(60);
        for (int col = 1; col <= kGridColumns; ++col)
            for (int row = 1; row <= view->rows(); ++row) view->cell(col, row)->obj = nullptr;
        for (const Placed& pl : placed) {
            MapCell* c = view->cell(pl.cell);
            pl.unit->x = c->x;
            pl.unit->y = c->y;
            c->obj = pl.unit;
        }
        view->phase = "stay";
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

void BM_EnemyMoveFullWindow(benchmark::State& state) {
    Field f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.view->phase = "enemyMove";
        state.ResumeTiming();
        f.view->enemyMove();
    }
}
BENCHMARK(BM_EnemyMoveFullWindow)->Unit(benchmark::kMicrosecond);

void BM_GroupMove(benchmark::State& state) {
    Field f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        f.view->allMove("left");
    }
}
BENCHMARK(BM_GroupMove)->Unit(benchmark::kMicrosecond);

}  // namespace
