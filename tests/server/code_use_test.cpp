// Serial codes on the server: a claim of a one-shot code and a mark of a player's use list
// apply only while they still hold, each decided by one statement.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/rows/code_use_row.h"
#include "form_codec.h"
#include "live_server.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// The case table below calls this while it is being built, and its periods end or begin 50 to 100
// seconds away, so a slow run doesn't move a code across an edge.
long long now() {
    return static_cast<long long>(std::time(nullptr));
}

TEST(CodeUses, TheUseRowIsMadeByAListedInsert) {
    PermissiveResolver names;
    std::string error;
    const auto compiled = compileStatement(game::codeUseInsertStatement(12), names, error);
    ASSERT_TRUE(compiled) << error;
    EXPECT_TRUE(ShapeList(clientStatements()).find(compiled->shape));

    // Stands after the shape check, which needs no server and so runs even where none is
    // available.
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    EXPECT_EQ(s->sql(kSubex, game::codeUseInsertStatement(me), me), "null");
    EXPECT_EQ(
        s->value(kSubex, "SELECT `data` FROM `codeUses` WHERE `id`=?", {Param::ofInteger(me)}), "");
    // A second insert of the same row (its reply lost) changes nothing and is answered as the
    // first was.
    s->db(kSubex, "UPDATE `codeUses` SET `data`='{\"1\":1}' WHERE `id`=?", {Param::ofInteger(me)});
    EXPECT_EQ(s->sql(kSubex, game::codeUseInsertStatement(me), me), "null");
    EXPECT_EQ(
        s->value(kSubex, "SELECT `data` FROM `codeUses` WHERE `id`=?", {Param::ofInteger(me)}),
        "{\"1\":1}");
    s->db(kSubex, "DELETE FROM `codeUses` WHERE `id`=?", {Param::ofInteger(me)});
}

// Each case writes its code straight into the table, claims it through the server and then reads
// who holds it. The first row is the only one that meets all the conditions; each other row breaks
// just one of them.
TEST(CodeClaims, AOneShotCodeInItsPeriodIsClaimedOnce) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount(), other = freshAccount();
    const struct {
        const char* name;
        long long start, end, user, type;
        bool claimed;
    } cases[] = {
        {"free, in its period", now() - 100, now() + 100, 0, 0, true},
        {"ended", now() - 100, now() - 50, 0, 0, false},
        {"not begun", now() + 50, now() + 100, 0, 0, false},
        {"used", now() - 100, now() + 100, other, 0, false},
        {"a campaign type", now() - 100, now() + 100, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new text for each case, so the lookup by text below finds this row and no code left by
        // another run.
        const std::string text = "C" + n(freshId());
        s->db(kSubex,
              "INSERT INTO `codes` (`code`,`starttime`,`endtime`,`user`,`type`,`gift`) "
              "VALUES (?,?,?,?,?,'[]')",
              {Param::ofText(text), Param::ofInteger(c.start), Param::ofInteger(c.end),
               Param::ofInteger(c.user), Param::ofInteger(c.type)});
        const std::string id =
            *s->value(kSubex, "SELECT `id` FROM `codes` WHERE `code`=?", {Param::ofText(text)});
        // The key names the row and the code's text together, and the values write the caller as
        // user; a claim needs both.
        const std::string claim = saveText("codes", "`id`=" + id + " AND `code`=" + text,
                                           "user=" + n(me) + ";modified=7");
        EXPECT_EQ(s->table(kSubex, claim, me), c.claimed ? "UPDATE" : "REFUSED");
        // Two devices claiming one code: the second finds it taken.
        EXPECT_EQ(s->table(kSubex, claim, me), "REFUSED");
        // A refused claim must leave the user as it was stored: 0 for the codes nobody holds, and
        // the other player for the used one.
        EXPECT_EQ(s->value(kSubex, "SELECT `user` FROM `codes` WHERE `id`=?", {Param::ofText(id)}),
                  n(c.claimed ? me : c.user));
        s->db(kSubex, "DELETE FROM `codes` WHERE `id`=?", {Param::ofText(id)});
    }
}

// A claim takes a free code only when it names the code's text and writes the caller as its
// user: walking the row numbers, freeing a code again or burning it for no one changes nothing.
TEST(CodeClaims, OnlyTheCallerClaimsACodeItNamesByItsText) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount(), other = freshAccount();
    const std::string text = "C" + n(freshId());
    // user is left out of the insert and so takes the column's default, which the check after the
    // refused claims expects to be 0.
    s->db(kSubex, "INSERT INTO `codes` (`code`,`starttime`,`endtime`,`gift`) VALUES (?,?,?,'[]')",
          {Param::ofText(text), Param::ofInteger(now() - 100), Param::ofInteger(now() + 100)});
    const std::string id =
        *s->value(kSubex, "SELECT `id` FROM `codes` WHERE `code`=?", {Param::ofText(text)});
    const std::string key = "`id`=" + id + " AND `code`=" + text;
    const struct {
        const char* what;
        std::string key, values;
    } refusedClaims[] = {
        {"by its row alone", "`id`=" + id, "user=" + n(me) + ";modified=7"},
        {"by its row and another text", "`id`=" + id + " AND `code`=X" + text,
         "user=" + n(me) + ";modified=7"},
        {"for no one", key, "user=0;modified=7"},
        {"for a made-up account", key, "user=-7;modified=7"},
        {"for another player", key, "user=" + n(other) + ";modified=7"},
        {"its gift", key, "gift=[1];user=" + n(me)},
    };
    // All these claims go to the same free code. If one got through, the later ones would be
    // refused merely because the code is taken, so the stored user is read once the loop is done.
    for (const auto& c : refusedClaims) {
        const std::string reply = s->table(kSubex, saveText("codes", c.key, c.values), me);
        // Either answer will do, since a claim may fail on the row's state or be turned away as a
        // request; what counts is that it isn't applied.
        EXPECT_TRUE(reply == "REFUSED" || reply.rfind("ERROR:", 0) == 0)
            << c.what << " -> " << reply;
    }
    EXPECT_EQ(s->value(kSubex, "SELECT `user` FROM `codes` WHERE `id`=?", {Param::ofText(id)}),
              "0");
    // Nor is a code looked up by its row number.
    const std::string byRow = s->table(kSubex, loadText("codes", "first", "`id`=" + id), me);
    EXPECT_EQ(byRow.find(text), std::string::npos) << byRow;
    // The same key with the right values succeeds, which shows that the refusals above were not
    // caused by a wrong key or an expired period.
    EXPECT_EQ(s->table(kSubex, saveText("codes", key, "user=" + n(me) + ";modified=7"), me),
              "UPDATE");
    // Once claimed, the code is the claimer's: nobody frees it again, not even the claimer.
    EXPECT_NE(s->table(kSubex, saveText("codes", key, "user=0;modified=8"), me), "UPDATE");
    EXPECT_EQ(s->value(kSubex, "SELECT `user` FROM `codes` WHERE `id`=?", {Param::ofText(id)}),
              n(me));
    s->db(kSubex, "DELETE FROM `codes` WHERE `id`=?", {Param::ofText(id)});
}

// The server compares the new list with the stored one and applies it only if it is the stored
// list plus one entry. A list built from an outdated copy is thus refused and can't wipe out a use
// recorded meanwhile.
TEST(CodeMarks, AMarkKeepsEveryStoredEntryAndAddsOne) {
    REQUIRE_LIVE_SERVER(s);
    const struct {
        const char* name;
        // An empty stored text is what the insert of the use row leaves, and it counts as a list
        // without entries. The dropped case keeps the number of entries at two and the changed
        // case adds one, so comparing sizes alone would not be enough.
        std::string stored, next;
        bool applies;
    } cases[] = {
        {"the first type", "", R"({"2":100})", true},
        {"one more type", R"({"2":100})", R"({"2":100,"3":200})", true},
        {"an entry dropped", R"({"2":100,"3":200})", R"({"4":300,"3":200})", false},
        {"an entry changed", R"({"2":100})", R"({"2":5,"3":200})", false},
        {"two added", R"({"2":100})", R"({"2":100,"3":1,"4":1})", false},
        {"nothing added", R"({"2":100})", R"({"2":100})", false},
        {"not an object", "", "[1]", false},
        {"not JSON", "", "{x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long long me = freshAccount();
        // Written directly to the database, so that each case can start from any stored list
        // without first passing the rule under test.
        s->db(kSubex, "INSERT INTO `codeUses` (`id`,`data`) VALUES (?,?)",
              {Param::ofInteger(me), Param::ofText(c.stored)});
        // The JSON is form-escaped because it travels as a value within form text; the numbers
        // beside it need no escaping.
        EXPECT_EQ(s->table(kSubex,
                           saveText("codeUses", "`id`=" + n(me),
                                    "id=" + n(me) + ";data=" + formEscape(c.next)),
                           me),
                  c.applies ? "UPDATE" : "REFUSED");
        // Compares the exact text: an accepted list is stored as it was sent, and a refused one
        // leaves the old text untouched.
        EXPECT_EQ(
            s->value(kSubex, "SELECT `data` FROM `codeUses` WHERE `id`=?", {Param::ofInteger(me)}),
            c.applies ? c.next : c.stored);
        s->db(kSubex, "DELETE FROM `codeUses` WHERE `id`=?", {Param::ofInteger(me)});
    }
}

}  // namespace
}  // namespace tableserver::testing
