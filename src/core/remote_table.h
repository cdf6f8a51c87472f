#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/field_value.h"
#include "core/http_client.h"
#include "core/play_state.h"
#include "core/settings.h"
#include "platform/json.h"

namespace game {

// A value of a load condition: one value, or the list that `id`, `mid`,
// `no` and `score` may take.
class ConditionValue {
  public:
    template <typename T>
    requires std::constructible_from<FieldValue, T> ConditionValue(T&& value)
        : values_{FieldValue(std::forward<T>(value))} {}
    ConditionValue(std::initializer_list<FieldValue> list) : values_(list), isList_(true) {}
    ConditionValue(std::vector<FieldValue> list) : values_(std::move(list)), isList_(true) {}

    bool isList() const { return isList_; }
    const std::vector<FieldValue>& values() const { return values_; }

  private:
    std::vector<FieldValue> values_;
    bool isList_ = false;
};

// Column -> value; the entry "freeFields" is a fragment built from numbers
// only and goes in unchanged.
using ConditionTable = std::vector<std::pair<std::string, ConditionValue>>;

struct LoadParams {
    ConditionTable condition{};
    FieldValue limit{};   // "1" when empty
    FieldValue offset{};  // "0" when empty
    FieldValue order{};   // "id ASC" when empty
};

inline constexpr std::string_view kClockRequest = "getTime";

// A LIKE value between single quotes that matches only itself.
std::string escapeLikeValue(std::string_view value);
// Quotes and backslashes of a text placed in an SQL literal get a backslash.
std::string escapeSqlLiteral(std::string_view text);
// A table name as a quoted SQL identifier.
std::string quotedIdentifier(const std::string& name);

// The where fragment of a condition; empty for no condition.
std::string buildConditionKey(const ConditionTable& condition);
// Request texts before form encoding.
std::string buildLoadRequest(const std::string& table, const std::string& type,
                             const LoadParams& params);
// Every value of a save is form-encoded here (callers pass the plain text);
// key values are numbers and plain tokens and go as they are.
std::string buildSaveRequest(const std::string& table, const FieldList& key,
                             const FieldList& values, bool autoTime);
// The body of an SQL request; a statement holding "+", "&" or "%" must
// have been passed through escape by the caller.
std::string buildSqlBody(const std::string& statement);

// The forms of a reply, as callers read them.
enum class ReplyKind {
    TransportError,
    NoData,
    Insert,
    Update,
    Miss,  // any other text containing "MISS"
    Null,
    Number,
    Json,  // a JSON object or array
    Unexpected,
};

struct Reply {
    ReplyKind kind = ReplyKind::Unexpected;
    double number = 0;    // Number
    platform::Json json;  // Json
};

Reply classifyReply(const HttpResult& result);
// A number reply as a whole number (the fraction dropped); nothing for any
// other reply, or for a number too large for 64 bits.
std::optional<std::int64_t> readWhole(const Reply& reply);
// A count load: "NoData" is 0, a number is the count; nothing for any other
// reply.
std::optional<std::int64_t> readCount(const Reply& reply);

// The road to the game servers: the table and SQL endpoints of "main",
// "sub" and "subex". It keeps no state of its own; routing reads the
// application row's server map from the play state. It must outlive the
// requests it sends (it lives as long as the game). Kept across screens: a
// server chain under way finishes whichever screen is current; a screen
// whose answer only draws wraps its callback with visit().guard().
class RemoteTableProtocol {
  public:
    // A failed request is sent again at once up to this many times.
    static constexpr int kMaxResends = 4;

    RemoteTableProtocol(HttpClient& http, const Setting& setting, const PlayState& state)
        : http_(http), setting_(setting), state_(state) {}

    // type: "first", "all" or "count".
    void loadDB(const std::string& table, const std::string& type, const LoadParams& params,
                HttpCallback callback);
    void saveDB(const std::string& table, const FieldList& key, const FieldList& values,
                HttpCallback callback, bool autoTime = true);
    // `table` only chooses the server.
    void getDBsql(const std::string& table, const std::string& statement, HttpCallback callback);
    void getDBtime(HttpCallback callback);

    // "main", "sub" or "subex".
    std::string serverFor(const std::string& table) const;
    // suffix "" for the table endpoint, "_sql" for the SQL endpoint.
    std::string getServerURL(const std::string& table, const std::string& suffix) const;

    // The two transports: `text` is form-encoded here, `statement` is sent
    // as it is.
    void getDBdata(const std::string& address, const std::string& text, HttpCallback callback);
    void getDBdataSQL(const std::string& address, const std::string& statement,
                      HttpCallback callback);

  private:
    void send(const std::string& address, HttpHeaders headers, std::string body,
              HttpCallback callback);
    void attempt(std::string address, HttpHeaders headers, std::string body, HttpCallback callback,
                 int resends);

    HttpClient& http_;
    const Setting& setting_;
    const PlayState& state_;
};

}  // namespace game
