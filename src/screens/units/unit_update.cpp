/*
 * Makes the save steps that a unit change, a gold payment and a change of leader need. Each step
 * carries the values held before as well as the new ones. The gold and leader functions also
 * change the player state in memory while they build their step, so each is to be called once per
 * payment or change.
 */
#include "screens/units/unit_update.h"

#include <utility>

#include "core/game.h"
#include "core/rows/unit_row.h"
#include "rules/rule_formulas.h"

namespace game {

ChainStep unitUpdateStep(std::int64_t aid, std::int64_t index, const FieldList& before,
                         const FieldList& after) {
    ChainStep step = ChainStep::bestEffortSql("units", unitUpdateStatement(aid, index, after));
    // Player id and index together pick the row; found and leaves describe that same row before
    // and after.
    const FieldList row{{"mid", FieldValue(aid)}, {"index", FieldValue(index)}};
    step.found = {{"units", row, before, true}};
    step.leaves = {{"units", row, after, true}};
    return step;
}

ChainStep goldPaidStep(PlayState& s, std::int64_t sum) {
    const std::int64_t before = s.PLAYERS ? s.PLAYERS->gold : 0;
    // Memory and the save both take addedGold's result, so they agree. Without PLAYERS the count
    // starts from 0 and memory stays untouched.
    const std::int64_t after = addedGold(before, -sum).value;
    if (s.PLAYERS) s.PLAYERS->gold = after;
    return ChainStep::save("players", {{"id", FieldValue(s.AID)}}, {{"gold", FieldValue(after)}},
                           {{"gold", FieldValue(before)}});
}

std::optional<PaidChain> leaderChain(PlayState& s, std::int64_t index, std::int64_t no,
                                     std::int64_t lv) {
    if (!s.PARTY || !s.MASTERS) return std::nullopt;
    const PartySlots* party = s.PARTY->party(static_cast<int>(s.MASTERS->partyno));
    if (!party || party->slot(PartySlots::kLeaderSlot) != std::to_string(index))
        return std::nullopt;
    // Taken before the assignments below, or the step would record the new values as the old ones.
    const FieldList found{{"leaderno", FieldValue(s.MASTERS->leaderno)},
                          {"leaderlv", FieldValue(s.MASTERS->leaderlv)}};
    s.MASTERS->leaderno = no;
    s.MASTERS->leaderlv = lv;
    PaidChain chain{"leaderSave"};
    ChainStep step =
        ChainStep::save("masters", {{"id", FieldValue(s.AID)}},
                        {{"leaderno", FieldValue(no)}, {"leaderlv", FieldValue(lv)}}, found);
    step.autoTime = true;
    chain.steps.push_back(std::move(step));
    chain.quiet = true;
    return chain;
}

void saveLeaderOf(Game& game, std::int64_t index, std::int64_t no, std::int64_t lv) {
    if (auto chain = leaderChain(game.state, index, no, lv)) game.paidChains.run(std::move(*chain));
}

}  // namespace game
