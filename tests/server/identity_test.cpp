// Who writes: a request changes the rows of an account only from that
// account's device (the `ids` row's identity it names in a header), and
// other players' rows only in the forms the game sends; another player's
// private rows are not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_codec.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// Three shapes count as a refusal: text starting with "ERROR:", exactly "REFUSED", or "MISS"
// anywhere in the reply. The normal answers "UPDATE", "INSERT" and "null" match none of them, and
// neither does the "<transport failure>" text, so a request that never got through cannot pass for
// a refusal in the tests that expect one.
bool refused(const std::string& reply) {
    return reply.rfind("ERROR:", 0) == 0 || reply == "REFUSED" ||
           reply.find("MISS") != std::string::npos;
}

// A player with a row in every table a player owns, and the others who write to it.
class Identity : public ::testing::Test {
  protected:
    // A skip here leaves SetUp at once and keeps gtest from running the test body, but TearDown
    // still runs, which is why it checks `s` again.
    void SetUp() override {
        std::string reason;
        s = LiveServer::get(reason);
        if (!s) GTEST_SKIP() << "database not running: " << reason;
        // Three accounts with an `ids` row each, so every role can send a device of its own: the
        // owner of the rows, the caller who must not touch them, and a player the victim already
        // deals with.
        victim = freshAccount();
        stranger = freshAccount();
        third = freshAccount();
        const Param v = Param::ofInteger(victim);
        s->db(kMain, "INSERT INTO `players` (`id`,`diamond`) VALUES (?,500)", {v});
        s->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?)",
              {v, Param::ofText("v" + n(victim % 1000000))});
        s->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,1,0,0,0')", {v});
        // Unit 1 and unit 2 at level 5 give the snapshot "1:5,2:5". The writes below raise the
        // first, delete the second and add a third.
        s->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,1,13,5),(?,2,40,5)",
              {v, v});
        s->db(kSub, "INSERT INTO `battles` (`id`,`win`) VALUES (?,3)", {v});
        s->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,1,'3,3')", {v});
        // The alerts reset in the first test names this 20 in its key, so the two numbers have to
        // change together or the owner's save finds no row.
        s->db(kSubex, "INSERT INTO `alerts` (`id`,`helppoint`) VALUES (?,20)", {v});
        s->db(kSubex, "INSERT INTO `breaks` (`id`,`data`) VALUES (?,'suspended')", {v});
        // The victim's number in the text makes the mail unique, so the read test can search a
        // reply for it without hitting another run's mail.
        s->db(kSubex, "INSERT INTO `mails` (`mid`,`writer`,`data`,`created`) VALUES (?,?,?,1)",
              {v, Param::ofInteger(third), Param::ofText("secret" + n(victim))});
        // The stranger asked the victim; the victim asked the third.
        s->db(kSub, "INSERT INTO `friends` (`ida`,`idb`,`case`,`send`) VALUES (?,?,0,?),(?,?,0,?)",
              {v, Param::ofInteger(stranger), Param::ofInteger(stranger), v,
               Param::ofInteger(third), v});
        // The database numbers the friendship itself, so its `id` is read back here; the saves in
        // the forms test address the row by it.
        strangerRow = *s->value(kSub, "SELECT `id` FROM `friends` WHERE `ida`=? AND `idb`=?",
                                {v, Param::ofInteger(stranger)});
    }
    // Cleans up for all three accounts, not just the victim, because the writes under test also
    // leave rows for the others, such as the mail addressed to `third`. Tables that SetUp never
    // fills (`books`, `codeUses`, `newsOpen`, `raidScore1`) are cleared too, since the owner's
    // writes fill them.
    void TearDown() override {
        if (!s) return;
        for (long long who : {victim, stranger, third}) {
            const Param p = Param::ofInteger(who);
            for (const char* t : {"players", "masters", "parties"})
                s->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", {p});
            s->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {p});
            s->db(kSub, "DELETE FROM `battles` WHERE `id`=?", {p});
            s->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", {p});
            s->db(kSub, "DELETE FROM `books` WHERE `mid`=?", {p});
            // A player can stand on either side of a friendship, so both columns are matched; the
            // mails further down are matched by receiver and by writer for the same reason.
            s->db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?", {p, p});
            s->db(kSubex, "DELETE FROM `alerts` WHERE `id`=?", {p});
            s->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", {p});
            s->db(kSubex, "DELETE FROM `codeUses` WHERE `id`=?", {p});
            s->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", {p});
            s->db(kSubex, "DELETE FROM `mails` WHERE `mid`=? OR `writer`=?", {p, p});
            s->db(kMain, "DELETE FROM `raidScore1` WHERE `id`=?", {p});
        }
    }
    // Every row of the victim, and every row that names it.
    std::string snapshot() {
        // Reduces the victim's rows to one string, so that two calls can be compared with a single
        // equality. Tables where the victim starts without rows are read with COUNT(*), which
        // turns a single added row into a difference. Mails are counted by `writer`, because a
        // mail forged in the victim's name lies in someone else's box.
        const Param v = Param::ofInteger(victim);
        std::string out;
        const std::pair<Server, const char*> reads[] = {
            {kMain, "SELECT CONCAT_WS(',',`diamond`,`gold`) FROM `players` WHERE `id`=?"},
            {kMain, "SELECT CONCAT_WS(',',`name`,`lv`) FROM `masters` WHERE `id`=?"},
            {kMain, "SELECT `data1` FROM `parties` WHERE `id`=?"},
            {kMain,
             "SELECT GROUP_CONCAT(`index`,':',`lv` ORDER BY `index`) FROM `units` "
             "WHERE `mid`=?"},
            {kMain, "SELECT COUNT(*) FROM `raidScore1` WHERE `id`=?"},
            {kSub, "SELECT `win` FROM `battles` WHERE `id`=?"},
            {kSub, "SELECT GROUP_CONCAT(`area`,':',`data`) FROM `quests` WHERE `mid`=?"},
            {kSub, "SELECT COUNT(*) FROM `books` WHERE `mid`=?"},
            {kSub,
             "SELECT GROUP_CONCAT(`idb`,':',`case` ORDER BY `idb`) FROM `friends` "
             "WHERE `ida`=?"},
            {kSubex,
             "SELECT CONCAT_WS(',',`helppoint`,`battle`,`battleid`) FROM `alerts` "
             "WHERE `id`=?"},
            {kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?"},
            {kSubex, "SELECT COUNT(*) FROM `codeUses` WHERE `id`=?"},
            {kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=?"},
            {kSubex, "SELECT COUNT(*) FROM `mails` WHERE `writer`=?"},
        };
        // A missing row or a failed read becomes "-" and still takes its place between the
        // semicolons, so a deleted row changes the text instead of vanishing from it.
        for (const auto& [server, sql] : reads)
            out += s->value(server, sql, {v}).value_or("-") + ";";
        return out;
    }

    // Owned by the static inside LiveServer::get, so the fixture never deletes it; null when the
    // test is skipped.
    LiveServer* s = nullptr;
    long long victim = 0, stranger = 0, third = 0;
    // The `id` of the friendship between victim and stranger, in which the stranger is the one who
    // asked.
    std::string strangerRow;
};

// One write as request text, kept apart from its sender, so the same bytes can be sent from no
// device, from the stranger and from the victim.
struct Write {
    const char* what;
    Server server;
    // Picks the endpoint: true sends `text` as a statement to the SQL endpoint, false sends it to
    // the table endpoint.
    bool sql;
    std::string text;
    const char* ownerGets;  // the reply of the same write from the victim's own device
};

// Works in two passes over the same texts. Callers that are not the owner must be refused and
// leave the snapshot as it was; then the victim's own device must get the normal reply. The second
// pass shows that the refusals came from who was asking and not from a malformed request.
TEST_F(Identity, AStrangerChangesNoRowOfTheAccountItsOwnDeviceChangesThem) {
    const std::string v = n(victim), key = "`id`=" + v;
    // The owner's pass runs the list in order against the rows SetUp made, so an entry must not
    // spoil the row a later one needs. A key of "`id`=" without a number asks for a new row, hence
    // the INSERT replies. SQL texts travel unescaped and must stay free of "+", "&" and "%". The
    // score of 9000000000000000000 still fits a signed 64-bit number, whose limit is
    // 9223372036854775807.
    const std::vector<Write> writes = {
        {"diamonds set to 0", kMain, false, saveText("players", key, "diamond=0"), "UPDATE"},
        {"a rename", kMain, false, saveText("masters", key, "name=thief", true), "UPDATE"},
        {"the arena record", kSub, false, saveText("battles", key, "win=9"), "UPDATE"},
        {"the suspend record", kSubex, false, saveText("breaks", key, "data="), "UPDATE"},
        {"a mail's read mark", kSubex, false,
         saveText("newsOpen", "`mid`=" + v + " AND `mailsid`=3", "flag=1"), "INSERT"},
        {"a quest row", kSub, false, saveText("quests", "`id`=", "mid=" + v + ";area=2"), "INSERT"},
        {"the alerts reset", kSubex, false,
         saveText("alerts", key + " AND `helppoint`=20 AND `battle`=0 AND `battleid`=0",
                  "helppoint=0;battle=0;battleid=0"),
         "UPDATE"},
        {"the party", kMain, true,
         "INSERT INTO `parties` (`id`,`data1`) VALUES (" + v +
             ",'0,2,1,3,0') ON DUPLICATE KEY UPDATE `data1`=VALUES(`data1`)",
         "null"},
        {"a unit's level", kMain, true,
         "UPDATE `units` SET `lv`=99,`exp`=0 WHERE `mid`=" + v + " AND `index`=1 LIMIT 1", "null"},
        {"units deleted", kMain, true, "DELETE FROM `units` WHERE `mid`=" + v + " AND `index`=2",
         "null"},
        {"a unit given", kMain, true,
         "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL," + v +
             ",3,13,1,0)",
         "null"},
        {"stars", kSub, true,
         "INSERT INTO `quests` (`id`,`mid`,`area`,`data`) VALUES (NULL," + v +
             ",1,'0,0') ON DUPLICATE KEY UPDATE `data`=VALUES(`data`)",
         "null"},
        {"a book", kSub, true, "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL," + v + ",13)",
         "null"},
        {"the code use row", kSubex, true, "INSERT INTO `codeUses` (`id`) VALUES (" + v + ")",
         "null"},
        {"a score", kMain, true,
         "INSERT INTO `raidScore1` (`id`,`win`,`score`,`gift`,`next`,`nextLv`) VALUES (" + v +
             ",1,9000000000000000000,0,1,1) ON DUPLICATE KEY UPDATE `win`=VALUES(`win`),"
             "`score`=VALUES(`score`),`gift`=VALUES(`gift`),`next`=VALUES(`next`),"
             "`nextLv`=VALUES(`nextLv`)",
         "null"},
        {"a mail in the victim's name", kSubex, false,
         saveText("mails",
                  "`id`=", "mid=" + n(third) + ";writer=" + v + ";data=forged;open=0;created=1"),
         "INSERT"},
        {"a friendship the victim never asked for", kSub, false,
         saveText("friends", "`id`=",
                  "ida=" + n(std::min(victim, third)) + ";idb=" + n(std::max(victim, third)) +
                      ";case=0;send=" + v),
         "INSERT"},
    };
    // Taken before the first request, so it holds exactly what SetUp left.
    const std::string before = snapshot();
    for (const auto& w : writes) {
        // Two ways of not being the owner: 0 sends no device header at all, while the stranger
        // sends a valid device that belongs to another account.
        for (long long from : {0LL, stranger}) {
            const std::string reply =
                w.sql ? s->sql(w.server, w.text, from) : s->table(w.server, w.text, from);
            EXPECT_TRUE(refused(reply)) << w.what << " from " << from << " -> " << reply;
        }
    }
    // The reply alone could say no after the row had already changed, so the rows themselves are
    // compared. It has to happen before the owner's pass, which changes them.
    EXPECT_EQ(snapshot(), before);
    for (const auto& w : writes) {
        const std::string reply =
            w.sql ? s->sql(w.server, w.text, victim) : s->table(w.server, w.text, victim);
        EXPECT_EQ(reply, w.ownerGets) << w.what;
    }
    // Guards the equality above: a snapshot blind to these tables would pass it too. After the
    // owner's writes the diamonds go from 500 to 0 and the units from "1:5,2:5" to "1:99,3:1".
    EXPECT_NE(snapshot(), before);
}

// What the game writes to other players' rows passes in its own forms only: a helper's points,
// the streak a battle stopped, a mail of the caller's own, an application of its own, and the
// acceptance by the one asked.
TEST_F(Identity, OtherPlayersRowsTakeOnlyTheGamesForms) {
    const std::string v = n(victim), me = n(stranger), key = "`id`=" + v;
    // All cases are sent from the stranger's device and run in order, each against the rows the
    // accepted ones before it left.
    const struct {
        Server server;
        std::string text;
        bool passes;
    } cases[] = {
        {kSubex, saveText("alerts", key, "helppoint=30"), true},
        {kSubex, saveText("alerts", key, "battle=50;battleid=" + me), true},
        {kSubex, saveText("alerts", key, "helppoint=99999"), false},
        {kSubex, saveText("alerts", key, "battle=50;battleid=" + n(third)), false},
        {kSubex, saveText("alerts", key, "helppoint=30;battle=50;battleid=" + me), false},
        {kSubex,
         saveText("mails", "`id`=", "mid=" + v + ";writer=" + me + ";data=hi;open=0;created=2"),
         true},
        // The stranger's own application to the victim is the victim's to accept.
        {kSub, saveText("friends", "`id`=" + strangerRow, "case=1"), false},
        {kSub, saveText("friends", "`id`=" + strangerRow, "case=0;send=" + me), true},
        {kSub, saveText("friends", "`id`=" + strangerRow, "case=0;send=" + v), false},
    };
    for (const auto& c : cases) {
        const std::string reply = s->table(c.server, c.text, stranger);
        // Compares acceptance with `passes` in both directions, so a legitimate form that gets
        // refused fails the test just like a forbidden one that gets through.
        EXPECT_EQ(!refused(reply), c.passes) << c.text << " -> " << reply;
    }
    // The two accepted saves add up to 30 points, streak 50 and the stranger as `battleid`. Had
    // 99999 or the third player's number been stored, it would show here. The refused save that
    // joins both forms carries these same values, so for that one the reply is the evidence.
    EXPECT_EQ(s->value(kSubex,
                       "SELECT CONCAT_WS(',',`helppoint`,`battle`,`battleid`) FROM "
                       "`alerts` WHERE `id`=?",
                       {Param::ofInteger(victim)}),
              "30,50," + me);
    // The same text the stranger was refused, now from the player who was asked. It comes last
    // because an accepted friendship would no longer be the open application the cases above work
    // on.
    EXPECT_EQ(s->table(kSub, saveText("friends", "`id`=" + strangerRow, "case=1"), victim),
              "UPDATE");
}

TEST_F(Identity, AnotherPlayersPrivateRowsAreNotRead) {
    const std::string v = n(victim);
    const std::string device = deviceOf(victim);
    // The victim's newest mails and those addressed to -1 are fetched in one statement; the first
    // half is what makes the whole of it private.
    const std::string mailbox = "(SELECT * FROM `mails` WHERE `mid`=" + v +
                                " ORDER BY `id` DESC LIMIT 50) UNION ALL (SELECT * FROM `mails` "
                                "WHERE `mid`=-1 AND `open`=0 AND `created`>=0 ORDER BY `id` DESC "
                                "LIMIT 50)";
    // A player may be in `ida` or `idb`, so both sides are read and joined. SetUp put the third
    // player in `idb`, which is where the search text below looks.
    const std::string applications =
        "SELECT * FROM `friends` WHERE `ida`=" + v +
        " AND `case`<2 UNION SELECT * FROM `friends` WHERE `idb`=" + v + " AND `case`<2 LIMIT 999";
    const struct {
        Server server;
        bool sql;
        std::string text;
        std::string secret;  // what the victim's own device reads
    } reads[] = {
        {kSubex, true, mailbox, "secret" + v},
        {kSub, true, applications, "\"idb\":\"" + n(third) + "\""},
        {kSubex, false, loadText("breaks", "first", "`id`=" + v), "suspended"},
        {kMain, false, loadText("ids", "first", likeTerm("oudid", device)), device},
    };
    for (const auto& r : reads) {
        for (long long from : {0LL, stranger}) {
            const std::string reply =
                r.sql ? s->sql(r.server, r.text, from) : s->table(r.server, r.text, from);
            EXPECT_TRUE(refused(reply)) << r.text << " -> " << reply;
            // A refusal could still carry data in its text, so the reply is searched for the
            // secret as well.
            EXPECT_EQ(reply.find(r.secret), std::string::npos) << r.text;
        }
        const std::string own =
            r.sql ? s->sql(r.server, r.text, victim) : s->table(r.server, r.text, victim);
        // The owner has to find the secret in the same read; otherwise its absence from the other
        // replies would prove nothing.
        EXPECT_NE(own.find(r.secret), std::string::npos) << r.text << " -> " << own;
    }
}

}  // namespace
}  // namespace tableserver::testing
