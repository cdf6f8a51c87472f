#pragma once

// The field the attack-script tests share: one attacker of either side with a fixed attack and
// attribute, armed with a script's range, and opponents placed on cells as the attacker sees
// them (turned for an enemy), each remembered by its cell.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/action_scripts.h"
#include "rules/script_catalogue.h"
#include "screens/battle/script_contract.h"
#include "support/range_notation.h"
#include "support/script_harness.h"

namespace game::testing {

inline constexpr double kFrame = 1000.0 / 60;
// The attacker's cell unless a test names another.
inline constexpr int kCol = 3;
inline constexpr int kRow = 5;

struct AttackField {
    explicit AttackField(UnitType side, int atCol = kCol, int atRow = kRow)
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

    // The struck units' cells, in order.
    std::vector<Cell> struck(const ScriptRun& run) const {
        std::vector<Cell> out;
        for (const StrikeCall& s : run.strikes) out.push_back(cellOf(s.target));
        return out;
    }

    // For run's atFrame: fells the attacker once `ms` have passed, a party unit downed on its
    // cell, an enemy gone from the field.
    std::function<void(double)> fellAfter(double ms) {
        return [this, ms, felled = false](double t) mutable {
            if (felled || t < ms) return;
            felled = true;
            if (attacker->isParty())
                attacker->hp = 0;
            else
                h.view.removeFromField(attacker, "killed");
        };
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

// Done came once, at `ms` (up to two frames late).
inline void expectDoneOnceAt(const ScriptRun& run, double ms) {
    EXPECT_EQ(run.doneCalls, 1);
    ASSERT_TRUE(run.doneAtMs);
    EXPECT_GE(*run.doneAtMs, ms - 1e-6);
    EXPECT_LT(*run.doneAtMs, ms + 2 * kFrame);
}

// For both sides: `body` on a fresh field (of type F) armed with `no`, traced by `what`.
template <class F = AttackField, class Body>
void onBothSides(const std::string& what, int no, Body&& body) {
    for (const UnitType side : {UnitType::player, UnitType::enemy}) {
        SCOPED_TRACE(what + " " + to_string(side));
        F f(side);
        f.arm(no);
        body(f);
    }
}

// For both sides: armed with `no` and run with an opponent on each placed cell, the script is
// done once and strikes the `struck` cells, in order.
template <class F = AttackField>
void expectStrikesOnBothSides(const std::string& what, int no, const std::vector<Cell>& placed,
                              const std::vector<Cell>& struck) {
    onBothSides<F>(what, no, [&](F& f) {
        for (Cell cell : placed) ASSERT_TRUE(f.place(cell));
        const ScriptRun run = f.run(no);
        EXPECT_EQ(run.doneCalls, 1);
        EXPECT_EQ(f.struck(run), struck);
    });
}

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
