/*
 * Checks the text of table requests, the server they go to, the resending after transport failures
 * and the reading of replies. The builders and classifyReply are pure enough to be called
 * directly. The protocol tests run the whole path: RemoteTableProtocol builds a body, picks a URL
 * from the settings and the application row in the shared PlayState, and sends it through
 * PlatformHttpClient to a fake transport. That transport records what was sent and answers from a
 * queue, so replies must be queued before the request and settle() called before a callback is
 * checked.
 */
#include "core/remote_table.h"

#include <gtest/gtest.h>

#include "core/platform_http_client.h"
#include "core/server_rows.h"
#include "core/text_utils.h"
#include "game_fixture.h"

namespace game {
namespace {

// A value made of digits alone compares with a bare =, any other single value with LIKE and a
// quoted, escaped text; that is why -7 and 1.5 are quoted. A list joins its elements with OR and
// gets parentheses only beside another column, since AND binds tighter than OR in SQL. Columns
// keep the order given, and freeFields goes in as it stands.
TEST(ConditionKey, BuildsWhereFragments) {
    const struct {
        const char* what;
        ConditionTable condition;
        std::string key;
    } cases[] = {
        {"none", {}, ""},
        {"id list", {{"id", {4, 9}}}, "`id`=4 OR `id`=9"},
        {"number", {{"id", 7}}, "`id`=7"},
        {"text of digits", {{"id", "7"}}, "`id`=7"},
        {"letters", {{"no", "7a"}}, "`no` LIKE '7a'"},
        {"negative", {{"lv", -7}}, "`lv` LIKE '-7'"},
        {"fraction", {{"lv", 1.5}}, "`lv` LIKE '1.5'"},
        {"typed name", {{"name", "O'Ne\"il_100%\\"}}, R"(`name` LIKE 'O\'Ne\"il\_100\%\\')"},
        {"uuid",
         {{"oudid", "0C2B4D6E-AAAA-4BBB-8CCC-DDDDEEEEFFFF"}},
         "`oudid` LIKE '0C2B4D6E-AAAA-4BBB-8CCC-DDDDEEEEFFFF'"},
        {"two columns", {{"mid", 5}, {"area", "1"}}, "`mid`=5 AND `area`=1"},
        {"free fields", {{"freeFields", "`ida`=3 AND `idb`=8"}}, "`ida`=3 AND `idb`=8"},
        {"free fields beside a column",
         {{"mid", 5}, {"freeFields", "`id`>100"}},
         "`mid`=5 AND `id`>100"},
        // An empty text compares as a text, never as a bare "=".
        {"empty text", {{"name", ""}}, "`name` LIKE ''"},
        {"list beside a column",
         {{"mid", {1, 2}}, {"case", 1}},
         "(`mid`=1 OR `mid`=2) AND `case`=1"},
        {"list of one", {{"score", {3}}}, "`score`=3"},
        {"list element that is not a number",
         {{"id", {"1", "x' OR 1"}}},
         R"(`id`=1 OR `id`='x\' OR 1')"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildConditionKey(c.condition), c.key) << c.what;
}

// The protocol on the game's own HTTP client, over the scripted transport.
class ProtocolTest : public ::testing::Test {
  protected:
    ProtocolTest()
        : platform_(testing::headlessConfig()),
          client_(platform_.http()),
          setting_(makeSetting({})),
          protocol_(client_, setting_, state_) {
        // The raw pointer must be taken before the move: afterwards the platform owns the
        // transport, and http_ is valid only as long as the platform keeps it.
        auto transport = std::make_unique<platform::FakeHttpTransport>();
        http_ = transport.get();
        platform_.http().setTransport(std::move(transport));
    }

    // Replaces the whole row. The protocol looks at state_ when a request is made, so a map loaded
    // here affects the requests that follow.
    void loadAppMasters(const std::map<std::string, std::string>& server) {
        AppMasterRecord row;
        row.id = 1;
        row.server = server;
        state_.APPMASTERS = row;
    }
    const std::vector<platform::FakeHttpTransport::Sent>& sent() const { return http_->sent(); }
    // Needs at least one request sent; back() on an empty list is undefined.
    const platform::FakeHttpTransport::Sent& last() const { return sent().back(); }
    // Lets the transport answer what it can and the answers be delivered.
    void settle() { platform_.stepFrames(20); }

    // Members are built in this order, so protocol_ stays last: it is given the client, the
    // settings and the state, and must not outlive them.
    platform::Platform platform_;
    PlatformHttpClient client_;
    platform::FakeHttpTransport* http_ = nullptr;
    Setting setting_;
    PlayState state_;
    RemoteTableProtocol protocol_;
};

TEST_F(ProtocolTest, LoadWithoutConditionUsesTheDefaults) {
    protocol_.loadDB("players", "first", {}, [](const HttpResult&) {});
    ASSERT_EQ(sent().size(), 1u);
    // With no options given, the limit is 1, the offset 0 and the order id ASC.
    const std::string text =
        "type@first&findCase@load&table@players&key@&limit@1&offset@0&order@id ASC";
    EXPECT_EQ(last().body, escape(text));
    EXPECT_NE(last().body.find("key%40%26limit"), std::string::npos);  // "key@" then nothing
    EXPECT_EQ(last().url, setting_.url_main);
    EXPECT_EQ(last().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(last().header("Accept-Language"), "en-US");
    // The length is counted after encoding, where a single @ already takes three characters.
    EXPECT_EQ(last().header("Content-Length"), std::to_string(last().body.size()));
}

// Once the title has read the device's identity, every request names it, the bodies as they
// were; before, none does.
TEST_F(ProtocolTest, EveryRequestNamesTheDeviceOnceItIsKnown) {
    protocol_.getDBtime([](const HttpResult&) {});
    EXPECT_FALSE(last().header(kDeviceHeader));
    client_.setDevice("UUID-1");
    protocol_.getDBtime([](const HttpResult&) {});
    protocol_.loadDB("players", "first", {}, [](const HttpResult&) {});
    protocol_.getDBsql("units", "SELECT 1", [](const HttpResult&) {});
    protocol_.saveDB("players", {{"id", 1}}, {{"gold", 1}}, nullptr, false);
    ASSERT_EQ(sent().size(), 5u);
    // The loop starts at 1 because request 0 was sent before the device was known.
    for (size_t i = 1; i < sent().size(); ++i) {
        EXPECT_EQ(sent()[i].header(kDeviceHeader), std::optional<std::string>("UUID-1"))
            << sent()[i].body;
        // Only the letters are searched for: the dash would be encoded as %2D in a body, so
        // looking for the full text could miss it.
        EXPECT_EQ(sent()[i].body.find("UUID"), std::string::npos);
    }
}

TEST_F(ProtocolTest, LoadWithConditionLimitAndOrder) {
    protocol_.loadDB("masters", "all",
                     {.condition = {{"id", {4, 9}}}, .limit = 2, .order = "id DESC"},
                     [](const HttpResult&) {});
    EXPECT_EQ(last().body, escape("type@all&findCase@load&table@masters&key@`id`=4 OR `id`=9"
                                  "&limit@2&offset@0&order@id DESC"));
}

TEST_F(ProtocolTest, SaveWritesKeyValuesAndAutoTime) {
    // A save writes an empty id as a bare `id`=, unlike buildConditionKey, which gives LIKE '' for
    // an empty text.
    protocol_.saveDB(
        "ids", {{"id", ""}}, {{"oudid", "UUID-1"}}, [](const HttpResult&) {}, false);
    // The value is encoded by itself and then again with the whole body, so decoding the body once
    // gives text whose values are still encoded and can be split at their separators.
    EXPECT_EQ(last().body,
              escape("findCase@save&table@ids&key@`id`=&values@oudid=UUID%2D1&autoTime@false"));

    // Without the last argument autoTime is true. Several values are joined with a semicolon.
    protocol_.saveDB("masters", {{"id", 12}}, {{"name", "ゆう"}, {"leaderno", 13}},
                     [](const HttpResult&) {});
    EXPECT_EQ(last().body, escape("findCase@save&table@masters&key@`id`=12&values@name=" +
                                  escape("ゆう") + ";leaderno=13&autoTime@true"));

    protocol_.saveDB(
        "newsOpen", {{"mid", 12}, {"mailsid", 40}}, {{"flag", 1}}, [](const HttpResult&) {}, false);
    EXPECT_EQ(last().body, escape("findCase@save&table@newsOpen&key@`mid`=12 AND `mailsid`=40"
                                  "&values@flag=1&autoTime@false"));
}

// Each value is encoded exactly once by the builder, so the separators a
// typed text holds never split the values, and nothing is encoded twice.
TEST(SaveRequest, EachValueIsEncodedOnce) {
    const std::string text = buildSaveRequest(
        "masters", {{"id", 3}}, {{"name", "a;b=c&values@d%+ \r\n"}, {"lv", 2}}, false);
    // A space becomes + and a typed + becomes %2B, so the two remain distinct after decoding. The
    // semicolon before lv is the only one left bare, as it is the real separator.
    EXPECT_EQ(text,
              "findCase@save&table@masters&key@`id`=3&values@"
              "name=a%3Bb%3Dc%26values%40d%25%2B+%0D%0A;lv=2&autoTime@false");
}

TEST_F(ProtocolTest, ClockRequestIsTheBareWordToMain) {
    // The map sends a table to sub, yet the clock request below still goes to main: it names no
    // table and is not routed.
    loadAppMasters({{"appMasters", "sub"}});
    protocol_.getDBtime([](const HttpResult&) {});
    EXPECT_EQ(last().body, "getTime");
    EXPECT_EQ(last().url, setting_.url_main);
    EXPECT_EQ(last().header("Content-Length"), "7");
}

TEST_F(ProtocolTest, SqlBodyIsSentUnencoded) {
    const std::string statement = "SELECT * FROM `units` WHERE `mid`=3 LIMIT 0,999";
    protocol_.getDBsql("units", statement, [](const HttpResult&) {});
    // Only the prefix is added; the spaces, backticks and equals sign of the statement go out as
    // written.
    EXPECT_EQ(last().body, "sql=" + statement);
    EXPECT_EQ(last().url, setting_.url_main_sql);
    EXPECT_EQ(last().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(last().header("Content-Length"));
}

TEST_F(ProtocolTest, RoutesByTheApplicationRowElseMain) {
    // Before the application row is loaded everything goes to main.
    EXPECT_EQ(protocol_.serverFor("friends"), "main");
    protocol_.loadDB("friends", "count", {}, [](const HttpResult&) {});
    EXPECT_EQ(last().url, setting_.url_main);

    // A row without a server map routes as before.
    state_.APPMASTERS = AppMasterRecord{};
    EXPECT_EQ(protocol_.serverFor("friends"), "main");

    // The last entry names a server that does not exist, to show that a bad map falls back to
    // main.
    loadAppMasters({{"friends", "sub"}, {"mails", "subex"}, {"raid_3", "sub"}, {"odd", "nowhere"}});
    const struct {
        std::string table, suffix, url;
    } cases[] = {
        {"friends", "", setting_.url_sub},
        {"friends", "_sql", setting_.url_sub_sql},
        {"mails", "", setting_.url_subex},
        {"mails", "_sql", setting_.url_subex_sql},
        {"raid_3", "", setting_.url_sub},   // a score battle's own table
        {"raid_4", "", setting_.url_main},  // not in the map
        {"players", "", setting_.url_main},
        {"odd", "", setting_.url_main},  // an unknown server name
    };
    for (const auto& c : cases)
        EXPECT_EQ(protocol_.getServerURL(c.table, c.suffix), c.url) << c.table << c.suffix;

    // The statement form picks the _sql address of the table's server by itself; the caller passes
    // just the table name.
    protocol_.getDBsql("mails", "SELECT 1", [](const HttpResult&) {});
    EXPECT_EQ(last().url, setting_.url_subex_sql);
}

TEST_F(ProtocolTest, AndroidBuildUsesItsOwnMainTableEndpoint) {
    const Setting google = makeSetting({.build = StoreBuild::Google});
    // This second protocol shares the client with the fixture's own, so its requests land in the
    // same sent() list; only the settings differ.
    RemoteTableProtocol protocol(client_, google, state_);
    protocol.getDBtime([](const HttpResult&) {});
    EXPECT_EQ(last().url, "http://127.0.0.1:8100/gameapi/dbioa.php");
    protocol.getDBsql("players", "SELECT 1", [](const HttpResult&) {});
    EXPECT_EQ(last().url, "http://127.0.0.1:8100/gameapi/dbiosql.php");
}

// The first send plus four resends make five in all. Four failures therefore still leave room for
// a reply, while a fifth is handed to the callback as an error.
TEST_F(ProtocolTest, TransportFailuresAreResentUpToFourTimes) {
    const struct {
        const char* what;
        int failures;
        bool replies;
        std::size_t sends;
        bool isError;
    } cases[] = {
        {"answer at once", 0, true, 1, false},
        {"one failure", 1, true, 2, false},
        {"four failures and a reply", 4, true, 5, false},
        {"five failures", 5, false, 5, true},
    };
    for (const auto& c : cases) {
        // The transport's history runs on from case to case, so sends are counted from here.
        const std::size_t before = sent().size();
        int calls = 0;
        HttpResult got;
        for (int i = 0; i < c.failures; ++i) http_->queueFailure();
        if (c.replies) http_->queueReply("{\"id\":\"1\"}");
        protocol_.loadDB("players", "first", {}, [&](const HttpResult& r) {
            ++calls;
            got = r;
        });
        settle();
        EXPECT_EQ(sent().size() - before, c.sends) << c.what;
        EXPECT_EQ(http_->pending(), 0u) << c.what;
        // Resends stay hidden from the caller: the callback runs once, with the final outcome.
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(got.isError, c.isError) << c.what;
        if (c.replies) {
            EXPECT_EQ(got.response, "{\"id\":\"1\"}") << c.what;
        }
        for (std::size_t i = before; i < sent().size(); ++i)
            EXPECT_EQ(sent()[i].body, sent()[before].body) << c.what;
    }
}

TEST_F(ProtocolTest, AReplyIsNeverResent) {
    int calls = 0;
    // MISS reports a failure, but it did arrive as a reply, and only transport failures lead to a
    // resend.
    http_->queueReply("MISS");
    protocol_.getDBsql("players", "SELECT 1", [&](const HttpResult& r) {
        ++calls;
        EXPECT_EQ(r.response, "MISS");
    });
    settle();
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(calls, 1);
}

TEST_F(ProtocolTest, RequestWithoutCallbackIsSentOnce) {
    http_->queueFailure();
    http_->queueFailure();
    protocol_.saveDB("players", {{"id", 3}}, {{"device", 1}}, nullptr, false);
    protocol_.getDBsql("alerts", "UPDATE x", nullptr);
    settle();
    // Two requests used up two queued failures. Had either been resent, there would be a third
    // entry here.
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(http_->queuedReplies(), 0u);
}

// The transport error is decided first, so an error whose body says INSERT is still an error. The
// words are matched with their case, a trailing newline is ignored, and a number must be digits
// only, which rules out 1e5. JSON counts only as an object or array; a lone quoted text does not.
TEST(ClassifyReply, ReadsEveryReplyForm) {
    const struct {
        HttpResult result;
        ReplyKind kind;
    } cases[] = {
        {{true, "", 0, {}, {}}, ReplyKind::TransportError},
        {{true, "INSERT", 0, {}, {}}, ReplyKind::TransportError},
        {{false, "NoData", 200, {}, {}}, ReplyKind::NoData},
        {{false, "INSERT", 200, {}, {}}, ReplyKind::Insert},
        {{false, "UPDATE", 200, {}, {}}, ReplyKind::Update},
        {{false, "UPDATE\n", 200, {}, {}}, ReplyKind::Update},
        {{false, "null", 200, {}, {}}, ReplyKind::Null},
        {{false, "MISS", 200, {}, {}}, ReplyKind::Miss},
        {{false, "SQL MISS: syntax", 200, {}, {}}, ReplyKind::Miss},
        {{false, "1418694312", 200, {}, {}}, ReplyKind::Number},
        {{false, "0", 200, {}, {}}, ReplyKind::Number},
        {{false, "{\"id\":\"1\"}", 200, {}, {}}, ReplyKind::Json},
        {{false, "[{\"id\":\"1\"},{\"id\":\"2\"}]", 200, {}, {}}, ReplyKind::Json},
        // Rows whose text holds the failure word are still rows.
        {{false, "[{\"name\":\"MISSY\"}]", 200, {}, {}}, ReplyKind::Json},
        {{false, "", 200, {}, {}}, ReplyKind::Unexpected},
        {{false, "<html>502</html>", 502, {}, {}}, ReplyKind::Unexpected},
        {{false, "\"text\"", 200, {}, {}}, ReplyKind::Unexpected},
        {{false, "{broken", 200, {}, {}}, ReplyKind::Unexpected},
        {{false, "1e5", 200, {}, {}}, ReplyKind::Unexpected},
        {{false, "insert", 200, {}, {}}, ReplyKind::Unexpected},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyReply(c.result).kind, c.kind) << "reply: " << c.result.response;

    EXPECT_EQ(classifyReply({false, "1418694312", 200, {}, {}}).number, 1418694312.0);
    // Row fields keep the type they arrived with: the id is the text "2", not a number.
    EXPECT_EQ(classifyReply({false, "[{\"id\":\"2\"}]", 200, {}, {}}).json[0]["id"], "2");
}

// The application row with its server map nesting 60,000 objects down: no row, so the
// caller's network alert follows instead of a stack overflow in the row's reading.
TEST(ClassifyReply, ARowNestingTooDeepIsNoRow) {
    std::string deep = "{\"id\":\"1\",\"server\":";
    for (int i = 0; i < 60000; ++i) deep += "{\"a\":";
    // The extra brace closes the outer object, so the text is well formed and only its depth can
    // make it unacceptable.
    deep += "1" + std::string(60001, '}');
    const Reply reply = classifyReply({false, deep, 200, {}, {}});
    EXPECT_EQ(reply.kind, ReplyKind::Unexpected);
    // EXPECT does not stop the test, so if the reply were taken for JSON this would go on to read
    // the row, where the deep nesting does its harm.
    if (reply.kind == ReplyKind::Json) (void)parseRow<AppMasterRecord>(reply.json);
}

// NoData means a known count of zero, while MISS and a transport error give no count, so a caller
// can tell none from unknown.
TEST(ClassifyReply, CountsReadNoDataAsZero) {
    EXPECT_EQ(readCount(classifyReply({false, "NoData", 200, {}, {}})), 0);
    EXPECT_EQ(readCount(classifyReply({false, "42", 200, {}, {}})), 42);
    EXPECT_EQ(readCount(classifyReply({false, "MISS", 200, {}, {}})), std::nullopt);
    EXPECT_EQ(readCount(classifyReply({true, "", 0, {}, {}})), std::nullopt);
    // Past 64 bits a number is no count (its conversion would be undefined).
    EXPECT_EQ(readCount(classifyReply({false, "99999999999999999999", 200, {}, {}})), std::nullopt);
    // This is 2 to the power 53; up to here a double holds each whole number exactly, so the count
    // comes through unchanged.
    EXPECT_EQ(readCount(classifyReply({false, "9007199254740992", 200, {}, {}})),
              std::int64_t{9007199254740992});
}

TEST(SqlEscapes, QuoteTypedTextForStatementsAndLikes) {
    // The literal form escapes quotes and backslashes but leaves _ and % alone, and adds no quotes
    // around the text. The LIKE form on the next line escapes both wildcards and brings its own
    // quotes.
    EXPECT_EQ(escapeSqlLiteral(R"(it's "a" \ b_%)"), R"(it\'s \"a\" \\ b_%)");
    EXPECT_EQ(escapeLikeValue("a_b%"), R"('a\_b\%')");
    EXPECT_EQ(buildSqlBody("SELECT 1"), "sql=SELECT 1");
}

}  // namespace
}  // namespace game
