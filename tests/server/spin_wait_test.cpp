// The wait the HTTP loops and the database connections use in place of
// poll(): whatever it spins, it must answer as poll() does.
#include "spin_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tableserver::testing {
namespace {

using namespace std::chrono_literals;

// A descriptor that becomes readable on demand: tests poll fds[0] and write to fds[1]. The
// destructor closes both ends, so a thread that calls put() must be joined before the Pipe goes
// out of scope.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void put() const { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
};

TEST(SpinWaitTest, AnswersAsPollWhateverItSpins) {
    enum class Data { Before, Later, Never };
    struct Case {
        Data data;
        unsigned spin;
        int timeoutMs;
        int expected;
    };
    // A spin of 0 leaves the whole wait to the poll timeout. In the Later cases the byte comes
    // after about 5 ms, well inside the 5000 ms limit, so the answer must be 1 however long the
    // spin is. The last case has no time to wait at all and must give 0.
    const Case cases[] = {
        {Data::Before, 0, 1000, 1},  {Data::Before, 500, 1000, 1},   {Data::Later, 0, 5000, 1},
        {Data::Later, 500, 5000, 1}, {Data::Later, 100000, 5000, 1}, {Data::Never, 0, 20, 0},
        {Data::Never, 500, 20, 0},   {Data::Never, 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "data " << static_cast<int>(c.data) << " spin "
                                          << c.spin << " timeout " << c.timeoutMs);
        Pipe p;
        if (c.data == Data::Before) p.put();
        std::thread later;
        if (c.data == Data::Later) {
            later = std::thread([&p] {
                std::this_thread::sleep_for(5ms);
                p.put();
            });
        }
        pollfd fd{p.fds[0], POLLIN, 0};
        EXPECT_EQ(spinThenPoll(&fd, 1, c.spin, c.timeoutMs), c.expected);
        if (c.expected > 0) {
            EXPECT_TRUE(fd.revents & POLLIN);
        }
        // Destroying a joinable std::thread ends the process, and the thread still refers to p.
        if (later.joinable()) later.join();
    }
}

TEST(SpinWaitTest, ReportsWhichOfSeveralIsReady) {
    Pipe first, second;
    second.put();
    pollfd fds[2] = {{first.fds[0], POLLIN, 0}, {second.fds[0], POLLIN, 0}};
    EXPECT_EQ(spinThenPoll(fds, 2, 500, 1000), 1);
    EXPECT_FALSE(fds[0].revents & POLLIN);
    EXPECT_TRUE(fds[1].revents & POLLIN);
}

}  // namespace
}  // namespace tableserver::testing
