// The HTTP layer on a port of its own: idle and slow connections, body and
// header limits, keep-alive. No database: the handler answers the body size.
#include "http_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace tableserver::testing {
namespace {

using namespace std::chrono_literals;

class HttpServerTest : public ::testing::Test {
  protected:
    void start(HttpSettings s) {
        s.bind = "127.0.0.1";
        s.port = 0;
        server_ = std::make_unique<HttpServer>(
            s,
            [](const HttpRequest& req, HttpReply& reply) {
                if (req.path == "/big") {
                    reply.body.assign(300 * 1024, 'z');
                    return;
                }
                reply.body = "got " + std::to_string(req.body.size());
            },
            log_);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
    }
    int port() const { return server_->port(); }

    Logger log_{LogLevel::Error};
    std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, IdleAndSlowConnectionsHoldNoThread) {
    HttpSettings s;
    s.threads = 4;
    s.idleSeconds = 30;
    start(s);
    // Far more silent sockets than threads...
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 320; ++i) idle.push_back(std::make_unique<RawClient>(port()));
    // ...and more clients than threads trickling in one header line at a time.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 32; ++i) {
        slow.push_back(std::make_unique<RawClient>(port()));
        slow.back()->send("POST /echo HTTP/1.1\r\nHost: x\r\n");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->send("X-Slow: " + std::to_string(round) + "\r\n");
        RawClient next(port());
        ASSERT_TRUE(next.connected());
        next.send(formPost("/echo", "a=1"));
        std::string reply = next.response(2000ms);
        EXPECT_EQ(statusOf(reply), 200) << "round " << round;
        EXPECT_NE(reply.find("got 3"), std::string::npos);
        std::this_thread::sleep_for(200ms);
    }
    // The slow ones are still served once they finish.
    slow.front()->send("Content-Length: 2\r\n\r\nab");
    EXPECT_EQ(statusOf(slow.front()->response()), 200);
}

TEST_F(HttpServerTest, BodyAndHeaderLimits) {
    HttpSettings s;
    s.threads = 2;
    s.maxBodyBytes = 64 * 1024;
    s.maxHeaders = 50;
    start(s);
    std::string manyHeaders;
    for (int i = 0; i < 60; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;  // 0: the server closes without a reply
        std::string body;
    };
    const Case cases[] = {
        // A form body well over 8 KiB within the limit (a long suspend record).
        {"form body 12,100 bytes", formPost("/echo", std::string(12100, 'x')), 200, "got 12100"},
        {"body at the limit", formPost("/echo", std::string(64 * 1024, 'x')), 200, "got 65536"},
        {"declared length over the limit", formPost("/echo", std::string(64 * 1024 + 1, 'x')), 413,
         ""},
        {"absurd declared length",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n", 413, ""},
        {"chunked body within the limit", chunkedPost("/echo", std::string(20000, 'y'), 3000), 200,
         "got 20000"},
        {"chunked body over the limit", chunkedPost("/echo", std::string(200 * 1024, 'y'), 8192), 0,
         ""},
        {"too many header fields", formPost("/echo", "a=1", manyHeaders), 431, ""},
    };
    for (const auto& c : cases) {
        RawClient client(port());
        client.send(c.request);
        std::string reply = client.response();
        EXPECT_EQ(statusOf(reply), c.status) << c.what << ": " << reply.substr(0, 80);
        if (!c.body.empty()) {
            EXPECT_NE(reply.find(c.body), std::string::npos) << c.what;
        }
    }
}

TEST_F(HttpServerTest, LargeAndSmallRepliesOnOneConnection) {
    HttpSettings s;
    s.threads = 1;
    start(s);
    RawClient client(port());
    for (const char* path : {"/big", "/echo", "/big"}) {
        client.send(formPost(path, "a=1"));
        std::string reply = client.response();
        ASSERT_EQ(statusOf(reply), 200) << path;
        std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
        EXPECT_TRUE(path == std::string("/big") ? body == std::string(300 * 1024, 'z')
                                                : body == "got 3")
            << path << ": " << body.size() << " bytes";
    }
}

TEST_F(HttpServerTest, KeepAliveIsLimitedInRequestsAndIdleTime) {
    HttpSettings s;
    s.threads = 2;
    s.idleSeconds = 1;
    s.requestsPerConnection = 3;
    start(s);
    RawClient client(port());
    for (int i = 1; i <= 3; ++i) {
        client.send(formPost("/echo", "a=1"));
        std::string reply = client.response();
        EXPECT_EQ(statusOf(reply), 200) << i;
        EXPECT_EQ(reply.find("Connection: close") != std::string::npos, i == 3) << reply;
    }
    EXPECT_TRUE(client.closedWithin(3000ms));

    // Silent, idle or halfway through its headers: closed after the idle time.
    RawClient silent(port());
    RawClient halfway(port());
    halfway.send("POST /echo HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(silent.closedWithin(4000ms));
    EXPECT_TRUE(halfway.closedWithin(4000ms));
}

// A request whose end the server would have to guess (two lengths, a length beside chunks) or
// whose length is no number: one 400, and the connection closes. Behind a proxy anything else
// could run a smuggled request.
TEST_F(HttpServerTest, AmbiguousLengthsGetOne400) {
    HttpSettings s;
    s.threads = 1;
    start(s);
    const std::string head = "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"two lengths that differ",
         head + "Content-Length: 3\r\nContent-Length: 8\r\n\r\na=1GET / ", 400},
        {"a length and chunks",
         head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\na=1\r\n0\r\n\r\n",
         400},
        {"a length that is no number", head + "Content-Length: 3x\r\n\r\na=1", 400},
        {"a length with a sign", head + "Content-Length: +3\r\n\r\na=1", 400},
        {"another encoding", head + "Transfer-Encoding: gzip\r\n\r\na=1", 501},
        {"the same length twice", head + "Content-Length: 3\r\nContent-Length: 3\r\n\r\na=1", 200},
    };
    for (const auto& c : cases) {
        RawClient client(port());
        client.send(c.request);
        const std::string all = client.everything(1500ms);
        EXPECT_EQ(statusOf(all), c.status) << c.what << ": " << all;
        size_t replies = 0;
        for (size_t at = all.find("HTTP/1.1 "); at != std::string::npos;
             at = all.find("HTTP/1.1 ", at + 1)) {
            ++replies;
        }
        EXPECT_EQ(replies, 1u) << c.what << ": " << all;
    }
}

// One address holds only its share of the connections; the others still get theirs.
TEST_F(HttpServerTest, OneAddressTakesOnlyItsShareOfConnections) {
    HttpSettings s;
    s.threads = 2;
    s.connectionsPerAddress = 8;
    s.idleSeconds = 30;
    start(s);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<RawClient>(port(), "127.0.0.7"));
    RawClient oneMore(port(), "127.0.0.7");
    EXPECT_TRUE(oneMore.closedWithin(2000ms));
    RawClient other(port(), "127.0.0.8");
    other.send(formPost("/echo", "a=1"));
    EXPECT_EQ(statusOf(other.response(2000ms)), 200);
    // A slot comes back when one of them goes.
    held.pop_back();
    std::this_thread::sleep_for(200ms);
    RawClient later(port(), "127.0.0.7");
    later.send(formPost("/echo", "a=1"));
    EXPECT_EQ(statusOf(later.response(2000ms)), 200);
}

// A request trickled a byte now and then, never idle long, is closed once its whole time is up.
TEST_F(HttpServerTest, ARequestHasADeadlineForItsHeadersAndBody) {
    HttpSettings s;
    s.threads = 1;
    s.idleSeconds = 30;
    s.requestSeconds = 1;
    start(s);
    for (const std::string& start : {std::string("POST /echo HTTP/1.1\r\nHost: x\r\n"),
                                     formPost("/echo", std::string(100, 'x')).substr(0, 120)}) {
        RawClient slow(port());
        slow.send(start);
        bool closed = false;
        for (int i = 0; i < 20 && !closed; ++i) {
            slow.send(start.find("Content-Length") == std::string::npos ? "X-Slow: 1\r\n" : "x");
            closed = slow.closedWithin(250ms);
        }
        EXPECT_TRUE(closed) << start.substr(0, 30);
    }
}

// Bodies that arrive slowly stay within the server's budget, declared or in chunks (a chunk's
// bytes count while they come): one past it is refused, and the others go on.
TEST_F(HttpServerTest, BodiesInFlightStayWithinTheBudget) {
    HttpSettings s;
    s.threads = 2;
    s.maxBodyBytes = 1024 * 1024;
    s.bodyBudgetBytes = 1024 * 1024;
    s.idleSeconds = 30;
    start(s);
    const std::string post = "POST /echo HTTP/1.1\r\nHost: x\r\n";
    const struct {
        const char* what;
        std::string head, end;
    } cases[] = {
        {"declared", post + "Content-Length: 900000\r\n\r\n", ""},
        // 900000 bytes in one chunk (hexadecimal DBBA0).
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\nDBBA0\r\n", "\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient first(port());
        first.send(c.head + std::string(600000, 'a'));
        std::this_thread::sleep_for(200ms);
        RawClient second(port());
        second.send(c.head + std::string(600000, 'b'));
        EXPECT_EQ(statusOf(second.response(2000ms)), 503);
        first.send(std::string(300000, 'a') + c.end);
        const std::string done = first.response(3000ms);
        EXPECT_EQ(statusOf(done), 200);
        EXPECT_NE(done.find("got 900000"), std::string::npos);
    }
}

}  // namespace
}  // namespace tableserver::testing
