// The database workers' queue: one sender's requests one at a time and in
// order, others beside them, and a request that waited past its deadline
// answered as late without running, even while every worker is held up.
#include "request_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace tableserver::testing {
namespace {

using namespace std::chrono_literals;

RequestQueue::Job job(std::string key, std::function<void()> run, std::function<void()> late) {
    RequestQueue::Job j;
    j.key = std::move(key);
    j.run = [run = std::move(run)](RequestQueue::Clock::time_point) { run(); };
    j.late = std::move(late);
    return j;
}

TEST(RequestQueue, OneSendersRequestsRunInTurnOthersBeside) {
    RequestQueue queue(4, 10s);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> running{0}, mostAtOnce{0};
    std::promise<void> otherRan, lastRan;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    // The first of "a" waits until the other sender's request has run beside it.
    queue.submit(job(
        "a",
        [&] {
            const int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            released.wait();
            note("a1");
            --running;
        },
        nullptr));
    for (int i = 2; i <= 4; ++i) {
        queue.submit(job(
            "a",
            [&, i] {
                const int now = ++running;
                mostAtOnce = std::max(mostAtOnce.load(), now);
                note("a" + std::to_string(i));
                --running;
                if (i == 4) lastRan.set_value();
            },
            nullptr));
    }
    queue.submit(job(
        "b", [&] { otherRan.set_value(); }, nullptr));
    ASSERT_EQ(otherRan.get_future().wait_for(5s), std::future_status::ready);
    release.set_value();
    ASSERT_EQ(lastRan.get_future().wait_for(5s), std::future_status::ready);
    queue.stop();
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(RequestQueue, ARequestPastItsDeadlineIsAnsweredLateWhileTheWorkersWait) {
    RequestQueue queue(1, 100ms);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    queue.submit(job(
        "", [&] { released.wait(); }, nullptr));
    std::atomic<bool> ran{false};
    std::promise<void> late;
    queue.submit(job(
        "", [&] { ran = true; }, [&] { late.set_value(); }));
    // Behind a busy key too.
    std::promise<void> lateBehind;
    queue.submit(job(
        "k", [&] { released.wait(); }, nullptr));
    queue.submit(job(
        "k", [&] { ran = true; }, [&] { lateBehind.set_value(); }));
    EXPECT_EQ(late.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(lateBehind.get_future().wait_for(5s), std::future_status::ready);
    release.set_value();
    queue.stop();
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace tableserver::testing
