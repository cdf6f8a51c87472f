// Boss attacks that leave the boss where it stands.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& stationaryBossAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::StationaryBoss, kFinished, kInstalls};
    return table;
}

}  // namespace game
