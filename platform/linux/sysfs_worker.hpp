#pragma once
// The end of a thread that reads or writes sysfs attributes for the frame: a driver can hold
// such a call for as long as it likes, and quitting must not wait for it.
#include <mutex>
#include <thread>

namespace cruscotto::sysfs {

// Tells the thread to stop (shared.stopping, shared.wake) and joins it when it is idle; one that
// is busy in a call is let go, and keeps what it shares (shared is held by both).
template <typename Shared>
void stopWorker(std::thread& thread, Shared& shared) {
    if (!thread.joinable()) return;
    bool busy;
    {
        std::lock_guard lock(shared.mutex);
        shared.stopping = true;
        busy = shared.busy;
    }
    shared.wake.notify_all();
    if (busy)
        thread.detach();
    else
        thread.join();
}

}  // namespace cruscotto::sysfs
