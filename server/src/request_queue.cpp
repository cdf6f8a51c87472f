/*
 * Runs jobs on a fixed set of threads, where jobs that share a key take turns. A submitted job
 * enters queue_, or waits in busy_ when its key is held; a worker takes it, runs it or answers it
 * as late, and release then moves the next job of that key to queue_. A watcher thread picks
 * overdue jobs out of both places. One mutex guards this shared state, and it is let go before a
 * job's callbacks are called.
 */
#include "request_queue.h"

#include <algorithm>
#include <optional>

namespace tableserver {

namespace {

// How often the watcher looks for late jobs.
constexpr std::chrono::milliseconds kSweepEvery{50};

}  // namespace

RequestQueue::RequestQueue(size_t workers, std::chrono::milliseconds deadline)
    : deadline_(deadline) {
    if (workers == 0) workers = 1;
    for (size_t i = 0; i < workers; ++i) workers_.push_back(std::make_unique<Worker>());
    for (auto& w : workers_) w->thread = std::thread([this, raw = w.get()] { work(*raw); });
    watcher_ = std::thread([this] { watch(); });
}

RequestQueue::~RequestQueue() {
    stop();
}

void RequestQueue::submit(Job job) {
    {
        std::unique_lock lock(mutex_);
        if (!stopping_) {
            if (!job.key.empty()) {
                auto it = busy_.find(job.key);
                if (it != busy_.end()) {
                    it->second.push_back(std::move(job));
                    return;
                }
                // The entry itself marks the key as held, even with nothing waiting. It copies the
                // key, so it has to come before the job is moved away.
                busy_.emplace(job.key, std::deque<Job>{});
            }
            queue_.push_back(std::move(job));
            Worker* w = takeIdle();
            lock.unlock();
            if (w) w->wake.notify_one();
            return;
        }
    }
    if (job.late) job.late();
}

void RequestQueue::takeLate(Clock::time_point now, std::vector<Job>& holding,
                            std::vector<Job>& waiting) {
    auto sweep = [&](std::deque<Job>& jobs, std::vector<Job>& into) {
        // The whole deque is scanned: release appends jobs that may be older than those ahead of
        // them.
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (now - it->arrived > deadline_) {
                into.push_back(std::move(*it));
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
    };
    // A job in the queue holds its key; one behind a busy key does not.
    sweep(queue_, holding);
    for (auto& [key, behind] : busy_) sweep(behind, waiting);
}

void RequestQueue::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        stopped_.wait_for(lock, kSweepEvery);
        std::vector<Job> holding, waiting;
        takeLate(Clock::now(), holding, waiting);
        if (holding.empty() && waiting.empty()) continue;
        // The mutex has to be free here, because release locks it again.
        lock.unlock();
        // These jobs never held their key; releasing it for them would let another job of that key
        // run beside the current one.
        for (auto& j : waiting) {
            if (j.late) j.late();
        }
        for (auto& j : holding) {
            if (j.late) j.late();
            release(j.key);
        }
        lock.lock();
    }
}

void RequestQueue::release(const std::string& key) {
    if (key.empty()) return;
    std::unique_lock lock(mutex_);
    auto it = busy_.find(key);
    if (it == busy_.end()) return;
    if (it->second.empty()) {
        busy_.erase(it);
        return;
    }
    // The entry in busy_ stays, so the key passes straight to this job and a new submit still
    // lines up behind it.
    queue_.push_back(std::move(it->second.front()));
    it->second.pop_front();
    Worker* w = takeIdle();
    lock.unlock();
    if (w) w->wake.notify_one();
}

RequestQueue::Worker* RequestQueue::takeIdle() {
    if (idle_.empty()) return nullptr;
    Worker* w = idle_.back();
    idle_.pop_back();
    w->woken = true;
    return w;
}

void RequestQueue::work(Worker& me) {
    for (;;) {
        std::optional<Job> job;
        bool stopped = false;
        {
            std::unique_lock lock(mutex_);
            while (queue_.empty() && !stopping_) {
                me.woken = false;
                idle_.push_back(&me);
                // The flag tells a hand-over from a spurious wake-up. takeIdle has already taken a
                // woken worker off the idle list, so it may add itself again if another worker got
                // the job first.
                me.wake.wait(lock, [&] { return me.woken || stopping_; });
                if (!me.woken) {
                    // Stopping: no longer idle.
                    idle_.erase(std::remove(idle_.begin(), idle_.end(), &me), idle_.end());
                }
            }
            stopped = stopping_;
            // Once stopping, workers still empty the queue before they leave, answering each job
            // as late.
            if (queue_.empty()) return;
            job.emplace(std::move(queue_.front()));
            queue_.pop_front();
        }
        // With a deadline of 3000 ms, a job that arrived at 0 and is taken at 2000 runs with 1000
        // ms left; taken at 3001, it is answered as late.
        const auto due = job->arrived + deadline_;
        if (stopped || Clock::now() > due) {
            if (job->late) job->late();
        } else {
            job->run(due);
        }
        release(job->key);
    }
}

void RequestQueue::stop() {
    std::vector<Job> left;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
        // Jobs behind a key are taken out here, so that release finds none to queue; those already
        // in queue_ are left to the workers.
        for (auto& [key, waiting] : busy_) {
            for (auto& j : waiting) left.push_back(std::move(j));
            waiting.clear();
        }
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& w : workers_) w->wake.notify_all();
    }
    stopped_.notify_all();
    for (auto& j : left) {
        if (j.late) j.late();
    }
    for (auto& w : workers_) {
        if (w->thread.joinable()) w->thread.join();
    }
    workers_.clear();
    if (watcher_.joinable()) watcher_.join();
}

}  // namespace tableserver
