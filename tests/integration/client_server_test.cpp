// The game's remote table protocol against the reference server on a real
// MariaDB: what the client's condition builder and save texts produce must
// be understood by the server, whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/remote_table.h"
#include "core/server_rows.h"
#include "core/settings.h"
#include "direct_http.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/json.h"

namespace game {
namespace {

using tableserver::testing::deviceOf;
using tableserver::testing::freshAccount;
using tableserver::testing::freshId;
using tableserver::testing::LiveServer;
using testing::DirectHttp;

class ClientServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        setting_ = testing::liveSetting(*live_);
        state_.APPMASTERS = testing::liveAppMasters();
        protocol_.emplace(http_, setting_, state_);
    }

    Reply load(const std::string& table, const std::string& type, const LoadParams& p) {
        Reply out;
        protocol_->loadDB(table, type, p, [&](const HttpResult& r) { out = classifyReply(r); });
        return out;
    }
    // The requests from here on come from the account's device.
    void as(std::int64_t account) { http_.device = deviceOf(account); }
    Reply save(const std::string& table, const FieldList& key, const FieldList& values,
               bool autoTime = false) {
        Reply out;
        protocol_->saveDB(
            table, key, values, [&](const HttpResult& r) { out = classifyReply(r); }, autoTime);
        return out;
    }

    LiveServer* live_ = nullptr;
    DirectHttp http_;
    Setting setting_;
    PlayState state_;
    std::optional<RemoteTableProtocol> protocol_;
};

TEST_F(ClientServer, ClockAnswersANumber) {
    std::optional<Reply> reply;
    protocol_->getDBtime([&](const HttpResult& r) { reply = classifyReply(r); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Number);
    EXPECT_GT(reply->number, 1.7e9);
}

// A typed name goes into the save as it was typed (the builder encodes it)
// and comes back whole; a load by it matches only itself, whatever it holds.
TEST_F(ClientServer, TypedNamesRoundTripAndMatchOnlyThemselves) {
    // Names of at most ten characters, as the game takes them, unique to this run.
    std::string tag = std::to_string(freshId() % 1000000);
    auto named = [&](const std::string& text) { return text + tag.substr(0, 10 - text.size()); };
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"quote", "O'k"},
        {"percent", "%"},
        {"encoded-looking", "%41%2"},
        {"underscore", "_"},
        {"amp and at", "a&key@b"},
        {"backslash", "x\\y"},
        {"comma", "a,b"},
        {"semicolon and equals", "a;lv=9="},
        {"plus and space", "a+b c"},
        {"cr lf", "a\r\nb"},
        {"field markers", "&values@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = named(c.text);
        const std::int64_t id = freshAccount();
        as(id);
        ASSERT_EQ(save("masters", {{"id", FieldValue(id)}},
                       {{"name", FieldValue(name)}, {"leaderno", FieldValue(13)}})
                      .kind,
                  ReplyKind::Insert);
        const Reply found = load("masters", "first", {{{"name", name}}});
        ASSERT_EQ(found.kind, ReplyKind::Json);
        EXPECT_EQ(found.json["id"], std::to_string(id));
        EXPECT_EQ(found.json["name"], name);
        // The separators inside the name wrote no other column.
        EXPECT_EQ(found.json["lv"], "1");
        EXPECT_EQ(found.json["leaderno"], "13");
        live_->db(tableserver::testing::kMain, "DELETE FROM `masters` WHERE `id`=?",
                  {tableserver::Param::ofInteger(id)});
    }
    // A Japanese name of four characters.
    const std::int64_t id = freshAccount();
    as(id);
    const std::string japanese = "勇者" + tag.substr(0, 4);
    ASSERT_EQ(save("masters", {{"id", FieldValue(id)}}, {{"name", FieldValue(japanese)}}).kind,
              ReplyKind::Insert);
    EXPECT_EQ(load("masters", "first", {{{"name", japanese}}}).json["id"], std::to_string(id));
    live_->db(tableserver::testing::kMain, "DELETE FROM `masters` WHERE `id`=?",
              {tableserver::Param::ofInteger(id)});
}

// A record's own values, saved through its descriptor, read back the same.
TEST_F(ClientServer, ARecordSavedByItsColumnsLoadsBackEqual) {
    PlayerRecord sent;
    const std::int64_t account = freshAccount();
    as(account);
    sent.id = std::to_string(account);
    sent.gold = 1234567;
    sent.power = 30;
    sent.ui = "ja";
    sent.ver = "1.04";
    sent.country = "J;P&x@=";
    ASSERT_EQ(save("players", {{"id", sent.id}},
                   rowValues(sent, {"gold", "power", "ui", "ver", "country"}))
                  .kind,
              ReplyKind::Insert);
    const Reply back = load("players", "first", {{{"id", sent.id}}});
    ASSERT_EQ(back.kind, ReplyKind::Json);
    const auto row = parseRow<PlayerRecord>(back.json);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowToJson(*row), rowToJson(sent));
}

TEST_F(ClientServer, ListConditionsAndCounts) {
    const std::int64_t a = freshAccount(), b = freshAccount(), other = freshAccount();
    for (auto id : {a, b, other}) {
        as(id);
        ASSERT_EQ(save("masters", {{"id", FieldValue(id)}}, {{"lv", FieldValue(2)}}, true).kind,
                  ReplyKind::Insert);
    }
    // The friends' profiles: a list of numbers, newest first.
    LoadParams friends{{{"id", ConditionValue{FieldValue(a), FieldValue(b)}}}, 10, 0, "id DESC"};
    const Reply rows = load("masters", "all", friends);
    ASSERT_EQ(rows.kind, ReplyKind::Json);
    ASSERT_EQ(rows.json.size(), 2u);
    EXPECT_EQ(rows.json[0]["id"], std::to_string(std::max(a, b)));

    // A list beside another term is a form the game never sends: the server takes none.
    LoadParams wider{
        {{"id", ConditionValue{FieldValue(a), FieldValue(b), FieldValue(other)}}, {"lv", "2"}},
        10,
        0,
        "id DESC"};
    const Reply refused = load("masters", "all", wider);
    EXPECT_EQ(refused.kind, ReplyKind::Unexpected);
    for (auto id : {a, b, other}) {
        live_->db(tableserver::testing::kMain, "DELETE FROM `masters` WHERE `id`=?",
                  {tableserver::Param::ofInteger(id)});
    }
}

TEST_F(ClientServer, SavesUpdateOrInsertAndFreeFieldsFilter) {
    const std::int64_t a = freshAccount(), b = freshAccount();
    // Friend rows live on "sub": routing through the server map.
    as(a);
    ASSERT_EQ(save("friends", {{"id", ""}},
                   {{"ida", FieldValue(a)},
                    {"idb", FieldValue(b)},
                    {"case", FieldValue(0)},
                    {"send", FieldValue(a)}})
                  .kind,
              ReplyKind::Insert);
    const std::string freeFields = "(`ida`=" + std::to_string(b) +
                                   " OR `idb`=" + std::to_string(b) + ") AND `send`<>" +
                                   std::to_string(b);
    const Reply pending = load("friends", "count", {{{"case", "0"}, {"freeFields", freeFields}}});
    EXPECT_EQ(readCount(pending), 1);

    // The one asked accepts.
    as(b);
    const Reply first =
        load("friends", "first", {{{"ida", FieldValue(a)}, {"idb", FieldValue(b)}}});
    ASSERT_EQ(first.kind, ReplyKind::Json);
    const std::string rowId = first.json["id"];
    EXPECT_EQ(save("friends", {{"id", rowId}}, {{"case", FieldValue(1)}}).kind, ReplyKind::Update);
    EXPECT_EQ(readCount(load("friends", "count", {{{"case", "0"}, {"freeFields", freeFields}}})),
              0);
}

}  // namespace
}  // namespace game
