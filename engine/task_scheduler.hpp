#pragma once
// The engine's list of suspended stepped tasks and what each waits for.
#include <vector>

#include "engine/task.hpp"

namespace cruscotto {

class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    void waitFrame(TaskHandle h, long frame);
    void waitUntil(TaskHandle h, long frame, double time);
    void waitRequest(TaskHandle h, long frame, std::shared_ptr<const Pending> request);

    // Resumes, in the order they began waiting, the tasks whose wait is over at this frame.
    // Tasks that begin waiting meanwhile wait for a later frame.
    void resumeDue(long frame, double time);

    size_t pending() const { return waiting_.size(); }

private:
    struct Waiting {
        TaskHandle handle;
        long frame;
        double until;
        std::shared_ptr<const Pending> request;
    };
    std::vector<Waiting> waiting_;
    std::vector<Waiting> due_;
};

}  // namespace cruscotto
