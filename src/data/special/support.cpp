// Specials that heal, support, revive or inflict status effects.
#include <array>
#include <memory>
#include <utility>

#include "core/game.h"
#include "data/script_families.h"
#include "rules/special_data.h"
#include "screens/battle/battle_screen.h"

namespace game {

namespace {

// Not every member has its body yet.
constexpr bool kFinished = false;

// done, the first time only: a revive's answer and a fallback must not both count.
ActionDone once(ActionDone done) {
    return [called = std::make_shared<bool>(false), done = std::move(done)] {
        if (*called) return;
        *called = true;
        if (done) done();
    };
}

// An enemy's revive: done when enemyRevive reports, or after 500 ms when nobody can come back.
// False for a party unit, which revives its allies itself.
bool enemyRevives(BattleScreen& g, const BattleUnit& u, const char* which, double power,
                  const ActionDone& finish) {
    if (u.isParty()) return false;
    if (!g.enemyRevive(which, power, finish)) g.visit().delay(500, finish);
    return true;
}

bool downed(const UnitPtr& u) {
    return u && u->exists() && u->hp <= 0;
}

// The first downed ally looked for from the first or the last (a coin flip) comes back.
bool reviveOneSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const ActionDone finish = once(std::move(done));
    const double power = getSpecialData(u.special).power;
    if (enemyRevives(g, u, "first", power, finish)) return true;
    const UnitList fellows = g.fellowAll(u);
    const bool fromFirst = g.scriptDrawIn(0, 1) == 0;
    UnitPtr chosen;
    for (std::size_t i = 0; i < fellows.size() && !chosen; ++i) {
        const UnitPtr& f = fromFirst ? fellows[i] : fellows[fellows.size() - 1 - i];
        if (downed(f)) chosen = f;
    }
    if (chosen)
        g.reviveFunc(chosen, power, finish);
    else
        g.visit().delay(500, finish);
    return true;
}

// Every downed ally comes back.
bool reviveAllSpecial(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const ActionDone finish = once(std::move(done));
    const double power = getSpecialData(u.special).power;
    if (enemyRevives(g, u, "all", power, finish)) return true;
    bool any = false;
    for (const UnitPtr& f : g.fellowAll(u)) {
        if (!downed(f)) continue;
        any = true;
        g.reviveFunc(f, power);
    }
    g.visit().delay(any ? 2000 : 500, finish);
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.special.6", reviveOneSpecial},
    ScriptInstall{"data.special.7", reviveAllSpecial},
};

}  // namespace

const ScriptFamilyTable& supportSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::SupportSpecials, kFinished, kInstalls};
    return table;
}

}  // namespace game
