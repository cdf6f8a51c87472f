// The libcurl transport behind a relay that loses replies: a request reaches the server at
// most once whatever happens to its connection, and kept-alive connections are still reused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "http_test_server.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "support/loopback_relay.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackRelay;

// Sends requests through a relay that can pass, drop or answer them, to show that the client does
// not repeat a request on its own. The handlers count in applied how often the server acted, while
// the relay records each request with its connection and its position on it. Comparing the two
// with the client's result separates a lost reply from a lost or repeated request. The server must
// be running before the relay is made, since the relay needs its port.
class HttpRelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        srv.server().Post("/write", [this](const httplib::Request& req, httplib::Response& res) {
            ++applied;
            res.set_content("UPDATE " + req.body, "text/plain");
        });
        srv.server().Get("/page", [this](const httplib::Request&, httplib::Response& res) {
            ++applied;
            res.set_content("page", "text/plain");
        });
        srv.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/page");
        });
        ASSERT_TRUE(srv.start());
        relay = std::make_unique<LoopbackRelay>(srv.port());
        ASSERT_TRUE(relay->listening());
    }

    // Turns the callback interface into a blocking call by stepping frames until the answer comes
    // or 10 seconds pass. Any method other than POST goes out as a GET, and body is then ignored.
    HttpResult send(const std::string& method, const std::string& path,
                    const std::string& body = "") {
        std::optional<HttpResult> got;
        auto done = [&](const HttpResult& r) { got = r; };
        if (method == "POST")
            http.post(relay->url() + path, {}, body, done);
        else
            http.get(relay->url() + path, done);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!got && std::chrono::steady_clock::now() < deadline) {
            p.stepFrame();
            std::this_thread::sleep_for(1ms);
        }
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The caller then gets a default result.
        EXPECT_TRUE(got) << method << " " << path << " got no answer";
        return got.value_or(HttpResult{});
    }

    Platform p;
    testing::LoopbackServer srv;
    std::unique_ptr<LoopbackRelay> relay;
    Http http{p, makeCurlTransport()};
    // Atomic because the handlers raise it on the server's side while the test thread reads it.
    std::atomic<int> applied{0};
};

TEST_F(HttpRelayTest, KeptAliveConnectionsAreReused) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(send("POST", "/write", "n=" + std::to_string(i)).response,
                  "UPDATE n=" + std::to_string(i));
    EXPECT_EQ(send("GET", "/page").response, "page");
    const auto seen = relay->seen();
    ASSERT_EQ(seen.size(), 4u);
    // Three posts and one get share connection 1, and the last is the fourth request on it.
    for (const auto& s : seen) EXPECT_EQ(s.request.connection, 1u);
    EXPECT_EQ(seen.back().request.onConnection, 4u);
}

// The reply of the second request, on the reused connection, never comes: the server has
// applied it, and the client must not send it again by itself.
TEST_F(HttpRelayTest, ARequestWhoseReplyIsLostReachesTheServerOnce) {
    struct Case {
        const char* name;
        LoopbackRelay::Fate fate;
        const char* method;
        const char* path;
    };
    // Reads are covered too: libcurl by itself may repeat a request when a reused connection dies
    // before any reply byte has come.
    const Case cases[] = {
        {"closed after a write", LoopbackRelay::Fate::lose(), "POST", "/write"},
        {"reset after a write", LoopbackRelay::Fate::reset(), "POST", "/write"},
        {"closed after a read", LoopbackRelay::Fate::lose(), "GET", "/page"},
        {"closed late",
         [] {
             // Built in a lambda called on the spot, since the delay is set on the Fate after
             // lose() has made it.
             auto f = LoopbackRelay::Fate::lose();
             f.delay = 100ms;
             return f;
         }(),
         "POST", "/write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applied = 0;
        relay->clearSeen();
        // An empty rule lets the warm-up request through. That request opens the connection which
        // the next one is meant to reuse.
        relay->setRule({});
        ASSERT_FALSE(send("POST", "/write", "warm").isError);
        relay->setRule([&, first = true](const LoopbackRelay::Request&) mutable {
            // Just the first request meets the bad fate. A repeat would pass, reach the server and
            // be counted, instead of vanishing as well.
            return std::exchange(first, false) ? c.fate : LoopbackRelay::Fate::pass();
        });
        const HttpResult lost = send(c.method, c.path, "lost");
        EXPECT_TRUE(lost.isError);
        EXPECT_EQ(lost.status, 0);
        // The warm-up and the lost request: the server did act on the second, although the client
        // was told of an error.
        EXPECT_EQ(applied, 2);
        const auto seen = relay->seen();
        ASSERT_EQ(seen.size(), 2u) << "the request was sent again";
        // Without reuse the case would prove little, as the repeat to guard against belongs to
        // kept-alive connections.
        EXPECT_GT(seen[1].request.onConnection, 1u) << "the connection was not reused";

        // The next request goes on a fresh connection and is answered.
        EXPECT_EQ(send("POST", "/write", "after").response, "UPDATE after");
        EXPECT_EQ(applied, 3);
    }
}

TEST_F(HttpRelayTest, RedirectsAndRepliesOfTheRelayStillArrive) {
    // The redirect is followed inside the transport, so the caller sees the final page. Only /page
    // counts, which makes applied 1.
    EXPECT_EQ(send("GET", "/moved").response, "page");
    relay->setRule([](const LoopbackRelay::Request&) {
        return LoopbackRelay::Fate::answer(500, "<html>broken</html>");
    });
    const HttpResult page = send("POST", "/write", "x");
    EXPECT_FALSE(page.isError);
    EXPECT_EQ(page.status, 500);
    EXPECT_EQ(page.response, "<html>broken</html>");
    // Still 1 from the page: the relay answered the write itself, so the server never saw it.
    EXPECT_EQ(applied, 1);
}

}  // namespace
}  // namespace platform
