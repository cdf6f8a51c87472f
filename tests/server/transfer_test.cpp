// The account rebinding: applied only with the account's own transfer
// password as proof; every other case changes nothing.
#include <gtest/gtest.h>

#include <ctime>

#include "live_server.h"

namespace tableserver::testing {
namespace {

struct Account {
    std::string id;
    std::string oudid;
    std::string pass;
};

std::optional<Account> read(LiveServer* s, const std::string& id) {
    DbResult r =
        s->db(kMain, "SELECT `id`,`oudid`,`pass` FROM `ids` WHERE `id`=?", {numberParam(id)});
    if (!r.ok || r.rows.values.empty()) return std::nullopt;
    const auto& row = r.rows.values[0];
    return Account{*row[0], *row[1], *row[2]};
}

std::string makeAccount(LiveServer* s, const std::string& pass) {
    std::string id = std::to_string(freshAccount());
    s->db(kMain, "UPDATE `ids` SET `oudid`=?, `pass`=? WHERE `id`=?",
          {Param::ofText("OLD-" + id), Param::ofText(pass), numberParam(id)});
    return id;
}

// The tries come from one device of no account.
const std::string kTrier = "TRIER-DEVICE";

std::string rebind(LiveServer* s, const std::string& id, const std::string& device,
                   const std::optional<std::string>& proof) {
    return s->tableFrom(
        kMain, saveText("ids", "`id`=" + id, "oudid=" + device + ";pass=", false, proof), kTrier);
}

TEST(Transfer, RightPasswordRebindsOnce) {
    REQUIRE_LIVE_SERVER(s);
    std::string id = makeAccount(s, "12345");
    EXPECT_EQ(rebind(s, id, "NEW-" + id, "12345"), "UPDATE");
    auto after = read(s, id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->oudid, "NEW-" + id);
    EXPECT_EQ(after->pass, "");
    // The password cannot be used a second time.
    EXPECT_NE(rebind(s, id, "THIRD-" + id, "12345"), "UPDATE");
    EXPECT_EQ(read(s, id)->oudid, "NEW-" + id);
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(id)});
}

TEST(Transfer, EveryOtherCaseChangesNothing) {
    REQUIRE_LIVE_SERVER(s);
    struct Case {
        const char* what;
        const char* stored;                // the account's password
        std::optional<std::string> proof;  // what the request carries
    };
    const Case cases[] = {
        {"wrong password", "12345", "54321"},
        {"empty password", "12345", ""},
        {"no transfer open", "", ""},
        {"no transfer open, some proof", "", "00000"},
        {"no proof field at all", "12345", std::nullopt},
        {"a pattern as proof", "12345", "%"},
        {"a longer proof", "12345", "123456"},
    };
    for (const auto& c : cases) {
        std::string id = makeAccount(s, c.stored);
        std::string reply = rebind(s, id, "THIEF-" + id, c.proof);
        EXPECT_NE(reply, "UPDATE") << c.what;
        EXPECT_NE(reply, "INSERT") << c.what;
        auto after = read(s, id);
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->oudid, "OLD-" + id) << c.what;
        EXPECT_EQ(after->pass, c.stored) << c.what;
        s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(id)});
    }
    // No such account: refused, and no row is made.
    std::string missing = std::to_string(freshId());
    EXPECT_NE(rebind(s, missing, "THIEF-" + missing, "12345"), "UPDATE");
    EXPECT_FALSE(read(s, missing));
    // A player number that is not a number.
    EXPECT_NE(rebind(s, "1 OR 1=1", "THIEF-X", "12345"), "UPDATE");
}

// An account row is read and changed only by a request that names its
// device: nobody else learns the transfer password or sets a new one.
TEST(Transfer, AccountRowsAnswerOnlyToTheirDevice) {
    REQUIRE_LIVE_SERVER(s);
    std::string id = makeAccount(s, "11111");
    const std::string device = "OLD-" + id;
    const struct {
        const char* what;
        std::string text;
        bool allowed;
    } cases[] = {
        {"read by number", loadText("ids", "first", "`id`=" + id), false},
        {"read by number, counted", loadText("ids", "count", "`id`=" + id), false},
        {"read of every row", loadText("ids", "all", "", "10"), false},
        {"read with the device as an alternative",
         loadText("ids", "first", "`id`=" + id + " OR " + likeTerm("oudid", device)), false},
        {"read by device", loadText("ids", "first", likeTerm("oudid", device)), true},
        {"read by number and device",
         loadText("ids", "first", "`id`=" + id + " AND " + likeTerm("oudid", device)), true},
        {"new password by number", saveText("ids", "`id`=" + id, "pass=99999"), false},
        {"new password, wrong device",
         saveText("ids", "`id`=" + id + " AND `oudid`=OTHER", "pass=99999"), false},
        {"new password for a missing account",
         saveText("ids", "`id`=" + std::to_string(freshId()) + " AND `oudid`=" + device,
                  "pass=99999"),
         false},
    };
    for (const auto& c : cases) {
        const std::string reply = s->tableFrom(kMain, c.text, device);
        if (c.allowed) {
            EXPECT_NE(reply.find(device), std::string::npos) << c.what << ": " << reply;
        } else {
            EXPECT_EQ(reply.find("11111"), std::string::npos) << c.what << ": " << reply;
            EXPECT_EQ(reply.find(device), std::string::npos) << c.what << ": " << reply;
            EXPECT_NE(reply, "UPDATE") << c.what;
            EXPECT_NE(reply, "INSERT") << c.what;
        }
        EXPECT_EQ(read(s, id)->pass, "11111") << c.what;
    }
    // The device itself sets a new password.
    EXPECT_EQ(
        s->tableFrom(kMain, saveText("ids", "`id`=" + id + " AND `oudid`=" + device, "pass=22222"),
                     device),
        "UPDATE");
    EXPECT_EQ(read(s, id)->pass, "22222");
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(id)});
}

TEST(Transfer, PasswordIsNeverLogged) {
    REQUIRE_LIVE_SERVER(s);
    std::string id = makeAccount(s, "86420");
    rebind(s, id, "NEW-" + id, "97531");
    rebind(s, id, "NEW-" + id, "86420");
    for (const auto& line : s->logLines()) {
        EXPECT_EQ(line.find("97531"), std::string::npos) << line;
        EXPECT_EQ(line.find("86420"), std::string::npos) << line;
    }
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(id)});
}

// After five wrong passwords every try waits, the right one too; the wait
// is kept in the database, grows, and ends with a right password or a new
// one set by the account's own device.
TEST(Transfer, WrongPasswordsMakeFurtherTriesWait) {
    REQUIRE_LIVE_SERVER(s);
    std::string id = makeAccount(s, "24680");
    auto until = [&] {
        auto v =
            s->value(kMain, "SELECT `until` FROM `transferTries` WHERE `id`=?", {numberParam(id)});
        return v ? std::stoll(*v) : -1;
    };
    auto endWait = [&] {
        s->db(kMain, "UPDATE `transferTries` SET `until`=1 WHERE `id`=?", {numberParam(id)});
    };
    const long long now = std::time(nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rebind(s, id, "THIEF-" + id, "1111" + std::to_string(i)), "REFUSED");
    long long first = until();
    EXPECT_GE(first, now + 60);
    EXPECT_LE(first, now + 65);
    // Waiting: the right password changes nothing either.
    EXPECT_EQ(rebind(s, id, "NEW-" + id, "24680"), "LOCKED");
    // So does another server started after the wrong tries (a restart).
    Caller trier;
    trier.device = kTrier;
    EXPECT_EQ(s->tableDirect(kMain,
                             saveText("ids", "`id`=" + id, "oudid=NEW-" + id + ";pass=", false,
                                      std::string("24680")),
                             trier),
              "LOCKED");
    EXPECT_EQ(read(s, id)->oudid, "OLD-" + id);
    EXPECT_EQ(until(), first);
    // Each wrong try after a wait doubles it, up to an hour.
    endWait();
    EXPECT_EQ(rebind(s, id, "THIEF-" + id, "99999"), "REFUSED");
    EXPECT_GE(until(), now + 120);
    s->db(kMain, "UPDATE `transferTries` SET `failures`=40, `until`=1 WHERE `id`=?",
          {numberParam(id)});
    EXPECT_EQ(rebind(s, id, "THIEF-" + id, "99999"), "REFUSED");
    EXPECT_LE(until(), now + 3600 + 5);
    // The account's own device sets a new password: the count is gone.
    EXPECT_EQ(
        s->tableFrom(kMain, saveText("ids", "`id`=" + id + " AND `oudid`=OLD-" + id, "pass=13579"),
                     "OLD-" + id),
        "UPDATE");
    EXPECT_EQ(until(), -1);
    for (int i = 0; i < 5; ++i) rebind(s, id, "THIEF-" + id, "0000" + std::to_string(i));
    EXPECT_EQ(rebind(s, id, "NEW-" + id, "13579"), "LOCKED");
    // After the wait the right password rebinds and clears the count.
    endWait();
    EXPECT_EQ(rebind(s, id, "NEW-" + id, "13579"), "UPDATE");
    EXPECT_EQ(read(s, id)->oudid, "NEW-" + id);
    EXPECT_EQ(until(), -1);
    // Every wrong try is a warning that names the account, never the proof.
    int warnings = 0;
    for (const auto& line : s->logLines()) {
        if (line.find("wrong transfer password for account " + id) != std::string::npos) ++warnings;
        EXPECT_EQ(line.find("99999"), std::string::npos) << line;
    }
    EXPECT_EQ(warnings, 12);
    s->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {numberParam(id)});
}

}  // namespace
}  // namespace tableserver::testing
