// Direct hits drawn as an effect on the target.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& targetEffectAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::TargetEffects, kFinished, kInstalls};
    return table;
}

}  // namespace game
