/*
 * Connects the waits of stepped tasks to the scheduler. Each await_suspend reaches the engine
 * through the promise's owner and files the handle with the current frame number; resumeDue later
 * takes out the waits that are over and resumes them.
 */
#include "engine/task.hpp"

#include <exception>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/task_scheduler.hpp"

namespace cruscotto {

void Task::promise_type::unhandled_exception() noexcept {
    std::string what;
    try {
        // Rethrows the exception being handled just to learn its type; this works only while one
        // is in flight.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    owner->engine().reportFailure(owner, &owner->object(), "task step", what);
}

void NextFrame::await_suspend(TaskHandle h) const {
    Engine& e = h.promise().owner->engine();
    e.tasks().waitFrame(h, e.frameCount());
}

void WaitSeconds::await_suspend(TaskHandle h) const {
    Engine& e = h.promise().owner->engine();
    e.tasks().waitUntil(h, e.frameCount(), e.preciseTime() + double(duration));
}

void UntilDone::await_suspend(TaskHandle h) const {
    Engine& e = h.promise().owner->engine();
    e.tasks().waitRequest(h, e.frameCount(), request);
}

TaskScheduler::~TaskScheduler() {
    // No Task object holds the coroutine, so tasks still suspended must be freed here.
    for (auto& w : waiting_) w.handle.destroy();
}

void TaskScheduler::waitFrame(TaskHandle h, long frame) {
    waiting_.push_back({h, frame, 0, nullptr});
}

void TaskScheduler::waitUntil(TaskHandle h, long frame, double time) {
    waiting_.push_back({h, frame, time, nullptr});
}

void TaskScheduler::waitRequest(TaskHandle h, long frame, std::shared_ptr<const Pending> request) {
    waiting_.push_back({h, frame, 0, std::move(request)});
}

void TaskScheduler::resumeDue(long frame, double time) {
    due_.clear();
    std::erase_if(waiting_, [&](const Waiting& w) {
        // A wait filed in frame 10 is first ready in frame 11, even with a duration of 0. When a
        // request is set, until is ignored.
        bool ready = w.frame < frame && (w.request ? w.request->done : time >= w.until);
        if (ready) due_.push_back(w);
        return ready;
    });
    // Resuming may add new waits to waiting_; they are for a later frame by construction.
    auto due = std::move(due_);
    for (auto& w : due) w.handle.resume();
    // Hands the buffer back for reuse; its old handles are never resumed again, as the next call
    // clears them first.
    due_ = std::move(due);
}

}  // namespace cruscotto
