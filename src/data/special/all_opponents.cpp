// Specials that strike every opponent on the board in waves.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& allOpponentSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::AllOpponentSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
