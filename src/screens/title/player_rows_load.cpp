/*
 * Loads the player's units and parties from the server into the play state, each load reporting
 * back through the caller's callback. That callback runs only after an accepted reply; otherwise
 * the network error message is shown and the caller's chain goes no further. A missing party row
 * is created and then loaded again, so the parties end up coming from the server's row.
 */
#include "screens/title/player_rows_load.h"

#include <memory>
#include <utility>

#include "core/game.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/party_row.h"
#include "core/rows/unit_row.h"
#include "core/server_rows.h"
#include "core/view.h"

namespace game {

namespace {

// Declared ahead because loadPlayerParties calls it before its definition.
void loadParties(View& view, std::function<void()> done, bool created);

}  // namespace

void loadPlayerUnits(View& view, std::function<void()> done) {
    Game& game = view.game;
    game.remote.getDBsql("units", playerUnitsStatement(game.state.AID),
                         view.visit().guard([&view, done = std::move(done)](const HttpResult& r) {
                             // A Null reply is accepted too: UNITS stays as it was and done still
                             // runs. JSON that is not an array counts as an error.
                             const Reply reply = classifyReply(r);
                             if (reply.kind == ReplyKind::Json && reply.json.is_array())
                                 view.game.state.UNITS = unitsFromRows(reply.json);
                             else if (reply.kind != ReplyKind::Null)
                                 return NetworkErrorMessage(view);
                             done();
                         }));
}

void loadPlayerParties(View& view, std::function<void()> done) {
    loadParties(view, std::move(done), false);
}

namespace {

void loadParties(View& view, std::function<void()> done, bool created) {
    Game& game = view.game;
    game.remote.loadDB(
        "parties", "first", LoadParams{{{"id", game.state.AID}}},
        view.visit().guard([&view, done = std::move(done), created](const HttpResult& r) mutable {
            PlayState& state = view.game.state;
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::Json) {
                // PARTY is replaced only after the row has parsed, so a bad row leaves the old
                // parties in place.
                auto row = parseWholeRow<PartyRecord>(reply.json, "id", std::to_string(state.AID));
                if (!row) return NetworkErrorMessage(view);
                state.PARTY = partiesFromRecord(*row, state.PARTY_MAX);
                return done();
            }
            // Still missing once created (or found standing): the server is not to be trusted.
            if (reply.kind != ReplyKind::NoData || created) return NetworkErrorMessage(view);
            // PARTY holds the default party while the row is being created; the second load
            // overwrites it when it succeeds.
            PartyRecord fallback;
            fallback.data1 = kDefaultParty;
            state.PARTY = partiesFromRecord(fallback, state.PARTY_MAX);
            view.game.remote.getDBsql(
                "parties", newPartyStatement(state.AID),
                view.visit().guard([&view, done = std::move(done)](const HttpResult& s) mutable {
                    // "MISS": the row stood after all (or could not be made), read again.
                    const ReplyKind kind = classifyReply(s).kind;
                    if (kind != ReplyKind::Null && kind != ReplyKind::Miss)
                        return NetworkErrorMessage(view);
                    // Passing true allows one creation per load: missing, create, load again, and
                    // a second NoData ends in the error message instead of a loop.
                    loadParties(view, std::move(done), true);
                }));
        }));
}

}  // namespace

}  // namespace game
