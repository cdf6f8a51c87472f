// The HTTP service over the scripted transport: timing in frames, the
// download queue, refused paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Checks the HTTP service without a network: a test queues scripted replies on the fake transport,
// starts requests, then steps the platform frame by frame and looks at what the callbacks
// received. Replies must be queued on the transport that will serve the request, and results
// appear once frames are stepped, not inside the call that starts the work. Time is counted in
// frames, so delays and timeouts have exact expected values. Http owns the transport, while the
// fixture keeps a plain pointer to it for queueing replies and reading what was sent.
class HttpFakeTest : public ::testing::Test {
  protected:
    HttpFakeTest() {
        auto t = std::make_unique<FakeHttpTransport>();
        // The pointer is taken before the move, because t is null once Http has received it.
        fake = t.get();
        http = std::make_unique<Http>(p, std::move(t));
    }

    // The frame (counted from 1 after the call) in which the callback ran, or 0.
    int framesUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            // The step comes before the question, so the smallest result is 1 and 0 is free to
            // mean that the limit ran out.
            p.stepFrame();
            if (done()) return i;
        }
        return 0;
    }

    // Declared before http, so it is destroyed after the service that was built on it.
    Platform p;
    // Not owned. It goes stale when the transport is replaced, so a test that does so must point
    // it at the new one.
    FakeHttpTransport* fake = nullptr;
    std::unique_ptr<Http> http;
};

TEST_F(HttpFakeTest, RecordsWhatWasSent) {
    // One reply for two requests: the post, sent first, takes it, and the get stays unanswered,
    // which its null callback allows.
    fake->queueReply("INSERT");
    std::optional<HttpResult> got;
    http->post("http://main/gameapi/dbio.php",
               {{"Content-Type", "application/x-www-form-urlencoded"}}, "getTime",
               [&](const HttpResult& r) { got = r; });
    http->get("http://main/token", nullptr, {{"Accept-Language", "en-US"}});

    // No frame has been stepped yet: plain requests reach the transport inside the call, unlike
    // downloads, which wait for the frame loop.
    ASSERT_EQ(fake->sent().size(), 2u);
    const auto& post = fake->sent()[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.url, "http://main/gameapi/dbio.php");
    EXPECT_EQ(post.body, "getTime");
    // The lookup ignores case: the header was sent as Content-Type.
    EXPECT_EQ(post.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.header("Accept-Language"), std::nullopt);
    EXPECT_EQ(fake->sent()[1].method, "GET");
    EXPECT_EQ(fake->sent()[1].header("Accept-Language"), "en-US");

    p.stepFrame();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->response, "INSERT");
    EXPECT_EQ(got->status, 200);
}

TEST_F(HttpFakeTest, RepliesAndFailuresArriveAfterTheirDelay) {
    // A callback runs one frame after its delay: delayFrames 0 gives frame 1, and 3 gives frame 4.
    // Failures keep the same timing as replies.
    struct Case {
        const char* name;
        FakeHttpTransport::Reply reply;
        int frame;  // in which the callback runs
        bool isError;
    };
    FakeHttpTransport::Reply now, later, failure, refusedLater;
    now.body = "a";
    later.body = "b";
    later.delayFrames = 3;
    failure.fail = true;
    refusedLater.fail = true;
    refusedLater.delayFrames = 2;
    const std::vector<Case> cases = {
        {"reply at once", now, 1, false},
        {"reply after 3 frames", later, 4, false},
        {"failure at once", failure, 1, true},
        {"failure after 2 frames", refusedLater, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->queue(c.reply);
        std::optional<HttpResult> got;
        http->post("http://x/", {}, "", [&](const HttpResult& r) { got = r; });
        EXPECT_EQ(framesUntil([&] { return got.has_value(); }), c.frame);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->isError, c.isError);
        EXPECT_EQ(got->response, c.isError ? "" : c.reply.body);
    }
}

TEST_F(HttpFakeTest, RepliesGoToTheRequestsTheyMatch) {
    FakeHttpTransport::Reply sub, main;
    sub.urlContains = "sub";
    sub.body = "from sub";
    main.urlContains = "main";
    main.body = "from main";
    // Queued in the opposite order to the requests, so handing replies out purely by position
    // would give "from sub" to a.
    fake->queue(sub);
    fake->queue(main);
    std::string a, b;
    http->post("http://main/", {}, "", [&](const HttpResult& r) { a = r.response; });
    http->post("http://sub/", {}, "", [&](const HttpResult& r) { b = r.response; });
    p.stepFrame();
    EXPECT_EQ(a, "from main");
    EXPECT_EQ(b, "from sub");
}

TEST_F(HttpFakeTest, UnansweredRequestTimesOutInVirtualTime) {
    http->setTimeoutSeconds(0.5);  // 30 frames
    std::optional<HttpResult> got;
    http->get("http://nobody/", [&](const HttpResult& r) { got = r; });
    // No reply is queued, so the timeout alone can end the request. Its 30 frames pass first and
    // the callback runs in the next one, hence 31.
    EXPECT_EQ(framesUntil([&] { return got.has_value(); }), 31);
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->errorText, "timed out");
    EXPECT_EQ(fake->pending(), 0u);
}

TEST_F(HttpFakeTest, CallbacksMayStartTheNextRequest) {
    fake->queueReply("1");
    fake->queueReply("2");
    std::vector<std::string> got;
    http->post("http://x/", {}, "", [&](const HttpResult& r) {
        got.push_back(r.response);
        // Posts again while the service is still delivering the first result, so the delivery must
        // tolerate a new request being added under it.
        http->post("http://x/", {}, "", [&](const HttpResult& r2) { got.push_back(r2.response); });
    });
    p.stepFrames(2);
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
}

TEST_F(HttpFakeTest, ReplacingTheTransportDropsRequestsUnderWay) {
    bool called = false;
    http->get("http://x/", [&](const HttpResult&) { called = true; });
    auto fresh = std::make_unique<FakeHttpTransport>();
    // Saved before the move, since fresh is null afterwards.
    auto* second = fresh.get();
    http->setTransport(std::move(fresh));
    fake = second;
    // If the old request had been carried over to the new transport, this reply would answer it
    // and set called.
    fake->queueReply("late");
    p.stepFrames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(http->requestsInFlight(), 0u);
}

TEST_F(HttpFakeTest, AtMostTenDownloadsRunAndTheRestWaitInOrder) {
    for (int i = 0; i < 12; ++i) {
        FakeHttpTransport::Reply r;
        // The body carries the index, so a file's content later tells which reply its download
        // took.
        r.body = "file" + std::to_string(i);
        r.delayFrames = 2;
        fake->queue(r);
    }
    std::vector<std::string> began, ended;
    for (int i = 0; i < 12; ++i) {
        const std::string url = "http://files/" + std::to_string(i);
        http->download(url, "f" + std::to_string(i), [&](const DownloadEvent& e) {
            if (e.phase == DownloadPhase::Began) began.push_back(e.url);
            if (e.phase == DownloadPhase::Ended) ended.push_back(e.url);
        });
    }
    EXPECT_EQ(fake->sent().size(), 0u) << "downloads start in the frame loop";
    p.stepFrame();
    EXPECT_EQ(http->downloadsRunning(), 10u);
    EXPECT_EQ(http->downloadsQueued(), 2u);
    EXPECT_EQ(began.size(), 10u);
    // Ten start in the order they were asked for, indexes 0 to 9, so the last one sent is number
    // 9.
    EXPECT_EQ(fake->sent().back().url, "http://files/9");

    p.stepFrames(2);  // the first ten end; their slots go to the last two at once
    EXPECT_EQ(ended.size(), 10u);
    EXPECT_EQ(http->downloadsRunning(), 2u);
    EXPECT_EQ(http->downloadsQueued(), 0u);
    EXPECT_EQ(began.back(), "http://files/11");
    p.stepFrames(3);
    EXPECT_EQ(ended.size(), 12u);
    // The last download got the last reply, which shows that the queue kept its order to the end.
    EXPECT_EQ(p.files().read("f11", BaseDir::Documents), "file11");
}

TEST_F(HttpFakeTest, DownloadProgressArrivesPerChunk) {
    FakeHttpTransport::Reply r;
    r.body = std::string(1000, 'x');
    // 1000 bytes in 4 chunks is 250 per chunk. The reported count is a running total, so the
    // events read 250, 500, 750, 1000.
    r.chunks = 4;
    fake->queue(r);
    std::vector<DownloadEvent> events;
    http->download("http://files/big", "big.bin",
                   [&](const DownloadEvent& e) { events.push_back(e); });
    p.stepFrames(5);
    std::vector<long long> received;
    for (const auto& e : events)
        if (e.phase == DownloadPhase::Progress) {
            EXPECT_EQ(e.bytesExpected, 1000);
            received.push_back(e.bytesReceived);
        }
    EXPECT_EQ(received, (std::vector<long long>{250, 500, 750, 1000}));
    ASSERT_EQ(events.back().phase, DownloadPhase::Ended);
    EXPECT_TRUE(events.back().fileWritten);
}

TEST_F(HttpFakeTest, ErrorPagesAreNotStoredAsTheFile) {
    ASSERT_TRUE(p.files().write("a.png", "good", BaseDir::Documents));
    // A 403 is still an answer, so isError stays false; fileWritten is what tells the caller that
    // nothing was stored and the earlier file remains.
    fake->queueReply("<html>expired token</html>", 403);
    std::optional<DownloadEvent> end;
    http->download("http://files/a.png", "a.png", [&](const DownloadEvent& e) {
        if (e.phase == DownloadPhase::Ended) end = e;
    });
    p.stepFrames(2);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->isError);
    EXPECT_EQ(end->status, 403);
    EXPECT_FALSE(end->fileWritten);
    EXPECT_EQ(p.files().read("a.png", BaseDir::Documents), "good");
}

TEST_F(HttpFakeTest, UnsafeDestinationsAreRefused) {
    // In turn: a climb out of the root, an absolute path, a climb hidden behind a folder (a/.. is
    // the root, the next .. leaves it), no name, and a folder without a file name.
    for (const std::string path : {"../outside", "/etc/x", "a/../../b", "", "folder/"}) {
        SCOPED_TRACE(path);
        std::vector<DownloadEvent> events;
        http->download("http://files/x", path,
                       [&](const DownloadEvent& e) { events.push_back(e); });
        EXPECT_TRUE(events.empty());
        // A refusal also waits for a frame, then arrives as a single Ended event with no Began
        // before it.
        p.stepFrame();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].phase, DownloadPhase::Ended);
        EXPECT_TRUE(events[0].isError);
        EXPECT_EQ(events[0].url, "http://files/x");
    }
    // Checked after all five paths: the refusal happens before the transport is asked for
    // anything.
    EXPECT_TRUE(fake->sent().empty());
}

}  // namespace
}  // namespace platform
