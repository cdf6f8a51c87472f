// The game's remote table protocol against the reference server on a real
// MariaDB: what the client's condition builder and save texts produce must
// be understood by the server, whole.
#include <gtest/gtest.h>

#include <httplib.h>

#include <optional>
#include <string>

#include "core/remote_table.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "live_server.h"
#include "platform/json.h"

namespace game {
namespace {

using tableserver::testing::freshAccount;
using tableserver::testing::freshId;
using tableserver::testing::LiveServer;

// Posts synchronously; the protocol only needs the callback to run once.
class DirectHttp : public HttpClient {
public:
    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        // url: http://127.0.0.1:PORT/path
        const auto hostEnd = url.find('/', 7);
        const std::string hostPort = url.substr(7, hostEnd - 7);
        const std::string path = url.substr(hostEnd);
        const auto colon = hostPort.find(':');
        httplib::Client client(hostPort.substr(0, colon), std::stoi(hostPort.substr(colon + 1)));
        httplib::Headers h;
        std::string type = "application/x-www-form-urlencoded";
        for (const auto& [k, v] : headers) {
            if (k == "Content-Type") type = v;
            else if (k != "Content-Length") h.emplace(k, v);
        }
        auto res = client.Post(path.c_str(), h, body, type.c_str());
        HttpResult r;
        r.isError = !res;
        if (res) {
            r.response = res->body;
            r.status = res->status;
        }
        if (done) done(r);
    }
};

class ClientServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        SettingOptions o;
        auto host = [&](tableserver::testing::Server s) {
            return "http://127.0.0.1:" + std::to_string(live_->port(s));
        };
        o.hosts.main = host(tableserver::testing::kMain);
        o.hosts.sub = host(tableserver::testing::kSub);
        o.hosts.subex = host(tableserver::testing::kSubex);
        setting_ = makeSetting(o);
        AppMasterRecord app;
        app.server = defaultServerMap();
        state_.APPMASTERS = app;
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
        protocol_->saveDB(table, key, values, [&](const HttpResult& r) { out = classifyReply(r); },
                          autoTime);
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

// A typed name goes through the save escaped once more and comes back whole;
// a load by it matches only itself, whatever it holds.
TEST_F(ClientServer, TypedNamesRoundTripAndMatchOnlyThemselves) {
    const std::string tag = std::to_string(freshId());
    const struct {
        const char* label;
        std::string name;
    } cases[] = {
        {"quote", "O'k" + tag}, {"percent", "%" + tag},     {"underscore", "_" + tag},
        {"amp and at", "a&key@b" + tag}, {"backslash", "x\\y" + tag}, {"japanese", "勇者" + tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::int64_t id = freshAccount();
        ASSERT_EQ(save("masters", {{"id", FieldValue(id)}},
                       {{"name", FieldValue(escape(c.name))}, {"leaderno", FieldValue(13)}})
                      .kind,
                  ReplyKind::Insert);
        const Reply found = load("masters", "all", {{{"name", c.name}}, 10});
        ASSERT_EQ(found.kind, ReplyKind::Json);
        ASSERT_EQ(found.json.size(), 1u);
        EXPECT_EQ(found.json[0]["id"], std::to_string(id));
        EXPECT_EQ(found.json[0]["name"], c.name);
    }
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
    LoadParams both{{{"id", ConditionValue{FieldValue(a), FieldValue(b), FieldValue(other)}},
                     {"gold", "5"}},
                    10, 0, "id DESC"};
    const Reply rows = load("players", "all", both);
    ASSERT_EQ(rows.kind, ReplyKind::Json);
    ASSERT_EQ(rows.json.size(), 2u);
    EXPECT_EQ(rows.json[0]["id"], std::to_string(std::max(a, b)));

    const Reply count = load("players", "count", {{{"id", ConditionValue{FieldValue(a), FieldValue(b)}}}});
    ASSERT_EQ(readCount(count), 2);

    // An empty text compares as an empty LIKE: no player has an empty ui here.
    const Reply none = load("players", "first", {{{"id", FieldValue(a)}, {"ui", ""}}});
    EXPECT_EQ(none.kind, ReplyKind::NoData);
}

TEST_F(ClientServer, SavesUpdateOrInsertAndFreeFieldsFilter) {
    const std::int64_t a = freshId(), b = freshId();
    // Friend rows live on "sub": routing through the server map.
    ASSERT_EQ(save("friends", {{"id", ""}},
                   {{"ida", FieldValue(a)}, {"idb", FieldValue(b)}, {"case", FieldValue(0)},
                    {"send", FieldValue(a)}})
                  .kind,
              ReplyKind::Insert);
    const std::string freeFields = "(`ida`=" + std::to_string(b) + " OR `idb`=" +
                                   std::to_string(b) + ") AND `send`<>" + std::to_string(b);
    const Reply pending = load("friends", "count", {{{"case", "0"}, {"freeFields", freeFields}}});
    EXPECT_EQ(readCount(pending), 1);

    const Reply first = load("friends", "first", {{{"ida", FieldValue(a)}, {"idb", FieldValue(b)}}});
    ASSERT_EQ(first.kind, ReplyKind::Json);
    const std::string rowId = first.json["id"];
    EXPECT_EQ(save("friends", {{"id", rowId}}, {{"case", FieldValue(1)}}).kind, ReplyKind::Update);
    EXPECT_EQ(readCount(load("friends", "count", {{{"case", "0"}, {"freeFields", freeFields}}})), 0);
}

}  // namespace
}  // namespace game
