/*
 * Runs one real server per test program and gives the tests three ways in: HTTP requests, calls to
 * the services inside the process, and plain queries on the databases. The first LiveServer::get
 * reads the settings, tries the database and starts the server on temporary folders; later calls
 * return the same object or the same failure. Requests carry a device, which the helpers look up
 * from an account number in the `ids` table. The text helpers at the end build the request bodies,
 * and the account helpers go through the same shared server.
 */
#include "live_server.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>

#include "catalog_store.h"
#include "form_codec.h"
#include "sql_service.h"
#include "table_service.h"

namespace tableserver::testing {

// Read once, on the first call, and kept for the life of the program; later changes to the file or
// the variable have no effect. On failure `ready` stays false and `reason` says why.
const TestEnvironment& testEnvironment() {
    static const TestEnvironment env = [] {
        TestEnvironment e;
        const char* named = std::getenv("TABLESERVER_ENV");
        std::string path = named ? named : std::string(TEST_SOURCE_DIR "/var/tableserver.env");
        std::ifstream in(path);
        if (!in) {
            e.reason = "no " + path;
            return e;
        }
        std::string line;
        while (std::getline(in, line)) {
            // Splits at the first "=", so a value may contain more of them: "A=b=c" gives the name
            // "A" and the value "b=c". Nothing is trimmed, and a name given twice keeps its last
            // value.
            auto eq = line.find('=');
            if (eq == std::string::npos || line[0] == '#') continue;
            e.values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        // The order must match the Server enum, because the index is used for both: i = 1 is kSub
        // and reads TS_DB_SUB, TS_DB_USER_SUB and TS_DB_PASSWORD_SUB. Socket, host and port are
        // shared by the three. A name the file lacks yields an empty string, and port 0.
        const char* names[3] = {"MAIN", "SUB", "SUBEX"};
        for (int i = 0; i < 3; ++i) {
            DbSettings& d = e.db[static_cast<size_t>(i)];
            d.socket = e.values["TS_DB_SOCKET"];
            d.host = e.values["TS_DB_HOST"];
            d.port = static_cast<unsigned>(std::atoi(e.values["TS_DB_PORT"].c_str()));
            d.database = e.values[std::string("TS_DB_") + names[i]];
            d.user = e.values[std::string("TS_DB_USER_") + names[i]];
            d.password = e.values[std::string("TS_DB_PASSWORD_") + names[i]];
            d.connectTimeoutSeconds = 2;
        }
        std::string error;
        // A trial connection to the main database decides between running and skipping, so a
        // database that is down shows up here with a reason and not as a row of failed tests.
        if (!Connection::open(e.db[0], error)) {
            e.reason = "cannot connect: " + error;
            return e;
        }
        e.ready = true;
        return e;
    }();
    return env;
}

// `failure` is declared first because the initialiser of `server` writes to it. A failed start is
// remembered and not tried again, so each later test skips quickly with the same reason. The
// object is destroyed at program exit, which stops the server.
LiveServer* LiveServer::get(std::string& reason) {
    static std::string failure;
    static std::unique_ptr<LiveServer> server = [] {
        std::unique_ptr<LiveServer> s(new LiveServer());
        if (!s->start(failure)) s.reset();
        return s;
    }();
    reason = failure;
    return server.get();
}

// The members are listed in the order they are built from one another. Destruction runs the other
// way, so the services go before the catalog and the pool goes last.
struct LiveServer::Direct {
    std::unique_ptr<ConnectionPool> pool;  // as many connections as the server has
    std::unique_ptr<CatalogStore> catalog;
    std::unique_ptr<TableService> table;
    std::unique_ptr<SqlService> sql;
};

LiveServer::LiveServer() = default;

LiveServer::Direct& LiveServer::direct(Server s) {
    // Keeps two threads from building the same set twice. It covers the building alone; calls on
    // the returned set run without it.
    std::lock_guard lock(directMutex_);
    auto& d = direct_[s];
    if (!d) {
        d = std::make_unique<Direct>();
        d->pool = std::make_unique<ConnectionPool>(testEnvironment().db[s], 8);
        d->catalog = std::make_unique<CatalogStore>(*d->pool, log_, std::chrono::milliseconds(2000),
                                                    pools_[kSub].get());
        std::string error;
        d->catalog->load(error);
        auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
        d->table = std::make_unique<TableService>(*d->pool, *d->catalog, log_, now,
                                                  testTableSettings(), pools_[kMain].get());
        // One list, built on first use and shared by the sets of all three servers.
        static const ShapeList shapes(clientStatements());
        d->sql = std::make_unique<SqlService>(*d->pool, *d->catalog, shapes, log_);
    }
    return *d;
}

namespace {

// Fills in what the HTTP layer would otherwise supply. For 0 or less the caller stays empty, with
// neither device nor account; above 0 the device costs one database query per call.
Caller callerOf(long long as) {
    Caller c;
    if (as > 0) {
        c.device = deviceOf(as);
        c.account = as;
    }
    return c;
}

}  // namespace

// Encodes the text first, since the service expects the body as it would arrive over HTTP.
std::string LiveServer::tableDirect(Server s, const std::string& text, long long as) {
    return direct(s).table->handle(formEscape(text), callerOf(as));
}

std::string LiveServer::tableDirect(Server s, const std::string& text, const Caller& caller) {
    return direct(s).table->handle(formEscape(text), caller);
}

std::string LiveServer::sqlDirect(Server s, const std::string& statement, long long as) {
    return direct(s).sql->handle("sql=" + statement, callerOf(as));
}

// The server stops before the folder goes, so no request is served from files being removed. The
// error code overload keeps a failed removal from throwing out of the destructor. `root_` is still
// empty when start gave up on the environment.
LiveServer::~LiveServer() {
    if (server_) server_->stop();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

bool LiveServer::start(std::string& reason) {
    const TestEnvironment& env = testEnvironment();
    if (!env.ready) {
        reason = env.reason;
        return false;
    }
    // The process number keeps test programs that run side by side out of each other's folders.
    root_ =
        std::filesystem::temp_directory_path() / ("tableserver_test_" + std::to_string(getpid()));
    assets_ = root_ / "assets";
    std::filesystem::create_directories(assets_);
    std::filesystem::create_directories(root_ / "pages" / "news");
    std::filesystem::create_directories(root_ / "pages" / "support");
    // The unnamed stream closes at the end of the statement, so the page is complete on disk
    // before the server starts.
    std::ofstream(root_ / "pages" / "news" / "index.html") << "<p>news</p>\n";
    std::ofstream(root_ / "pages" / "support" / "index.html") << "<p>support</p>\n";

    ServerConfig config;
    const char* names[3] = {"main", "sub", "subex"};
    for (size_t i = 0; i < 3; ++i) {
        config.servers[i].name = names[i];
        // Port 0 lets the system choose a free one, so parallel runs do not collide; requests ask
        // the started server for the real number.
        config.servers[i].port = 0;
        config.servers[i].db = env.db[i];
        // The tests' own reads check what a request left: on a loaded machine they wait for
        // the database, never cut short by the server's read limit.
        DbSettings checks = env.db[i];
        checks.readTimeSeconds = 0;
        checks.statementTimeSeconds = 30;
        pools_[i] = std::make_unique<ConnectionPool>(checks, 4);
    }
    config.table = testTableSettings();
    config.assetDir = assets_.string();
    config.pagesDir = (root_ / "pages").string();
    config.threads = 8;
    config.tokenLifetimeSeconds = 600;
    // Set before the server exists, so its start-up lines are caught too. Lines may come from
    // several server threads, hence the lock, and each is copied because the view need not outlive
    // the call.
    log_.setSink([this](LogLevel, std::string_view text) {
        std::lock_guard lock(linesMutex_);
        lines_.emplace_back(text);
    });
    server_ = std::make_unique<TableServer>(config, log_);
    if (!server_->start(reason)) return false;
    return true;
}

// Opens a new client for each request and returns the body whatever the HTTP status was. With no
// response at all the result is "<transport failure>". An empty `device` sends no header, which
// differs from sending an empty one.
std::string LiveServer::post(Server s, const std::string& path, const std::string& body,
                             const std::string& device) {
    httplib::Client client("127.0.0.1", server_->port(s));
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    httplib::Headers headers = {{"Accept-Language", "en-US"}};
    if (!device.empty()) headers.emplace(kDeviceHeader, device);
    auto res = client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    if (!res) return "<transport failure>";
    return res->body;
}

std::string LiveServer::get(Server s, const std::string& pathAndQuery, int* status) {
    httplib::Client client("127.0.0.1", server_->port(s));
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    auto res = client.Get(pathAndQuery.c_str());
    // 0 marks a request that got no response, a value no real HTTP status has.
    if (status) *status = res ? res->status : 0;
    return res ? res->body : "<transport failure>";
}

std::string LiveServer::table(Server s, const std::string& text, long long as) {
    return post(s, "/gameapi/dbio.php", formEscape(text), as > 0 ? deviceOf(as) : "");
}

std::string LiveServer::tableFrom(Server s, const std::string& text, const std::string& device) {
    return post(s, "/gameapi/dbio.php", formEscape(text), device);
}

std::string LiveServer::sql(Server s, const std::string& statement, long long as) {
    return post(s, "/gameapi/dbiosql.php", "sql=" + statement, as > 0 ? deviceOf(as) : "");
}

DbResult LiveServer::db(Server s, const std::string& sql, const std::vector<Param>& params) {
    return pools_[s]->execute(sql, params);
}

// Takes the first column of the first row and ignores the rest. A failed query and an empty result
// both give nothing, so stderr is where they can be told apart.
std::optional<std::string> LiveServer::value(Server s, const std::string& sql,
                                             const std::vector<Param>& params) {
    DbResult r = db(s, sql, params);
    // A failed read is no "no row": say so, or a slow database passes for a lost write.
    if (!r.ok)
        std::fprintf(stderr, "live server: read failed (%s): %s\n", r.error.c_str(), sql.c_str());
    if (!r.ok || r.rows.values.empty() || r.rows.values[0].empty()) return std::nullopt;
    return r.rows.values[0][0];
}

// Used for the HTTP server and for the direct services alike, so both apply the same limits.
TableSettings testTableSettings() {
    TableSettings t;
    t.proofTriesPerAddress = 1'000'000;
    t.codeMissesPerAddress = 1'000'000;
    t.accountsPerAddress = 1'000'000;
    return t;
}

// Fields are written name@value and joined by "&". Table "breaks", type "first" and key "`id`=7"
// give "type@first&findCase@load&table@breaks&key@`id`=7&limit@1&offset@0&order@id ASC".
std::string loadText(const std::string& table, const std::string& type, const std::string& key,
                     const std::string& limit, const std::string& offset,
                     const std::string& order) {
    return "type@" + type + "&findCase@load&table@" + table + "&key@" + key + "&limit@" + limit +
           "&offset@" + offset + "&order@" + order;
}

std::string saveText(const std::string& table, const std::string& key, const std::string& values,
                     bool autoTime, const std::optional<std::string>& proof) {
    std::string t = "findCase@save&table@" + table + "&key@" + key + "&values@" + values +
                    "&autoTime@" + (autoTime ? "true" : "false");
    // No proof leaves the field out, while an empty string still sends "&proof@".
    if (proof) t += "&proof@" + *proof;
    return t;
}

std::string likeTerm(const std::string& column, const std::string& value) {
    // The empty check matters: without it an empty value would count as digits and leave "`c`="
    // with nothing behind it. So 42 gives "`c`=42", while "-5" and "" take the LIKE form.
    bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    if (digits) return "`" + column + "`=" + value;
    std::string escaped;
    for (char c : value) {
        // "%" and "_" are LIKE wildcards, so "a_b" becomes 'a\_b' and does not match "axb".
        if (c == '\'' || c == '"' || c == '\\' || c == '%' || c == '_') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return "`" + column + "` LIKE '" + escaped + "'";
}

std::string condition(const std::vector<std::pair<std::string, std::string>>& terms) {
    std::string out;
    for (const auto& [column, value] : terms) {
        if (!out.empty()) out += " AND ";
        out += likeTerm(column, value);
    }
    return out;
}

long long freshId() {
    static std::atomic<long long> next = [] {
        // Starts at 10^9 plus a random multiple of 1000, at most 1999999000, so neighbouring
        // ranges lie 1000 numbers apart. A draw of 5 gives 1000005000, then 1000005001; the atomic
        // counter keeps threads from getting the same number.
        std::random_device random;
        // 10^9 upwards, far from rows a person makes by hand.
        return 1'000'000'000LL + static_cast<long long>(random() % 1'000'000) * 1000LL;
    }();
    return next++;
}

std::string testIdentity(long long id) {
    // 24 fixed characters, 12 hex digits and the closing zero make 37. The number 1000005000 ends
    // the text as 00003b9add88.
    char text[37];
    std::snprintf(text, sizeof text, "7e570000-0000-4000-8000-%012llx",
                  static_cast<unsigned long long>(id));
    return text;
}

// The fresh number goes into the identity; the account number is the one the database assigns.
// Without a server or after a failed insert a bare number comes back, which has no `ids` row and
// therefore no device.
long long freshAccount() {
    std::string reason;
    LiveServer* s = LiveServer::get(reason);
    if (!s) return freshId();
    DbResult r = s->db(kMain, "INSERT INTO `ids` (`oudid`) VALUES (?)",
                       {Param::ofText(testIdentity(freshId()))});
    return r.ok ? static_cast<long long>(r.insertId) : freshId();
}

std::string deviceOf(long long account) {
    std::string reason;
    LiveServer* s = LiveServer::get(reason);
    if (!s) return "";
    return s->value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", {Param::ofInteger(account)})
        .value_or("");
}

}  // namespace tableserver::testing
