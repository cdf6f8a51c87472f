// Boss attacks that move the boss to another place on the field.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& relocatingBossAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::RelocatingBoss, kFinished, kInstalls};
    return table;
}

}  // namespace game
