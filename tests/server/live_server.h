#pragma once

// A tableserver started inside the test against the MariaDB that
// scripts/db.sh runs, on the "_test" databases, with its own asset and page
// folders. Tests that need it skip when the database is not up.

#include <httplib.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caller.h"
#include "db.h"
#include "logger.h"
#include "table_server.h"
#include "table_settings.h"

namespace tableserver::testing {

enum Server : size_t { kMain = 0, kSub = 1, kSubex = 2 };

// The settings scripts/db.sh writes for the tests (var/tableserver.env, or
// the file named by TABLESERVER_ENV).
struct TestEnvironment {
    bool ready = false;
    std::string reason;  // why not ready
    std::map<std::string, std::string> values;
    std::array<DbSettings, 3> db;
};
const TestEnvironment& testEnvironment();

class LiveServer {
  public:
    // Started once per test program; nullptr (with the reason) when the
    // database is not running.
    static LiveServer* get(std::string& reason);
    ~LiveServer();

    // `device` names the device the request comes from ("" none).
    std::string post(Server s, const std::string& path, const std::string& body,
                     const std::string& device = "");
    std::string get(Server s, const std::string& pathAndQuery, int* status = nullptr);
    // The table endpoint, body encoded as the game does it, from the device
    // of the account `as` (0: no device).
    std::string table(Server s, const std::string& text, long long as = 0);
    // The same from a device of no account yet (an account's first request).
    std::string tableFrom(Server s, const std::string& text, const std::string& device);
    // The SQL endpoint, statement sent as it is (escape it first when it
    // holds "+", "&" or "%").
    std::string sql(Server s, const std::string& statement, long long as = 0);

    // The table and SQL endpoints' services called in this process, past the
    // HTTP layer and its limits; their log lines go to `logLines` as well.
    std::string tableDirect(Server s, const std::string& text, long long as = 0);
    std::string tableDirect(Server s, const std::string& text, const Caller& caller);
    std::string sqlDirect(Server s, const std::string& statement, long long as = 0);

    // Straight to the database, bypassing the server (checks and set-up).
    DbResult db(Server s, const std::string& sql, const std::vector<Param>& params = {});
    // The one value of a one-row, one-column query, or nothing.
    std::optional<std::string> value(Server s, const std::string& sql,
                                     const std::vector<Param>& params = {});

    const std::filesystem::path& assets() const { return assets_; }
    std::filesystem::path pages() const { return root_ / "pages"; }
    int port(Server s) const { return server_->port(s); }
    std::vector<std::string>& logLines() { return lines_; }

  private:
    struct Direct;
    LiveServer();
    bool start(std::string& reason);
    Direct& direct(Server s);

    Logger log_{LogLevel::Info, 1024, 0};  // every line: the tests look for some
    std::vector<std::string> lines_;
    std::mutex linesMutex_;
    std::unique_ptr<TableServer> server_;
    std::array<std::unique_ptr<ConnectionPool>, 3> pools_;
    std::filesystem::path root_;
    std::filesystem::path assets_;
    std::mutex directMutex_;
    std::array<std::unique_ptr<Direct>, 3> direct_;
};

// The table endpoint's limits of the tests: every test comes from loopback,
// so the limits per address stand far above what they make.
TableSettings testTableSettings();

// Request texts as the game writes them, before encoding.
std::string loadText(const std::string& table, const std::string& type, const std::string& key,
                     const std::string& limit = "1", const std::string& offset = "0",
                     const std::string& order = "id ASC");
std::string saveText(const std::string& table, const std::string& key, const std::string& values,
                     bool autoTime = false, const std::optional<std::string>& proof = {});

// The game's condition builder: digits give "=", any other text LIKE with
// ' " \ % _ escaped; terms joined by " AND ".
std::string likeTerm(const std::string& column, const std::string& value);
std::string condition(const std::vector<std::pair<std::string, std::string>>& terms);

// Numbers no other test program uses: a fresh range per process.
long long freshId();
// A new account (`ids` row) made straight in the database: its number may
// key the player's own rows, written from its device.
long long freshAccount();
// A device identity of the form the game accepts (a version 4 UUID), unique to `id`.
std::string testIdentity(long long id);
// The device an account's `ids` row holds ("" for none).
std::string deviceOf(long long account);

}  // namespace tableserver::testing

#define REQUIRE_LIVE_SERVER(var)                                       \
    std::string live_reason_;                                          \
    auto* var = ::tableserver::testing::LiveServer::get(live_reason_); \
    if (!var)                                                          \
    GTEST_SKIP() << "database not running: " << live_reason_           \
                 << " (start it with scripts/db.sh start)"
