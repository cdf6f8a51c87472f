/*
 * Builds the chains of server writes that give a new player the first units and set the profile's
 * leader. Each function changes PlayState at once and returns a chain whose save steps carry both
 * the new values and the ones found before. starterUnits makes records without serials, takeUnits
 * numbers them, and starterGrant turns the result into steps. Running the chain is left to the
 * caller.
 */
#include "screens/title/starter_grant.h"

#include <set>
#include <string>

#include "core/play_state.h"
#include "rules/unit_collection.h"
#include "screens/title/player_rows_load.h"

namespace game {

std::vector<UnitRecord> starterUnits(std::int64_t pick) {
    const std::int64_t third = pick == 4 || pick == 10 ? 13 : 17;
    std::vector<UnitRecord> out;
    for (const auto& [no, lv] :
         {std::pair{pick, kStarterLevel}, std::pair{std::int64_t{15}, kCompanionLevel},
          std::pair{third, kCompanionLevel}}) {
        UnitRecord u;
        u.no = no;
        u.lv = lv;
        u.exp = 0;
        u.limit = 0;
        out.push_back(u);
    }
    return out;
}

StarterGrant starterGrant(PlayState& state, std::int64_t pick, bool partyMissing) {
    StarterGrant grant;
    grant.chain.name = "starters";
    // With no PLAYERS record the chain comes back named but without steps, and memory is
    // untouched.
    if (!state.PLAYERS) return grant;
    std::set<std::string> standing;
    // Noted before takeUnits, which adds the starters to UNITS; afterwards each serial would seem
    // to stand already. After a grant broken past its insert, rows 1 to 3 are loaded while
    // unitindex is still 1: the same serials are taken again, nothing is inserted and only
    // unitindex is saved.
    for (const auto& [index, unit] : state.UNITS) standing.insert(index);
    const std::int64_t oldIndex = state.PLAYERS->unitindex;

    std::vector<UnitRecord> list = starterUnits(pick);
    TakenUnits taken = takeUnits(state, list);
    std::vector<UnitRecord> missing;
    for (const UnitRecord& u : taken.units)
        if (!standing.count(std::to_string(u.index))) missing.push_back(u);
    grant.newBooks = std::move(taken.newBooks);

    if (!missing.empty()) grant.chain.steps.push_back(unitsInsertStep(state.AID, missing));
    grant.chain.steps.push_back(ChainStep::save("players", {{"id", state.AID}},
                                                {{"unitindex", state.PLAYERS->unitindex}},
                                                {{"unitindex", oldIndex}}));
    if (partyMissing) {
        ChainStep party =
            ChainStep::insert("parties", defaultPartyStatement(state.AID), {{{"id", state.AID}}});
        // The statement sets the same row when sent twice.
        party.resendSafe = true;
        party.leaves.front().columns = {{"data1", kDefaultParty}};
        grant.chain.steps.push_back(std::move(party));
    }
    return grant;
}

std::optional<PaidChain> leaderChain(PlayState& state, std::int64_t no, std::int64_t lv) {
    if (!state.MASTERS) return std::nullopt;
    MasterRecord& m = *state.MASTERS;
    if (m.leaderno == no && m.leaderlv == lv) return std::nullopt;
    // Read before the two assignments below, since the save step needs the old values.
    const FieldList found{{"leaderno", m.leaderno}, {"leaderlv", m.leaderlv}};
    m.leaderno = no;
    m.leaderlv = lv;
    ChainStep save = ChainStep::save("masters", {{"id", state.AID}},
                                     {{"leaderno", no}, {"leaderlv", lv}}, found);
    save.autoTime = true;
    PaidChain chain{"leader"};
    chain.steps.push_back(std::move(save));
    return chain;
}

}  // namespace game
