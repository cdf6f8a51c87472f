#pragma once

// A battle field built headless: the game, its script registry and range files, and the
// screen with its layers, plus bare units placed straight onto cells.

#include <memory>
#include <string>

#include "core/game_fixture.h"
#include "core/script_registry.h"
#include "rules/range_patterns.h"
#include "rules/script_catalogue.h"
#include "screens/battle/battle_screen.h"

namespace game::testing {

class BattleFixture {
  public:
    BattleFixture() : rangeFiles(fixture.game().files), view(fixture.game(), scripts, rangeFiles) {
        view.buildField();
    }

    // An open map of the given number of rows.
    void openMap(int rows) {
        std::string text;
        for (int r = 0; r < rows; ++r) text += "000000\n";
        loadMap(text);
    }
    void loadMap(const std::string& text) {
        view.state().stageParams.map = text;
        view.map().stageSetting();
    }

    // A unit with nothing but its identity and hit points, standing on the cell.
    UnitPtr put(UnitType type, int index, int col, int row, double hp = 10) {
        auto u = std::make_shared<BattleUnit>(&fixture.p().stage());
        view.layers().charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->hp = u->maxhp = hp;
        MapCell* c = view.cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        return u;
    }
    // A boss whose lower-left cell is (col, row).
    UnitPtr putBoss(int index, int col, int row, double hp = 100) {
        auto u = std::make_shared<BattleUnit>(&fixture.p().stage());
        view.layers().charaGroup->insert(u);
        u->type = UnitType::boss;
        u->index = index;
        u->hp = u->maxhp = hp;
        const MapCell* c = view.cell(col, row);
        u->x = c->x + kGrid / 2;
        u->y = c->y - kGrid / 2;
        view.bossMapFunc("set", col, row, u);
        return u;
    }
    UnitPtr at(int col, int row) { return view.cell(col, row)->obj; }

    static UnitParams params(int no, int hp, int range = 0, int skill1 = 0, int skill2 = 0) {
        UnitParams p;
        p.no = no;
        p.lv = 10;
        p.hp = hp;
        p.attack = 30;
        p.speed = 7;
        p.range = range;
        p.skill1 = skill1;
        p.skill2 = skill2;
        return p;
    }

    GameFixture fixture;
    ScriptRegistry scripts = makeScriptRegistry();
    SkillRangeFiles rangeFiles;
    BattleScreen view;
};

}  // namespace game::testing
