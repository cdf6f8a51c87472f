#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "logger.h"

namespace tableserver {

inline constexpr const char* kTextType = "text/plain; charset=utf-8";

struct HttpSettings {
    std::string bind = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Event threads, each watching its share of the connections: they read
    // requests and send replies; a handler that waits for anything defers
    // its reply to a thread of its own. Idle connections hold none.
    int threads = 4;
    size_t maxBodyBytes = 1024 * 1024;  // every content type, chunked too
    unsigned idleSeconds = 5;           // no byte for this long closes it
    // A request's line, headers and body must all have come within this.
    unsigned requestSeconds = 10;
    unsigned requestsPerConnection = 1000;
    unsigned maxHeaders = 100;
    size_t maxHeadBytes = 16 * 1024;  // request line and headers
    unsigned backlog = 4096;
    unsigned maxConnections = 4000;
    // Connections open at once from one address (IPv6: one /64).
    unsigned connectionsPerAddress = 500;
    // Request bodies held at once over every connection, while they come.
    size_t bodyBudgetBytes = 64 * 1024 * 1024;
    // How long a thread keeps polling after a reply before it sleeps.
    unsigned spinMicros = 150;
};

struct HttpReply;
class PendingReply;
class HttpServer;

// One request, complete with its body. Its query and headers are read by the
// handler before it defers the reply; the body stays until the reply is sent.
class HttpRequest {
  public:
    // A decoded query parameter, or nothing.
    std::optional<std::string_view> query(const char* name) const;
    // A header (its name compared without case), or nothing.
    std::optional<std::string_view> header(const char* name) const;
    // The peer's IP address as text.
    const std::string& remoteAddress() const;
    // Hands the reply to another thread: the handler returns at once, and the
    // connection waits (holding no thread) until the reply is finished.
    PendingReply defer() const;
    bool deferred() const { return deferred_; }

    std::string_view method;
    std::string_view path;
    std::string_view body;

  private:
    friend class HttpServer;
    explicit HttpRequest(void* conn) : conn_(conn) {}
    void* conn_;
    mutable bool deferred_ = false;
};

// The reply: a text, or a part of an open file (the reply owns `fd`).
struct HttpReply {
    int status = 200;
    const char* contentType = kTextType;
    std::string body;
    int fd = -1;
    std::uint64_t fileOffset = 0;
    std::uint64_t fileLength = 0;
    std::string contentRange;  // set for 206 and 416
    bool acceptRanges = false;

    void text(int s, std::string_view t) {
        status = s;
        contentType = kTextType;
        body.assign(t);
    }
};

// A deferred request's reply, finished once from any thread.
class PendingReply {
  public:
    HttpReply& reply();
    // Sends the reply.
    void finish();

  private:
    friend class HttpRequest;
    explicit PendingReply(void* conn) : conn_(conn) {}
    void* conn_;
};

// An HTTP/1.1 server on one port: keep-alive connections watched by epoll
// threads, so an idle or slow connection costs a socket, never a thread.
// One thread accepts and hands each connection to the event thread that
// holds the fewest. Every request is read whole within its limits (size,
// headers, time, the memory of the bodies in flight) before the handler
// sees it; a malformed or ambiguous one gets one 400 and the connection
// closes.
class HttpServer {
  public:
    using Handler = std::function<void(const HttpRequest&, HttpReply&)>;

    HttpServer(HttpSettings settings, Handler handler, Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the port and starts the threads.
    bool start(std::string& error);
    void stop();
    int port() const { return port_; }

    struct Connection;
    struct Worker;

  private:
    friend class HttpRequest;
    friend class PendingReply;
    void acceptLoop();
    void runLoop(Worker& w);
    void onReadable(Worker& w, Connection& c);
    void onWritable(Worker& w, Connection& c);
    // Reads what the buffer holds into the request in hand; false when the
    // connection went.
    bool advance(Worker& w, Connection& c);
    bool parseHead(Connection& c, size_t end);
    static bool expectsContinue(const Connection& c);
    bool readBody(Connection& c);
    void dispatch(Worker& w, Connection& c);
    // The reply's status line, headers and (text) body in the connection's buffer.
    void buildReply(Connection& c);
    // Sends what the reply holds; false when the connection went.
    bool flush(Worker& w, Connection& c);
    void afterReply(Worker& w, Connection& c);
    // Answers an error and closes the connection once it is sent.
    void fail(Worker& w, Connection& c, int status, std::string_view text);
    void close(Worker& w, Connection& c);
    void sweep(Worker& w);
    void arm(Worker& w, Connection& c, unsigned events);
    void release(const std::string& address);
    static std::string addressKey(const std::string& address);

    HttpSettings settings_;
    Handler handler_;
    Logger& log_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<int> open_{0};
    std::atomic<size_t> held_{0};  // body bytes in flight
    std::atomic<bool> stopping_{false};
    std::mutex addressesMutex_;
    std::map<std::string, unsigned> addresses_;  // open connections by address key
    std::thread acceptor_;
    int listenFd_ = -1;
    int port_ = 0;
};

}  // namespace tableserver
