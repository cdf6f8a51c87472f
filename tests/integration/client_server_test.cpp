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
    const std::string tag = std::to_string(freshId());
    const struct {
        const char* label;
        std::string name;
    } cases[] = {
        {"quote", "O'k" + tag},
        {"percent", "%" + tag},
        {"encoded-looking", "%41%2" + tag},
        {"underscore", "_" + tag},
        {"amp and at", "a&key@b" + tag},
        {"backslash", "x\\y" + tag},
        {"japanese", "勇者" + tag},
        {"comma", "a,b" + tag},
        {"semicolon and equals", "a;lv=9=" + tag},
        {"plus and space", "a+b c" + tag},
        {"cr lf", "a\r\nb" + tag},
        {"field markers", "x&autoTime@false&values@" + tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::int64_t id = freshAccount();
        ASSERT_EQ(save("masters", {{"id", FieldValue(id)}},
                       {{"name", FieldValue(c.name)}, {"leaderno", FieldValue(13)}})
                      .kind,
                  ReplyKind::Insert);
        const Reply found = load("masters", "all", {{{"name", c.name}}, 10});
        ASSERT_EQ(found.kind, ReplyKind::Json);
        ASSERT_EQ(found.json.size(), 1u);
        EXPECT_EQ(found.json[0]["id"], std::to_string(id));
        EXPECT_EQ(found.json[0]["name"], c.name);
        // The separators inside the name wrote no other column.
        EXPECT_EQ(found.json[0]["lv"], "1");
        EXPECT_EQ(found.json[0]["leaderno"], "13");
    }
}

// A record's own values, saved through its descriptor, read back the same.
TEST_F(ClientServer, ARecordSavedByItsColumnsLoadsBackEqual) {
    PlayerRecord sent;
    sent.id = std::to_string(freshAccount());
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
        ASSERT_EQ(save("players", {{"id", FieldValue(id)}},
                       {{"gold", FieldValue(id == other ? 1 : 5)}, {"ui", FieldValue("ja")}})
                      .kind,
                  ReplyKind::Insert);
    }
    // A list beside another term must not bind to its AND.
    LoadParams both{
        {{"id", ConditionValue{FieldValue(a), FieldValue(b), FieldValue(other)}}, {"gold", "5"}},
        10,
        0,
        "id DESC"};
    const Reply rows = load("players", "all", both);
    ASSERT_EQ(rows.kind, ReplyKind::Json);
    ASSERT_EQ(rows.json.size(), 2u);
    EXPECT_EQ(rows.json[0]["id"], std::to_string(std::max(a, b)));

    const Reply count =
        load("players", "count", {{{"id", ConditionValue{FieldValue(a), FieldValue(b)}}}});
    ASSERT_EQ(readCount(count), 2);

    // An empty text compares as an empty LIKE: no player has an empty ui here.
    const Reply none = load("players", "first", {{{"id", FieldValue(a)}, {"ui", ""}}});
    EXPECT_EQ(none.kind, ReplyKind::NoData);
}

TEST_F(ClientServer, SavesUpdateOrInsertAndFreeFieldsFilter) {
    const std::int64_t a = freshId(), b = freshId();
    // Friend rows live on "sub": routing through the server map.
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
