/*
 * Serves HTTP/1.x with one thread that accepts sockets and several workers, each with its own
 * epoll loop. The acceptor hands a socket to the worker with the fewest; that worker then reads,
 * parses, calls the handler and writes, taking the connection from Head through Body and Handling
 * to Writing and back to Head. A handler may defer its reply: PendingReply::finish then sends what
 * it can from the calling thread and hands the connection back through the worker's finished list.
 * Threads share the counts of connections, addresses and body bytes, and the lists under each
 * worker's mutex.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "spin_wait.h"

namespace tableserver {

namespace {

using Clock = std::chrono::steady_clock;

// Strings that grew past this are freed after use; smaller ones stay with the connection, so that
// its next request need not allocate again.
constexpr size_t kKeptBuffer = 64 * 1024;
constexpr size_t kReadPiece = 16 * 1024;
// Also the longest wait of a loop's turn, so that a worker without traffic still checks its time
// limits.
constexpr auto kSweepEvery = std::chrono::milliseconds(250);

// Lengths are compared first, since the views have no terminating zero for strncasecmp to stop at.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only, without sign or blank. The bound is tested before multiplying, so a number that
// could pass 64 bits is refused rather than wrapped; parseHead tells that case from malformed
// text.
bool parseLength(std::string_view text, std::uint64_t& out) {
    if (text.empty()) return false;
    out = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        if (out > (UINT64_MAX - 9) / 10) return false;
        out = out * 10 + static_cast<unsigned>(ch - '0');
    }
    return true;
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// %XX decoded; in a query value "+" is a space.
std::string decoded(std::string_view s, bool plus) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A "%" without two hex digits behind it stays as it is. Decoded bytes are not looked at
        // again: "%2541" gives "%41".
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else if (plus && s[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

const char* reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            // A status without an entry still gets some phrase, chosen by whether it is an error.
            return status < 400 ? "OK" : "Error";
    }
}

}  // namespace

// One socket with its request in hand and the reply to it. It has no lock: its worker uses it, and
// a deferred reply is filled in and sent by the thread that finishes it, which then gives it back
// through Worker::finished. A closed one has fd -1 and stays allocated until the end of the
// worker's turn.
struct HttpServer::Connection {
    // Head and Body are the only states in which bytes are read. Handling means that the body is
    // complete; Deferred, that the reply is made elsewhere; Closing, that nothing more is to be
    // sent.
    enum class State { Head, Body, Handling, Deferred, Writing, Closing };

    int fd = -1;
    std::string address;
    // The key counted in the server's address table; close releases this same text.
    std::string addressKey;
    HttpServer* server = nullptr;
    Worker* worker = nullptr;
    State state = State::Head;
    unsigned events = 0;  // what epoll watches; 0: not in its set
    Clock::time_point lastByte{};
    Clock::time_point requestStart{};  // the first byte of the request in hand
    std::string in;                    // bytes read and not yet taken
    size_t scanned = 0;                // of `in`, looked at for the end of the head
    // The request in hand.
    std::string method, target, path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> query;
    bool head = false;  // a HEAD request: no body in the reply
    bool keepAlive = true;
    bool chunked = false;
    // Falls as readBody takes bytes; 0 from the start for a request without a body.
    std::uint64_t remaining = 0;  // body bytes still to come (a declared length)
    std::string body;
    size_t held = 0;    // of the body, counted in the server's budget
    size_t heldIn = 0;  // of that, bytes of a chunk still waiting in `in` for its end
    unsigned requests = 0;
    // The reply.
    HttpReply reply;
    std::string out;
    size_t sent = 0;
    // Taken over from reply.fd by buildReply; afterReply or close closes it.
    int file = -1;
    std::uint64_t fileOffset = 0, fileLeft = 0;
    bool closeAfter = false;
};

// One event loop with the connections it serves. The mutex guards only `accepted`, `acceptedFrom`
// and `finished`, which other threads fill; `connections` belongs to the loop's thread, and to
// stop() once that thread has been joined.
struct HttpServer::Worker {
    HttpServer* server = nullptr;
    int epollFd = -1;
    int wakeFd = -1;  // new connections, deferred replies sent, stopping
    // Raised by the acceptor and lowered by the worker; the acceptor compares these counts to
    // choose a worker.
    std::atomic<int> open{0};
    std::thread thread;
    std::vector<std::unique_ptr<Connection>> connections;
    std::mutex mutex;
    std::vector<int> accepted;  // sockets for this loop, with their address
    std::vector<std::string> acceptedFrom;
    std::vector<Connection*> finished;  // deferred replies handed back
    Clock::time_point nextSweep{};

    void wake() {
        // Any thread may write this: the eventfd becomes readable, and several writes before the
        // loop reads add up to one wake-up.
        const std::uint64_t one = 1;
        if (::write(wakeFd, &one, sizeof one) < 0) {
            // The counter is far from full: the loop is already due to wake.
        }
    }
};

namespace {

// Set on a loop's turn when a reply went out: the same client is likely to
// ask again soon.
thread_local bool tAnswered = false;

Clock::time_point nowTime() {
    return Clock::now();
}

}  // namespace

std::optional<std::string_view> HttpRequest::query(const char* name) const {
    auto* c = static_cast<HttpServer::Connection*>(conn_);
    // The first pair of that name wins. The view points into the connection's own strings, which
    // the next request's head replaces.
    for (const auto& [k, v] : c->query) {
        if (k == name) return std::string_view(v);
    }
    return std::nullopt;
}

std::optional<std::string_view> HttpRequest::header(const char* name) const {
    auto* c = static_cast<HttpServer::Connection*>(conn_);
    for (const auto& [k, v] : c->headers) {
        if (sameName(k, name)) return std::string_view(v);
    }
    return std::nullopt;
}

const std::string& HttpRequest::remoteAddress() const {
    return static_cast<HttpServer::Connection*>(conn_)->address;
}

// Marks the request, so that dispatch leaves the connection without a reply when the handler
// returns. The caller then owes one finish(), as the time limits do not end a deferred connection.
PendingReply HttpRequest::defer() const {
    deferred_ = true;
    return PendingReply(conn_);
}

// The connection's own reply object, to be filled in before finish() turns it into bytes.
HttpReply& PendingReply::reply() {
    return static_cast<HttpServer::Connection*>(conn_)->reply;
}

// Must be the last use of the pending reply: once the connection is in the finished list, its
// worker may go on with it or close it. Only head and text go out from here; a file's bytes are
// left to the worker's flush.
void PendingReply::finish() {
    auto* c = static_cast<HttpServer::Connection*>(conn_);
    HttpServer& server = *c->server;
    // Sent from this thread at once while the socket takes it: the client
    // has its reply without waiting for the connection's thread to wake.
    server.buildReply(*c);
    while (c->sent < c->out.size()) {
        const ssize_t n =
            ::send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent, MSG_NOSIGNAL);
        if (n > 0) {
            c->sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket is full: `sent` keeps the place, and the worker sends the rest from there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        c->closeAfter = true;  // the peer is gone
        c->sent = c->out.size();
        // The socket is not closed here, since the epoll set and the connection list are the
        // worker's; it sees this state and closes.
        c->state = HttpServer::Connection::State::Closing;
        break;
    }
    // Fetched before the connection is handed over, so that wake() below does not have to touch
    // `c` again.
    HttpServer::Worker& w = *c->worker;
    {
        std::lock_guard lock(w.mutex);
        w.finished.push_back(c);
    }
    w.wake();
}

HttpServer::HttpServer(HttpSettings settings, Handler handler, Logger& log)
    : settings_(std::move(settings)), handler_(std::move(handler)), log_(log) {}

HttpServer::~HttpServer() {
    stop();
}

std::string HttpServer::addressKey(const std::string& address) {
    // An IPv6 address counts by its /64: one host has many of them.
    if (address.find(':') == std::string::npos) return address;
    in6_addr a{};
    if (::inet_pton(AF_INET6, address.c_str(), &a) != 1) return address;
    // Bytes 8 to 15 are the lower 64 bits; with them cleared, addresses that differ only there
    // give the same key.
    std::memset(a.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET6, &a, text, sizeof text);
    return std::string(text) + "/64";
}

// Takes back one connection counted by acceptLoop. The entry goes at zero, so the table holds only
// addresses with connections open.
void HttpServer::release(const std::string& key) {
    std::lock_guard lock(addressesMutex_);
    auto it = addresses_.find(key);
    if (it != addresses_.end() && --it->second == 0) addresses_.erase(it);
}

// Opens the listening socket, then makes every worker, and only then starts threads: a failure on
// the way has no running thread to stop, and the acceptor finds the worker list complete, which
// lets it read that list without a lock. A second call while running does nothing.
bool HttpServer::start(std::string& error) {
    if (!workers_.empty()) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric host and port only, so no name lookup can delay the start or fail it.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(settings_.port);
    if (getaddrinfo(settings_.bind.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "not a numeric address: " + settings_.bind;
        return false;
    }
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // SO_REUSEADDR lets a restarted server bind while old connections of the port are still in
    // TIME_WAIT.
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
    // Asked from the socket, because a configured port of 0 lets the system choose one.
    port_ = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    listenFd_ = fd;
    stopping_ = false;
    for (int i = 0; i < std::max(1, settings_.threads); ++i) {
        auto w = std::make_unique<Worker>();
        w->server = this;
        w->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        w->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        // A null pointer marks the wake-up descriptor in runLoop; each other entry carries its
        // Connection.
        ev.data.ptr = nullptr;  // the wake-up
        if (w->epollFd < 0 || w->wakeFd < 0 ||
            ::epoll_ctl(w->epollFd, EPOLL_CTL_ADD, w->wakeFd, &ev) != 0) {
            if (w->epollFd >= 0) ::close(w->epollFd);
            if (w->wakeFd >= 0) ::close(w->wakeFd);
            error = "cannot start the HTTP threads";
            stop();
            return false;
        }
        workers_.push_back(std::move(w));
    }
    for (auto& w : workers_) w->thread = std::thread([this, raw = w.get()] { runLoop(*raw); });
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Takes sockets until stop() shuts the listener down. A socket passes the total limit, then the
// limit of its address, and is closed without a reply if either is reached; otherwise it goes to a
// worker through that worker's `accepted` list.
void HttpServer::acceptLoop() {
    while (!stopping_.load()) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_.load()) return;
            // Without the pause the loop would spin, since the waiting connection makes accept4
            // fail again at once.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: let the kernel queue hold the rest a while.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {0};
        if (addr.ss_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
        } else if (addr.ss_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text,
                      sizeof text);
        }
        std::string address = text;
        // Only this thread raises open_, so testing here and adding below cannot go past the
        // limit; a worker closing meanwhile only lowers it.
        if (open_.load(std::memory_order_relaxed) >= static_cast<int>(settings_.maxConnections)) {
            ::close(fd);
            continue;
        }
        {
            // One address never takes every slot.
            std::lock_guard lock(addressesMutex_);
            unsigned& held = addresses_[addressKey(address)];
            if (held >= settings_.connectionsPerAddress) {
                ::close(fd);
                continue;
            }
            // Counted before the hand-over; the worker releases it when it closes the connection
            // or fails to add it to its epoll set.
            ++held;
        }
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The worker with the fewest connections gets it, the earlier one on a tie: counts of 3,
        // 1, 1 choose the second.
        Worker* target = workers_.front().get();
        for (auto& w : workers_) {
            if (w->open.load(std::memory_order_relaxed) <
                target->open.load(std::memory_order_relaxed)) {
                target = w.get();
            }
        }
        // Raised here and not by the worker, so that the next socket accepted already sees this
        // one in the comparison.
        target->open.fetch_add(1, std::memory_order_relaxed);
        open_.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(target->mutex);
            target->accepted.push_back(fd);
            // The two lists run in parallel: entry i of one belongs to entry i of the other, so
            // both are filled under one lock.
            target->acceptedFrom.push_back(std::move(address));
        }
        target->wake();
    }
}

void HttpServer::arm(Worker& w, Connection& c, unsigned events) {
    // `events` mirrors what epoll holds, so an unchanged interest costs no system call.
    if (c.events == events || c.fd < 0) return;
    // A connection whose reply is made elsewhere leaves the set: a peer that
    // hangs up meanwhile would be reported on every turn.
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &c;
    // 0 takes the socket out of the set, a change from 0 puts it back, and other changes modify
    // it: from 0 to EPOLLIN is an ADD, from EPOLLIN to EPOLLOUT a MOD.
    const int op = events == 0 ? EPOLL_CTL_DEL : c.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    ::epoll_ctl(w.epollFd, op, c.fd, events == 0 ? nullptr : &ev);
    c.events = events;
}

// One turn takes over new sockets and finished replies, waits for events, serves them, sweeps if
// due and then frees closed connections. Handlers run on this thread, so a slow one that does not
// defer holds up all of this worker's connections.
void HttpServer::runLoop(Worker& w) {
    std::vector<epoll_event> events(256);
    std::vector<int> taken;
    std::vector<std::string> takenFrom;
    std::vector<Connection*> finished;
    pollfd ready{w.epollFd, POLLIN, 0};
    while (!stopping_.load(std::memory_order_relaxed)) {
        {
            std::lock_guard lock(w.mutex);
            // Swapping keeps the lock short and hands the emptied vectors back for reuse; this
            // needs the local lists cleared before the next turn.
            taken.swap(w.accepted);
            takenFrom.swap(w.acceptedFrom);
            finished.swap(w.finished);
        }
        const auto now = nowTime();
        for (size_t i = 0; i < taken.size(); ++i) {
            auto c = std::make_unique<Connection>();
            c->fd = taken[i];
            c->address = std::move(takenFrom[i]);
            c->addressKey = addressKey(c->address);
            c->server = this;
            c->worker = &w;
            c->lastByte = now;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.ptr = c.get();
            c->events = EPOLLIN;
            if (::epoll_ctl(w.epollFd, EPOLL_CTL_ADD, c->fd, &ev) != 0) {
                ::close(c->fd);
                // Undoes the counts that acceptLoop raised for this socket; close() cannot do it,
                // as the connection never joined the list.
                release(c->addressKey);
                w.open.fetch_sub(1, std::memory_order_relaxed);
                open_.fetch_sub(1, std::memory_order_relaxed);
                continue;
            }
            w.connections.push_back(std::move(c));
        }
        taken.clear();
        takenFrom.clear();
        for (Connection* c : finished) {
            // finish() found the peer gone, so there is nothing left to send.
            if (c->state == Connection::State::Closing) {
                close(w, *c);
                continue;
            }
            c->state = Connection::State::Writing;
            // The idle time starts afresh, so that a long wait for the deferred reply does not
            // count against the sending of it.
            c->lastByte = now;
            // Also right when the reply is already out in full: flush then sends a file if there
            // is one and goes on to afterReply.
            onWritable(w, *c);
        }
        finished.clear();

        // The wait is on the epoll descriptor itself, which polls as readable when it has events.
        // They are then collected by epoll_wait with a timeout of 0.
        int timeout = static_cast<int>(kSweepEvery.count());
        // Right after a reply the same client is likely to ask again soon.
        spinThenPoll(&ready, 1, tAnswered ? settings_.spinMicros : 0, timeout);
        // Cleared after one wait, so that the loop spins again only after another reply.
        tAnswered = false;
        const int n = ::epoll_wait(w.epollFd, events.data(), static_cast<int>(events.size()), 0);
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<Connection*>(events[i].data.ptr);
            if (!c) {
                // Reading sets the eventfd back to 0; otherwise it would stay readable and wake
                // every turn. The lists themselves are taken at the top of the next turn.
                std::uint64_t count = 0;
                if (::read(w.wakeFd, &count, sizeof count) < 0) {
                    // Nothing was pending; the lists tell.
                }
                continue;
            }
            const unsigned e = events[i].events;
            // An error or hang-up also goes to flush, where the failing send closes the
            // connection.
            if (c->state == Connection::State::Writing && (e & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                onWritable(w, *c);
            } else if (e & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
                onReadable(w, *c);
            }
        }
        if (nowTime() >= w.nextSweep) {
            sweep(w);
            w.nextSweep = nowTime() + kSweepEvery;
        }
        // Connections closed on this turn go now, every event of them seen.
        w.connections.erase(std::remove_if(w.connections.begin(), w.connections.end(),
                                           [](const auto& c) { return c->fd < 0; }),
                            w.connections.end());
    }
}

// Closes connections that ran out of time. Deferred ones are passed over, since another thread
// still holds a pointer to them and will hand them back.
void HttpServer::sweep(Worker& w) {
    const auto now = nowTime();
    const auto idle = std::chrono::seconds(settings_.idleSeconds);
    const auto whole = std::chrono::seconds(settings_.requestSeconds);
    for (auto& owned : w.connections) {
        Connection& c = *owned;
        if (c.fd < 0) continue;
        switch (c.state) {
            case Connection::State::Head:
            case Connection::State::Body: {
                // A kept connection with no bytes waiting is between requests and has only the
                // idle limit.
                const bool inRequest = c.state == Connection::State::Body || !c.in.empty();
                // Silent too long, or trickling a request past its time.
                if (now - c.lastByte >= idle || (inRequest && now - c.requestStart >= whole)) {
                    close(w, c);
                }
                break;
            }
            case Connection::State::Writing:
                if (now - c.lastByte >= idle) close(w, c);
                break;
            default:
                break;
        }
    }
}

// Gives back all that the connection holds: descriptors, body budget, address count and both
// connection counts. A second call does nothing because fd is then -1. The object itself stays,
// since events already fetched in this turn may still point to it; runLoop removes it at the end.
void HttpServer::close(Worker& w, Connection& c) {
    if (c.fd < 0) return;
    if (c.events != 0) ::epoll_ctl(w.epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    if (c.file >= 0) ::close(c.file);
    c.file = -1;
    // A descriptor that the handler gave but buildReply has not yet moved to `file`.
    if (c.reply.fd >= 0) ::close(c.reply.fd);
    c.reply.fd = -1;
    held_.fetch_sub(c.held, std::memory_order_relaxed);
    c.held = 0;
    c.heldIn = 0;
    release(c.addressKey);
    w.open.fetch_sub(1, std::memory_order_relaxed);
    open_.fetch_sub(1, std::memory_order_relaxed);
    c.state = Connection::State::Closing;
}

void HttpServer::onReadable(Worker& w, Connection& c) {
    if (c.state != Connection::State::Head && c.state != Connection::State::Body) {
        // Between a request and its reply nothing more is read.
        if (c.state == Connection::State::Deferred || c.state == Connection::State::Handling) {
            // Leaves the epoll set, as a level-triggered event that nobody reads would come back
            // on every turn.
            arm(w, c, 0);
        }
        return;
    }
    char piece[kReadPiece];
    for (;;) {
        const ssize_t n = ::recv(c.fd, piece, sizeof piece, 0);
        if (n > 0) {
            // The request's clock starts with its first byte, not when the connection opened or
            // went idle.
            if (c.in.empty() && c.state == Connection::State::Head) c.requestStart = nowTime();
            c.in.append(piece, static_cast<size_t>(n));
            c.lastByte = nowTime();
            // A short read has most likely emptied the socket, which saves a recv that would only
            // say so. If more has come, level-triggered epoll reports it again.
            if (static_cast<size_t>(n) < sizeof piece) break;
            // A fast sender is taken in step: what is read goes into the request (within its
            // limits) before more is read, and nothing is read once the request stands.
            if (c.in.size() >= 4 * kReadPiece) {
                // From 64 KiB on, what has been read is parsed before more is taken. False means
                // that the connection is closed or refused, so nothing more may be read.
                if (!advance(w, c)) return;
                if (c.state != Connection::State::Head && c.state != Connection::State::Body) {
                    return;
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        close(w, c);  // the peer closed, or the socket failed
        return;
    }
    advance(w, c);
}

// Takes as many requests out of `in` as stand there complete, one after the other. True means that
// the connection goes on, be it waiting for bytes, a deferred reply or room to send; false means
// that it was closed or is being refused.
bool HttpServer::advance(Worker& w, Connection& c) {
    while (c.fd >= 0) {
        if (c.state == Connection::State::Head) {
            if (c.in.empty()) return true;
            // The end mark may be split between two reads, so the search steps back three bytes:
            // if 100 bytes ended in "\r\n\r", it resumes at 97 and finds the mark once the last
            // "\n" is there.
            const size_t from = c.scanned >= 3 ? c.scanned - 3 : 0;
            const size_t end = c.in.find("\r\n\r\n", from);
            if (end == std::string::npos) {
                c.scanned = c.in.size();
                if (c.in.size() > settings_.maxHeadBytes) {
                    fail(w, c, 431, "ERROR: request header too large");
                    return false;
                }
                return true;
            }
            c.scanned = 0;
            // A head that came in one piece with its end mark skips the test above, so its size is
            // checked here too.
            if (end + 4 > settings_.maxHeadBytes) {
                fail(w, c, 431, "ERROR: request header too large");
                return false;
            }
            if (!parseHead(c, end)) {
                // parseHead has chosen the answer.
                const std::string text = c.reply.body;
                fail(w, c, c.reply.status, text);
                return false;
            }
            // Only the head goes; what follows is the body or the next request.
            c.in.erase(0, end + 4);
            c.state = Connection::State::Body;
            if (expectsContinue(c)) {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                if (::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL) < 0) {
                    // The body, or the peer's end, comes all the same.
                }
            }
        }
        if (c.state == Connection::State::Body) {
            if (!readBody(c)) {
                // Status 0 is readBody's sign for closing without any reply.
                if (c.reply.status == 0) {
                    close(w, c);  // a chunked body over the limit: cut off
                } else {
                    // Copied, because fail resets c.reply before it uses the text.
                    const std::string text = c.reply.body;
                    fail(w, c, c.reply.status, text);
                }
                return false;
            }
            if (c.state == Connection::State::Body) return true;  // more to come
            // readBody has set Handling, so the request is complete. After this the state is
            // either Deferred or Writing.
            dispatch(w, c);
            if (c.state == Connection::State::Deferred) return true;
            if (!flush(w, c)) return false;
            if (c.state != Connection::State::Head) return true;  // still sending
            continue;                                             // a request sent behind this one
        }
        return true;
    }
    return false;
}

bool HttpServer::expectsContinue(const Connection& c) {
    // Without a body to wait for, the interim reply is not sent even if the client asked for it.
    if (!c.chunked && c.remaining == 0) return false;
    for (const auto& [k, v] : c.headers) {
        if (sameName(k, "Expect") && sameName(v, "100-continue")) return true;
    }
    return false;
}

// Fills in the request from the `end` bytes before the blank line. False means refused, with
// status and text left in c.reply for advance to send. What the last request left is cleared
// first, as the connection object is reused.
bool HttpServer::parseHead(Connection& c, size_t end) {
    const std::string_view head(c.in.data(), end);
    c.headers.clear();
    c.query.clear();
    c.body.clear();
    c.chunked = false;
    c.remaining = 0;
    c.reply = HttpReply{};
    auto bad = [&](int status, const char* text) {
        c.reply.status = status;
        c.reply.body = text;
        return false;
    };
    size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Needs two spaces with something before the first and between them: in "GET /a HTTP/1.1" they
    // stand at 3 and 6. All after the second is the version, so a target with a space in it fails
    // as a wrong version.
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || sp1 == 0 ||
        sp2 == sp1 + 1) {
        return bad(400, "ERROR: malformed request line");
    }
    const std::string_view version = line.substr(sp2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return bad(505, "ERROR: HTTP/1.1 only");
    }
    c.method.assign(line.substr(0, sp1));
    c.target.assign(line.substr(sp1 + 1, sp2 - sp1 - 1));
    c.head = c.method == "HEAD";
    // The version gives the default, HTTP/1.1 keeping the connection and HTTP/1.0 not; a
    // Connection header below can change it.
    c.keepAlive = version == "HTTP/1.1";
    const size_t q = c.target.find('?');
    // Split at "?" before decoding, so an encoded "%3F" stays part of the path. "+" is left alone
    // here, unlike in the query.
    c.path = decoded(std::string_view(c.target).substr(0, q), false);
    if (q != std::string::npos) {
        std::string_view rest = std::string_view(c.target).substr(q + 1);
        // "a=1&b" gives a with "1" and b with an empty value; the split at "&" and "=" also comes
        // before decoding.
        while (!rest.empty()) {
            const size_t amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            const size_t eq = pair.find('=');
            c.query.emplace_back(
                decoded(pair.substr(0, eq), true),
                eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1), true));
            if (amp == std::string_view::npos) break;
            rest.remove_prefix(amp + 1);
        }
    }
    std::optional<std::uint64_t> length;
    bool transfer = false;
    while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
        // lineEnd stands on the CRLF before the next field. The last field has none behind it,
        // since `head` stops before the blank line.
        const size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string_view field = head.substr(
            from, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - from);
        if (field.empty()) continue;
        if (field.front() == ' ' || field.front() == '\t') {
            return bad(400, "ERROR: folded header lines");
        }
        const size_t colon = field.find(':');
        // A name must not be empty or hold a blank, not even just before the colon.
        if (colon == std::string_view::npos || colon == 0 ||
            field.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
            return bad(400, "ERROR: malformed header field");
        }
        if (c.headers.size() >= settings_.maxHeaders) {
            return bad(431, "ERROR: too many header fields");
        }
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = trim(field.substr(colon + 1));
        if (sameName(name, "Content-Length")) {
            // Two lengths that differ leave the body's end to guess: never served.
            std::uint64_t n = 0;
            if (!parseLength(value, n)) {
                // parseLength fails for two reasons: a number too large for it is all digits and
                // gets 413, while text such as "12a" gets 400.
                const bool digits = !value.empty() &&
                                    value.find_first_not_of("0123456789") == std::string_view::npos;
                if (digits) return bad(413, "ERROR: request body too large");
                return bad(400, "ERROR: malformed Content-Length");
            }
            if (length && *length != n) return bad(400, "ERROR: two Content-Length headers");
            length = n;
        } else if (sameName(name, "Transfer-Encoding")) {
            if (transfer || !sameName(value, "chunked")) {
                return bad(501, "ERROR: only chunked transfer encoding");
            }
            transfer = true;
        } else if (sameName(name, "Connection")) {
            if (sameName(value, "close")) c.keepAlive = false;
            if (sameName(value, "keep-alive")) c.keepAlive = true;
        }
        c.headers.emplace_back(std::string(name), std::string(value));
    }
    // Each of the two would put the end of the body somewhere else, so the request is refused
    // rather than one being chosen.
    if (length && transfer) return bad(400, "ERROR: Content-Length with Transfer-Encoding");
    // Refused from the declared length, before any of the body is taken.
    if (length && *length > settings_.maxBodyBytes) {
        return bad(413, "ERROR: request body too large");
    }
    c.chunked = transfer;
    c.remaining = length.value_or(0);
    // The body follows without asking.
    return true;
}

bool HttpServer::readBody(Connection& c) {
    // Bodies in flight stay within the server's memory budget.
    auto overBudget = [&](size_t more) {
        // Adds first and takes back if that was too much: with a test before the add, two workers
        // could both find room and pass the budget together.
        if (held_.fetch_add(more, std::memory_order_relaxed) + more > settings_.bodyBudgetBytes) {
            held_.fetch_sub(more, std::memory_order_relaxed);
            c.reply.status = 503;
            c.reply.body = "ERROR: the server is busy";
            log_.warn("request bodies over the memory budget: connection closed");
            return true;
        }
        // Kept per connection as well, so that buildReply or close can give back exactly this
        // share.
        c.held += more;
        return false;
    };
    auto over = [&](size_t more) {
        if (c.body.size() + more > settings_.maxBodyBytes) {
            c.reply.status = 0;
            log_.warn("request body over the limit: connection closed");
            return true;
        }
        return overBudget(more);
    };
    if (!c.chunked) {
        // Bytes past the declared length stay in `in`, as they belong to the next request.
        const size_t take = static_cast<size_t>(std::min<std::uint64_t>(c.remaining, c.in.size()));
        if (take > 0) {
            if (over(take)) return false;
            c.body.append(c.in, 0, take);
            c.in.erase(0, take);
            c.remaining -= take;
        }
        // Also reached at once by a request without a body.
        if (c.remaining == 0) c.state = Connection::State::Handling;
        return true;
    }
    // Chunks: a hexadecimal size (extensions after ";" ignored), the data, CRLF; the last of
    // size 0, then optional trailers and an empty line.
    for (;;) {
        // A chunk leaves `in` only when it is whole, so the size line of an unfinished one is read
        // again on each call.
        const size_t lineEnd = c.in.find("\r\n");
        if (lineEnd == std::string::npos) {
            // Bounds a size line that never ends.
            if (c.in.size() > 1024) {
                c.reply.status = 400;
                c.reply.body = "ERROR: malformed chunk";
                return false;
            }
            return true;
        }
        std::string_view sizeText(c.in.data(), lineEnd);
        const size_t semi = sizeText.find(';');
        sizeText = trim(sizeText.substr(0, semi));
        std::uint64_t size = 0;
        // Fifteen hex digits stay below 2^60, so neither the size nor the sums made with it can
        // overflow.
        if (sizeText.empty() || sizeText.size() > 15) {
            c.reply.status = 400;
            c.reply.body = "ERROR: malformed chunk";
            return false;
        }
        for (char ch : sizeText) {
            const int v = hexValue(ch);
            if (v < 0) {
                c.reply.status = 400;
                c.reply.body = "ERROR: malformed chunk";
                return false;
            }
            size = size * 16 + static_cast<unsigned>(v);
        }
        if (size == 0) {
            // The end: trailers up to an empty line.
            const size_t endOfTrailers = c.in.find("\r\n\r\n", lineEnd);
            // Without trailers the blank line follows directly. Trailers are erased with it and
            // not added to the headers; later bytes stay for the next request.
            if (c.in.compare(lineEnd, 4, "\r\n\r\n") == 0) {
                c.in.erase(0, lineEnd + 4);
            } else if (endOfTrailers != std::string::npos) {
                c.in.erase(0, endOfTrailers + 4);
            } else {
                return true;
            }
            c.state = Connection::State::Handling;
            return true;
        }
        // Judged by the announced size, before the chunk's data is waited for.
        if (c.body.size() + size > settings_.maxBodyBytes) {
            c.reply.status = 0;
            log_.warn("request body over the limit: connection closed");
            return false;
        }
        // Size line, CRLF, data, CRLF: for "3E8", 1000 bytes, that is 3 + 2 + 1000 + 2 = 1007.
        const size_t whole = lineEnd + 2 + static_cast<size_t>(size) + 2;
        if (c.in.size() < whole) {
            // The rest of the chunk to come: what of it stands counts in the budget already.
            if (c.in.size() > c.heldIn) {
                // Only what came since the last call is added, as heldIn says how much of `in` is
                // counted already.
                if (overBudget(c.in.size() - c.heldIn)) return false;
                c.heldIn = c.in.size();
            }
            return true;
        }
        if (c.in.compare(lineEnd + 2 + size, 2, "\r\n") != 0) {
            c.reply.status = 400;
            c.reply.body = "ERROR: malformed chunk";
            return false;
        }
        // The chunk's bytes counted while they came now count as the body's.
        const size_t counted = std::min(c.heldIn, whole);
        c.heldIn -= counted;
        // The chunk must end up counted with its data size alone. If 600 of the 1007 bytes were
        // counted on the way, 400 more are added for 1000; if 1005 were, 5 are given back.
        if (size > counted) {
            if (overBudget(static_cast<size_t>(size) - counted)) return false;
        } else {
            held_.fetch_sub(counted - static_cast<size_t>(size), std::memory_order_relaxed);
            c.held -= counted - static_cast<size_t>(size);
        }
        c.body.append(c.in, lineEnd + 2, static_cast<size_t>(size));
        c.in.erase(0, whole);
    }
}

// Runs the handler for a complete request on the worker's thread, then either builds its reply or,
// if it was deferred, leaves that to finish(). Sending is left to the caller's flush.
void HttpServer::dispatch(Worker& w, Connection& c) {
    (void)w;
    ++c.requests;
    // Nothing of the last reply, such as its content range, may show in this one.
    c.reply = HttpReply{};
    HttpRequest req(&c);
    req.method = c.method;
    req.path = c.path;
    req.body = c.body;
    {
        RequestInHand inHand;
        handler_(req, c.reply);
    }
    if (req.deferred()) {
        // Nothing is read until the reply is out; its worker sends it.
        c.state = Connection::State::Deferred;
        arm(w, c, 0);
        return;
    }
    buildReply(c);
    c.state = Connection::State::Writing;
}

// Turns c.reply into the head and text in `out`, and moves a file to `file`, fileOffset and
// fileLeft for flush. It runs on the worker's thread or on the one that calls finish().
void HttpServer::buildReply(Connection& c) {
    HttpReply& r = c.reply;
    // The request's body is no longer held once its reply is made.
    held_.fetch_sub(c.held, std::memory_order_relaxed);
    c.held = 0;
    c.heldIn = 0;
    // With a limit of 100 the hundredth reply says "Connection: close". During a stop each reply
    // built does so.
    if (c.requests >= settings_.requestsPerConnection || stopping_.load()) c.keepAlive = false;
    if (!c.keepAlive) c.closeAfter = true;
    // A HEAD reply states the same length as a GET would, though no body follows.
    const std::uint64_t length = r.fd >= 0 ? r.fileLength : r.body.size();
    c.out.clear();
    c.sent = 0;
    c.out += "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    c.out += "Content-Type: ";
    c.out += r.contentType;
    c.out += "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    if (!r.contentRange.empty()) c.out += "Content-Range: " + r.contentRange + "\r\n";
    if (r.acceptRanges) c.out += "Accept-Ranges: bytes\r\n";
    if (c.closeAfter) c.out += "Connection: close\r\n";
    c.out += "\r\n";
    if (r.fd >= 0) {
        c.file = r.fd;
        // The descriptor now belongs to `file`; left here as well, close would close it twice.
        r.fd = -1;
        c.fileOffset = r.fileOffset;
        c.fileLeft = c.head ? 0 : r.fileLength;
    } else if (!c.head) {
        c.out += r.body;
    }
    // A rare large body does not stay with the connection.
    if (r.body.capacity() > kKeptBuffer) std::string().swap(r.body);
    if (c.body.capacity() > kKeptBuffer) std::string().swap(c.body);
}

// Answers with an error and ends the connection, since after a refused request the start of the
// next one in the input is not known. `text` must not point into c.reply, which is reset first.
void HttpServer::fail(Worker& w, Connection& c, int status, std::string_view text) {
    c.reply = HttpReply{};
    c.reply.text(status, text);
    c.keepAlive = false;
    buildReply(c);
    c.state = Connection::State::Writing;
    // What was read behind the fault is dropped, so it cannot be taken for a request.
    c.in.clear();
    flush(w, c);
}

// Sends head and text, then the file, until all is out or the socket is full. `sent`, fileOffset
// and fileLeft keep the place, so a later call goes on from there. False means that the connection
// is closed; true, that the reply is out or waits for EPOLLOUT.
bool HttpServer::flush(Worker& w, Connection& c) {
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += static_cast<size_t>(n);
            // Each step forward renews the idle time, so a slow reader is closed only when it
            // takes nothing at all.
            c.lastByte = nowTime();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            arm(w, c, EPOLLOUT);
            return true;
        }
        close(w, c);
        return false;
    }
    while (c.fileLeft > 0) {
        // sendfile gets its own offset and leaves the descriptor's position alone, so the file is
        // sent from fileOffset wherever that position stands.
        off_t at = static_cast<off_t>(c.fileOffset);
        const ssize_t n = ::sendfile(
            c.fd, c.file, &at, static_cast<size_t>(std::min<std::uint64_t>(c.fileLeft, 1 << 20)));
        if (n > 0) {
            c.fileOffset += static_cast<std::uint64_t>(n);
            c.fileLeft -= static_cast<std::uint64_t>(n);
            c.lastByte = nowTime();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            arm(w, c, EPOLLOUT);
            return true;
        }
        // The head has promised a length that can no longer be met, so closing is the only way to
        // show the reply as cut short.
        close(w, c);  // the peer went, or the file shrank
        return false;
    }
    afterReply(w, c);
    return c.fd >= 0;
}

// Ends a reply: closes the file, then closes the connection or makes it ready for the next
// request.
void HttpServer::afterReply(Worker& w, Connection& c) {
    tAnswered = true;
    if (c.file >= 0) ::close(c.file);
    c.file = -1;
    if (c.closeAfter) {
        close(w, c);
        return;
    }
    c.out.clear();
    c.sent = 0;
    if (c.out.capacity() > kKeptBuffer) std::string().swap(c.out);
    c.state = Connection::State::Head;
    c.lastByte = nowTime();
    // Bytes of a next request may be here already; its clock starts now, not when they came during
    // the last reply.
    if (!c.in.empty()) c.requestStart = nowTime();
    arm(w, c, EPOLLIN);
}

// Goes on with a reply that had to wait. Requests already in `in` must be taken up from here, as
// epoll reports only bytes still in the socket.
void HttpServer::onWritable(Worker& w, Connection& c) {
    if (!flush(w, c)) return;
    // A request sent behind the one just answered.
    if (c.state == Connection::State::Head && !c.in.empty()) advance(w, c);
}

// The order matters: the acceptor ends first, so that no socket is handed to a worker that is
// going; then each worker is woken, joined and cleared, since its connections may be touched from
// here only when its loop has ended. It also serves after a start that failed halfway, and a
// second call finds nothing left to do.
void HttpServer::stop() {
    stopping_ = true;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);  // wakes the acceptor
    if (acceptor_.joinable()) acceptor_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    for (auto& w : workers_) w->wake();
    for (auto& w : workers_) {
        if (w->thread.joinable()) w->thread.join();
        for (auto& c : w->connections) close(*w, *c);
        for (int fd : w->accepted) ::close(fd);
        if (w->epollFd >= 0) ::close(w->epollFd);
        if (w->wakeFd >= 0) ::close(w->wakeFd);
    }
    workers_.clear();
}

}  // namespace tableserver
