/*
 * Charges the player in memory first, then describes that change as one save step.
 */
#include "screens/quest/quest_start.h"

#include "core/rows/row_descriptor.h"
#include "rules/rule_formulas.h"

namespace game {

PaidChain questStartChain(PlayState& state, std::int64_t point) {
    PlayerRecord& player = *state.PLAYERS;
    // Read before either field changes, because the old values key the save.
    const FieldList found = rowValues(player, {"power", "timebase"});
    // Fullness must be judged before the cost is taken off.
    if (player.power >= getPower(state.MASTERS->lv)) player.timebase = state.TimeMaster;
    player.power -= point;
    PaidChain chain{"questStart"};
    chain.steps.push_back(ChainStep::save("players", {{"id", state.AID}},
                                          rowValues(player, {"power", "timebase"}), found));
    return chain;
}

}  // namespace game
