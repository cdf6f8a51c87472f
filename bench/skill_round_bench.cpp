// One round of strikes with every unit holding two skills: the party's step skills, then each
// party unit strikes the enemy in front of it and each enemy strikes back, all through damage
// resolution and its skill hooks. The field is rebuilt outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_bench_field.h"

namespace {

using namespace game;

RangeCells around(int reach) {
    RangeCells r;
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) r.set(dx, dy, true);
    return r;
}

struct Field : bench::BattleBenchField {
    Field() : BattleBenchField(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}}, 14) {}
    void build() {
        openMap(14);
        for (int col = 1; col <= kGridColumns; ++col) {
            // Party: a healer's step skill and a critical; enemies: a shield and a shared blow.
            skilled(game::UnitType::player, col, col, 11, 10, 55);
            skilled(game::UnitType::enemy, col, col, 10, 84, 65);
            skilled(game::UnitType::enemy, col + kGridColumns, col, 9, 84, 65);
        }
    }
    void skilled(game::UnitType type, int index, int col, int row, int s1, int s2) {
        UnitPtr u = put(type, index, col, row, 1e9);
        u->attack = 100;
        u->skill1 = s1;
        u->skill2 = s2;
        u->skillRange[1] = around(2);
        u->skillRange[2] = around(2);
    }
    void round() {
        view->skills().stepSkillFunc(game::UnitType::player);
        for (int col = 1; col <= kGridColumns; ++col) {
            const UnitPtr party = view->state().playerData[col];
            const UnitPtr foe = view->state().enemyData[col];
            view->damageFunc(foe, party, 100, 0, "avoid");
            view->damageFunc(party, foe, 100, 0, "avoid");
        }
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
