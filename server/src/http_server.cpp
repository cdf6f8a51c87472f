#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "spin_wait.h"

namespace tableserver {

// What a connection keeps between its requests: the body and the reply
// buffers are reused, so a request allocates little.
struct HttpServer::Connection {
    std::string body;
    HttpReply reply;
    unsigned requests = 0;
    HttpServer::Worker* worker = nullptr;
    // Set by the thread that finished a deferred reply.
    std::atomic<bool> replyReady{false};
};

struct HttpServer::Worker {
    HttpServer* server = nullptr;
    MHD_Daemon* daemon = nullptr;
    std::atomic<int> open{0};
    int epollFd = -1;  // the daemon's, readable when it has work
    int wakeFd = -1;   // wakes the loop for new connections and to stop
    std::thread thread;
    // Accepted sockets for the loop to hand to its daemon: a daemon without
    // a thread of its own is used from its loop's thread only.
    struct Accepted {
        int fd;
        sockaddr_storage addr;
        socklen_t len;
    };
    std::mutex acceptedMutex;
    std::vector<Accepted> accepted;
};

namespace {

// Set by the request callback when a reply was queued on this thread.
thread_local bool tAnswered = false;

constexpr size_t kKeptBuffer = 64 * 1024;

bool parseLength(const char* text, std::uint64_t& out) {
    if (!text || !*text) return false;
    out = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (out > (UINT64_MAX - 9) / 10) return false;
        out = out * 10 + static_cast<unsigned>(*p - '0');
    }
    return true;
}

}  // namespace

std::optional<std::string_view> HttpRequest::query(const char* name) const {
    const char* value = nullptr;
    size_t size = 0;
    if (MHD_lookup_connection_value_n(connection_, MHD_GET_ARGUMENT_KIND, name, std::strlen(name),
                                      &value, &size) != MHD_YES ||
        !value) {
        return std::nullopt;
    }
    return std::string_view(value, size);
}

std::optional<std::string_view> HttpRequest::header(const char* name) const {
    const char* value = MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

std::string HttpRequest::remoteAddress() const {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection_, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "";
    char text[INET6_ADDRSTRLEN] = {0};
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    } else if (a->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

PendingReply HttpRequest::defer() const {
    MHD_suspend_connection(connection_);
    deferred_ = true;
    return PendingReply(connection_, conn_);
}

HttpReply& PendingReply::reply() {
    return static_cast<HttpServer::Connection*>(conn_)->reply;
}

void PendingReply::finish() {
    auto* conn = static_cast<HttpServer::Connection*>(conn_);
    HttpServer::Worker* worker = conn->worker;
    conn->replyReady.store(true, std::memory_order_release);
    MHD_resume_connection(connection_);
    // The daemon's own signal does not wake a loop of ours.
    const std::uint64_t one = 1;
    if (::write(worker->wakeFd, &one, sizeof one) < 0) {
        // The counter is far from full: the loop is already due to wake.
    }
}

struct HttpCallbacks {
    static MHD_Result request(void* cls, MHD_Connection* c, const char* url, const char* method,
                              const char*, const char* data, size_t* size, void** state) {
        auto& self = *static_cast<HttpServer*>(cls);
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* conn = info ? static_cast<HttpServer::Connection*>(info->socket_context) : nullptr;
        if (!conn) return MHD_NO;
        if (!*state) {
            // Headers read: check them before any body arrives.
            *state = conn;
            ++conn->requests;
            conn->body.clear();
            int headers = MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr);
            if (headers < 0 || static_cast<unsigned>(headers) > self.settings_.maxHeaders) {
                conn->reply = HttpReply{};
                conn->reply.text(431, "ERROR: too many header fields");
                return send(self, c, *conn);
            }
            std::uint64_t declared = 0;
            const char* length =
                MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length &&
                (!parseLength(length, declared) || declared > self.settings_.maxBodyBytes)) {
                conn->reply = HttpReply{};
                conn->reply.text(413, "ERROR: request body too large");
                return send(self, c, *conn);
            }
            // Declared is not sent: reserve no more than a usual request needs.
            conn->body.reserve(static_cast<size_t>(std::min<std::uint64_t>(declared, kKeptBuffer)));
            return MHD_YES;
        }
        if (*size) {
            // A chunked body has no declared length: count it as it comes.
            if (conn->body.size() + *size > self.settings_.maxBodyBytes) {
                self.log_.warn("request body over the limit: connection closed");
                return MHD_NO;
            }
            conn->body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (conn->replyReady.exchange(false, std::memory_order_acquire)) {
            // A deferred reply, finished meanwhile.
            MHD_Result queued = send(self, c, *conn);
            tAnswered = true;
            if (conn->body.capacity() > kKeptBuffer) std::string().swap(conn->body);
            return queued;
        }
        conn->reply.status = 200;
        conn->reply.contentType = kTextType;
        conn->reply.body.clear();
        conn->reply.fd = -1;
        conn->reply.fileOffset = conn->reply.fileLength = 0;
        conn->reply.contentRange.clear();
        conn->reply.acceptRanges = false;
        HttpRequest req(c, conn, method, url, conn->body);
        {
            RequestInHand inHand;
            self.handler_(req, conn->reply);
        }
        // A deferred reply takes the database's time: the thread sleeps until it comes.
        if (req.deferred()) return MHD_YES;
        MHD_Result queued = send(self, c, *conn);
        tAnswered = true;
        // A rare large body does not stay with the connection.
        if (conn->body.capacity() > kKeptBuffer) std::string().swap(conn->body);
        return queued;
    }

    static MHD_Result send(HttpServer& self, MHD_Connection* c, HttpServer::Connection& conn) {
        HttpReply& r = conn.reply;
        MHD_Response* res = nullptr;
        if (r.fd >= 0) {
            // The response closes the file once sent.
            res = MHD_create_response_from_fd_at_offset64(r.fileLength, r.fd,
                                                          static_cast<int64_t>(r.fileOffset));
            if (!res) ::close(r.fd);
            r.fd = -1;
        } else if (r.body.size() > kKeptBuffer) {
            // A large reply goes with the response, not with the connection.
            auto* owned = new std::string(std::move(r.body));
            res = MHD_create_response_from_buffer_with_free_callback_cls(
                owned->size(), owned->data(), [](void* p) { delete static_cast<std::string*>(p); },
                owned);
            if (!res) delete owned;
        } else {
            // The buffer lives in the connection until the reply is sent.
            res = MHD_create_response_from_buffer(r.body.size(), r.body.data(),
                                                  MHD_RESPMEM_PERSISTENT);
        }
        if (!res) return MHD_NO;
        MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType);
        if (!r.contentRange.empty()) {
            MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_RANGE, r.contentRange.c_str());
        }
        if (r.acceptRanges) MHD_add_response_header(res, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
        if (conn.requests >= self.settings_.requestsPerConnection) {
            MHD_add_response_header(res, MHD_HTTP_HEADER_CONNECTION, "close");
        }
        MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(r.status), res);
        MHD_destroy_response(res);
        return ok;
    }

    static void connection(void* cls, MHD_Connection*, void** state,
                           MHD_ConnectionNotificationCode event) {
        auto& worker = *static_cast<HttpServer::Worker*>(cls);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* conn = new HttpServer::Connection();
            conn->worker = &worker;
            *state = conn;
        } else {
            worker.open.fetch_sub(1, std::memory_order_relaxed);
            worker.server->open_.fetch_sub(1, std::memory_order_relaxed);
            auto* conn = static_cast<HttpServer::Connection*>(*state);
            if (conn && conn->reply.fd >= 0) ::close(conn->reply.fd);
            delete conn;
            *state = nullptr;
        }
    }

    // libmicrohttpd's own messages: the format is the library's.
    __attribute__((format(printf, 2, 0))) static void log(void* cls, const char* format,
                                                          va_list args) {
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        static_cast<HttpServer*>(cls)->log_.debug("http: " + text);
    }
};

HttpServer::HttpServer(HttpSettings settings, Handler handler, Logger& log)
    : settings_(std::move(settings)), handler_(std::move(handler)), log_(log) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(std::string& error) {
    if (!workers_.empty()) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(settings_.port);
    if (getaddrinfo(settings_.bind.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "not a numeric address: " + settings_.bind;
        return false;
    }
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    bool bound = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                 ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                 ::listen(fd, static_cast<int>(settings_.backlog)) == 0;
    freeaddrinfo(found);
    if (!bound) {
        error = std::string("cannot listen: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    listenFd_ = fd;

    // Each daemon runs on a loop of ours rather than its own thread, so that
    // the loop can keep polling a moment after a reply: a client's next
    // request then finds the thread awake.
    unsigned flags = MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ERROR_LOG |
                     MHD_ALLOW_SUSPEND_RESUME;
    if (addr.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    for (int i = 0; i < settings_.threads; ++i) {
        auto w = std::make_unique<Worker>();
        w->server = this;
        w->daemon = MHD_start_daemon(
            flags, 0, nullptr, nullptr, &HttpCallbacks::request, this,
            // clang-format off
            MHD_OPTION_CONNECTION_TIMEOUT, settings_.idleSeconds,
            MHD_OPTION_CONNECTION_LIMIT, settings_.maxConnections,
            MHD_OPTION_NOTIFY_CONNECTION, &HttpCallbacks::connection, w.get(),
            MHD_OPTION_EXTERNAL_LOGGER, &HttpCallbacks::log, this,
            MHD_OPTION_END);
        // clang-format on
        const MHD_DaemonInfo* info =
            w->daemon ? MHD_get_daemon_info(w->daemon, MHD_DAEMON_INFO_EPOLL_FD) : nullptr;
        w->epollFd = info ? info->epoll_fd : -1;
        w->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (!w->daemon || w->epollFd < 0 || w->wakeFd < 0) {
            if (w->daemon) MHD_stop_daemon(w->daemon);
            if (w->wakeFd >= 0) ::close(w->wakeFd);
            error = "cannot start the HTTP threads";
            stop();
            return false;
        }
        workers_.push_back(std::move(w));
    }
    stopping_ = false;
    for (auto& w : workers_) w->thread = std::thread([this, raw = w.get()] { runLoop(*raw); });
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

void HttpServer::runLoop(Worker& w) {
    pollfd fds[2] = {{w.epollFd, POLLIN, 0}, {w.wakeFd, POLLIN, 0}};
    std::vector<Worker::Accepted> taken;
    while (!stopping_.load(std::memory_order_relaxed)) {
        if (fds[1].revents) {
            std::uint64_t count = 0;
            if (::read(w.wakeFd, &count, sizeof count) < 0) {
                // Nothing was pending; the queue below tells.
            }
        }
        {
            std::lock_guard lock(w.acceptedMutex);
            taken.swap(w.accepted);
        }
        for (auto& a : taken) {
            if (MHD_add_connection(w.daemon, a.fd, reinterpret_cast<sockaddr*>(&a.addr), a.len) !=
                MHD_YES) {
                // MHD closed the socket; it never started, so no close notice comes.
                w.open.fetch_sub(1, std::memory_order_relaxed);
                open_.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        taken.clear();
        tAnswered = false;
        MHD_run(w.daemon);
        int timeout = -1;
        MHD_UNSIGNED_LONG_LONG due = 0;
        if (MHD_get_timeout(w.daemon, &due) == MHD_YES) {
            timeout = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(due, 60'000));
        }
        // Right after a reply the same client is likely to ask again soon.
        spinThenPoll(fds, 2, tAnswered ? settings_.spinMicros : 0, timeout);
    }
}

void HttpServer::acceptLoop() {
    while (!stopping_.load()) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_.load()) return;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: let the kernel queue hold the rest a while.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }
        if (open_.load(std::memory_order_relaxed) >= static_cast<int>(settings_.maxConnections)) {
            ::close(fd);
            continue;
        }
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Worker* target = workers_.front().get();
        for (auto& w : workers_) {
            if (w->open.load(std::memory_order_relaxed) <
                target->open.load(std::memory_order_relaxed)) {
                target = w.get();
            }
        }
        // Counted before the hand-over: the close notice may come first.
        target->open.fetch_add(1, std::memory_order_relaxed);
        open_.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(target->acceptedMutex);
            target->accepted.push_back({fd, addr, len});
        }
        const std::uint64_t one = 1;
        if (::write(target->wakeFd, &one, sizeof one) < 0) {
            // The counter is far from full: the loop is already due to wake.
        }
    }
}

void HttpServer::stop() {
    stopping_ = true;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);  // wakes the acceptor
    if (acceptor_.joinable()) acceptor_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    for (auto& w : workers_) {
        const std::uint64_t one = 1;
        if (::write(w->wakeFd, &one, sizeof one) < 0) {
            // The counter is far from full; the loop sees stopping_ on its next turn.
        }
    }
    for (auto& w : workers_) {
        if (w->thread.joinable()) w->thread.join();
        for (auto& a : w->accepted) ::close(a.fd);
        if (w->daemon) MHD_stop_daemon(w->daemon);
        if (w->wakeFd >= 0) ::close(w->wakeFd);
    }
    workers_.clear();
}

}  // namespace tableserver
