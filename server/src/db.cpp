/*
 * Runs SQL statements over a bounded set of MariaDB connections. ConnectionPool::execute takes a
 * connection, lets Connection::execute prepare, bind, run and fetch, and gives it back; the
 * DbResult tells the pool whether a failed statement may be sent again. Two values live per
 * thread: the spin time read by the library's socket wait, and the deadline that DatabaseDeadline
 * sets, which holds statements back only until the thread sends its first change. The pool's mutex
 * covers the idle list and the count of open connections; the work on a connection belongs to one
 * thread between take and give.
 */
#include "db.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "spin_wait.h"

namespace tableserver {

namespace {

constexpr size_t kStatementCacheLimit = 64;
constexpr unsigned long kFetchBuffer = 256;

// Codes after which a connection is not used again: noteError marks it broken, and the pool then
// drops it instead of keeping it idle.
bool connectionLost(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST ||
           code == CR_COMMANDS_OUT_OF_SYNC || code == CR_CONNECTION_ERROR;
}

// The spin of the connection in use on this thread, for the wait below
// (the library passes it no context).
thread_local unsigned tSpinMicros = 0;

using Clock = std::chrono::steady_clock;

// The deadline of the request in hand on this thread.
struct RequestDue {
    // Tested first in pastDue: without it the default `due`, the clock's epoch, would count as
    // long past.
    bool active = false;
    bool changed = false;  // a change was sent: no deadline any more
    // Set by lateResult and kept until the DatabaseDeadline ends, so that a caller can ask once
    // after several statements.
    bool missed = false;
    Clock::time_point due{};
};
thread_local RequestDue tDue;

bool pastDue() {
    return tDue.active && !tDue.changed && Clock::now() >= tDue.due;
}

// neverSent is true here, yet the pool does not try again: it returns on kErrLate before it looks
// at neverSent.
DbResult lateResult() {
    tDue.missed = true;
    DbResult r;
    r.errorCode = kErrLate;
    r.error = "the request waited too long for the database";
    r.neverSent = true;
    return r;
}

// A query only reads: nothing it does needs seeing through.
bool readsOnly(const std::string& sql) {
    // Opening brackets and blanks are skipped, so "(SELECT ..." is a read. The match is exact in
    // case: a text that starts with "select" or "WITH" counts as a change, which gets no shorter
    // time limit and ends the deadline.
    size_t i = 0;
    while (i < sql.size() && (sql[i] == '(' || sql[i] == ' ')) ++i;
    // When nothing is left, `i` equals the size, which compare accepts, and the answer is false.
    return sql.compare(i, 6, "SELECT") == 0;
}

// The library's wait for its socket.
int waitForSocket(my_socket fd, my_bool reading, int timeoutMs) {
    pollfd p{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
    // Only a wait for a reply may spin; a wait for room to write passes 0.
    int rc = spinThenPoll(&p, 1, reading ? tSpinMicros : 0, timeoutMs);
    // A timeout returns 0 and sets no errno of its own, so one is given for whoever reads it next.
    if (rc == 0) errno = ETIMEDOUT;
    return rc;
}

}  // namespace

// One object per thread at a time: the destructor clears the record and does not bring back an
// earlier one. missed() must be asked before that, as its flag is cleared too.
DatabaseDeadline::DatabaseDeadline(Clock::time_point due) {
    tDue = RequestDue{true, false, false, due};
}

DatabaseDeadline::~DatabaseDeadline() {
    tDue = RequestDue{};
}

bool DatabaseDeadline::missed() {
    return tDue.missed;
}

void initDatabaseLibrary() {
    static std::once_flag once;
    // call_once makes other callers wait until the first has finished, so no thread goes on with a
    // half-prepared library.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

std::unique_ptr<Connection> Connection::open(const DbSettings& s, std::string& error,
                                             unsigned* errorCode) {
    initDatabaseLibrary();
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        error = "out of memory";
        return nullptr;
    }
    unsigned timeout = s.connectTimeoutSeconds;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Ten seconds above the server's own limit, so that a slow statement is normally ended by the
    // server, with an error on a connection that still works: 5.0 gives 15.
    unsigned ioTimeout = static_cast<unsigned>(s.statementTimeSeconds) + 10;
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MARIADB_OPT_IO_WAIT, reinterpret_cast<void*>(&waitForSocket));
    // Strict: a value that does not fit its column is an error, never
    // silently cut. The time limit stops a statement that runs away.
    char init[160];
    std::snprintf(init, sizeof init,
                  "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION', "
                  "SESSION max_statement_time=%.3f",
                  s.statementTimeSeconds);
    mysql_options(m, MYSQL_INIT_COMMAND, init);
    // The client library uses a Unix socket only for the host "localhost", so a socket path
    // overrides the configured host, and the port becomes 0.
    const char* host = s.socket.empty() ? s.host.c_str() : "localhost";
    const char* sock = s.socket.empty() ? nullptr : s.socket.c_str();
    // No CLIENT_MULTI_STATEMENTS: one statement per call. FOUND_ROWS makes
    // an update report the rows it matched.
    if (!mysql_real_connect(m, host, s.user.c_str(), s.password.c_str(), s.database.c_str(),
                            s.socket.empty() ? s.port : 0, sock, CLIENT_FOUND_ROWS)) {
        // Text and code are read before mysql_close frees the handle that holds them.
        error = mysql_error(m);
        if (errorCode) *errorCode = mysql_errno(m);
        mysql_close(m);
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(m, s.replySpinMicros, s.maxResultBytes));
}

Connection::~Connection() {
    dropStatements();
    mysql_close(mysql_);
}

// Closes each handle before the map forgets it, since the map holds plain pointers. The destructor
// calls this while mysql_ is still open.
void Connection::dropStatements() {
    for (auto& [sql, st] : statements_) mysql_stmt_close(st);
    statements_.clear();
}

void Connection::noteError(unsigned code) {
    if (connectionLost(code)) broken_ = true;
}

// Gives the handle cached under exactly this text, or prepares one and keeps it. The handle stays
// owned by statements_; on null the reason is in `result`.
MYSQL_STMT* Connection::prepared(const std::string& sql, DbResult& result) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    // At 64 texts the whole cache goes and the new statement starts it afresh. No handle is in use
    // at this point, because execute asks for its own before it does anything else with one.
    if (statements_.size() >= kStatementCacheLimit) dropStatements();
    MYSQL_STMT* st = mysql_stmt_init(mysql_);
    if (!st) {
        result.error = "out of memory";
        return nullptr;
    }
    if (mysql_stmt_prepare(st, sql.data(), sql.size()) != 0) {
        result.errorCode = mysql_stmt_errno(st);
        result.error = mysql_stmt_error(st);
        noteError(result.errorCode);
        // Preparing runs nothing.
        result.neverSent = connectionLost(result.errorCode);
        mysql_stmt_close(st);
        return nullptr;
    }
    statements_.emplace(sql, st);
    return st;
}

DbResult Connection::execute(const std::string& sql, const std::vector<Param>& params) {
    // Set before preparing, which waits for the server as well.
    tSpinMicros = spinMicros_;
    DbResult result;
    MYSQL_STMT* st = prepared(sql, result);
    if (!st) return result;
    // Copies the statement's error first, as freeing or closing the statement would lose it.
    // `forget` also drops the handle from the cache, as does a broken connection.
    auto fail = [&](bool forget) {
        result.ok = false;
        result.errorCode = mysql_stmt_errno(st);
        result.error = mysql_stmt_error(st);
        noteError(result.errorCode);
        mysql_stmt_free_result(st);
        if (forget || broken_) {
            statements_.erase(sql);
            mysql_stmt_close(st);
        }
        return result;
    };
    // The library reads one bind for each placeholder, so a shorter list would be read past its
    // end. errorCode and neverSent stay unset, so the pool does not retry.
    if (mysql_stmt_param_count(st) != params.size()) {
        result.error = "parameter count mismatch";
        return result;
    }

    // Sized once and not grown afterwards: the binds keep pointers into `ints` and `lengths` until
    // the statement has run. Text is bound in place, so `params` must stay unchanged until then.
    std::vector<MYSQL_BIND> binds(params.size());
    std::vector<long long> ints(params.size());
    std::vector<unsigned long> lengths(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        MYSQL_BIND& b = binds[i];
        std::memset(&b, 0, sizeof b);
        const Param& p = params[i];
        switch (p.kind) {
            case ParamKind::Null:
                b.buffer_type = MYSQL_TYPE_NULL;
                break;
            case ParamKind::Integer:
                ints[i] = p.integer;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case ParamKind::Text:
                lengths[i] = p.text.size();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = const_cast<char*>(p.text.data());
                b.buffer_length = p.text.size();
                b.length = &lengths[i];
                break;
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(st, binds.data()) != 0) return fail(true);
    if (mysql_stmt_execute(st) != 0) {
        // The lambda fills `result` in place; the copy it returns is not needed here.
        fail(false);
        // "Gone" is the failure to send; a reply lost after sending is not.
        result.neverSent = result.errorCode == CR_SERVER_GONE_ERROR;
        return result;
    }

    MYSQL_RES* meta = mysql_stmt_result_metadata(st);
    // No metadata means a statement that gives no rows, so its counts are the result.
    if (!meta) {
        result.ok = true;
        result.affectedRows = mysql_stmt_affected_rows(st);
        result.insertId = mysql_stmt_insert_id(st);
        return result;
    }
    result.hasRows = true;
    unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) result.rows.columns.emplace_back(fields[i].name);
    mysql_free_result(meta);

    std::vector<MYSQL_BIND> out(n);
    // Each column is fetched as text into 256 bytes. A longer value still reports its full length
    // in outLengths, which is how the loop below knows to fetch it again.
    std::vector<std::vector<char>> buffers(n, std::vector<char>(kFetchBuffer));
    std::vector<unsigned long> outLengths(n);
    std::vector<my_bool> nulls(n);
    std::vector<my_bool> errors(n);
    for (unsigned i = 0; i < n; ++i) {
        MYSQL_BIND& b = out[i];
        std::memset(&b, 0, sizeof b);
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = buffers[i].data();
        b.buffer_length = kFetchBuffer;
        b.length = &outLengths[i];
        b.is_null = &nulls[i];
        b.error = &errors[i];
    }
    if (n && mysql_stmt_bind_result(st, out.data()) != 0) return fail(true);
    size_t bytes = 0;
    for (;;) {
        int rc = mysql_stmt_fetch(st);
        if (rc == MYSQL_NO_DATA) break;
        // 1 is the error. MYSQL_DATA_TRUNCATED goes on as a row, since it only says that a value
        // was longer than its buffer.
        if (rc == 1) return fail(false);
        // A value counts its length plus 8, so that many short ones add up too: 10 bytes, 20 bytes
        // and a NULL make 18 + 28 = 46. The sum is tested before a long value is fetched whole, so
        // memory for one past the limit is not taken.
        for (unsigned i = 0; i < n; ++i) bytes += nulls[i] ? 0 : outLengths[i] + 8;
        if (bytes > maxResultBytes_) {
            // The rest is dropped unread: the reply would be past its size.
            mysql_stmt_free_result(st);
            mysql_stmt_reset(st);
            DbResult big;
            big.errorCode = kErrTooLarge;
            big.error = "the result is larger than a reply may be";
            return big;
        }
        std::vector<std::optional<std::string>> row(n);
        for (unsigned i = 0; i < n; ++i) {
            if (nulls[i]) continue;
            if (outLengths[i] <= kFetchBuffer) {
                row[i].emplace(buffers[i].data(), outLengths[i]);
                continue;
            }
            // A value of 300 bytes comes here with 256 of them in its buffer: the column is read
            // again from offset 0 into a string of the full size.
            std::string big(outLengths[i], '\0');
            MYSQL_BIND whole;
            std::memset(&whole, 0, sizeof whole);
            unsigned long got = 0;
            whole.buffer_type = MYSQL_TYPE_STRING;
            whole.buffer = big.data();
            whole.buffer_length = big.size();
            whole.length = &got;
            if (mysql_stmt_fetch_column(st, &whole, i, 0) != 0) return fail(false);
            big.resize(std::min<unsigned long>(got, big.size()));
            row[i] = std::move(big);
        }
        result.rows.values.push_back(std::move(row));
    }
    mysql_stmt_free_result(st);
    result.ok = true;
    return result;
}

ConnectionPool::ConnectionPool(DbSettings settings, size_t maxConnections,
                               std::chrono::milliseconds waitLimit,
                               std::chrono::milliseconds retryLimit)
    : settings_(std::move(settings)),
      max_(maxConnections ? maxConnections : 1),
      waitLimit_(waitLimit),
      retryLimit_(retryLimit) {
    initDatabaseLibrary();
    // Only a read limit above 0 and below the general one makes a prefix. With 1.0 and 5.0 seconds
    // it reads "SET STATEMENT max_statement_time=1.000 FOR ".
    if (settings_.readTimeSeconds > 0 &&
        settings_.readTimeSeconds < settings_.statementTimeSeconds) {
        char prefix[96];
        std::snprintf(prefix, sizeof prefix, "SET STATEMENT max_statement_time=%.3f FOR ",
                      settings_.readTimeSeconds);
        readPrefix_ = prefix;
    }
}

ConnectionPool::~ConnectionPool() = default;

// Gives an idle connection or opens a new one; on null the reason is in `failure`. Opening happens
// outside the lock, so a slow connect does not hold up threads that give or take others.
std::unique_ptr<Connection> ConnectionPool::take(DbResult& failure) {
    {
        std::unique_lock lock(mutex_);
        auto until = Clock::now() + waitLimit_;
        // The request's deadline shortens the wait only if it comes before the pool's own limit,
        // and the failure is then kErrLate. Running into the pool's limit leaves neverSent false,
        // so execute does not wait a second time.
        const bool bounded = tDue.active && !tDue.changed && tDue.due < until;
        if (bounded) until = tDue.due;
        bool ready =
            freed_.wait_until(lock, until, [this] { return !idle_.empty() || open_ < max_; });
        if (!ready) {
            if (bounded) {
                failure = lateResult();
                return nullptr;
            }
            failure.error = "no database connection free";
            return nullptr;
        }
        if (!idle_.empty()) {
            auto mine = std::find_if(idle_.begin(), idle_.end(), [](const auto& e) {
                return e.first == std::this_thread::get_id();
            });
            if (mine == idle_.end()) mine = idle_.end() - 1;
            auto c = std::move(mine->second);
            // The last entry fills the gap, so nothing has to shift; the test avoids moving an
            // entry onto itself.
            if (mine != idle_.end() - 1) *mine = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        // Counted before the lock is released, so that two threads cannot both open the last
        // connection allowed.
        ++open_;
    }
    auto c = Connection::open(settings_, failure.error, &failure.errorCode);
    if (!c) {
        failure.neverSent = true;
        std::lock_guard lock(mutex_);
        // The place counted above goes back, and one waiting thread may try to open in turn.
        --open_;
        freed_.notify_one();
    }
    return c;
}

// A broken connection only frees its place and is closed as `c` is destroyed, after the lock. A
// waiter is woken either way, since an idle connection or a free place has appeared.
void ConnectionPool::give(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    if (c->broken()) {
        --open_;
    } else {
        idle_.emplace_back(std::this_thread::get_id(), std::move(c));
    }
    freed_.notify_one();
}

DbResult ConnectionPool::execute(const std::string& query, const std::vector<Param>& params) {
    const auto deadline = std::chrono::steady_clock::now() + retryLimit_;
    const bool change = !readsOnly(query);
    // The prefixed text is also the key of the connection's statement cache, so it has to come out
    // the same for the same query.
    const std::string limited = change || readPrefix_.empty() ? std::string() : readPrefix_ + query;
    const std::string& sql = limited.empty() ? query : limited;
    for (int attempt = 0;; ++attempt) {
        if (pastDue()) return lateResult();
        DbResult r;
        auto c = take(r);
        // Waiting or connecting may have used up the time, so the deadline is asked again; the
        // unused connection goes back to the pool.
        if (c && pastDue()) {
            give(std::move(c));
            return lateResult();
        }
        if (c) {
            // Marked before the statement runs: from here on pastDue is false for this request, so
            // neither a retry of this change nor a later statement is refused.
            if (change) tDue.changed = true;
            r = c->execute(sql, params);
            give(std::move(c));
        }
        if (r.errorCode == kErrLate) return r;
        // A statement chosen as a deadlock's victim was rolled back whole
        // (each runs on its own): sending it again cannot apply it twice.
        if (!r.ok && r.errorCode == kErrDeadlock && attempt < 3) continue;
        if (r.ok || !r.neverSent) return r;
        // A dropped connection is replaced at once; a database that does
        // not answer is asked again every 100 ms until the limit.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Tested only after a failed try, so even a limit of 0 allows the first one.
        if (std::chrono::steady_clock::now() >= deadline) return r;
    }
}

}  // namespace tableserver
