#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tableserver {

// The database work of the requests, done by workers of its own so that the
// event threads never wait for the database. Requests that share a key (one
// sender's) run one at a time in the order they came; the others beside
// them. A request that has waited longer than the deadline before a worker
// takes it never runs: it is answered as late, by a watcher of its own when
// every worker waits for the database.
class RequestQueue {
  public:
    using Clock = std::chrono::steady_clock;

    struct Job {
        std::string key;  // "": runs beside any other
        Clock::time_point arrived = Clock::now();
        // Runs on a worker, within the deadline of the request.
        std::function<void(Clock::time_point deadline)> run;
        // Answers a request that never ran.
        std::function<void()> late;
    };

    RequestQueue(size_t workers, std::chrono::milliseconds deadline);
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Once stopped, a job is answered as late at once.
    void submit(Job job);
    // Waits for the jobs that run, answers the waiting ones as late.
    void stop();

    std::chrono::milliseconds deadline() const { return deadline_; }

  private:
    struct Worker {
        std::condition_variable wake;
        bool woken = false;
        std::thread thread;
    };
    void work(Worker& me);
    void watch();
    // The worker that went idle last (its database connection is the one
    // most likely still awake), marked woken; the caller wakes it once it has
    // let go of the lock. Called with the lock held.
    Worker* takeIdle();
    // Moves the late jobs out, those that hold their key apart; called with
    // the lock held.
    void takeLate(Clock::time_point now, std::vector<Job>& holding, std::vector<Job>& waiting);
    void release(const std::string& key);

    std::chrono::milliseconds deadline_;
    std::mutex mutex_;
    std::vector<Worker*> idle_;
    std::deque<Job> queue_;
    // Keys with a job running, and the jobs of each waiting for it.
    std::map<std::string, std::deque<Job>, std::less<>> busy_;
    bool stopping_ = false;
    std::condition_variable stopped_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::thread watcher_;
};

}  // namespace tableserver
