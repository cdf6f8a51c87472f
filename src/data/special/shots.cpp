// Specials that fire volleys over the grid or thrust at a fixed list of cells.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& shotSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::ShotSpecials, kFinished, kInstalls};
    return table;
}

}  // namespace game
