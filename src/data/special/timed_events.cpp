// Specials that play a table of timed animations and strike every opponent.
#include <array>

#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = false;

constexpr std::array<ScriptInstall, 0> kInstalls{};

}  // namespace

const ScriptFamilyTable& timedEventSpecials() {
    static constexpr ScriptFamilyTable table{ScriptFamily::TimedEventSpecials, kFinished,
                                             kInstalls};
    return table;
}

}  // namespace game
