// Attacks that fire along fixed directions, whoever stands there.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& fixedDirectionShotAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::FixedDirectionShots, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
