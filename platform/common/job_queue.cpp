/*
 * Hands jobs from the posting thread to one worker and their finishers back again. post() fills
 * jobs_, run() takes from its front and puts each outcome in done_, and collect() empties done_.
 * The mutex guards both queues, running_ and stopping_, and is not held while a job or a finisher
 * runs.
 */
#include "platform/common/job_queue.hpp"

#include <exception>

namespace cruscotto {

JobQueue::~JobQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void JobQueue::post(Job job) {
    ++posted_;
    if (!threaded_) {
        std::string failure;
        Finish finish;
        try {
            finish = job();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        finished(std::move(finish), std::move(failure));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Counts queued jobs as well as the one under way, so waitRun() cannot return between two
        // jobs.
        ++running_;
    }
    wake_.notify_one();
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void JobQueue::finished(Finish finish, std::string failure) {
    std::lock_guard lock(mutex_);
    done_.emplace_back(std::move(finish), std::move(failure));
}

std::vector<std::string> JobQueue::collect() {
    std::vector<std::pair<Finish, std::string>> ready;
    {
        std::lock_guard lock(mutex_);
        // The swap lets finishers run unlocked, so one may call post(); what that adds to done_ is
        // left for the next collect().
        ready.swap(done_);
    }
    std::vector<std::string> failures;
    for (auto& [finish, failure] : ready) {
        ++collected_;
        if (!failure.empty()) failures.push_back(std::move(failure));
        if (finish) finish();
    }
    return failures;
}

void JobQueue::waitRun() {
    std::unique_lock lock(mutex_);
    ran_.wait(lock, [this] { return running_ == 0; });
}

void JobQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Finish finish;
        std::string failure;
        try {
            finish = job();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // Destroys what the job captured outside the lock, and before waitRun() can count the job
        // as run.
        job = nullptr;
        lock.lock();
        done_.emplace_back(std::move(finish), std::move(failure));
        --running_;
        ran_.notify_all();
    }
}

}  // namespace cruscotto
