#pragma once
// Work done off the frame, one job at a time in the order posted, on a thread of its own
// (started with the first job) or, for a scripted run that must repeat exactly, at once inside
// post(). A job returns what the main thread then does with its result; collect(), called on
// the main thread once a frame, runs those. The owner keeps the queue as its last member, so the
// thread stops before anything a job uses goes.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cruscotto {

class JobQueue {
public:
    using Finish = std::function<void()>;
    using Job = std::function<Finish()>;

    explicit JobQueue(bool threaded) : threaded_(threaded) {}
    // Waits for the job under way; jobs still queued are dropped, their results never collected.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void post(Job job);
    // Main thread: runs the finishers of the jobs done since the last call, in order. What a
    // job threw comes back as a line each, for the owner to log.
    std::vector<std::string> collect();
    // Jobs posted and not yet collected.
    size_t pending() const { return posted_ - collected_; }
    // Tests and benchmarks: waits until every job posted so far has run (not collected).
    void waitRun();

private:
    void run();
    void finished(Finish finish, std::string failure);

    const bool threaded_;
    size_t posted_ = 0, collected_ = 0;  // main thread only
    std::mutex mutex_;
    std::condition_variable wake_, ran_;
    std::deque<Job> jobs_;
    std::vector<std::pair<Finish, std::string>> done_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cruscotto
