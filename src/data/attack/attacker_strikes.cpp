// Direct hits in which the attacker itself moves to strike.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& attackerStrikeAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::AttackerStrikes, kFinished, kInstalls};
    return table;
}

}  // namespace game
