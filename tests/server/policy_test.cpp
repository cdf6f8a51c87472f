// The write policy of the table endpoint against a real MariaDB: what the
// game reads and writes passes, master tables and everything else is
// refused and changes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "form_codec.h"
#include "live_server.h"
#include "write_policy.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// The table endpoint refuses in two forms, a text starting with "ERROR:" or exactly "REFUSED". The
// SQL endpoint's refusals hold "MISS" instead, so tests of that endpoint look for it themselves.
bool refused(const std::string& reply) {
    return reply.rfind("ERROR:", 0) == 0 || reply == "REFUSED";
}

// Every line of the policy names a table and columns the schema has.
TEST(Policy, NamesOnlyTablesAndColumnsOfTheSchema) {
    REQUIRE_LIVE_SERVER(s);
    for (const auto& rule : clientTables()) {
        SCOPED_TRACE(std::string(rule.table));
        std::vector<std::string> columns;
        // A rule does not say here which database holds its table, so all three are asked and the
        // columns found are pooled. A table found in none of them leaves the list empty and stops
        // the test below.
        for (Server server : {kMain, kSub, kSubex}) {
            DbResult r = s->db(server,
                               "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                               {Param::ofText(std::string(rule.table))});
            for (const auto& row : r.rows.values) columns.push_back(*row[0]);
        }
        ASSERT_FALSE(columns.empty());
        std::string lists = std::string(rule.columns) + "," + std::string(rule.keys);
        // Alternative keys are separated by '|' and the columns within one by ','. With both
        // turned into commas, one loop can split columns, keys and owner alike.
        for (char& c : lists) c = c == '|' ? ',' : c;
        lists += "," + std::string(rule.owner);
        size_t pos = 0;
        while (pos < lists.size()) {
            // The last name has no comma after it, so find() gives npos and min() turns that into
            // the end of the text. An empty list leaves two commas side by side, and the empty
            // name between them is skipped.
            size_t end = std::min(lists.find(',', pos), lists.size());
            std::string name = lists.substr(pos, end - pos);
            if (!name.empty()) {
                EXPECT_NE(std::find(columns.begin(), columns.end(), name), columns.end()) << name;
            }
            pos = end + 1;
        }
    }
}

TEST(Policy, MasterTablesAndUnlistedFormsAreRefused) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    const std::string other = n(freshAccount());
    // A free code in its period, so that its claim applies.
    s->db(kSubex,
          "INSERT INTO `codes` (`code`,`gift`,`starttime`,`endtime`) VALUES (?, 'gift', 0, ?)",
          {Param::ofText("SERIAL" + n(me)), Param::ofInteger(4102444800)});
    const std::string code = *s->value(kSubex, "SELECT `id` FROM `codes` WHERE `code`=?",
                                       {Param::ofText("SERIAL" + n(me))});
    // Holds the new account's number, so the counts below see only what this test's own writes
    // would have left.
    const std::string mark = "POLICY" + n(me);
    // Puts the rows read into one text, '|' after each value and a line end after each row, so
    // that one comparison covers every table listed. A query that returns no rows adds nothing to
    // it.
    auto snapshot = [&] {
        std::string out;
        // Only rows this test can touch: other tests write codes and units meanwhile.
        const std::string myCodes =
            "SELECT * FROM `codes` WHERE `id`=" + code + " OR `code`='FREE'";
        const std::string myUnits = "SELECT * FROM `units` WHERE `mid`=" + n(me);
        // Master rows are rewritten by other tests meanwhile, so look only
        // for what these writes would have left: their values or marker.
        const std::pair<Server, std::string> reads[] = {
            {kMain,
             "SELECT COUNT(*) FROM `appMasters` WHERE `fileDLurl`='http://evil/' OR "
             "`openGoogle`=7777 OR `server`='" +
                 mark + "'"},
            {kMain, "SELECT COUNT(*) FROM `iap` WHERE `addQty`=99999"},
            {kSub, "SELECT COUNT(*) FROM `battleMasters` WHERE `battleopen`=7777"},
            {kSub, "SELECT COUNT(*) FROM `gachaMasters` WHERE `name`='" + mark + "'"},
            {kSub, "SELECT COUNT(*) FROM `pieceMasters` WHERE `open`=7777"},
            {kSub, "SELECT COUNT(*) FROM `raidMasters` WHERE `name`='" + mark + "'"},
            {kSub, "SELECT COUNT(*) FROM `stageMasters` WHERE `data`='" + mark + "'"},
            {kSub, "SELECT COUNT(*) FROM `stageDatas` WHERE `area`=" + n(me)},
            {kSubex, myCodes},
            {kSubex, "SELECT COUNT(*) FROM `loadfiles` WHERE `name`='" + mark + "'"},
            {kMain, myUnits},
        };
        for (const auto& [server, sql] : reads) {
            DbResult r = s->db(server, sql);
            for (const auto& row : r.rows.values) {
                // A NULL is written out as a word, so a column changed from NULL to an empty
                // string still shows as a difference.
                for (const auto& v : row) out += (v ? *v : "NULL") + "|";
                out += "\n";
            }
        }
        return out;
    };
    // Taken after the code's row is made and before the first refused save, so that row is part of
    // what must stay the same.
    const std::string before = snapshot();
    // A key of "`id`=" with no number asks for a new row, and one with a number names an existing
    // row. Several master tables are tried only one way, so a case removed here may leave its
    // table untested.
    const struct {
        Server server;
        std::string text;
    } cases[] = {
        {kMain, saveText("appMasters", "`id`=1", "fileDLurl=" + formEscape("http://evil/"))},
        {kMain, saveText("appMasters", "`id`=1", "openGoogle=7777")},
        {kMain, saveText("appMasters", "`id`=", "server=" + mark)},
        {kMain, saveText("iap", "`id`=1", "addQty=99999")},
        {kSub, saveText("battleMasters", "`id`=1", "battleopen=7777")},
        {kSub, saveText("gachaMasters", "`id`=", "flag=1;name=" + mark)},
        {kSub, saveText("pieceMasters", "`id`=1", "open=7777")},
        {kSub, saveText("raidMasters", "`id`=", "open=1;name=" + mark)},
        {kSub, saveText("stageMasters", "`id`=1", "data=" + mark)},
        {kSub, saveText("stageDatas", "`id`=", "area=" + n(me) + ";stage=1")},
        {kSubex, saveText("loadfiles", "`id`=", "name=" + mark)},
        // Codes: only a claim writes, and only its user and time.
        {kSubex, saveText("codes", "`id`=" + code, "gift=" + formEscape("[999]"))},
        {kSubex, saveText("codes", "`id`=", "code=FREE;gift=x")},
        {kSubex, loadText("codes", "all", "", "100")},
        {kSubex, loadText("codes", "first", "`id`=" + code)},
        // Units and server-only tables are not written through this endpoint.
        {kMain, saveText("units", "`id`=", "mid=" + n(me) + ";no=1")},
        {kMain, loadText("transferTries", "all", "", "10")},
        {kMain, saveText("transferTries", "`id`=" + n(me), "failures=0")},
        {kSubex, loadText("logs", "all", "`mid`=" + n(me), "10")},
        {kMain, loadText("products", "all", "", "10")},
        // Columns a client never writes, and keys it never saves by.
        {kMain, saveText("masters", "`id`=" + n(me), "created=1")},
        {kMain, saveText("players", "`gold`=0", "gold=1")},
        {kSub, saveText("friends", "`ida`=" + n(me) + " AND `idb`=" + other, "case=1")},
        {kSubex, saveText("newsOpen", "`mid`=" + n(me), "flag=1")},
        // Rows are not moved to another id.
        {kSub, saveText("battles", "`id`=" + n(me), "id=" + other)},
        // A malformed key names no new row.
        {kMain, saveText("ids", "`id`= AND `id`=2", "oudid=FORGED" + n(me))},
        {kMain, saveText("players", "`id`= AND `id`=" + n(me), "gold=1")},
    };
    // From the player's own device: the policy refuses them, not the identity.
    for (const auto& c : cases) {
        std::string reply = s->table(c.server, c.text, me);
        EXPECT_TRUE(refused(reply)) << c.text << " -> " << reply;
    }
    // A refusing reply alone would not show that nothing was written, so the rows are compared as
    // well.
    EXPECT_EQ(snapshot(), before);
    // The snapshot does not read `ids`, so the row the malformed key could have made is looked for
    // by its own text.
    EXPECT_EQ(s->value(kMain, "SELECT COUNT(*) FROM `ids` WHERE `oudid`=?",
                       {Param::ofText("FORGED" + n(me))}),
              "0");

    // What the game does with them passes.
    EXPECT_NE(s->table(kSubex, loadText("codes", "first", likeTerm("code", "SERIAL" + n(me))))
                  .find("\"gift\":\"gift\""),
              std::string::npos)
        << "a code is loaded by its text";
    // A claim names the code by both its id and its text, and writes only the user and the time.
    // The same row was refused above when the save named `gift`.
    EXPECT_EQ(s->table(kSubex,
                       saveText("codes", "`id`=" + code + " AND `code`=SERIAL" + n(me),
                                "user=" + n(me) + ";modified=5"),
                       me),
              "UPDATE");
    EXPECT_EQ(s->value(kSubex, "SELECT `user` FROM `codes` WHERE `id`=?", {numberParam(code)}),
              n(me));
    s->db(kSubex, "DELETE FROM `codes` WHERE `id`=?", {numberParam(code)});
}

// The game writes other players' rows: rewards, mails and friend requests.
TEST(Policy, WritesToOtherPlayersRowsPass) {
    REQUIRE_LIVE_SERVER(s);
    const long long mine = freshAccount();
    const std::string me = n(mine), other = n(freshAccount());
    // The other account is new and has no `alerts` row yet, so the first save makes it and the
    // next one, with the same key, must find it and update it.
    EXPECT_EQ(s->table(kSubex, saveText("alerts", "`id`=" + other, "helppoint=10"), mine),
              "INSERT");
    EXPECT_EQ(
        s->table(kSubex, saveText("alerts", "`id`=" + other, "battle=30;battleid=" + me), mine),
        "UPDATE");
    EXPECT_EQ(s->table(kSubex,
                       saveText("mails", "`id`=",
                                "mid=" + other + ";writer=" + me + ";data=hi;open=0;created=1"),
                       mine),
              "INSERT");
    EXPECT_EQ(
        s->table(kSub,
                 saveText("friends", "`id`=", "ida=" + me + ";idb=" + other + ";case=0;send=" + me),
                 mine),
        "INSERT");
    // Read from the database, since an "UPDATE" reply does not by itself show that the value was
    // stored in the other player's row.
    EXPECT_EQ(s->value(kSubex, "SELECT `battle` FROM `alerts` WHERE `id`=?", {numberParam(other)}),
              "30");
    // The rows belong to different sides: the alert and the mail are found by the receiver, the
    // friend request by its sender in `ida`.
    s->db(kSubex, "DELETE FROM `alerts` WHERE `id`=?", {numberParam(other)});
    s->db(kSubex, "DELETE FROM `mails` WHERE `mid`=?", {numberParam(other)});
    s->db(kSub, "DELETE FROM `friends` WHERE `ida`=?", {numberParam(me)});
}

// A client's mail goes from one player to one player: never to every player,
// never from the operator, and never with a gift or heading of its own.
TEST(Policy, MailsNameOnePlayerEachWay) {
    REQUIRE_LIVE_SERVER(s);
    const long long mine = freshAccount();
    const std::string me = n(mine), other = n(freshAccount());
    // The text carries the sender's number, so the count below finds any of these mails that was
    // stored, whoever it was addressed to.
    const std::string tail = ";data=refused" + me + ";open=0;created=1";
    // Each entry breaks one rule and keeps the rest valid: a receiver of -1, a writer that is 0,
    // negative or followed by a letter, a missing side, or a gift or title. With receiver 1234,
    // "mid=01234" is refused too, though its number is the same.
    const std::string refusedValues[] = {
        "mid=-1;writer=" + me + tail,
        "mid=" + other + ";writer=0" + tail,
        "mid=" + other + ";writer=-3" + tail,
        "mid=" + other + ";writer=" + me + "x" + tail,
        "mid=0" + other + ";writer=" + me + tail,
        "writer=" + me + tail,
        "mid=" + other + tail,
        "mid=" + other + ";writer=" + me +
            ";gift=" + formEscape(R"([{"type":"diamond","qty":9}])") + tail,
        "mid=" + other + ";writer=" + me + ";title=" + formEscape("運営") + tail,
    };
    for (const auto& values : refusedValues) {
        const std::string reply = s->table(kSubex, saveText("mails", "`id`=", values), mine);
        EXPECT_TRUE(refused(reply)) << values << " -> " << reply;
    }
    EXPECT_EQ(s->value(kSubex, "SELECT COUNT(*) FROM `mails` WHERE `data`=?",
                       {Param::ofText("refused" + me)}),
              "0");
    // The same tail with two plain ids goes through, which shows that the refusals above came from
    // the part that was changed and not from the text, `open` or `created`.
    EXPECT_EQ(
        s->table(kSubex, saveText("mails", "`id`=", "mid=" + other + ";writer=" + me + tail), mine),
        "INSERT");
    // CONCAT_WS leaves out NULL values, so "," means that both columns hold empty strings. If both
    // were NULL the result would be "", and with a title of "x" it would be "x,".
    EXPECT_EQ(s->value(kSubex, "SELECT CONCAT_WS(',', `title`, `gift`) FROM `mails` WHERE `mid`=?",
                       {numberParam(other)}),
              ",");
    s->db(kSubex, "DELETE FROM `mails` WHERE `mid`=?", {numberParam(other)});
}

// A client id names a new row only for the rows numbered by the account,
// and only as an existing account; no save runs a counter to its end.
TEST(Policy, ClientIdsMakeRowsOnlyForExistingAccounts) {
    REQUIRE_LIVE_SERVER(s);
    // The largest signed 64-bit number, 2^63 - 1. A row stored under it in a table that numbers
    // its own rows would leave the counter no next number to give.
    const std::string huge = "9223372036854775807";
    const std::string missing = n(freshId());
    // In these tables a row has the same id as its account, so the client names the id even for a
    // new row.
    const std::pair<Server, const char*> accountRows[] = {
        {kMain, "masters"}, {kMain, "players"}, {kSub, "battles"},
        {kSubex, "alerts"}, {kSubex, "breaks"},
    };
    for (const auto& [server, table] : accountRows) {
        SCOPED_TRACE(table);
        // Each table takes different columns, so the save needs one its own table accepts.
        // Otherwise it would be refused for the column and the id would not be tested.
        const std::string column = std::string(table) == "masters"   ? "lv=2"
                                   : std::string(table) == "players" ? "gold=1"
                                   : std::string(table) == "battles" ? "win=1"
                                   : std::string(table) == "alerts"  ? "helppoint=1"
                                                                     : "data=x";
        // A new account for each table, so that its own row cannot exist yet and the save further
        // down must answer "INSERT".
        const long long account = freshAccount();
        for (const auto& id : {huge, missing}) {
            EXPECT_TRUE(refused(s->table(server, saveText(table, "`id`=" + id, column), account)))
                << id;
            // The reply is not enough here: a row stored under the huge id in spite of a refusal
            // would do the harm this test is about.
            EXPECT_EQ(
                s->value(server, std::string("SELECT COUNT(*) FROM `") + table + "` WHERE `id`=?",
                         {numberParam(id)}),
                "0");
        }
        const std::string mine = n(account);
        // Same table, column and device as the refused saves, with only the id changed to the
        // account's own. This shows that the id was what got them refused.
        EXPECT_EQ(s->table(server, saveText(table, "`id`=" + mine, column), account), "INSERT");
        s->db(server, std::string("DELETE FROM `") + table + "` WHERE `id`=?", {numberParam(mine)});
    }
    // Other tables never take a client id for a new row.
    EXPECT_TRUE(refused(s->table(kSub, saveText("friends", "`id`=" + huge, "case=1"))));
    EXPECT_TRUE(refused(s->table(kMain, saveText("parties", "`id`=" + huge, "data1=1"))));
    // Here the key asks for a new row and the id comes among the values, the other way a client
    // could try to choose it.
    EXPECT_TRUE(refused(s->table(kSub, saveText("battles", "`id`=", "id=" + huge))));
    // The same attempt as a statement to the SQL endpoint, which answers "MISS" for it.
    EXPECT_NE(s->sql(kMain, "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (" +
                                huge + ",1,2,3,1,0)")
                  .find("MISS"),
              std::string::npos);
    // The counters are far from their end, and accounts are still made.
    for (const auto& [server, table] :
         {std::pair{kMain, "ids"}, std::pair{kMain, "units"}, std::pair{kSub, "friends"}}) {
        // An explicit id above the counter moves AUTO_INCREMENT past it, so the counter still
        // shows such an insert after its row has been deleted.
        auto next = s->value(server,
                             "SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                             {Param::ofText(table)});
        ASSERT_TRUE(next) << table;
        // 2^40 is about 1.1 * 10^12, far above what ordinary inserts reach and far below 2^63, so
        // only a huge id that got through can fail this.
        EXPECT_LT(std::stoll(*next), 1LL << 40) << table;
    }
    const std::string device = "IDRULE-" + missing;
    // The save comes from a device and not from an account id, because the account is what it
    // makes.
    EXPECT_EQ(s->tableFrom(kMain, saveText("ids", "`id`=", "oudid=" + device), device), "INSERT");
    s->db(kMain, "DELETE FROM `ids` WHERE `oudid`=?", {Param::ofText(device)});
}

// Identical saves at the same time of a row that does not exist yet make
// one row, whatever their order.
TEST(Policy, SavesAtTheSameTimeMakeOneRow) {
    REQUIRE_LIVE_SERVER(s);
    const long long mid = freshAccount(), a = freshAccount(), b = freshId();
    // The two cases ask for their row differently. The `newsOpen` key names player and mail, so
    // later saves can find the row; the `friends` key is empty, so every save asks for a new one.
    const struct {
        Server server;
        std::string text;
        std::string count;
    } cases[] = {
        {kSubex, saveText("newsOpen", "`mid`=" + n(mid) + " AND `mailsid`=5", "flag=1"),
         "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=" + n(mid)},
        {kSub,
         saveText("friends", "`id`=", "ida=" + n(a) + ";idb=" + n(b) + ";case=0;send=" + n(a)),
         "SELECT COUNT(*) FROM `friends` WHERE `ida`=" + n(a)},
    };
    for (const auto& c : cases) {
        std::atomic<int> inserts{0}, updates{0};
        std::mutex otherMutex;
        std::string others;
        std::vector<std::thread> threads;
        for (int i = 0; i < 50; ++i) {
            threads.emplace_back([&] {
                // Sent as the player whose row it is: `mid` for the read mark, `a` as the sender
                // of the friend request. Another identity could be refused before the saves ever
                // met.
                std::string reply = s->tableDirect(c.server, c.text, c.server == kSubex ? mid : a);
                if (reply == "INSERT") {
                    ++inserts;
                } else if (reply == "UPDATE") {
                    ++updates;
                } else {
                    // The counters are atomic, but a string is not, so threads with an unexpected
                    // reply take turns adding it. The text is shown only when a count below is
                    // wrong.
                    std::lock_guard lock(otherMutex);
                    others += reply + "\n";
                }
            });
        }
        // The threads hold references to the counters, the text and the current case, so all must
        // end before those are read or go out of scope.
        for (auto& t : threads) t.join();
        // Checked for both cases: the replies differ between them, but there must be exactly one
        // row in the table.
        EXPECT_EQ(s->value(c.server, c.count), "1") << c.text;
        // Of 50 saves with a full key one makes the row and 49 find it, 1 + 49 = 50. Any other
        // reply lowers one of the counts and is printed with it.
        if (c.server == kSubex) {
            EXPECT_EQ(inserts.load(), 1) << c.text;
            EXPECT_EQ(updates.load(), 49) << c.text << others;
        } else {
            // The same new row sent again stands once and is answered as the first was.
            EXPECT_EQ(inserts.load(), 50) << c.text << others;
        }
    }
    s->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", {Param::ofInteger(mid)});
    s->db(kSub, "DELETE FROM `friends` WHERE `ida`=?", {Param::ofInteger(a)});
}

TEST(Policy, LoadsAreBoundedInRowsAndConditionSize) {
    REQUIRE_LIVE_SERVER(s);
    const std::string me = n(freshAccount());
    // The account has no `masters` row, so "NoData" means that the load was accepted and ran. The
    // two loads differ only in their limit: 9999 rows pass and 10000 are refused.
    EXPECT_EQ(s->table(kMain, loadText("masters", "all", "`id`=" + me, "9999", "0", "id DESC")),
              "NoData");
    EXPECT_TRUE(refused(
        s->table(kMain, loadText("masters", "all", "`id`=" + me, "10000", "0", "id DESC"))));
    // An OR list over every unit a player holds passes; a longer one not.
    auto list = [](int count) {
        // Gives "`id`=2000000000 OR `id`=2000000001" for a count of 2. The ids are all different,
        // so the list cannot be shortened by dropping repeats.
        std::string out;
        for (int i = 0; i < count; ++i) out += (i ? " OR `id`=" : "`id`=") + n(2000000000LL + i);
        return out;
    };
    EXPECT_EQ(s->tableDirect(kMain, loadText("masters", "all", list(300), "300", "0", "id DESC")),
              "NoData");
    // Only the number of terms has changed from the load above, 300 to 2000; the row limit of 300
    // is the same and cannot be the cause.
    EXPECT_TRUE(refused(
        s->tableDirect(kMain, loadText("masters", "all", list(2000), "300", "0", "id DESC"))));
    // A single term can be too large as well: this one is refused for its 40,000 characters, not
    // for a number of terms.
    EXPECT_TRUE(refused(s->tableDirect(
        kMain, loadText("masters", "first", likeTerm("name", std::string(40000, 'x'))))));
}

// A statement of a listed shape holds no more repeated terms than the game
// sends: the repeats do not widen what it reaches.
TEST(Policy, RepeatedTermsOfAListedShapeAreCounted) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    // The first term names the player and the loop adds 199 others, so the statement would read
    // the units of 200 accounts if a repeated term were accepted without counting.
    std::string many = "SELECT * FROM `units` WHERE `mid`=" + n(me);
    for (int i = 1; i < 200; ++i) many += " OR `mid`=" + n(me + i);
    EXPECT_NE(s->sqlDirect(kMain, many + " LIMIT 0,999").find("MISS"), std::string::npos);
    auto deletion = [&](int units) {
        // Each unit is one pair in brackets that names the player again, so every term stays
        // within the player's own units and only their number is tested.
        std::string out = "DELETE FROM `units` WHERE ";
        for (int i = 0; i < units; ++i) {
            out +=
                (i ? " OR " : "") + std::string("(`mid`=") + n(me) + " AND `index`=" + n(i) + ")";
        }
        return out;
    };
    // The exact bound: 300 pairs run and answer "null", though the test gave this account no
    // units, while one pair more is a miss.
    EXPECT_EQ(s->sqlDirect(kMain, deletion(300), me), "null");
    EXPECT_NE(s->sqlDirect(kMain, deletion(301), me).find("MISS"), std::string::npos);
}

// Client text reaches neither a reply nor, unescaped or whole, the log.
TEST(Policy, ClientTextIsNotEchoedAndLogsSafely) {
    REQUIRE_LIVE_SERVER(s);
    // The line break makes the rest look like a log entry of its own if the name is written out
    // unescaped. The second name is harmless in content but 200,000 characters long.
    const std::string forged = "x\n2026-01-01T00:00:00Z [error] forged";
    const std::string huge(200000, 'y');
    // Each name goes in as a table and then as a column of the key, two places where a message
    // might quote it. The search for "forged" covers the first name, the bound of 200 characters
    // the second.
    for (const auto& name : {forged, huge}) {
        std::string reply = s->tableDirect(kMain, loadText(name, "first", ""));
        EXPECT_TRUE(refused(reply));
        EXPECT_EQ(reply.find("forged"), std::string::npos) << reply;
        EXPECT_LT(reply.size(), 200u);
        reply = s->tableDirect(kMain, saveText("masters", "`" + name + "`=1", "lv=1"));
        EXPECT_LT(reply.size(), 200u);
        EXPECT_EQ(reply.find("forged"), std::string::npos) << reply;
    }
    // The same two texts sent to the SQL endpoint, whose reply must be just as short and must not
    // quote them.
    for (const auto& statement : {"SELECT * FROM `" + forged + "`", "SELECT " + huge}) {
        std::string reply = s->sqlDirect(kMain, statement);
        EXPECT_NE(reply.find("MISS"), std::string::npos);
        EXPECT_EQ(reply.find("forged"), std::string::npos) << reply;
        EXPECT_LT(reply.size(), 200u);
    }
    // Read last, after all the requests above. A line break left in a line would let the forged
    // entry stand alone, and the length shows that the 200,000 characters were cut.
    for (const auto& line : s->logLines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LT(line.size(), 2000u);
    }
}

}  // namespace
}  // namespace tableserver::testing
