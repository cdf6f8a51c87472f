/*
 * Loads one account's rows into the game's play state and reports what has arrived. loadPlayerRows
 * stores the account id, makes sure a server map is in place, then sends its requests without
 * waiting; each answer later writes its own part of the state. playerSummary sends nothing and can
 * be called at any moment between those answers. The two share a counter of outstanding loads,
 * which tells a caller when to stop stepping frames and trust the summary.
 */
#include "app/driver_player.h"

#include <string>

#include "core/game.h"
#include "core/remote_table.h"
#include "core/rows/app_master_row.h"
#include "core/server_rows.h"
#include "core/settings.h"
#include "platform/log.h"

namespace game::app {

namespace {
// Player loads still waiting for their answer, so a caller can tell when the rows stand.
int pendingLoads = 0;

// Wraps a load's callback so that the load counts as pending from the moment the wrapper is built,
// before the request goes out.
template <typename F>
auto counted(F f) {
    ++pendingLoads;
    return [f = std::move(f)](const HttpResult& r) {
        // Lowered before the callback looks at the reply, so failed or unreadable answers also
        // count as finished.
        --pendingLoads;
        f(r);
    };
}
}  // namespace

void loadAppMasterRow(Game& game, std::function<void(bool)> done) {
    // A row already in place, the default one included, answers at once and sends no request.
    if (game.state.APPMASTERS) return done(true);
    game.remote.loadDB("appMasters", "first", LoadParams{{{"id", 1}}},
                       [&game, done = std::move(done)](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           auto app = reply.kind == ReplyKind::Json
                                          ? parseRow<AppMasterRecord>(reply.json)
                                          : std::nullopt;
                           if (!app) return done(false);
                           // An empty server map is stored as no map at all, so that readers have
                           // one form of "none" to test.
                           if (app->server && app->server->empty()) app->server.reset();
                           game.state.APPMASTERS = std::move(*app);
                           done(true);
                       });
}

void loadPlayerRows(Game& game, std::int64_t aid) {
    // Must run before the default row is set below: with APPMASTERS already filled it would return
    // early and never ask. A row that arrives later replaces the default. This load is not counted
    // as pending.
    loadAppMasterRow(game, [](bool loaded) {
        if (!loaded) platform::logWarn("driver: the application row did not load");
    });
    PlayState& state = game.state;
    state.AID = aid;
    // Without the title's application row, tables go to the servers they live on by default.
    if (!state.APPMASTERS) {
        AppMasterRecord app;
        app.server = defaultServerMap();
        state.APPMASTERS = app;
    }
    RemoteTableProtocol& remote = game.remote;
    // The answer may come after this function has returned, so the inner callback copies table and
    // parse and refers only to game, which outlives the call.
    auto first = [&](const char* table, auto parse) {
        remote.loadDB(table, "first", {{{"id", FieldValue(aid)}}},
                      counted([&game, table, parse](const HttpResult& r) {
                          const Reply reply = classifyReply(r);
                          if (reply.kind != ReplyKind::Json) {
                              platform::logWarn(std::string("driver: no ") + table +
                                                " row: " + r.response.substr(0, 80));
                              // A failed load leaves the earlier value in place, whereas a JSON
                              // reply that does not parse as a masters, players or battles row
                              // clears that field.
                              return;
                          }
                          parse(game.state, reply.json);
                      }));
    };
    first("masters",
          [](PlayState& s, const platform::Json& j) { s.MASTERS = parseRow<MasterRecord>(j); });
    first("players",
          [](PlayState& s, const platform::Json& j) { s.PLAYERS = parseRow<PlayerRecord>(j); });
    first("battles",
          [](PlayState& s, const platform::Json& j) { s.BATTLES = parseRow<ArenaRecord>(j); });
    first("parties", [](PlayState& s, const platform::Json& j) {
        if (auto row = parseRow<PartyRecord>(j)) s.PARTY = partiesFromRecord(*row, s.PARTY_MAX);
    });
    remote.getDBsql("units", playerUnitsStatement(aid), counted([&game](const HttpResult& r) {
                        const Reply reply = classifyReply(r);
                        if (reply.kind == ReplyKind::Json)
                            game.state.UNITS = unitsFromRows(reply.json);
                    }));
    // The quest progress and the areas, as the title's login chain loads them.
    remote.getDBsql("quests", playerQuestsStatement(aid), counted([&game](const HttpResult& r) {
                        const Reply reply = classifyReply(r);
                        if (reply.kind == ReplyKind::Json && reply.json.is_array())
                            game.state.QUESTS = questsFromRows(reply.json);
                    }));
    remote.getDBsql("stageMasters", stageMastersStatement("stageMasters"),
                    counted([&game](const HttpResult& r) {
                        const Reply reply = classifyReply(r);
                        if (reply.kind == ReplyKind::Json && reply.json.is_array())
                            game.state.STAGE_MASTERS = stageMastersFromRows(reply.json);
                    }));
}

platform::Json playerSummary(Game& game) {
    const PlayState& s = game.state;
    platform::Json j{{"aid", s.AID}};
    j["appMasters"] = s.APPMASTERS.has_value();
    j["masters"] = s.MASTERS.has_value();
    j["players"] = s.PLAYERS.has_value();
    // Gold also reads 0 before the players row is in; the "players" flag tells the two cases
    // apart.
    j["gold"] = s.PLAYERS ? s.PLAYERS->gold : 0;
    if (s.MASTERS) {
        j["partyno"] = s.MASTERS->partyno;
        j["leaderno"] = s.MASTERS->leaderno;
        j["leaderlv"] = s.MASTERS->leaderlv;
    }
    platform::Json parties = platform::Json::array();
    if (s.PARTY)
        for (int n = 1; n <= s.PARTY->size(); ++n) parties.push_back(s.PARTY->party(n)->join());
    j["parties"] = parties;
    platform::Json units = platform::Json::array();
    for (const auto& [key, unit] : s.UNITS) units.push_back(key);
    j["units"] = units;
    j["areas"] = s.STAGE_MASTERS.has_value();
    j["quests"] = s.QUESTS.size();
    // With nothing answered yet, one loadPlayerRows call gives 7 here: four single rows plus
    // units, quests and stageMasters. Zero means that all of them were answered, not that all
    // succeeded.
    j["loading"] = pendingLoads;
    return j;
}

}  // namespace game::app
