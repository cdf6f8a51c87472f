#pragma once

// The battle screen with units that can be struck: a gauge that takes points, skills by kind,
// characters found by what their record holds, and counts of what is left in the layers.

#include <functional>
#include <string>

#include "battle/mode_game_fixture.h"
#include "rules/chara_data.h"
#include "rules/skill_data.h"

namespace game::testing {

class StrikeFixture : public ModeGameFixture {
  public:
    explicit StrikeFixture(QuestType questtype = QuestType::normal, int rows = 14) {
        openMap(rows);
        view->state().questtype = questtype;
        view->state().area = 5;
        view->state().stage = 2;
    }

    // A unit with a gauge that takes points (special 1, 100 points needed).
    UnitPtr unit(UnitType type, int index, int col, int row, double hp = 100, int atb = 0) {
        UnitPtr u = put(type, index, col, row, hp);
        u->atb = atb;
        u->special = 1;
        u->spMax = 100;
        u->white = u->newRect(0, 0, 51, 51);
        u->white->isVisible = false;
        return u;
    }
    UnitPtr boss(int index, int col, int row, double hp = 100) {
        auto u = std::make_shared<BattleUnit>(&fixture.p().stage());
        view->layers().charaGroup->insert(u);
        u->type = UnitType::boss;
        u->index = index;
        u->hp = u->maxhp = hp;
        u->img = u->newRect(0, 0, 90, 90);
        const MapCell* c = view->cell(col, row);
        u->x = c->x + kGrid / 2;
        u->y = c->y - kGrid / 2;
        view->bossMapFunc("set", col, row, u);
        view->state().enemyData[index] = u;
        return u;
    }

    static int skillOf(const std::string& kind) { return getSkillData(kind).ids.front(); }
    // The first character whose record answers yes.
    static int charaWhere(const std::function<bool(const CharaRecord&)>& yes) {
        for (int no = 1; no < 2000; ++no)
            if (const CharaRecord c = lookupCharaData(no); !c.name.empty() && yes(c)) return no;
        return 0;
    }

    // Spread draws of 100 (the damage stands as it is) unless the test scripts its own.
    void plainSpread(int strikes = 20) { scriptDraws(std::vector<long long>(strikes, 100)); }

    // Numbers in the effect layer (each is a group of digit images).
    int numbers() const {
        int n = 0;
        for (const auto& c : view->layers().effectGroup->children())
            if (c->kind() == platform::DisplayKind::Group) ++n;
        return n;
    }
};

}  // namespace game::testing
