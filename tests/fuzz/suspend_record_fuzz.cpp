// The data of a player's suspend record as the breaks row brings it back to rebuild a battle:
// whatever it holds reads without a fault, keeping no gold pile worth nothing and no state
// without a turn left.
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "screens/battle/suspend_resume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const auto record = platform::parseJson(fuzz::asText(data, size));
    if (!record) return 0;
    const game::SuspendedBattle battle = game::readSuspendRecord(*record);
    for (const game::SuspendedGold& pile : battle.goldData)
        if (pile.qty <= 0) std::abort();
    for (const game::SuspendedUnit& unit : battle.units)
        for (const game::SuspendedUnit::State& state : unit.abnormality)
            if (state.turns <= 0) std::abort();
    return 0;
}
