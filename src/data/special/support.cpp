// Specials that heal, support, revive or inflict status effects.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& supportSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::SupportSpecials, kFinished, kInstalls};
    return table;
}

}  // namespace game
