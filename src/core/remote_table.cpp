/*
 * Builds the texts of table and SQL requests, picks the server they go to, posts them and sorts
 * the answers into kinds. loadDB and saveDB build a text and choose an address, getDBdata encodes
 * the text, and send hands it to attempt, which repeats failed posts. getDBsql joins that path at
 * send, without the encoding. Callbacks receive the plain HttpResult; classifyReply, then
 * readWhole or readCount, give it a meaning.
 */
#include "core/remote_table.h"

#include <cmath>

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

// Empty text does not count as a number, so buildConditionKey quotes it instead of leaving nothing
// after the equals sign.
bool isDigitsOnly(const std::string& value) {
    return !value.empty() && static_cast<bool>(isHanAlphaNum(value));
}

std::string backquoted(const std::string& column) {
    return "`" + column + "`";
}

// Backslash before each of the given characters.
std::string backslashed(std::string_view text, std::string_view special) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Accepts an optional minus, then digits with at most one point between them: "-12.5" passes,
// while "1e5", "+3", ".5" and "5." do not.
bool isDecimalText(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Built once and shared, so a caller that needs another header must add it to a copy, as getDBdata
// does.
const HttpHeaders& formHeaders() {
    static const HttpHeaders headers = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Accept-Language", "en-US"},
    };
    return headers;
}

}  // namespace

// % and _ are wildcards in LIKE, so they are escaped along with quotes and backslashes: a_b
// becomes 'a\_b', outer quotes included.
std::string escapeLikeValue(std::string_view value) {
    return "'" + backslashed(value, "'\"\\%_") + "'";
}

// Adds no outer quotes; the caller supplies them. % and _ stay as they are, having no special
// meaning outside LIKE.
std::string escapeSqlLiteral(std::string_view text) {
    return backslashed(text, "'\"\\");
}

// A backquote inside the name is doubled, which SQL reads as one literal backquote, so the name
// cannot end the identifier early.
std::string quotedIdentifier(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + "`";
}

std::string buildConditionKey(const ConditionTable& condition) {
    std::vector<std::string> terms;
    for (const auto& [column, value] : condition) {
        // An empty list adds no term, so it leaves the column unrestricted rather than matching no
        // rows.
        if (value.values().empty()) continue;
        if (column == "freeFields" && !value.isList()) {
            // An empty fragment is dropped, since joining it would leave an AND with nothing on
            // one side. A list under this name does not come here and is treated as an ordinary
            // column.
            if (!value.values().front().text().empty()) {
                terms.push_back(value.values().front().text());
            }
            continue;
        }
        if (value.isList()) {
            // One equality per element: the column id with 3 and 5 gives id=3 OR id=5, the column
            // backquoted each time.
            std::vector<std::string> alternatives;
            for (const auto& element : value.values()) {
                // Lists hold row numbers; anything else goes in as a quoted literal.
                const std::string& e = element.text();
                alternatives.push_back(backquoted(column) + "=" +
                                       (isDigitsOnly(e) ? e : "'" + escapeSqlLiteral(e) + "'"));
            }
            std::string term = joined(alternatives, " OR ");
            // Alone (as every caller sends it) it stays bare; beside other
            // terms it must not bind to their AND.
            if (condition.size() > 1 && alternatives.size() > 1) term = "(" + term + ")";
            terms.push_back(std::move(term));
            continue;
        }
        const std::string& v = value.values().front().text();
        if (isDigitsOnly(v)) {
            terms.push_back(backquoted(column) + "=" + v);
        } else {
            // Text is compared with LIKE, its wildcards escaped: the value a%b is sent as 'a\%b'
            // and matches just that text.
            terms.push_back(backquoted(column) + " LIKE " + escapeLikeValue(v));
        }
    }
    return joined(terms, " AND ");
}

// Fields are separated by "&" and each name from its value by "@". Table "units", type "first" and
// empty params give "type@first&findCase@load&table@units&key@&limit@1&offset@0&order@id ASC".
std::string buildLoadRequest(const std::string& table, const std::string& type,
                             const LoadParams& params) {
    auto orDefault = [](const FieldValue& v, const char* fallback) {
        return v.text().empty() ? std::string(fallback) : v.text();
    };
    return "type@" + type + "&findCase@load&table@" + table + "&key@" +
           buildConditionKey(params.condition) + "&limit@" + orDefault(params.limit, "1") +
           "&offset@" + orDefault(params.offset, "0") + "&order@" +
           orDefault(params.order, "id ASC");
}

std::string buildSaveRequest(const std::string& table, const FieldList& key,
                             const FieldList& values, bool autoTime) {
    std::vector<std::string> keyTerms, pairs;
    for (const auto& [column, value] : key)
        keyTerms.push_back(backquoted(column) + "=" + value.text());
    // Encoded here and once more with the whole text: the server decodes the
    // body, splits it, then decodes each value, so no separator in a value
    // can end it.
    for (const auto& [column, value] : values) {
        // For example, the value a;b becomes a%3Bb here and a%253Bb once getDBdata has encoded the
        // whole text, so the ";" joining the pairs stays distinct from it.
        pairs.push_back(column + "=" + escape(value.text()));
    }
    return "findCase@save&table@" + table + "&key@" + joined(keyTerms, " AND ") + "&values@" +
           joined(pairs, ";") + "&autoTime@" + (autoTime ? "true" : "false");
}

std::string buildSqlBody(const std::string& statement) {
    return "sql=" + statement;
}

Reply classifyReply(const HttpResult& result) {
    // The kind starts as Unexpected, so a text that matches no branch below, an empty one
    // included, keeps it.
    Reply reply;
    // A transport error is settled before the text is looked at, so the body of a failed request
    // is never taken for an answer.
    if (result.isError) {
        reply.kind = ReplyKind::TransportError;
        return reply;
    }
    const std::string_view text = trimmed(result.response);
    if (text == "NoData") {
        reply.kind = ReplyKind::NoData;
    } else if (text == "INSERT") {
        reply.kind = ReplyKind::Insert;
    } else if (text == "UPDATE") {
        reply.kind = ReplyKind::Update;
    } else if (text == "null") {
        reply.kind = ReplyKind::Null;
    } else if (isDecimalText(text) && platform::textToNumber(text)) {
        reply.kind = ReplyKind::Number;
        reply.number = *platform::textToNumber(text);
    } else if (auto json = platform::parseJson(text);
               json && (json->is_object() || json->is_array())) {
        // Rows come before the failure word: a row may hold "MISS" in a name.
        reply.kind = ReplyKind::Json;
        reply.json = std::move(*json);
    } else if (text.find("MISS") != std::string_view::npos) {
        reply.kind = ReplyKind::Miss;
    }
    return reply;
}

std::optional<std::int64_t> readWhole(const Reply& reply) {
    // 2^63: the first double past the 64-bit range, whose cast would be undefined.
    constexpr double kLimit = 9223372036854775808.0;
    // Written as a negated "less than" so that NaN is refused too. The cast below drops the
    // fraction toward zero: -2.7 gives -2.
    if (reply.kind != ReplyKind::Number || !(std::abs(reply.number) < kLimit)) return std::nullopt;
    return static_cast<std::int64_t>(reply.number);
}

std::optional<std::int64_t> readCount(const Reply& reply) {
    // Only "NoData" counts as zero. A transport error or any other non-number gives nothing, so
    // callers can tell an empty table from a failed load.
    if (reply.kind == ReplyKind::NoData) return 0;
    return readWhole(reply);
}

// Falls back to "main" while the application row or its map is absent, when the map lacks the
// table, and when it names an unknown server. Routing therefore works before that row is loaded.
std::string RemoteTableProtocol::serverFor(const std::string& table) const {
    if (!state_.APPMASTERS || !state_.APPMASTERS->server) return "main";
    const auto& map = *state_.APPMASTERS->server;
    const auto it = map.find(table);
    if (it == map.end()) return "main";
    if (it->second == "main" || it->second == "sub" || it->second == "subex") return it->second;
    // The key holds both table and server name, so each wrong pairing has a warning of its own.
    platform::Log::get().once(platform::LogLevel::Warn, "route:" + table + ":" + it->second,
                              "the server map names an unknown server \"" + it->second + "\" for " +
                                  table + "; it goes to main");
    return "main";
}

std::string RemoteTableProtocol::getServerURL(const std::string& table,
                                              const std::string& suffix) const {
    // The setting's name is put together from the parts: a table on "sub" with suffix "_sql" looks
    // up "url_sub_sql". Without such a setting the request goes to main's endpoint of the same
    // kind.
    if (auto url = setting_.url("url_" + serverFor(table) + suffix)) return *url;
    return suffix == "_sql" ? setting_.url_main_sql : setting_.url_main;
}

void RemoteTableProtocol::loadDB(const std::string& table, const std::string& type,
                                 const LoadParams& params, HttpCallback callback) {
    getDBdata(getServerURL(table, ""), buildLoadRequest(table, type, params), std::move(callback));
}

void RemoteTableProtocol::saveDB(const std::string& table, const FieldList& key,
                                 const FieldList& values, HttpCallback callback, bool autoTime) {
    getDBdata(getServerURL(table, ""), buildSaveRequest(table, key, values, autoTime),
              std::move(callback));
}

void RemoteTableProtocol::getDBsql(const std::string& table, const std::string& statement,
                                   HttpCallback callback) {
    getDBdataSQL(getServerURL(table, "_sql"), statement, std::move(callback));
}

void RemoteTableProtocol::getDBtime(HttpCallback callback) {
    // The clock belongs to no table, so the request skips serverFor and goes straight to main.
    getDBdata(setting_.url_main, std::string(kClockRequest), std::move(callback));
}

void RemoteTableProtocol::getDBdata(const std::string& address, const std::string& text,
                                    HttpCallback callback) {
    std::string body = escape(text);
    HttpHeaders headers = formHeaders();
    // The length must be that of the encoded body, which can be longer than text, so it is taken
    // after escape.
    headers.emplace_back("Content-Length", std::to_string(body.size()));
    send(address, std::move(headers), std::move(body), std::move(callback));
}

void RemoteTableProtocol::getDBdataSQL(const std::string& address, const std::string& statement,
                                       HttpCallback callback) {
    send(address, formHeaders(), buildSqlBody(statement), std::move(callback));
}

void RemoteTableProtocol::send(const std::string& address, HttpHeaders headers, std::string body,
                               HttpCallback callback) {
    if (!callback) {
        // Nothing waits for the answer: sent once, never again.
        http_.post(address, headers, body, nullptr);
        return;
    }
    attempt(address, std::move(headers), std::move(body), std::move(callback), 0);
}

// resends counts the repeats already made. From 0 it can reach kMaxResends, 4, so a request is
// posted at most five times, and the callback runs once, with the first success or the last error.
void RemoteTableProtocol::attempt(std::string address, HttpHeaders headers, std::string body,
                                  HttpCallback callback, int resends) {
    // Copies for the resend, since post() takes its own.
    const std::string url = address;
    const HttpHeaders sentHeaders = headers;
    const std::string sentBody = body;
    // The handler's captures move the parameters away, and the order in which arguments are
    // evaluated is not fixed. Passing the parameters themselves could post emptied strings, hence
    // the separate copies.
    http_.post(
        url, sentHeaders, sentBody,
        [this, address = std::move(address), headers = std::move(headers), body = std::move(body),
         callback = std::move(callback), resends](const HttpResult& result) mutable {
            if (result.isError && resends < kMaxResends) {
                // These moves empty the handler's own captures, callback included, so it must
                // return right after and serves for a single answer.
                attempt(std::move(address), std::move(headers), std::move(body),
                        std::move(callback), resends + 1);
                return;
            }
            callback(result);
        });
}

}  // namespace game
