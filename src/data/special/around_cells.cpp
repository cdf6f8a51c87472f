// Specials that stand still and strike a fixed pattern of cells around the user.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& aroundCellSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::AroundCellSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
