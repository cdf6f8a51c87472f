/*
 * Changes PLAYERS and RAIDS in memory at once and returns a chain that describes the matching
 * writes; nothing is sent from here. Each step pairs the values found before the change with the
 * values it leaves.
 */
#include "screens/quest/raid_refresh.h"

#include "core/rows/row_descriptor.h"
#include "rules/rule_formulas.h"

namespace game {

PaidChain raidRefreshChain(PlayState& state, const std::string& table, RaidPair pair) {
    RaidScoreRecord& r = *state.RAIDS;
    const FieldList key = {{"id", std::to_string(state.AID)}};
    // Taken before RAIDS is overwritten just below, as the old pair is nowhere else.
    const RowCheck before =
        r.id != 0
            ? RowCheck{table,
                       key,
                       {{"next", std::to_string(r.next)}, {"nextLv", std::to_string(r.nextLv)}}}
            : RowCheck{table, key, {}, false};
    r.next = pair.next;
    r.nextLv = pair.nextLv;
    PlayerRecord& player = *state.PLAYERS;
    // Read before the price comes off, so the step can state the old balance beside the new one.
    const FieldList found = rowValues(player, {"diamond"});
    player.diamond = addedDiamond(player.diamond, -kRefreshPrice).value;
    PaidChain chain{"raidRefresh"};
    chain.steps.push_back(
        ChainStep::save("players", {{"id", state.AID}}, rowValues(player, {"diamond"}), found));
    ChainStep write =
        ChainStep::bestEffortSql(table, scoreRefreshStatement(table, state.AID, pair));
    write.found = {before};
    write.leaves = {
        {table,
         key,
         {{"next", std::to_string(pair.next)}, {"nextLv", std::to_string(pair.nextLv)}}}};
    chain.steps.push_back(std::move(write));
    return chain;
}

}  // namespace game
