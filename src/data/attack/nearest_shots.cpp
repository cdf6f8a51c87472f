// Attacks that fire at the nearest opponent in range.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& nearestShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::NearestShots, kFinished, kInstalls};
    return table;
}

}  // namespace game
