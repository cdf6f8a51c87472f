// The enemy leap search at its worst: the 60 cells of the window above the bottom line, each
// with a full range scan, on a window whose every cell holds a party unit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/local_files.h"
#include "platform/platform.h"
#include "rules/range_patterns.h"
#include "core/script_registry.h"
#include "rules/script_catalogue.h"
#include "screens/battle/battle_screen.h"

namespace {

using namespace game;

// Builds a battle screen directly, without entering it through the game's views, and fills its
// window with party units for one enemy to search. The screen is constructed from the game, the
// scripts and the range files, so it is declared after them and destroyed before them.
struct Field {
    platform::Platform p;
    std::unique_ptr<Game> game;
    ScriptRegistry scripts = makeScriptRegistry();
    std::unique_ptr<SkillRangeFiles> rangeFiles;
    std::unique_ptr<BattleScreen> view;
    UnitPtr leaper;

    Field() : p(config()) {
        game = std::make_unique<Game>(p, makeSetting());
        rangeFiles = std::make_unique<SkillRangeFiles>(game->files);
        view = std::make_unique<BattleScreen>(*game, scripts, *rangeFiles);
        view->buildField();
        std::string map;
        for (int r = 0; r < 30; ++r) map += "000000\n";
        view->state().stageParams.map = map;
        view->map().stageSetting();
        int index = 0;
        // Both ends are included, so this fills one row more than the search starts from: with ten
        // rows searched and six columns, 66 units stand on 11 rows. The bottom line itself is
        // filled because ranges can reach down to it.
        for (int row = view->state().bottomLine - kWindowDepth; row <= view->state().bottomLine; ++row) {
            for (int col = 1; col <= kGridColumns; ++col) {
                auto u = std::make_shared<BattleUnit>(&p.stage());
                view->layers().charaGroup->insert(u);
                u->type = game::UnitType::player;
                u->index = ++index;
                u->hp = 10;
                MapCell* c = view->cell(col, row);
                u->x = c->x;
                u->y = c->y;
                c->obj = u;
            }
        }
        // The leaper stands on no cell and in no drawing group; it only carries the range, with
        // every offset set, and the search is told the cell separately.
        leaper = std::make_shared<BattleUnit>(&p.stage());
        leaper->type = game::UnitType::enemy;
        for (int dx = RangeCells::kMinX; dx <= RangeCells::kMaxX; ++dx)
            for (int dy = RangeCells::kMinY; dy <= RangeCells::kMaxY; ++dy)
                leaper->range.set(dx, dy, true);
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

void BM_LeapSearchFullWindow(benchmark::State& state) {
    Field f;
    UnitList found;
    // Clearing keeps the reserved storage, so up to 128 finds per cell cost no allocation inside
    // the timing.
    found.reserve(128);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int col = 1; col <= kGridColumns; ++col) {
            for (int row = f.view->state().bottomLine - kWindowDepth; row <= f.view->state().bottomLine - 1;
                 ++row) {
                if (!f.view->gridCheck(col, row)) continue;
                found.clear();
                f.view->targets().enemyRangeFunc(col, row, *f.leaper, found);
                total += found.size();
            }
        }
        // The summed count is kept observable so that the compiler can't drop the scans as unused
        // work.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LeapSearchFullWindow);

}  // namespace
