// What one request or one address may cost: only the loads the game sends,
// texts no longer than the game writes, a capped SQL limit, and growing waits
// for code guesses, transfer proofs and new accounts from one address.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "catalog_store.h"
#include "form_codec.h"
#include "live_server.h"
#include "table_service.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// Only these two forms count as a refusal. "NoData" and "null" count as having run, so the
// accepted cases below need no matching rows.
bool refused(const std::string& reply) {
    return reply.rfind("ERROR:", 0) == 0 || reply.find("MISS") != std::string::npos;
}

TEST(Bounds, OnlyTheLoadsTheGameSendsRun) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    // Builds 400 terms, `lv`<>1000 to `lv`<>1399, joined by AND: a valid condition that is merely
    // costly.
    std::string heavy;
    for (int i = 0; i < 400; ++i) heavy += (i ? " AND " : "") + std::string("`lv`<>") + n(1000 + i);
    std::string longOrder = "id ASC";
    for (int i = 0; i < 2000; ++i) longOrder += ",lv DESC";
    const struct {
        std::string text;
        bool runs;
    } cases[] = {
        {loadText("masters", "all", heavy, "10"), false},
        {loadText("masters", "first", "`lv`=3"), false},
        {loadText("masters", "first", "`id`=" + n(me) + " AND `lv`=3"), false},
        {loadText("masters", "first", "`id`>" + n(me)), false},
        {loadText("masters", "all", "`id`=" + n(me), "10", "0", "id ASC"), false},
        {loadText("masters", "all", "`id`=" + n(me), "10", "0", longOrder), false},
        {loadText("players", "first", "`id`=" + n(me), "1", "0", "id DESC"), false},
        {loadText("players", "count", "`id`=" + n(me)), false},
        {loadText("masters", "first", "`id`=" + n(me)), true},
        {loadText("masters", "first", likeTerm("name", "x" + n(me))), true},
        {loadText("masters", "all", "`id`=" + n(me) + " OR `id`=1", "2", "0", "id DESC"), true},
        {loadText("players", "first", "`id`=" + n(me)), true},
    };
    // The reply is judged only as refused or not, because what an accepted load finds depends on
    // the rows in the database. The text is cut to 120 characters since the long cases would flood
    // the message.
    for (const auto& c : cases) {
        const std::string reply = s->table(kMain, c.text, me);
        EXPECT_EQ(!refused(reply), c.runs) << c.text.substr(0, 120) << " -> " << reply;
    }
}

TEST(Bounds, AnSqlLimitAsksForNoMoreRowsThanALoad) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    const std::string units = "SELECT * FROM `units` WHERE `mid`=" + n(me) + " LIMIT 0,";
    // A fresh account has no units, so the accepted query answers "null" and shows that 9999 is
    // still within the cap.
    EXPECT_EQ(s->sql(kMain, units + "9999", me), "null");
    EXPECT_TRUE(refused(s->sql(kMain, units + "100000000", me)));
    // The cap must also hold on another database and with spaces round the comma and a closing
    // semicolon.
    EXPECT_TRUE(refused(s->sql(kSubex,
                               "SELECT * FROM `loadfiles` WHERE tag=1 AND modified > 0 "
                               "LIMIT 0 , 100000000;")));
}

TEST(Bounds, TextsLongerThanTheGameWritesAreRefused) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount(), other = freshAccount();
    // The remainder is 0 to 8999, so the sum is 1000 to 9999 and always four digits: 12345 gives
    // 3345 and then 4345. The lengths below are worked out from that.
    const std::string tag = n(1000 + me % 9000);  // four digits
    // The text is length - 4 letters and the four digits of tag, so it has exactly the length
    // asked for. A length under 4 would wrap round, as size_t is unsigned.
    auto mail = [&](size_t length) {
        return saveText("mails", "`id`=",
                        "mid=" + n(other) + ";writer=" + n(me) + ";data=" +
                            formEscape(std::string(length - 4, 'm') + tag) + ";open=0;created=1");
    };
    // Used only with a length that is refused, so the shared news board keeps its row 10 and needs
    // no cleaning up.
    auto board = [&](size_t length) {
        return "INSERT INTO `battleBulletin` (`id`,`data`,`modified`) VALUES (10,'" +
               std::string(length, 'b') +
               "',1) ON DUPLICATE KEY UPDATE `data`=VALUES(`data`),`modified`=VALUES(`modified`)";
    };
    // Three Japanese characters, three n and four digits make ten characters but 16 bytes in
    // UTF-8, so a limit counted in bytes would wrongly refuse this name.
    const std::string name10 = "名前は" + std::string(7 - tag.size(), 'n') + tag;
    const struct {
        const char* what;
        Server server;
        bool sql;
        std::string text;
        bool taken;
    } cases[] = {
        {"a name of ten characters", kMain, false,
         saveText("masters", "`id`=" + n(me), "name=" + formEscape(name10), true), true},
        {"a name of eleven", kMain, false,
         saveText("masters", "`id`=" + n(me), "name=" + formEscape(name10 + "x"), true), false},
        {"a mail of 100 characters", kSubex, false, mail(100), true},
        {"a mail of 101", kSubex, false, mail(101), false},
        {"a suspend record over its size", kSubex, false,
         saveText("breaks", "`id`=" + n(me), "data=" + std::string(128 * 1024 + 1, 'd')), false},
        {"a board line of 101 characters", kSub, true, board(101), false},
    };
    for (const auto& c : cases) {
        const std::string reply =
            c.sql ? s->sql(c.server, c.text, me) : s->table(c.server, c.text, me);
        EXPECT_EQ(!refused(reply), c.taken) << c.what << " -> " << reply;
    }
    // Replies alone don't show what was stored: of the mails of 100 and 101 characters just the
    // first may be there, and below no suspend record at all.
    EXPECT_EQ(
        s->value(kSubex, "SELECT COUNT(*) FROM `mails` WHERE `writer`=?", {Param::ofInteger(me)}),
        "1");
    EXPECT_EQ(
        s->value(kSubex, "SELECT COUNT(*) FROM `breaks` WHERE `id`=?", {Param::ofInteger(me)}),
        "0");
    s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(me)});
    s->db(kSubex, "DELETE FROM `mails` WHERE `writer`=?", {Param::ofInteger(me)});
}

// A table endpoint of its own with low limits per address and account, on the tests' database.
class Limited {
  public:
    // Both catalogs are loaded before the services that use them are made. The settings go to both
    // services, so a test lowers just the limits it is about and leaves the others at their
    // defaults.
    explicit Limited(const TableSettings& settings)
        : pool_(testEnvironment().db[kMain], 2),
          subex_(testEnvironment().db[kSubex], 2),
          catalog_(pool_, log_, std::chrono::milliseconds(2000), nullptr),
          codes_(subex_, log_, std::chrono::milliseconds(2000), nullptr) {
        std::string error;
        catalog_.load(error);
        codes_.load(error);
        // This is the real clock in whole seconds. A test can't move it forward, so these tests
        // check that a wait begins and whom it holds, not when it ends.
        auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
        main_ = std::make_unique<TableService>(pool_, catalog_, log_, now, settings);
        subex = std::make_unique<TableService>(subex_, codes_, log_, now, settings, &pool_);
    }
    // handle takes form-escaped text, so the escaping is done here; tests that call subex directly
    // must do it themselves.
    std::string main(const std::string& text, const Caller& c) {
        return main_->handle(formEscape(text), c);
    }
    std::unique_ptr<TableService> subex;

  private:
    Logger log_{LogLevel::Error};
    ConnectionPool pool_, subex_;
    // Members are built in the order they are declared, and the catalogs are given the logger and
    // the pools, so those must stay above this line.
    CatalogStore catalog_, codes_;
    std::unique_ptr<TableService> main_;
};

Caller from(const std::string& address, long long account = 0) {
    Caller c;
    c.address = address;
    if (account > 0) {
        c.account = account;
        c.device = deviceOf(account);
    }
    return c;
}

TEST(Bounds, OneAddressMakesOnlySoManyAccounts) {
    if (!testEnvironment().ready) GTEST_SKIP() << testEnvironment().reason;
    TableSettings t;
    t.accountsPerAddress = 3;
    Limited server(t);
    std::vector<std::string> made;
    // Each call comes with a device never seen before, so the address is all that the calls share
    // and the limit can rest on nothing else. The device is noted even if the call is refused,
    // which does no harm to the deletes at the end.
    auto make = [&](const std::string& address) {
        Caller c = from(address);
        c.device = testIdentity(freshId());
        made.push_back(c.device);
        return server.main(saveText("ids", "`id`=", "oudid=" + c.device), c);
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(make("10.0.0.1"), "INSERT") << i;
    EXPECT_TRUE(refused(make("10.0.0.1")));
    EXPECT_EQ(make("10.0.0.2"), "INSERT");
    // This test asks for the database alone, not for the live server, so it cleans up through a
    // pool of its own.
    ConnectionPool pool(testEnvironment().db[kMain], 1);
    for (const auto& device : made)
        pool.execute("DELETE FROM `ids` WHERE `oudid`=?", {Param::ofText(device)});
}

TEST(Bounds, CodeGuessesWaitPerAccountAndPerAddress) {
    REQUIRE_LIVE_SERVER(s);
    TableSettings t;
    t.codeMissesPerAccount = 3;
    t.codeMissesPerAddress = 5;
    Limited server(t);
    const std::string code = "REAL" + n(freshId());
    s->db(kSubex, "INSERT INTO `codes` (`code`,`gift`,`endtime`) VALUES (?,'[]',4102444800)",
          {Param::ofText(code)});
    const long long a = freshAccount(), b = freshAccount(), c = freshAccount();
    // Asks the service with the lowered limits; the live server s serves here only to write and
    // delete rows directly.
    auto look = [&](const std::string& text, const Caller& who) {
        return server.subex->handle(formEscape(loadText("codes", "first", likeTerm("code", text))),
                                    who);
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(look("GUESS" + n(i), from("10.1.0.1", a)), "NoData");
    // The account waits, the right code too; another account from the same address does not.
    EXPECT_TRUE(refused(look(code, from("10.1.0.1", a))));
    // The three misses of a and the two that b makes next are the five allowed for the address.
    // Neither a's refused look nor this hit may count as a miss, or GUESSB2 would already be
    // refused.
    EXPECT_NE(look(code, from("10.1.0.1", b)).find(code), std::string::npos);
    EXPECT_EQ(look("GUESSB1", from("10.1.0.1", b)), "NoData");
    EXPECT_EQ(look("GUESSB2", from("10.1.0.1", b)), "NoData");
    // Five misses from the address: every account there waits; elsewhere nobody does.
    EXPECT_TRUE(refused(look(code, from("10.1.0.1", c))));
    // The account that was just refused gets its answer from another address, so the wait belonged
    // to the address and not to c.
    EXPECT_NE(look(code, from("10.1.0.2", c)).find(code), std::string::npos);
    s->db(kSubex, "DELETE FROM `codes` WHERE `code`=?", {Param::ofText(code)});
}

TEST(Bounds, AStrangersWrongProofsNeverLockTheOwnerOut) {
    REQUIRE_LIVE_SERVER(s);
    TableSettings t;
    t.proofTriesPerAddress = 8;
    Limited server(t);
    auto account = [&](const std::string& pass) {
        const long long id = freshAccount();
        s->db(kMain, "UPDATE `ids` SET `pass`=? WHERE `id`=?",
              {Param::ofText(pass), Param::ofInteger(id)});
        return id;
    };
    // The save writes the new device and empties the pass, with the proof handed over beside the
    // values. The caller has a device but no account, as on a phone that isn't linked yet.
    auto prove = [&](long long id, const std::string& device, const std::string& address,
                     const std::string& proof) {
        Caller c = from(address);
        c.device = device;
        return server.main(
            saveText("ids", "`id`=" + n(id), "oudid=" + device + ";pass=", false, proof), c);
    };
    const long long owner = account("24680");
    const std::string stranger = testIdentity(freshId());
    // Six tries stay under the eight set for the address, so the LOCKED that follows comes from a
    // different limit, left at its default. It must hold by the sixth try at the latest.
    for (int i = 0; i < 6; ++i) prove(owner, stranger, "10.2.0.1", "1111" + n(i));
    EXPECT_EQ(prove(owner, stranger, "10.2.0.1", "24680"), "LOCKED");
    // The owner's own new device, elsewhere: the stranger's tries count not against it.
    EXPECT_EQ(prove(owner, testIdentity(freshId()), "10.2.0.2", "24680"), "UPDATE");

    // One address trying many accounts with a fresh device each time waits after eight.
    const long long last = account("13579");
    // Every try has a new account and a new device, so a count kept for either stays at one and
    // only the address's count grows. The ninth try is refused although its proof is right.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(prove(account("99999"), testIdentity(freshId()), "10.2.0.3", "00000"), "REFUSED");
    }
    const std::string lastDevice = testIdentity(freshId());
    EXPECT_EQ(prove(last, lastDevice, "10.2.0.3", "13579"), "LOCKED");
    // The locked try left the account as it was, so the same device and proof succeed from an
    // address with no tries against it.
    EXPECT_EQ(prove(last, lastDevice, "10.2.0.4", "13579"), "UPDATE");
}

}  // namespace
}  // namespace tableserver::testing
