// One round of strikes with every unit holding two skills: the party's step skills, then each
// party unit strikes the enemy in front of it and each enemy strikes back, all through damage
// resolution and its skill hooks. The field is rebuilt outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "screens/battle/mode_game.h"

namespace {

using namespace game;

RangeCells around(int reach) {
    RangeCells r;
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) r.set(dx, dy, true);
    return r;
}

struct Field {
    platform::Platform p;
    std::unique_ptr<Game> game;
    ModeGame* view = nullptr;

    Field() : p(config()) {
        game = std::make_unique<Game>(p, makeSetting());
        game->registerView<ModeGame>(views::mode_game);
        view = static_cast<ModeGame*>(game->view(views::mode_game));
        view->init(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}});
        p.stepFrames(200);
    }
    void build() {
        std::string map;
        for (int r = 0; r < 14; ++r) map += "000000\n";
        view->charaGroup->removeAll();
        view->playerData.clear();
        view->enemyData.clear();
        view->itemData.clear();
        view->stageParams.map = map;
        view->stageSetting();
        for (int col = 1; col <= kGridColumns; ++col) {
            // Party: a healer's step skill and a critical; enemies: a shield and a shared blow.
            put("player", col, col, 11, 10, 55);
            put("enemy", col, col, 10, 84, 65);
            put("enemy", col + kGridColumns, col, 9, 84, 65);
        }
    }
    void put(const std::string& type, int index, int col, int row, int s1, int s2) {
        auto u = std::make_shared<BattleUnit>(&p.stage());
        view->charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->hp = u->maxhp = 1e9;
        u->attack = 100;
        u->img = u->newRect(0, 0, 40, 40);
        u->skill1 = s1;
        u->skill2 = s2;
        u->skillRange[1] = around(2);
        u->skillRange[2] = around(2);
        MapCell* c = view->cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        (type == "player" ? view->playerData : view->enemyData)[index] = u;
    }
    void round() {
        view->stepSkillFunc("player");
        for (int col = 1; col <= kGridColumns; ++col) {
            const UnitPtr party = view->playerData[col];
            const UnitPtr foe = view->enemyData[col];
            view->damageFunc(foe, party, 100, 0, "avoid");
            view->damageFunc(party, foe, 100, 0, "avoid");
        }
    }
    static platform::PlatformConfig config() {
        platform::PlatformConfig c;
        c.resourceDir = GAME_RES_DIR;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        return c;
    }
};

void BM_StrikeRoundWithTwoSkillsEach(benchmark::State& state) {
    Field f;
    for (auto _ : state) {
        state.PauseTiming();
        f.p.stepFrames(90);  // the last round's presentations run out
        f.build();
        state.ResumeTiming();
        f.round();
    }
}
BENCHMARK(BM_StrikeRoundWithTwoSkillsEach)->Unit(benchmark::kMicrosecond);

}  // namespace
