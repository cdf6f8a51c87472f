/*
 * Runs the configured logical servers: start() builds each one's pool, catalogue, services, queue
 * and HTTP listener, and route() picks the answer for each request. Clock, token and file requests
 * are answered directly in route(), while table and SQL requests are deferred and go through
 * dispatch() to the server's queue, whose job fills the reply and finishes it. The servers share
 * the tokens, the statement shapes and one device-to-account lookup built on the first server's
 * pool. Because of this sharing, the order of the configured servers matters, and stop() ends
 * every queue before any listener.
 */
#include "table_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "catalog_store.h"
#include "db.h"
#include "device_accounts.h"
#include "http_range.h"
#include "request_queue.h"
#include "spin_wait.h"
#include "sql_service.h"
#include "table_service.h"

namespace tableserver {

// Members are destroyed in reverse order, so the listener and the queue go before the services,
// and those before the catalogue and pool they were built on. Keep a new member below whatever it
// uses.
struct TableServer::Logical {
    LogicalServerConfig config;
    std::unique_ptr<ConnectionPool> pool;
    std::unique_ptr<CatalogStore> catalog;
    std::unique_ptr<TableService> table;
    std::unique_ptr<SqlService> sql;
    std::unique_ptr<RequestQueue> queue;
    std::unique_ptr<HttpServer> http;
};

namespace {

// Compares the end of the path, case included: "a.html" gives text/html, while "a.HTML" falls
// through to the binary default.
const char* pageType(std::string_view path) {
    static const std::pair<std::string_view, const char*> types[] = {
        {".html", "text/html"},     {".htm", "text/html"},         {".css", "text/css"},
        {".js", "text/javascript"}, {".json", "application/json"}, {".txt", "text/plain"},
        {".png", "image/png"},      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},      {".svg", "image/svg+xml"},     {".ico", "image/x-icon"},
    };
    for (const auto& [ext, type] : types) {
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
    }
    return "application/octet-stream";
}

// Opens `file` into the reply, honouring a Range header.
bool sendFile(const std::filesystem::path& file, const HttpRequest& req, HttpReply& reply,
              bool ranges) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX systems, so the type has to be checked on
    // the open descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    ByteRange range;
    if (auto header = req.header("Range"); header && ranges) range = parseByteRange(*header, size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        ::close(fd);
        // The 416 is a complete answer, hence true: on false the callers would replace it with a
        // 404.
        reply.text(416, "");
        reply.contentRange = "bytes */" + std::to_string(size);
        return true;
    }
    // From here the descriptor belongs to the reply and is not closed in this function.
    reply.fd = fd;
    reply.acceptRanges = ranges;
    if (range.kind == ByteRange::Kind::Part) {
        reply.status = 206;
        reply.fileOffset = range.first;
        reply.fileLength = range.length;
        // The last position is inclusive: first 100 and length 50 of a 1000-byte file give "bytes
        // 100-149/1000".
        reply.contentRange = "bytes " + std::to_string(range.first) + "-" +
                             std::to_string(range.first + range.length - 1) + "/" +
                             std::to_string(size);
    } else {
        reply.fileLength = size;
    }
    return true;
}

}  // namespace

// `config` is moved from first, so the tokens read the member config_, which must stay declared
// before tokens_. A fault in the statement list is reported by start(), not here.
TableServer::TableServer(ServerConfig config, Logger& log)
    : config_(std::move(config)),
      log_(log),
      shapes_(clientStatements()),
      tokens_(std::chrono::seconds(config_.tokenLifetimeSeconds), config_.tokensPerAddress) {}

TableServer::~TableServer() {
    stop();
}

// Counts the servers started so far, in configuration order; an index beyond them gives 0.
int TableServer::port(size_t index) const {
    return index < servers_.size() ? servers_[index]->http->port() : 0;
}

void TableServer::dispatch(Logical& l, const HttpRequest& req, bool table) {
    Caller caller;
    caller.address = req.remoteAddress();
    // An implausible device is treated like a missing header: the device stays empty and the
    // account is not looked up.
    if (auto device = req.header(kDeviceHeader); device && plausibleDevice(std::string(*device))) {
        caller.device = std::string(*device);
    }
    PendingReply pending = req.defer();
    // The key is copied from `caller` before the lambda below moves `caller` away; setting it
    // afterwards would leave it without the device.
    RequestQueue::Job job;
    // One device's requests reach the database in the order they came.
    job.key = caller.device;
    // The body stays with the connection until the reply is sent.
    job.run = [this, &l, pending, body = req.body, table, caller = std::move(caller),
               path = std::string(req.path)](RequestQueue::Clock::time_point due) mutable {
        RequestInHand inHand;
        // Set up before the account lookup, and still in scope when missed() is asked after the
        // handler.
        DatabaseDeadline deadline(due);
        HttpReply& reply = pending.reply();
        if (!caller.device.empty()) caller.account = devices_->accountOf(caller.device).value_or(0);
        reply.body = table ? l.table->handle(body, caller) : l.sql->handle(body, caller);
        // Only the status changes; the body remains the handler's own error text.
        if (DatabaseDeadline::missed()) reply.status = 503;
        if (log_.enabled(LogLevel::Debug)) {
            log_.debug(l.config.name + " POST " + path + " " + std::to_string(reply.status));
        }
        // Comes last, since the job reads the body and the reply up to this point.
        pending.finish();
    };
    job.late = [this, &l, pending, table]() mutable {
        // Nothing of it reached the database.
        pending.reply().text(503, table ? "ERROR: the database did not answer in time"
                                        : "MISS: the database did not answer in time");
        log_.warn(l.config.name + ": a request waited too long for the database");
        pending.finish();
    };
    l.queue->submit(std::move(job));
}

void TableServer::route(Logical& l, const HttpRequest& req, HttpReply& reply) {
    const std::string_view path = req.path;
    const bool get = req.method == "GET" || req.method == "HEAD";
    const bool table =
        req.method == "POST" && (path == "/gameapi/dbio.php" || path == "/gameapi/dbioa.php");
    // Answered without the queue, so a slow database does not delay the clock. This compares the
    // raw body; an encoded spelling goes on to the table service, which decodes it and answers a
    // clock request too.
    if (table && req.body == kClockRequest) {
        reply.body = std::to_string(std::time(nullptr));
    } else if (table || (req.method == "POST" && path == "/gameapi/dbiosql.php")) {
        // Returns past the log line below, because the status is not known yet; the job logs its
        // own.
        return dispatch(l, req, table);
    } else if (get && path == "/gameapi/token.php") {
        // Each address holds a bounded number of live tokens, its oldest
        // making room for a new one.
        reply.body = tokens_.issue(req.remoteAddress());
    } else if (get && path == "/gameapi/file.php") {
        download(req, reply);
    } else if (get && (path.substr(0, 6) == "/news/" || path.substr(0, 9) == "/support/")) {
        page(req, reply);
    } else {
        reply.text(404, "");
    }
    if (log_.enabled(LogLevel::Debug)) {
        // The path only: a query may carry a token.
        log_.debug(l.config.name + " " + std::string(req.method) + " " + std::string(path) + " " +
                   std::to_string(reply.status));
    }
}

void TableServer::download(const HttpRequest& req, HttpReply& reply) {
    auto token = req.query("token");
    // Checked before the path is looked at, so a request without a valid token gets the same 403
    // whether or not the file exists.
    if (!token || token->empty() || !tokens_.valid(*token)) {
        reply.text(403, "ERROR: no valid token");
        return;
    }
    auto file = resolveAssetPath(config_.assetDir, req.query("path").value_or(""));
    if (!file || !sendFile(*file, req, reply, true)) {
        // Only a refused path is logged; a file that could not be opened gets the 404 without a
        // warning.
        if (!file) log_.warn("asset refused: not a file inside the asset folder");
        reply.text(404, "ERROR: no such file");
    }
}

void TableServer::page(const HttpRequest& req, HttpReply& reply) {
    // route() lets in only "/news/" and "/support/" paths, so a slash is always found.
    // "/news/a/b.html" gives the folder "news" and the rest "a/b.html".
    std::string_view path = req.path.substr(1);
    auto slash = path.find('/');
    std::filesystem::path dir =
        std::filesystem::path(config_.pagesDir) / std::string(path.substr(0, slash));
    std::string rest(path.substr(slash + 1));
    // Only files inside the folder (links followed too); a folder serves its index page.
    auto file = resolvePagePath(dir, rest);
    if (file && sendFile(*file, req, reply, false)) {
        // Taken from the resolved file, not the request, so a folder gets the type of its index
        // page.
        reply.contentType = pageType(file->native());
        return;
    }
    reply.text(404, "");
}

bool TableServer::start(std::string& error) {
    if (running_) return true;
    if (!shapes_.faults().empty()) {
        error = "statement list: " + shapes_.faults().front();
        return false;
    }
    auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    // Every pool first: each catalogue reads the score battle events from sub's database.
    std::vector<std::unique_ptr<ConnectionPool>> pools;
    // Stays null when no server is named "sub". The raw pointer survives the move of its pool into
    // a Logical below, as only the unique_ptr moves.
    ConnectionPool* events = nullptr;
    for (const auto& sc : config_.servers) {
        DbSettings db = sc.db;
        db.replySpinMicros = config_.replySpinMicros;
        db.maxResultBytes = config_.maxReplyBytes;
        pools.push_back(std::make_unique<ConnectionPool>(db, static_cast<size_t>(config_.threads)));
        if (sc.name == "sub") events = pools.back().get();
    }
    for (size_t i = 0; i < config_.servers.size(); ++i) {
        const auto& sc = config_.servers[i];
        auto l = std::make_unique<Logical>();
        l->config = sc;
        l->pool = std::move(pools[i]);
        l->catalog =
            std::make_unique<CatalogStore>(*l->pool, log_, std::chrono::milliseconds(2000), events);
        if (!l->catalog->load(error)) {
            error = sc.name + " database " + sc.db.database + ": " + error;
            stop();  // the servers started so far read the pools about to go
            return false;
        }
        // Accounts (`ids`) live in main's database.
        ConnectionPool* accounts = servers_.empty() ? l->pool.get() : servers_.front()->pool.get();
        if (!devices_) devices_ = std::make_unique<DeviceAccounts>(*accounts);
        l->table = std::make_unique<TableService>(*l->pool, *l->catalog, log_, now, config_.table,
                                                  accounts, devices_.get());
        l->sql = std::make_unique<SqlService>(*l->pool, *l->catalog, shapes_, log_,
                                              config_.table.maxLimit);
        l->queue =
            std::make_unique<RequestQueue>(static_cast<size_t>(config_.threads),
                                           std::chrono::milliseconds(config_.requestDeadlineMs));
        HttpSettings http;
        http.bind = config_.bind;
        http.port = sc.port;
        http.threads = config_.eventThreads;
        http.maxBodyBytes = config_.maxBodyBytes;
        http.idleSeconds = static_cast<unsigned>(config_.keepAliveSeconds);
        http.requestSeconds = static_cast<unsigned>(config_.requestSeconds);
        http.connectionsPerAddress = static_cast<unsigned>(config_.connectionsPerAddress);
        http.bodyBudgetBytes = config_.bodyBudgetBytes;
        http.requestsPerConnection = static_cast<unsigned>(config_.keepAliveRequests);
        http.maxConnections = static_cast<unsigned>(config_.maxConnections);
        http.spinMicros = config_.replySpinMicros;

        // The handler may run as soon as the listener starts, before `l` is in servers_. It
        // therefore holds the heap address, which the later move keeps, and the services and queue
        // must already be built.
        Logical* raw = l.get();
        l->http = std::make_unique<HttpServer>(
            http,
            [this, raw](const HttpRequest& req, HttpReply& reply) { route(*raw, req, reply); },
            log_);
        if (!l->http->start(error)) {
            error = sc.name + " on " + config_.bind + ":" + std::to_string(sc.port) + ": " + error;
            // Takes down the servers already running; the current one is not in servers_ yet and
            // is destroyed when `l` leaves scope.
            stop();
            return false;
        }
        log_.info(sc.name + " server on " + config_.bind + ":" + std::to_string(l->http->port()) +
                  " (database " + sc.db.database + ")");
        servers_.push_back(std::move(l));
    }
    running_ = true;
    return true;
}

// Does not test running_, because start() also calls it after a partial start. A repeated call
// finds no servers and does nothing more.
void TableServer::stop() {
    // The requests in hand are answered first: the connections that wait for
    // them must be back with their threads before those stop.
    for (auto& l : servers_) {
        if (l->queue) l->queue->stop();
    }
    for (auto& l : servers_) {
        if (l->http) l->http->stop();
    }
    servers_.clear();
    // Dropped after the table services that hold a pointer to it. It must be empty for a later
    // start(), which would otherwise keep a lookup tied to a destroyed pool.
    devices_.reset();
    running_ = false;
}

}  // namespace tableserver
