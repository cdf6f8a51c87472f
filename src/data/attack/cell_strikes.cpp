// Attacks that strike every opponent on the reached cells, or a fixed list of cells, at set
// moments of their animation, with no projectile (and the empty attack 0).
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

// Reaches no cell, so the battle never calls it; called all the same, it ends at once.
bool emptyAttack(BattleScreen&, BattleUnit&, ActionDone done) {
    done();
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.attack.0", emptyAttack},
};

}  // namespace

const ScriptFamilyTable& cellStrikeAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::CellStrikes, kFinished, kInstalls};
    return table;
}

}  // namespace game
