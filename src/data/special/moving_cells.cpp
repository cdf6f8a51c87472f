// Specials whose cell strikes travel, circle or fall.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& movingCellSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::MovingCellSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
