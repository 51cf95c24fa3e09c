#pragma once
// Paces a frame loop at a refresh rate: after each frame, the time to sleep until the next
// frame's deadline, so the loop runs at most at that rate whether or not the driver's swap waits
// for the display (a software renderer's never does). A frame that overran starts the count
// anew rather than being made up for by a burst.
#include <chrono>

namespace cruscotto {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 or less (unknown) is taken as 60 Hz; the first frame begins at start.
    explicit FramePacer(double hertz, Clock::time_point start = Clock::now());
    Clock::duration period() const { return period_; }
    // Called once a frame ends, at `now`: how long to wait before the next one begins.
    Clock::duration wait(Clock::time_point now);

private:
    Clock::duration period_;
    Clock::time_point deadline_;
};

}  // namespace cruscotto
