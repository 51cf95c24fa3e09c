/*
 * Keeps one running deadline, so time spent on a frame shortens the wait after it.
 */
#include "platform/sdl/frame_pacer.hpp"

namespace cruscotto {

FramePacer::FramePacer(double hertz, Clock::time_point start)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / (hertz > 0 ? hertz : 60.0)))),
      deadline_(start) {}

FramePacer::Clock::duration FramePacer::wait(Clock::time_point now) {
    deadline_ += period_;
    if (now >= deadline_) {
        deadline_ = now;
        return Clock::duration::zero();
    }
    // At 50 Hz, 5 ms of work leaves 15 ms.
    return deadline_ - now;
}

}  // namespace cruscotto
