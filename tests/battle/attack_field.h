#pragma once

// The field the attack-script tests share: one attacker of either side with a fixed attack and
// attribute, armed with a script's range, and opponents placed on cells as the attacker sees
// them (turned for an enemy), each remembered by its cell.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "data/action_scripts.h"
#include "rules/script_catalogue.h"
#include "screens/battle/script_contract.h"
#include "support/range_notation.h"
#include "support/script_harness.h"

namespace game::testing {

struct AttackField {
    AttackField(UnitType side, int atCol, int atRow)
        : sign(sideSign(side)), col(atCol), row(atRow) {
        installActionScripts(h.scripts);
        attacker = h.put(side, 1, col, row);
        attacker->attack = 30.4;
        attacker->atb = 2;
    }

    void arm(int no) { attacker->range = makeRange(h.scripts, attacker->type, no).cells; }

    // A unit on the cell (an opponent unless a type is given), or nothing off the grid.
    UnitPtr place(Cell c, std::optional<UnitType> type = std::nullopt) {
        const int x = col + sign * c.x, y = row + sign * c.y;
        if (!h.view.gridCheck(x, y)) return nullptr;
        const UnitType t = type ? *type : attacker->isParty() ? UnitType::enemy : UnitType::player;
        UnitPtr u = h.put(t, next++, x, y, 1e6);
        at[u.get()] = c;
        return u;
    }
    // An opponent on the first reached cell that lies on the grid; `cells` gets its distance.
    UnitPtr placeInReach(const char* reach, double* cells = nullptr) {
        for (Cell c : parseNotation(reach)) {
            if (UnitPtr u = place(c)) {
                if (cells) *cells = std::hypot(c.x, c.y);
                return u;
            }
        }
        return nullptr;
    }
    // The cell a placed unit stands on as the attacker sees it; (99, 99) for any other unit.
    Cell cellOf(const UnitPtr& u) const {
        const auto it = at.find(u.get());
        return it == at.end() ? Cell{99, 99} : it->second;
    }

    ScriptRun run(int no, const std::function<void(double)>& atFrame = nullptr,
                  double settleMs = 1000) {
        return h.run(h.scripts, attackModuleOf(attacker->type, no), *attacker, 10000, settleMs,
                     atFrame);
    }

    ScriptHarness h;
    int sign;
    int col;
    int row;
    UnitPtr attacker;
    int next = 10;
    std::map<const BattleUnit*, Cell> at;
};

// Every member's module carries the range pattern the catalogue gives it.
template <class Members>
void expectCataloguePatterns(const Members& members) {
    ScriptHarness h;
    installActionScripts(h.scripts);
    for (const auto& m : members) {
        const ActionScript* s = h.scripts.find(attackModuleOf(UnitType::player, m.no));
        ASSERT_TRUE(s && s->range && s->func) << m.no;
        EXPECT_EQ(readPattern(*s->range, false), parseNotation(m.reach)) << m.no;
    }
}

}  // namespace game::testing
