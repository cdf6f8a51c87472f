// The libcurl transport against a real server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.h"
#include "platform/http.h"
#include "platform/platform.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Runs the HTTP service with its libcurl transport against a real server on loopback, covering
// replies, error statuses, refused connections, timeouts and downloads to disk. The fixture
// registers the routes, starts the server on its own thread, and each test then steps frames until
// its callback has run or a real-time limit passes. This body of 300000 repeating letters is
// served by one route and later compared with the file on disk, so lost or misplaced bytes show
// up. Unlike with a scripted transport, arrival times vary, so tests wait on conditions instead of
// counting frames.
std::string fileBody() {
    std::string s;
    for (int i = 0; i < 300000; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

// Member order matters at the end of a test: http goes first and drops its transfers, then srv
// stops and joins its thread, and p goes last because http was built on it.
class HttpLoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = srv.server();
        // Echoes what the server received, so a test can check the request from the far side. A
        // header that was not sent shows as an empty value.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("type=" + req.get_header_value("Content-Type") +
                                ";lang=" + req.get_header_value("Accept-Language") + ";length=" +
                                req.get_header_value("Content-Length") + ";body=" + req.body,
                            "text/plain");
        });
        s.Get("/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("tok123", "text/plain");
        });
        s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server broke", "text/plain");
        });
        s.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fileBody(), "application/octet-stream");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Longer than the time limits the tests set, so the client gives up first. Stopping
            // the server releases the wait early, so teardown need not sit through the 5 seconds.
            srv.hold(5s);
            res.set_content("late", "text/plain");
        });
        // Routes have to be in place before this starts the server thread. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(srv.start());
    }

    // Steps frames (as the game loop would) until the condition holds; false after 5 s.
    template <class Done>
    bool stepUntil(Done done) {
        // Wall-clock time, because the server answers in real time however many frames are
        // stepped.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            p.stepFrame();
            // Gives the server thread time to work and keeps the loop from spinning at full load.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Names of the entries directly inside a Documents folder, an empty dir meaning the root
    // itself. Tests use it to show that a download left no partial file beside the real one. The
    // iterator throws if the folder is missing.
    std::vector<std::string> leftovers(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator(p.files().root(BaseDir::Documents) / dir))
            names.push_back(e.path().filename().string());
        return names;
    }

    Platform p;
    testing::LoopbackServer srv;
    Http http{p, makeCurlTransport()};
};

TEST_F(HttpLoopbackTest, PostCarriesHeadersAndBody) {
    std::optional<HttpResult> got;
    // 31 characters, the length expected in the echo. The percent escapes must come back as they
    // are, neither decoded nor escaped a second time.
    const std::string body = "findCase%40load%26table%40units";
    http.post(srv.url("/echo"),
              {{"Content-Type", "application/x-www-form-urlencoded"},
               {"Accept-Language", "en-US"},
               {"Content-Length", std::to_string(body.size())}},
              body, [&](const HttpResult& r) { got = r; });
    EXPECT_FALSE(got) << "the callback never runs inside the call";
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->isError);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->response,
              "type=application/x-www-form-urlencoded;lang=en-US;length=31;body=" + body);
    EXPECT_EQ(got->url, srv.url("/echo"));
}

TEST_F(HttpLoopbackTest, GetReturnsTheText) {
    std::optional<HttpResult> got;
    http.get(srv.url("/token"), [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->isError);
    EXPECT_EQ(got->response, "tok123");
}

TEST_F(HttpLoopbackTest, ErrorStatusIsAReplyNotATransportFailure) {
    std::optional<HttpResult> got;
    http.get(srv.url("/fail"), [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    // isError is about getting no answer at all. A 500 with its body is an answer, so callers have
    // to check status as well.
    EXPECT_FALSE(got->isError);
    EXPECT_EQ(got->status, 500);
    EXPECT_EQ(got->response, "server broke");
}

TEST_F(HttpLoopbackTest, RefusedConnectionIsAnError) {
    const int port = testing::closedLoopbackPort();
    // The helper returns 0 when it could not get a port, and the test would then mean nothing.
    ASSERT_GT(port, 0);
    std::optional<HttpResult> got;
    http.post("http://127.0.0.1:" + std::to_string(port) + "/x", {}, "a=1",
              [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->response, "");
    EXPECT_FALSE(got->errorText.empty());
}

TEST_F(HttpLoopbackTest, NonWebSchemesAreRefused) {
    std::optional<HttpResult> got;
    // libcurl can read file URLs itself, so without a limit on schemes this could return a local
    // file as the response.
    http.get("file:///etc/passwd", [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->response, "");
}

TEST_F(HttpLoopbackTest, TimeOutEndsTheRequestWithAnError) {
    http.setTimeoutSeconds(0.3);
    std::optional<HttpResult> got;
    const auto start = std::chrono::steady_clock::now();
    http.get(srv.url("/slow"), [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(stepUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->isError);
    // Well below the 5 seconds the route holds its answer, so it was the timeout that ended the
    // request and not the late reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(HttpLoopbackTest, StalledDownloadEndsWithAnError) {
    http.setTimeoutSeconds(0.3);  // a download may stall at most a whole second
    std::optional<DownloadEvent> end;
    const auto start = std::chrono::steady_clock::now();
    http.download(srv.url("/slow"), "late.txt", [&](const DownloadEvent& e) {
        if (e.phase == DownloadPhase::Ended) end = e;
    });
    ASSERT_TRUE(stepUntil([&] { return end.has_value(); }));
    EXPECT_TRUE(end->isError);
    EXPECT_FALSE(p.files().exists("late.txt", BaseDir::Documents));
    // Looser than the bound for a plain request, as the stall limit is a whole second and not 0.3,
    // yet still short of the 5-second hold.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(HttpLoopbackTest, SeveralRequestsAtOnceEachGetTheirReply) {
    // Sized up front so that each callback writes its own slot, whatever order the replies arrive
    // in. The index is captured by value because the loop variable is gone by then.
    std::vector<std::string> replies(6);
    int done = 0;
    for (int i = 0; i < 6; ++i)
        http.post(srv.url("/echo"), {}, "n=" + std::to_string(i), [&, i](const HttpResult& r) {
            replies[static_cast<std::size_t>(i)] = r.response;
            ++done;
        });
    // Counted before any frame is stepped, so all six are open together and none waits for
    // another.
    EXPECT_EQ(http.requestsInFlight(), 6u);
    ASSERT_TRUE(stepUntil([&] { return done == 6; }));
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(replies[static_cast<std::size_t>(i)].find("body=n=" + std::to_string(i)),
                  std::string::npos);
}

TEST_F(HttpLoopbackTest, DownloadReportsProgressAndWritesTheFile) {
    // The folder must exist beforehand; a download does not create it.
    ASSERT_TRUE(p.files().makeDir("image/document", BaseDir::Documents));
    std::vector<DownloadEvent> events;
    http.download(srv.url("/file"), "image/document/a.png",
                  [&](const DownloadEvent& e) { events.push_back(e); });
    ASSERT_TRUE(
        stepUntil([&] { return !events.empty() && events.back().phase == DownloadPhase::Ended; }));
    const auto size = static_cast<long long>(fileBody().size());
    // One Began, at least one Progress and one Ended. How many Progress events come depends on how
    // the data arrives, so no exact count is expected.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().phase, DownloadPhase::Began);
    long long last = 0;
    for (const auto& e : events) {
        EXPECT_EQ(e.url, srv.url("/file"));
        if (e.phase != DownloadPhase::Progress) continue;
        EXPECT_EQ(e.bytesExpected, size);
        // Strictly rising: an event that brings no new bytes would fail here. The final total must
        // equal the full size.
        EXPECT_GT(e.bytesReceived, last);
        last = e.bytesReceived;
    }
    EXPECT_EQ(last, size);
    const DownloadEvent& end = events.back();
    EXPECT_FALSE(end.isError);
    EXPECT_EQ(end.status, 200);
    EXPECT_TRUE(end.fileWritten);
    EXPECT_EQ(end.path, "image/document/a.png");
    EXPECT_EQ(p.files().read("image/document/a.png", BaseDir::Documents), fileBody());
    // Just the finished file is left, with no temporary one next to it.
    EXPECT_EQ(leftovers("image/document"), std::vector<std::string>{"a.png"});
}

TEST_F(HttpLoopbackTest, FailedDownloadsLeaveTheOldCopy) {
    ASSERT_TRUE(p.files().write("a.png", "old copy", BaseDir::Documents));
    const int closed = testing::closedLoopbackPort();
    struct Case {
        std::string url;
        bool isError;
        long status;
    };
    // Two ways to fail: a server that answers 500, which is no transport error, and a closed port,
    // which is one and leaves status at 0. Neither may touch the existing file.
    const std::vector<Case> cases = {
        {srv.url("/fail"), false, 500},
        {"http://127.0.0.1:" + std::to_string(closed) + "/file", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<DownloadEvent> end;
        http.download(c.url, "a.png", [&](const DownloadEvent& e) {
            if (e.phase == DownloadPhase::Ended) end = e;
        });
        ASSERT_TRUE(stepUntil([&] { return end.has_value(); }));
        EXPECT_EQ(end->isError, c.isError);
        EXPECT_EQ(end->status, c.status);
        EXPECT_FALSE(end->fileWritten);
        EXPECT_EQ(p.files().read("a.png", BaseDir::Documents), "old copy");
        // The whole Documents root is listed, so a partial file left by either case would show up
        // as a second name.
        EXPECT_EQ(leftovers(""), std::vector<std::string>{"a.png"});
    }
}

TEST_F(HttpLoopbackTest, DownloadIntoAMissingFolderFails) {
    std::optional<DownloadEvent> end;
    http.download(srv.url("/file"), "no/such/folder/a.png", [&](const DownloadEvent& e) {
        if (e.phase == DownloadPhase::Ended) end = e;
    });
    ASSERT_TRUE(stepUntil([&] { return end.has_value(); }));
    // The server could deliver the file, but there is nowhere to store it. This local failure is
    // reported as an error, unlike a 500, where isError stays false.
    EXPECT_TRUE(end->isError);
    EXPECT_FALSE(end->fileWritten);
}

}  // namespace
}  // namespace platform
