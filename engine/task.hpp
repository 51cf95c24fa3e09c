#pragma once
// Stepped tasks: C++20 coroutines that are member functions of a component.
//
//   Task Foo::Blink() { light(); co_await seconds(0.5f); dark(); }
//
// Calling Blink() begins the task: its first step runs at once, inside the caller, up to the
// first co_await. The task belongs to the component it is a member of. Waits:
//   co_await nextFrame();          resumes in step 5 of the next frame (docs/engine.md)
//   co_await seconds(n);           resumes on the first later frame whose time has reached the
//                                  time of the wait plus n (0 = the next frame)
//   co_await untilDone(request);   resumes on the first later frame that finds the request (or
//                                  any other Pending: a cache read, a map picture) done
// A step that throws is logged by the engine, naming the component and its object, and ends
// the task; the caller of the first step is not affected.
#include <concepts>
#include <coroutine>
#include <memory>
#include <type_traits>

#include "platform/http_client.hpp"
#include "platform/pending.hpp"

namespace cruscotto {

class Component;

class Task {
public:
    struct promise_type {
        template <class C, class... A>
        requires std::derived_from<std::remove_cvref_t<C>, Component>
        explicit promise_type(C& self, A&&...) : owner(&self) {}

        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        Component* owner;
    };
};

using TaskHandle = std::coroutine_handle<Task::promise_type>;

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const;
    void await_resume() const noexcept {}
};

struct UntilDone {
    std::shared_ptr<const Pending> request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const;
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline WaitSeconds seconds(float duration) { return {duration}; }
inline UntilDone untilDone(std::shared_ptr<const Pending> request) { return {std::move(request)}; }

}  // namespace cruscotto
