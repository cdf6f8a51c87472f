#pragma once

// An HTTP/1.1 relay on 127.0.0.1 between a client and one upstream server. It passes each
// request on (each over a connection of its own to the upstream) and decides, request by
// request, what the client gets back: the reply, nothing (the connection closed or reset
// after the upstream applied the request), a reply of the test's own, or the reply late.
// Client connections are kept alive as the client asks, so a client's reuse of a
// connection, and what it does when a reused one dies, can be seen.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackRelay {
  public:
    struct Request {
        std::size_t number = 0;        // from 1, in the order requests arrive
        std::size_t connection = 0;    // from 1, per accepted client connection
        std::size_t onConnection = 0;  // from 1: a value above 1 is a reused connection
        std::string method, target, body;
    };

    enum class Ending {
        Pass,     // the upstream's reply
        Close,    // the connection is closed without a byte of reply
        Reset,    // the connection is reset without a byte of reply
        Replace,  // `response` is written instead of the upstream's reply
    };

    struct Fate {
        bool forward = true;  // the upstream gets the request (and applies it)
        Ending ending = Ending::Pass;
        std::chrono::milliseconds delay{0};  // before the reply or the close
        std::string response;                // Replace: the whole raw response
        // Before the request goes on to the upstream, which then applies it however long
        // the client has waited (or whether it still waits at all).
        std::chrono::milliseconds hold{0};

        static Fate pass() { return {}; }
        // The upstream applies the request; the client never hears back.
        static Fate lose() { return {true, Ending::Close, {}, {}}; }
        static Fate reset() { return {true, Ending::Reset, {}, {}}; }
        // The request never reaches the upstream.
        static Fate refuse() { return {false, Ending::Reset, {}, {}}; }
        static Fate late(std::chrono::milliseconds delay) {
            return {true, Ending::Pass, delay, {}};
        }
        // The request reaches the upstream only after the wait.
        static Fate held(std::chrono::milliseconds hold) {
            return {true, Ending::Pass, {}, {}, hold};
        }
        // A reply of the test's own, the request forwarded or not.
        static Fate answer(int status, const std::string& body, bool forward = false);
    };

    using Rule = std::function<Fate(const Request&)>;

    struct Seen {
        Request request;
        Fate fate;
    };

    // Listens at once on a free port; `upstreamPort` on 127.0.0.1.
    explicit LoopbackRelay(int upstreamPort);
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool listening() const { return port_ > 0; }

    // The rule decides each request from now on; an empty rule passes everything.
    void setRule(Rule rule);
    std::vector<Seen> seen() const;
    // How many times the upstream got a request with this body.
    std::size_t forwarded(const std::string& body) const;
    void clearSeen();

  private:
    struct Connection;
    void acceptLoop();
    void serve(const std::shared_ptr<Connection>& c);
    Fate decide(const Request& request);

    int upstreamPort_ = 0;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    Rule rule_;
    std::vector<Seen> seen_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::size_t requests_ = 0;
};

}  // namespace testsupport
