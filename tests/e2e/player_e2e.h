#pragma once

// A player of its own on the test database, and the game under its driver
// talking to that database's tableserver, for screens entered by name.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "platform/random.h"

namespace e2e {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

using tableserver::testing::Server;

// The columns of a seeded row and their values.
using Columns = std::vector<std::pair<std::string, Param>>;

inline Param number(long long v) {
    return Param::ofInteger(v);
}

// One row of the columns, on the database of its table.
inline void insertRow(LiveServer& live, Server db, const std::string& table, const Columns& row) {
    std::string names, marks;
    std::vector<Param> values;
    for (const auto& [column, value] : row) {
        names += (names.empty() ? "`" : ",`") + column + "`";
        marks += marks.empty() ? "?" : ",?";
        values.push_back(value);
    }
    live.db(db, "INSERT INTO `" + table + "` (" + names + ") VALUES (" + marks + ")", values);
}

// The columns of a master at level `lv` whose party 1 is led by character `leader` at level
// `leaderLv`, then `more`.
inline Columns masterColumns(const std::string& name, int lv, int leader, int leaderLv,
                             const Columns& more = {}) {
    Columns out = {{"name", Param::ofText(name)},
                   {"lv", number(lv)},
                   {"partyno", number(1)},
                   {"leaderno", number(leader)},
                   {"leaderlv", number(leaderLv)}};
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// The columns of a master seen at `modified` with character 13 (level 5) leading its party 1:
// the quest screens' players and helpers.
inline Columns leadingMaster(const std::string& name, int lv, long long modified) {
    return masterColumns(name, lv, 13, 5, {{"modified", number(modified)}});
}

// A unit of a seeded player.
struct UnitSeed {
    long long index = 1, no = 13, lv = 1;
};

// A test player's starting rows beside its account's number: the master's and the player's
// columns, its units, its first party (none when not given) and, when asked, the sub
// database's battle row.
struct PlayerRows {
    Columns master{};
    Columns player{};
    std::vector<UnitSeed> units{};
    std::optional<std::string> party = "0,0,1,0,0";
    bool battleRow = false;
};

// A row keyed by the account's number: `id` first, then the columns.
inline void insertKeyed(LiveServer& live, const std::string& table, long long aid,
                        const Columns& columns) {
    Columns row = {{"id", number(aid)}};
    row.insert(row.end(), columns.begin(), columns.end());
    insertRow(live, kMain, table, row);
}

inline void seedPlayer(LiveServer& live, long long aid, const PlayerRows& rows) {
    insertKeyed(live, "masters", aid, rows.master);
    insertKeyed(live, "players", aid, rows.player);
    for (const UnitSeed& u : rows.units)
        insertRow(live, kMain, "units",
                  {{"mid", number(aid)},
                   {"index", number(u.index)},
                   {"no", number(u.no)},
                   {"lv", number(u.lv)}});
    if (rows.party)
        insertRow(live, kMain, "parties",
                  {{"id", number(aid)}, {"data1", Param::ofText(*rows.party)}});
    if (rows.battleRow) insertRow(live, kSub, "battles", {{"id", number(aid)}});
}

// Every row a seeded player's play may leave on the three databases; the account stays.
inline void removePlayer(LiveServer& live, long long aid) {
    const std::vector<Param> me = {number(aid)};
    const auto drop = [&](Server db, const char* table, const char* key) {
        live.db(db, std::string("DELETE FROM `") + table + "` WHERE `" + key + "`=?", me);
    };
    for (const char* t : {"masters", "players", "parties"}) drop(kMain, t, "id");
    for (const char* t : {"units", "products"}) drop(kMain, t, "mid");
    drop(kSub, "battles", "id");
    for (const char* t : {"quests", "books", "gachaLogs"}) drop(kSub, t, "mid");
    live.db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?", {me[0], me[0]});
    for (const char* t : {"alerts", "breaks"}) drop(kSubex, t, "id");
    for (const char* t : {"logs", "mails", "newsOpen"}) drop(kSubex, t, "mid");
}

// The live server or a skip, a fresh account for the test's player and others beside it, and
// the game under its driver. The accounts' rows go when the test ends.
class LiveE2E : public ::testing::Test {
  protected:
    // The test's rows, files and game, once the server stands and `aid` is made.
    virtual void prepare() = 0;
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        aid = freshAccount();
        prepare();
    }
    void TearDown() override {
        if (!live) return;
        game.reset();
        removePlayer(*live, aid);
        for (long long id : others) removePlayer(*live, id);
    }
    // Another fresh account, its rows removed with the player's.
    long long otherAccount() {
        others.push_back(freshAccount());
        return others.back();
    }
    // A device identity of its own for the account, as a returning player's device holds it.
    std::string newDevice() {
        const std::string uuid = platform::secure_random::uuidV4();
        live->db(kMain, "UPDATE `ids` SET `oudid`=? WHERE `id`=?",
                 {Param::ofText(uuid), number(aid)});
        return uuid;
    }
    // Files of the documents folder, as an earlier launch left them.
    void writeDocuments(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [file, text] : files) std::ofstream(docs.path() / file) << text;
    }
    // The game started on the documents, playing the account from its device.
    void startAsPlayer(const std::string& device) {
        game = std::make_unique<GameProcess>(liveGameArgs(*live, docs.path()));
        ASSERT_TRUE(game->send("player " + std::to_string(aid) + " " + device));
    }
    std::string cell(tableserver::testing::Server server, const std::string& sql) {
        return live->value(server, sql, {Param::ofInteger(aid)}).value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t aid = 0;
    std::vector<long long> others;
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

// The quest screens' players: the account's at level 3 with full stamina and character 13 at
// level 5, a player active within the last day and a friend of level 1 seen long ago.
class QuestPlayersE2E : public LiveE2E {
  protected:
    static constexpr int kFull = 22;  // the stamina maximum at level 3

    // The three masters named `name` and their number, seen from `now`; `more` adds to the
    // player's columns.
    void seedQuestPlayers(const std::string& name, long long now, const Columns& more = {}) {
        recent = otherAccount();
        buddy = otherAccount();
        auto master = [&](long long id, int lv, long long modified) {
            return leadingMaster(name + std::to_string(id), lv, modified);
        };
        Columns player = {{"power", number(kFull)},
                          {"timebase", number(5)},
                          {"gold", number(100)},
                          {"unit", number(50)},
                          {"unitindex", number(2)}};
        player.insert(player.end(), more.begin(), more.end());
        seedPlayer(*live, aid,
                   {.master = master(aid, 3, now), .player = player, .units = {{1, 13, 5}}});
        insertKeyed(*live, "masters", recent, master(recent, 4, now + 100000));
        insertKeyed(*live, "masters", buddy, master(buddy, 1, now - 200000));
        const Param me = number(aid);
        live->db(kSub, "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,1,?)",
                 {me, number(buddy), me});
    }

    long long recent = 0, buddy = 0;
};

class PlayerE2E : public LiveE2E {
  protected:
    // The player's columns beside the account's number.
    virtual Columns seed() const {
        return {{"gold", number(1000)},
                {"diamond", number(300)},
                {"unit", number(50)},
                {"unitindex", number(2)},
                {"power", number(10)}};
    }
    void prepare() override {
        seedPlayer(*live, aid,
                   {.master = masterColumns("e2e" + std::to_string(aid), 1, 13, 1),
                    .player = seed(),
                    .units = {{1, 13, 1}},
                    .battleRow = true});
        ASSERT_NO_FATAL_FAILURE(startAsPlayer(tableserver::testing::deviceOf(aid)));
        settle([&] { return loaded(); });
        ASSERT_TRUE(loaded()) << game->log();
    }
    bool loaded() {
        const auto a = game->send("player");
        if (!a) return false;
        const Json& p = (*a)["player"];
        // Every load answered, so none lands later over what a test installs.
        return p["loading"] == 0 && p["appMasters"].get<bool>() && p["masters"].get<bool>() &&
               p["players"].get<bool>() && p["units"].size() == 1;
    }
    std::string view() {
        const auto a = game->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    bool shows(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], name).has_value();
    }
    // Enters the screen by name and waits for the named object.
    void enter(const std::string& name, const std::string& post, const std::string& ready) {
        ASSERT_TRUE(game->send("view " + name + " " + post));
        settle([&] { return view() == name && shows(ready); });
        ASSERT_TRUE(shows(ready)) << game->send("state").value_or(Json()).dump() << game->log();
        game->send("step 30");
    }
    // What the driver tells of the battle on screen, or null.
    Json battle() {
        const auto s = game->send("battle-state");
        return s && (*s)["ok"].get<bool>() ? (*s)["battle"] : Json();
    }
    // Every party unit downed by hand, then one turn passed: the defeat screen.
    void downParty() {
        const Json field = battle();
        for (const auto& c : field["cells"]) {
            if (c["type"] != "player") continue;
            const std::string at =
                std::to_string(c["col"].get<int>()) + " " + std::to_string(c["row"].get<int>());
            game->send("battle-strike " + at + " " + at + " 999999");
        }
        game->send("step 70");
        game->send("touch began 200 455");  // stay where they are
        game->send("touch ended 200 455");
        for (int i = 0; i < 40 && battle()["phase"] != "gameover"; ++i) game->send("step 30");
        ASSERT_EQ(battle()["phase"], "gameover") << battle().dump() << game->log();
    }
    // Every text on screen, as the scene dump holds it.
    std::string sceneText() {
        const auto scene = game->send("scene");
        return scene ? (*scene)["scene"].dump() : "";
    }
    // Taps the named object where it stands now.
    void tapNamed(const std::string& name) { ASSERT_TRUE(game->tapNamed(name)) << name; }
    // Steps frames while the server answers in real time.
    void settle(const std::function<bool()>& done) { game->settle(done); }
};

}  // namespace e2e
