#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sql_parser.h"

struct st_mysql;
struct st_mysql_stmt;

namespace tableserver {

struct DbSettings {
    std::string socket;  // preferred when set
    std::string host = "127.0.0.1";
    unsigned port = 3307;
    std::string user;
    std::string password;
    std::string database;
    double statementTimeSeconds = 5.0;
    // A query that only reads gets less: no load may hold a connection long.
    double readTimeSeconds = 1.0;
    // The most bytes of values one query may return: a larger result is an
    // error (kErrTooLarge), never held whole.
    size_t maxResultBytes = 4 * 1024 * 1024;
    unsigned connectTimeoutSeconds = 3;
    // How long a wait for the database's reply polls before the thread
    // sleeps: a reply that comes within it costs no wake-up. 0: sleep at once.
    unsigned replySpinMicros = 0;
};

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> values;
};

struct DbResult {
    bool ok = false;
    unsigned errorCode = 0;
    std::string error;
    bool hasRows = false;
    Rows rows;
    // For UPDATE the rows the condition matched, changed or not.
    unsigned long long affectedRows = 0;
    unsigned long long insertId = 0;
    // The failure came before the statement reached the database (no
    // connection, or a lost one found while preparing or sending).
    bool neverSent = false;
};

// Error numbers the services act on.
constexpr unsigned kErrDuplicateKey = 1062;
constexpr unsigned kErrServerGone = 2006;
constexpr unsigned kErrDeadlock = 1213;
// Not MariaDB's: a statement not sent because its request waited too long,
// and a result past the size a reply may have.
constexpr unsigned kErrLate = 9001;
constexpr unsigned kErrTooLarge = 9002;

// The time by which the request in hand on this thread must have sent its
// first change to the database. Until then every wait for a connection ends
// by it and a statement due after it is not sent (kErrLate): a device that
// gave up on the request may already have sent a newer one. Once a change is
// sent the request is seen through.
class DatabaseDeadline {
  public:
    explicit DatabaseDeadline(std::chrono::steady_clock::time_point due);
    ~DatabaseDeadline();
    DatabaseDeadline(const DatabaseDeadline&) = delete;
    DatabaseDeadline& operator=(const DatabaseDeadline&) = delete;

    // Whether a statement of the request in hand was refused for the deadline.
    static bool missed();
};

// One connection, with its prepared statements kept by their text. Every
// statement runs prepared, every client value bound.
class Connection {
  public:
    static std::unique_ptr<Connection> open(const DbSettings& settings, std::string& error,
                                            unsigned* errorCode = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    DbResult execute(const std::string& sql, const std::vector<Param>& params);
    bool broken() const { return broken_; }

  private:
    Connection(st_mysql* mysql, unsigned spinMicros, size_t maxResultBytes)
        : mysql_(mysql), spinMicros_(spinMicros), maxResultBytes_(maxResultBytes) {}
    st_mysql_stmt* prepared(const std::string& sql, DbResult& result);
    void dropStatements();
    void noteError(unsigned code);

    st_mysql* mysql_;
    unsigned spinMicros_;
    size_t maxResultBytes_;
    std::unordered_map<std::string, st_mysql_stmt*> statements_;
    bool broken_ = false;
};

// Connections to one database, opened when needed up to a maximum and
// reused. A request that finds none free waits a while, then fails.
class ConnectionPool {
  public:
    ConnectionPool(DbSettings settings, size_t maxConnections,
                   std::chrono::milliseconds waitLimit = std::chrono::milliseconds(5000),
                   std::chrono::milliseconds retryLimit = std::chrono::milliseconds(2000));
    ~ConnectionPool();

    // Runs one statement. While the database cannot be reached (a short
    // restart) it tries again for up to `retryLimit`, but only a statement
    // that surely never reached it, so that a lost reply never runs twice.
    DbResult execute(const std::string& sql, const std::vector<Param>& params);

    const DbSettings& settings() const { return settings_; }

  private:
    std::unique_ptr<Connection> take(DbResult& failure);
    void give(std::unique_ptr<Connection> c);

    DbSettings settings_;
    std::string readPrefix_;  // the reads' own time limit
    size_t max_;
    std::chrono::milliseconds waitLimit_;
    std::chrono::milliseconds retryLimit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    // Each idle connection with the thread that used it last: a thread gets
    // its own back when it can, so it keeps talking to the same database
    // thread (the scheduler keeps such pairs close; a round of strangers
    // costs a cross-CPU wake-up per statement).
    std::vector<std::pair<std::thread::id, std::unique_ptr<Connection>>> idle_;
    size_t open_ = 0;
};

// Prepares the client library once per process, before threads use it.
void initDatabaseLibrary();

}  // namespace tableserver
