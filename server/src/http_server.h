#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "logger.h"

struct MHD_Connection;
struct MHD_Daemon;

namespace tableserver {

inline constexpr const char* kTextType = "text/plain; charset=utf-8";

struct HttpSettings {
    std::string bind = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Event threads, each watching its share of the connections; a request
    // runs on the thread that read it, so this is also the number of
    // requests served at once. Idle connections hold none.
    int threads = 32;
    size_t maxBodyBytes = 1024 * 1024;  // every content type, chunked too
    unsigned idleSeconds = 5;           // no byte for this long closes it
    unsigned requestsPerConnection = 1000;
    unsigned maxHeaders = 100;
    unsigned backlog = 4096;
    unsigned maxConnections = 4000;
    // How long a thread keeps polling after a reply before it sleeps.
    unsigned spinMicros = 150;
};

struct HttpReply;
class PendingReply;

// One request, complete with its body. Its query and headers are read on the
// thread that handles it, before it is deferred; the body stays until the
// reply is sent.
class HttpRequest {
  public:
    HttpRequest(MHD_Connection* c, void* conn, std::string_view m, std::string_view p,
                std::string_view b)
        : connection_(c), conn_(conn), method(m), path(p), body(b) {}
    // A decoded query parameter, or nothing.
    std::optional<std::string_view> query(const char* name) const;
    std::optional<std::string_view> header(const char* name) const;
    // The peer's IP address as text ("" when unknown).
    std::string remoteAddress() const;
    // Hands the reply to another thread: the handler returns at once, and the
    // connection waits (holding no thread) until the reply is finished.
    PendingReply defer() const;
    bool deferred() const { return deferred_; }

  private:
    MHD_Connection* connection_;
    void* conn_;
    mutable bool deferred_ = false;

  public:
    std::string_view method;
    std::string_view path;
    std::string_view body;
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
    PendingReply(MHD_Connection* c, void* conn) : connection_(c), conn_(conn) {}
    MHD_Connection* connection_;
    void* conn_;
};

// An HTTP/1.1 server on one port: keep-alive connections watched by epoll
// threads, so an idle or slow connection costs a socket, never a thread.
// One thread accepts and hands each connection to the event thread that
// holds the fewest, so busy clients never queue behind each other on one
// thread while others idle.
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
    friend struct HttpCallbacks;
    void acceptLoop();
    void runLoop(Worker& w);

    HttpSettings settings_;
    Handler handler_;
    Logger& log_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<int> open_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    int listenFd_ = -1;
    int port_ = 0;
};

}  // namespace tableserver
