// The table endpoint against a real MariaDB: reply forms, loads, saves, the
// clock and the defaults of the player's rows.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "form_codec.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

using nlohmann::json;

// Sends form texts to the table endpoint of a live server and checks the replies, and for saves
// often the stored rows too. A test gets the server s first, takes fresh account numbers, saves
// rows through s->table as one of those accounts, or through s->tableFrom as a device, and reads
// them back as JSON. s->db and s->value go to the database with bound parameters, past the
// endpoint, to check single columns and to delete the rows made. That cleanup stands at the end of
// a test, so a failing ASSERT, which returns at once, leaves its rows behind.
std::string id(long long v) {
    return std::to_string(v);
}

// Every value of a reply row is a text or null.
bool allTexts(const json& row) {
    for (const auto& [k, v] : row.items()) {
        if (!v.is_string() && !v.is_null()) return false;
    }
    return true;
}

// The false turns exceptions off, so a reply such as NoData gives a discarded value and a failed
// check that shows the reply. The check must be an EXPECT, because ASSERT returns without a value
// and cannot stand in a function that returns one. The discarded value still goes to the caller,
// whose is_object or is_array check then fails.
json parsed(const std::string& reply) {
    json j = json::parse(reply, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << reply;
    return j;
}

TEST(TableEndpoint, ClockAnswersUnixSeconds) {
    REQUIRE_LIVE_SERVER(s);
    for (Server server : {kMain, kSub, kSubex}) {
        std::string reply = s->post(server, "/gameapi/dbio.php", "getTime");
        ASSERT_FALSE(reply.empty());
        // std::stoll reads leading digits and ignores what follows them, so the whole reply is
        // checked for digits first.
        EXPECT_EQ(reply.find_first_not_of("0123456789"), std::string::npos) << reply;
        long long t = std::stoll(reply);
        // The five seconds leave room for the round trip and for the second changing between the
        // two clock reads.
        EXPECT_LE(std::llabs(t - static_cast<long long>(std::time(nullptr))), 5);
    }
    // The Android build's address answers the same.
    std::string android = s->post(kMain, "/gameapi/dbioa.php", formEscape("getTime"));
    EXPECT_EQ(android.find_first_not_of("0123456789"), std::string::npos) << android;
}

// Takes the three load modes through a hit and a miss: "first" gives one object, "all" an array
// and "count" a bare number. With no matching row each of them answers NoData.
TEST(TableEndpoint, EveryLoadReplyForm) {
    REQUIRE_LIVE_SERVER(s);
    long long a = freshAccount();
    long long b = freshAccount();
    // Only a gets a players row, while both accounts get a masters row for the list load below.
    ASSERT_EQ(s->table(kMain, saveText("players", "`id`=" + id(a), "gold=5;ui=ja"), a), "INSERT");
    for (long long v : {a, b}) {
        ASSERT_EQ(s->table(kMain, saveText("masters", "`id`=" + id(v), "lv=3", true), v), "INSERT");
    }
    std::string both = "`id`=" + id(a) + " OR `id`=" + id(b);
    // A third account that is given no row in players or masters, so loads by its number must
    // miss.
    std::string none = "`id`=" + id(freshAccount());

    std::string first = s->table(kMain, loadText("players", "first", "`id`=" + id(a)));
    json row = parsed(first);
    ASSERT_TRUE(row.is_object()) << first;
    EXPECT_EQ(row["id"], id(a));
    // The gold saved as 5 comes back as the text "5", since reply values are texts even for number
    // columns.
    EXPECT_EQ(row["gold"], "5");
    EXPECT_EQ(row["ui"], "ja");
    EXPECT_TRUE(allTexts(row));

    // The friends' profiles: a list of numbers, newest first.
    json rows = parsed(s->table(kMain, loadText("masters", "all", both, "10", "0", "id DESC")));
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(allTexts(rows[0]) && allTexts(rows[1]));

    // The requests waiting for a player: a count.
    const std::string pending =
        "`case`=0 AND (`ida`=" + id(a) + " OR `idb`=" + id(a) + ") AND `send`<>" + id(a);
    // The smaller number goes to ida and the larger to idb, so a can stand in either column, and
    // the condition above asks for both. send holds b, which differs from a, and case is 0, so
    // this row meets every term and the count is 1.
    ASSERT_EQ(s->table(kSub,
                       saveText("friends", "`id`=",
                                "ida=" + id(std::min(a, b)) + ";idb=" + id(std::max(a, b)) +
                                    ";case=0;send=" + id(b)),
                       b),
              "INSERT");
    EXPECT_EQ(s->table(kSub, loadText("friends", "count", pending)), "1");
    EXPECT_EQ(s->table(kMain, loadText("players", "first", none)), "NoData");
    EXPECT_EQ(s->table(kMain, loadText("masters", "all", none, "10", "0", "id DESC")), "NoData");
    s->db(kSub, "DELETE FROM `friends` WHERE `idb`=? OR `ida`=?",
          {Param::ofInteger(a), Param::ofInteger(a)});
    // A count without a match is NoData too, not "0", so a caller must not expect a number here.
    EXPECT_EQ(s->table(kSub, loadText("friends", "count", pending)), "NoData");
    // A limit of 0 finds nothing (the profile load of an empty id list).
    EXPECT_EQ(s->table(kMain, loadText("masters", "all", "", "0", "0", "id DESC")), "NoData");

    s->db(kMain, "DELETE FROM `players` WHERE `id` IN (?,?)",
          {Param::ofInteger(a), Param::ofInteger(b)});
    s->db(kMain, "DELETE FROM `masters` WHERE `id` IN (?,?)",
          {Param::ofInteger(a), Param::ofInteger(b)});
}

TEST(TableEndpoint, EmptyLimitOffsetAndOrderTakeTheDefaults) {
    REQUIRE_LIVE_SERVER(s);
    // The three empty texts are the limit, the offset and the order. The row with id 1 must
    // already be in appMasters, as the test neither makes nor removes it.
    json row = parsed(s->table(kMain, loadText("appMasters", "first", "`id`=1", "", "", "")));
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row["id"], "1");
    EXPECT_TRUE(allTexts(row));
}

TEST(TableEndpoint, OrListWithLimitAndOffset) {
    REQUIRE_LIVE_SERVER(s);
    long long a = freshAccount();
    long long b = freshAccount();
    long long c = freshAccount();
    for (long long v : {a, b, c}) {
        ASSERT_EQ(s->table(kMain, saveText("masters", "`id`=" + id(v), "lv=2", true), v), "INSERT");
    }
    std::string list = "`id`=" + id(a) + " OR `id`=" + id(b);
    json rows = parsed(s->table(kMain, loadText("masters", "all", list, "2", "0", "id DESC")));
    ASSERT_EQ(rows.size(), 2u);
    // id DESC puts b first because b was made after a, so the test relies on freshAccount giving
    // rising numbers.
    EXPECT_EQ(rows[0]["id"], id(b));
    EXPECT_EQ(rows[1]["id"], id(a));
    // Offset skips, limit cuts.
    std::string three = list + " OR `id`=" + id(c);
    // In falling order the three rows are c, b, a. Offset 1 skips c and limit 1 stops after b, so
    // a swapped order of c and b or an ignored offset would show.
    json page = parsed(s->table(kMain, loadText("masters", "all", three, "1", "1", "id DESC")));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]["id"], id(b));
    s->db(kMain, "DELETE FROM `masters` WHERE `id` IN (?,?,?)",
          {Param::ofInteger(a), Param::ofInteger(b), Param::ofInteger(c)});
}

TEST(TableEndpoint, DigitsCompareEqualOtherTextsByLike) {
    REQUIRE_LIVE_SERVER(s);
    // The tag of up to three digits is added to each name to keep it apart from names of other
    // runs. With tag 42 the names are 742, 0742, 7a42, -742, 1.542 and 7.042.
    const std::string tag = id(freshId() % 1000);
    struct Row {
        std::string name;
        long long id;
    };
    // Typed names that only a text comparison tells apart.
    std::vector<Row> rows = {{"7" + tag, freshAccount()},   {"07" + tag, freshAccount()},
                             {"7a" + tag, freshAccount()},  {"-7" + tag, freshAccount()},
                             {"1.5" + tag, freshAccount()}, {"7.0" + tag, freshAccount()}};
    for (const auto& r : rows) {
        ASSERT_EQ(s->table(kMain,
                           saveText("masters", "`id`=" + id(r.id),
                                    "name=" + formEscape(r.name) + ";leaderno=13", true),
                           r.id),
                  "INSERT");
    }
    // The game's builder: "7.." gives `name`=7.., "7a.." gives `name` LIKE '7a..'.
    for (const auto& r : rows) {
        std::string key = condition({{"name", r.name}});
        // "first" returns a single row, so a comparison by number could give the wrong one: 742
        // and 0742 are the same number but different texts. The name and the id are both checked
        // to show that the row found is the one saved under that name.
        json found = parsed(s->table(kMain, loadText("masters", "first", key)));
        ASSERT_TRUE(found.is_object()) << key;
        EXPECT_EQ(found["name"], r.name) << key;
        EXPECT_EQ(found["id"], id(r.id)) << key;
    }
    for (const auto& r : rows)
        s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(r.id)});
}

// Each name is saved, then looked up through the condition builder. The look-alikes stand in
// pairs: as a pattern, 5% would also match the 5X name, and a_ would also match the ab name, so a
// lost escape can bring back the wrong row.
TEST(TableEndpoint, TypedNameMatchesOnlyItself) {
    REQUIRE_LIVE_SERVER(s);
    std::string tag = id(freshId() % 10000);
    // Names with every character the builder escapes, the separators, and
    // look-alikes that a pattern would match.
    std::vector<std::string> names = {"O'N" + tag, "5%" + tag,  "5X" + tag,  "a_" + tag,
                                      "ab" + tag,  "q\"" + tag, "b\\" + tag, "c&key@" + tag,
                                      "d; " + tag, "名前" + tag};
    // Runs parallel to names: ids[i] is the account that holds names[i], and the lookups below
    // depend on that order.
    std::vector<long long> ids;
    for (const auto& n : names) {
        ids.push_back(freshAccount());
        ASSERT_EQ(s->table(kMain,
                           saveText("masters", "`id`=" + id(ids.back()),
                                    "name=" + formEscape(n) + ";leaderno=13", true),
                           ids.back()),
                  "INSERT")
            << n;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::string key = condition({{"name", names[i]}});
        json found = parsed(s->table(kMain, loadText("masters", "first", key)));
        ASSERT_TRUE(found.is_object()) << names[i];
        EXPECT_EQ(found["name"], names[i]);
        EXPECT_EQ(found["id"], id(ids[i]));
    }
    // A name already taken is refused by the unique key, nothing changes.
    long long other = freshAccount();
    std::string reply = s->table(
        kMain, saveText("masters", "`id`=" + id(other), "name=" + formEscape(names[0]), true),
        other);
    // The text of the refusal is left open. What counts is that it is not INSERT and that the load
    // after it finds no row for the other account.
    EXPECT_NE(reply, "INSERT");
    EXPECT_EQ(s->table(kMain, loadText("masters", "first", "`id`=" + id(other))), "NoData");
    for (long long v : ids)
        s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(v)});
}

TEST(TableEndpoint, SaveInsertsForAnEmptyIdAndForAMissingKeyedRow) {
    REQUIRE_LIVE_SERVER(s);
    std::string device = "TEST-" + id(freshId());
    // An empty id: a new row with a fresh id, made by its device.
    ASSERT_EQ(s->tableFrom(kMain, saveText("ids", "`id`=", "oudid=" + device), device), "INSERT");
    // The INSERT reply does not carry the new id, so the row is looked up by its device, with the
    // same device as the caller.
    json account = parsed(
        s->tableFrom(kMain, loadText("ids", "first", condition({{"oudid", device}})), device));
    ASSERT_TRUE(account.is_object());
    std::string aid = account["id"];
    EXPECT_FALSE(aid.empty());
    EXPECT_EQ(account["pass"], "");
    // aid is a text from the reply, so numberParam turns it into the parameter, where the other
    // tests bind a long long.
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(aid)});

    // A key id on a player without such a row: created with that id.
    long long p = freshAccount();
    EXPECT_EQ(s->table(kMain, saveText("players", "`id`=" + id(p), "gold=10"), p), "INSERT");
    EXPECT_EQ(s->table(kMain, saveText("players", "`id`=" + id(p), "gold=11"), p), "UPDATE");
    // The same values again still count as an update.
    EXPECT_EQ(s->table(kMain, saveText("players", "`id`=" + id(p), "gold=11"), p), "UPDATE");
    // Read from the database itself, so the check does not rest on the replies alone.
    EXPECT_EQ(s->value(kMain, "SELECT `gold` FROM `players` WHERE `id`=?", {Param::ofInteger(p)}),
              "11");

    // A key of two columns (a mail's read mark): the insert writes both.
    long long mid = freshAccount();
    std::string key = "`mid`=" + id(mid) + " AND `mailsid`=77";
    // The values hold only flag=1, so mid and mailsid can reach the new row only from the key. If
    // the insert dropped one of them, the second save would not find the row and would answer
    // INSERT again, and the count below would not be 1.
    EXPECT_EQ(s->table(kSubex, saveText("newsOpen", key, "flag=1"), mid), "INSERT");
    EXPECT_EQ(s->table(kSubex, saveText("newsOpen", key, "flag=1"), mid), "UPDATE");
    EXPECT_EQ(s->value(kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=? AND `mailsid`=77",
                       {Param::ofInteger(mid)}),
              "1");
    s->db(kMain, "DELETE FROM `players` WHERE `id`=?", {Param::ofInteger(p)});
    s->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", {Param::ofInteger(mid)});
}

TEST(TableEndpoint, ValuesAreDecodedOnceMore) {
    REQUIRE_LIVE_SERVER(s);
    long long p = freshAccount();
    // The game encodes free text itself, then the whole body again.
    std::string text = "a=b;c&d@e %41 +\n改行";
    // The text holds ; and =, which also separate the fields of the values, so it is escaped on
    // its own before it joins the list. Without that, it would be cut at its first semicolon.
    ASSERT_EQ(
        s->table(kSubex,
                 saveText("breaks", "`id`=" + id(p), "data=" + formEscape(text) + ";map=0123n4567"),
                 p),
        "INSERT");
    json row = parsed(s->table(kSubex, loadText("breaks", "first", "`id`=" + id(p)), p));
    // %41 and + must come back as they are: one decoding too many would turn them into A and a
    // space. The line feed that was sent comes back as carriage return and line feed.
    EXPECT_EQ(row["data"], "a=b;c&d@e %41 +\r\n改行");
    // The leading zero and the letter n survive, so the value is kept as text.
    EXPECT_EQ(row["map"], "0123n4567");
    // battleenemy was not sent, and a column left out of the insert reads back as an empty text,
    // not as null.
    EXPECT_EQ(row["battleenemy"], "");
    s->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", {Param::ofInteger(p)});
}

TEST(TableEndpoint, AutoTimeStampsTheTimeColumns) {
    REQUIRE_LIVE_SERVER(s);
    long long p = freshAccount();
    // Taken before the insert, so the stamp must lie at or after it. The checks allow one second
    // below and five above.
    long long before = std::time(nullptr);
    ASSERT_EQ(s->table(kMain,
                       saveText("masters", "`id`=" + id(p),
                                "name=" + formEscape("時" + id(p % 100000)) + ";leaderno=13", true),
                       p),
              "INSERT");
    auto created =
        s->value(kMain, "SELECT `created` FROM `masters` WHERE `id`=?", {Param::ofInteger(p)});
    // created is an optional that is read below, so the test must stop here if there is no row.
    ASSERT_TRUE(created);
    EXPECT_GE(std::stoll(*created), before - 1);
    EXPECT_LE(std::stoll(*created), before + 5);

    // autoTime false writes only the values sent.
    ASSERT_EQ(s->table(kMain, saveText("masters", "`id`=" + id(p), "modified=100", false), p),
              "UPDATE");
    EXPECT_EQ(
        s->value(kMain, "SELECT `modified` FROM `masters` WHERE `id`=?", {Param::ofInteger(p)}),
        "100");
    // autoTime true stamps `modified` and leaves `created`.
    ASSERT_EQ(s->table(kMain, saveText("masters", "`id`=" + id(p), "lv=2", true), p), "UPDATE");
    auto modified =
        s->value(kMain, "SELECT `modified` FROM `masters` WHERE `id`=?", {Param::ofInteger(p)});
    EXPECT_GE(std::stoll(*modified), before - 1);
    // Compares with the value read after the insert, so an update that stamped created again in a
    // later second would fail.
    EXPECT_EQ(
        s->value(kMain, "SELECT `created` FROM `masters` WHERE `id`=?", {Param::ofInteger(p)}),
        created);
    s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(p)});
}

// The rows a new player gets, written as the login chain writes them, read
// back with the defaults the client relies on.
TEST(TableEndpoint, NewPlayerRowsCarryTheDefaults) {
    REQUIRE_LIVE_SERVER(s);
    std::string device = "NEW-" + id(freshId());
    ASSERT_EQ(s->tableFrom(kMain, saveText("ids", "`id`=", "oudid=" + device), device), "INSERT");
    json account = parsed(
        s->tableFrom(kMain, loadText("ids", "first", condition({{"oudid", device}})), device));
    std::string aid = account["id"];
    EXPECT_EQ(account["pass"], "");
    // The number serves as the acting account of the saves, while the text aid goes into keys and
    // statements.
    const long long me = std::stoll(aid);

    std::string key = "`id`=" + aid;
    EXPECT_EQ(
        s->table(kMain,
                 saveText("masters", key,
                          "name=" + formEscape("新人" + id(me % 100000)) + ";leaderno=13", true),
                 me),
        "INSERT");
    EXPECT_EQ(s->table(kMain, saveText("players", key, "gold=0;unitindex=1;unit=50;exp=0"), me),
              "INSERT");
    // The id stands in the key and in the values as well, and the save must still make one plain
    // insert.
    EXPECT_EQ(s->table(kSub, saveText("battles", key, "id=" + aid), me), "INSERT");
    // The parties row is written by a whole SQL statement, not by a save, and a write through
    // s->sql answers "null". Only data1 is given, so data2 and data3 show their defaults below.
    EXPECT_EQ(s->sql(kMain,
                     "INSERT INTO `parties` (`id`,`data1`) VALUES (" + aid +
                         ",'0,2,1,3,0') ON DUPLICATE KEY UPDATE `data1`='0,2,1,3,0'",
                     me),
              "null");
    // The empty id lets the row get its own, and mid ties it to the player. That is why quests are
    // read and deleted by mid, unlike the other tables.
    EXPECT_EQ(s->table(kSub, saveText("quests", "`id`=", "mid=" + aid + ";area=1"), me), "INSERT");

    json m = parsed(s->table(kMain, loadText("masters", "first", key)));
    EXPECT_EQ(m["name"], "新人" + id(me % 100000));
    EXPECT_EQ(m["lv"], "1");
    EXPECT_EQ(m["partyno"], "1");
    EXPECT_EQ(m["class"], "1");
    EXPECT_EQ(m["leaderno"], "13");
    EXPECT_EQ(m["leaderlv"], "0");
    // created and modified were not among the values sent; the autoTime flag of the masters save
    // set them.
    EXPECT_NE(m["created"], "0");
    EXPECT_NE(m["modified"], "0");

    json p = parsed(s->table(kMain, loadText("players", "first", key)));
    // gold and exp were sent as 0 by the save above, and the other columns in this list must come
    // from the table's defaults.
    for (const char* c : {"power", "timebase", "diamond", "pt", "login", "logincount", "piece",
                          "piecetotal", "device", "review", "gold", "exp"}) {
        EXPECT_EQ(p[c], "0") << c;
    }
    EXPECT_EQ(p["unit"], "50");
    EXPECT_EQ(p["unitindex"], "1");
    for (const char* c : {"ui", "country", "ver"}) EXPECT_EQ(p[c], "") << c;

    json b = parsed(s->table(kSub, loadText("battles", "first", key)));
    for (const char* c : {"win", "winpt", "total", "affirmation", "interval"}) {
        EXPECT_EQ(b[c], "0") << c;
    }
    EXPECT_EQ(b["battleid"], "");

    json party = parsed(s->table(kMain, loadText("parties", "first", key)));
    EXPECT_EQ(party["data1"], "0,2,1,3,0");
    EXPECT_EQ(party["data2"], "");
    EXPECT_EQ(party["data3"], "");

    json quests =
        parsed(s->sql(kSub, "SELECT * FROM `quests` WHERE `mid`=" + aid + " LIMIT 0,9999"));
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_EQ(quests[0]["area"], "1");
    EXPECT_EQ(quests[0]["data"], "");

    std::vector<Param> who = {numberParam(aid)};
    // ids, masters, players and parties lie on the main server, battles and quests on the sub
    // server, so each delete must name the right one.
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", who);
    s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", who);
    s->db(kMain, "DELETE FROM `players` WHERE `id`=?", who);
    s->db(kMain, "DELETE FROM `parties` WHERE `id`=?", who);
    s->db(kSub, "DELETE FROM `battles` WHERE `id`=?", who);
    s->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", who);
}

TEST(TableEndpoint, ServesNewsAndSupportPages) {
    REQUIRE_LIVE_SERVER(s);
    int status = 0;
    std::string news = s->get(kMain, "/news/?1790000000", &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(news.find("news"), std::string::npos);
    std::string support = s->get(kMain, "/support/?1790000000", &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(support.find("support"), std::string::npos);
    s->get(kMain, "/news/../../etc/passwd", &status);
    EXPECT_NE(status, 200);
    // A link in the folder that leads out of it is not followed.
    const auto outside = s->pages().parent_path() / "outside.html";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the first request.
    std::ofstream(outside) << "outside";
    // Two ways out are tried: a link to a file, and a link to the folder above the pages, through
    // which outside.html would be reachable as /support/up/outside.html.
    std::filesystem::create_symlink(outside, s->pages() / "news" / "out.html");
    std::filesystem::create_symlink(s->pages().parent_path(), s->pages() / "support" / "up");
    for (const char* path : {"/news/out.html", "/support/up/outside.html"}) {
        std::string body = s->get(kMain, path, &status);
        EXPECT_EQ(status, 404) << path;
        // The word is the whole content of the file, so its absence shows that nothing leaked. A
        // 404 page that repeated the path would fail here too.
        EXPECT_EQ(body.find("outside"), std::string::npos) << path;
    }
    // remove takes away the link itself and not its target, so the folder behind "up" stays.
    std::filesystem::remove(s->pages() / "news" / "out.html");
    std::filesystem::remove(s->pages() / "support" / "up");
    std::filesystem::remove(outside);
}

}  // namespace
}  // namespace tableserver::testing
