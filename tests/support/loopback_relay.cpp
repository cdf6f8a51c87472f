/*
 * Stands between a client and a server on the loopback address and lets a test decide what becomes
 * of each request. The acceptor thread starts one thread per connection. There serve reads whole
 * requests, asks decide for a Fate, sends the request on through exchange if told to, and then
 * replies, closes or resets. rule_, seen_ and the request counter are guarded by mutex_, while
 * connections_ belongs to the acceptor until the destructor has joined it. The waits for data and
 * the sleeps watch stopping_, so that destruction ends them.
 */
#include "support/loopback_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

namespace testsupport {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits are cut in slices so that a relay being destroyed is never held up.
constexpr int kSliceMs = 20;
// An upstream that stays silent this long counts as gone.
constexpr auto kUpstreamWait = 30s;

// tolower is undefined for most negative values, and a byte above 127 can be negative as a plain
// char, hence the unsigned char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Appends what the socket has; false once the peer closed, the socket failed, the relay
// stops or `until` passed.
bool readSome(int fd, std::string& buffer, const std::atomic<bool>& stopping,
              Clock::time_point until) {
    char chunk[16384];
    while (!stopping && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kSliceMs);
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the whole test process. send may take only a part, so the loop goes on from
        // sent.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

struct Message {
    std::string startLine;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;                                          // de-chunked
    std::string raw;                                           // as it came

    // The name must be given in lower case, like the stored ones. The first match wins, and a
    // missing header looks the same as an empty one.
    std::string header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (k == name) return v;
        return {};
    }
    bool closes() const { return lower(header("connection")).find("close") != std::string::npos; }
};

// One whole message from the front of `buffer`, reading more as needed; what follows it
// stays in `buffer`. A response without a length runs to the close. Nothing when the peer
// closed (or the wait ended) before the message was whole.
std::optional<Message> readMessage(int fd, std::string& buffer, bool response,
                                   const std::atomic<bool>& stopping, Clock::time_point until) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!readSome(fd, buffer, stopping, until)) return std::nullopt;
    Message m;
    // The two extra bytes keep the last header's line break, so each find below succeeds. With the
    // lines "GET / HTTP/1.1" and "Host: a", headEnd is 23 and head has 25 bytes; at goes from 16
    // to 25 and the loop ends.
    const std::string head = buffer.substr(0, headEnd + 2);
    std::size_t line = head.find("\r\n");
    m.startLine = head.substr(0, line);
    for (std::size_t at = line + 2; at < head.size();) {
        const std::size_t next = head.find("\r\n", at);
        const std::string field = head.substr(at, next - at);
        const std::size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string value = field.substr(colon + 1);
            // For a value of blanks only the search gives npos, and the erase then empties it.
            value.erase(0, value.find_first_not_of(" \t"));
            m.headers.emplace_back(lower(field.substr(0, colon)), value);
        }
        at = next + 2;
    }
    // Offset in buffer just past the message, as far as it is known; the branches below move it
    // behind the body.
    std::size_t end = headEnd + 4;
    if (lower(m.header("transfer-encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            std::size_t sizeEnd;
            while ((sizeEnd = buffer.find("\r\n", end)) == std::string::npos)
                if (!readSome(fd, buffer, stopping, until)) return std::nullopt;
            const std::size_t size = std::stoul(buffer.substr(end, sizeEnd - end), nullptr, 16);
            if (size == 0) {
                std::size_t trailerEnd;
                // Searching from sizeEnd lets the line break after the 0 count as the first half
                // of the blank line, so an end without trailers is found too.
                while ((trailerEnd = buffer.find("\r\n\r\n", sizeEnd)) == std::string::npos)
                    if (!readSome(fd, buffer, stopping, until)) return std::nullopt;
                end = trailerEnd + 4;
                break;
            }
            while (buffer.size() < sizeEnd + 2 + size + 2)
                if (!readSome(fd, buffer, stopping, until)) return std::nullopt;
            m.body += buffer.substr(sizeEnd + 2, size);
            // A chunk "hello" with its size line "5" takes 1 + 2 + 5 + 2 = 10 bytes from the old
            // end.
            end = sizeEnd + 2 + size + 2;
        }
    } else if (const std::string length = m.header("content-length"); !length.empty()) {
        end += std::stoul(length);
        while (buffer.size() < end)
            if (!readSome(fd, buffer, stopping, until)) return std::nullopt;
        m.body = buffer.substr(headEnd + 4, end - headEnd - 4);
    } else if (response) {
        // These replies have no body, and reading to the close would wait on a connection the
        // upstream may keep open.
        const bool bodiless = m.startLine.find(" 204") != std::string::npos ||
                              m.startLine.find(" 304") != std::string::npos;
        if (!bodiless) {
            while (readSome(fd, buffer, stopping, until)) {
            }
            end = buffer.size();
            m.body = buffer.substr(headEnd + 4);
        }
    }
    // raw keeps any chunk framing, so it can be passed on unchanged, while body has it removed.
    m.raw = buffer.substr(0, end);
    buffer.erase(0, end);
    return m;
}

// The caller owns the descriptor and must close it; -1 means no connection.
int connectUpstream(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The request as the upstream gets it and its reply, over a connection of its own.
std::optional<Message> exchange(int port, const std::string& request,
                                const std::atomic<bool>& stopping) {
    const int fd = connectUpstream(port);
    if (fd < 0) return std::nullopt;
    std::optional<Message> reply;
    if (writeAll(fd, request)) {
        std::string buffer;
        // One deadline covers the whole reply; arriving data does not renew it.
        reply = readMessage(fd, buffer, true, stopping, Clock::now() + kUpstreamWait);
    }
    ::close(fd);
    return reply;
}

void sleepUnlessStopping(std::chrono::milliseconds delay, const std::atomic<bool>& stopping) {
    const auto until = Clock::now() + delay;
    while (!stopping && Clock::now() < until) std::this_thread::sleep_for(1ms);
}

}  // namespace

// Shared by the acceptor's list and the connection's own thread, which closes fd. finished is set
// as the last act of serve, so a join after seeing it is short.
struct LoopbackRelay::Connection {
    int fd = -1;
    std::size_t number = 0;
    std::thread thread;
    std::atomic<bool> finished{false};
};

// With forward set the upstream gets the request as well, but its reply is dropped. For status 503
// and body "busy" the response starts with "HTTP/1.1 503 Relay" and has a Content-Length of 4,
// counted in bytes.
LoopbackRelay::Fate LoopbackRelay::Fate::answer(int status, const std::string& body, bool forward) {
    Fate f;
    f.forward = forward;
    f.ending = Ending::Replace;
    f.response = "HTTP/1.1 " + std::to_string(status) +
                 " Relay\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body;
    return f;
}

LoopbackRelay::LoopbackRelay(int upstreamPort) : upstreamPort_(upstreamPort) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) return;
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // sin_port stays 0, so the system picks a free port, which getsockname then reads back. If a
    // step fails, listenFd_ is -1 and no acceptor starts.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined first because it changes connections_ without a lock, and the listening
// socket is closed last because the acceptor polls it.
LoopbackRelay::~LoopbackRelay() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& c : connections_)
        if (c->thread.joinable()) c->thread.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void LoopbackRelay::setRule(Rule rule) {
    std::lock_guard lock(mutex_);
    rule_ = std::move(rule);
}

std::vector<LoopbackRelay::Seen> LoopbackRelay::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

// Counts what the rule decided, not what the upstream answered, so a request still in its hold
// counts already. The body is compared after de-chunking.
std::size_t LoopbackRelay::forwarded(const std::string& body) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) {
        return s.fate.forward && s.request.body == body;
    }));
}

void LoopbackRelay::clearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

// The rule runs with mutex_ held, so calls come one at a time, and it must not call setRule, seen,
// forwarded or clearSeen, which take the same lock. With no rule set the request passes.
LoopbackRelay::Fate LoopbackRelay::decide(const Request& request) {
    std::lock_guard lock(mutex_);
    Fate fate = rule_ ? rule_(request) : Fate::pass();
    seen_.push_back({request, fate});
    return fate;
}

void LoopbackRelay::acceptLoop() {
    std::size_t accepted = 0;
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Threads of connections already ended are joined here, so they do not pile up.
        std::erase_if(connections_, [](const std::shared_ptr<Connection>& c) {
            if (!c->finished) return false;
            c->thread.join();
            return true;
        });
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->number = ++accepted;
        c->thread = std::thread([this, c] { serve(c); });
        connections_.push_back(std::move(c));
    }
}

void LoopbackRelay::serve(const std::shared_ptr<Connection>& c) {
    std::string buffer;
    bool reset = false;
    for (std::size_t onConnection = 1; !stopping_; ++onConnection) {
        // A client may keep an idle connection for as long as it likes.
        auto message = readMessage(c->fd, buffer, false, stopping_, Clock::time_point::max());
        if (!message) break;
        Request request;
        {
            std::lock_guard lock(mutex_);
            // Taken under a separate lock from the one in decide, so with several connections the
            // order in seen_ can differ from these numbers.
            request.number = ++requests_;
        }
        request.connection = c->number;
        request.onConnection = onConnection;
        // In "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target is 6 - 3 - 1 = 2
        // characters from position 4.
        const std::size_t space = message->startLine.find(' ');
        request.method = message->startLine.substr(0, space);
        request.target = message->startLine.substr(
            space + 1, message->startLine.find(' ', space + 1) - space - 1);
        request.body = message->body;
        const Fate fate = decide(request);

        std::optional<Message> reply;
        // hold comes before the upstream gets the request, delay after its reply. Close and Reset
        // are looked at only later, so the upstream may have handled a request whose client gets
        // no answer.
        sleepUnlessStopping(fate.hold, stopping_);
        if (fate.forward && !stopping_) reply = exchange(upstreamPort_, message->raw, stopping_);
        sleepUnlessStopping(fate.delay, stopping_);
        if (fate.ending == Ending::Close) break;
        if (fate.ending == Ending::Reset) {
            reset = true;
            break;
        }
        const std::string out = fate.ending == Ending::Replace ? fate.response
                                : reply                        ? reply->raw
                                                               : std::string();
        // An upstream that gave no reply is passed on as what it was: nothing.
        if (out.empty() || !writeAll(c->fd, out)) break;
        // The upstream's wish to close counts only if its reply was passed on; a client given a
        // replaced answer did not see that header.
        if (message->closes() || (reply && fate.ending == Ending::Pass && reply->closes())) break;
    }
    if (reset) {
        // Linger switched on with a time of 0 makes close send a reset in place of the orderly
        // end.
        const linger hard{1, 0};
        ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(c->fd);
    c->finished = true;
}

}  // namespace testsupport
