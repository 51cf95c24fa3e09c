#include "platform/sdl/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacerTest, ThePeriodFollowsTheRateAndSixtyHertzWhenUnknown) {
    const struct {
        double hertz;
        Clock::duration period;
    } cases[] = {{60, 16'666'666ns},
                 {0, 16'666'666ns},
                 {-1, 16'666'666ns},
                 {144, 6'944'444ns},
                 {30, 33'333'333ns}};
    for (const auto& c : cases) {
        auto p = FramePacer(c.hertz).period();
        EXPECT_NEAR(double((p - c.period).count()), 0, 2) << c.hertz;
    }
}

TEST(FramePacerTest, EachFrameWaitsForItsDeadline) {
    const Clock::time_point t0{};
    FramePacer pacer(50, t0);  // 20 ms
    // A frame that took 5 ms waits 15; the next, 12 ms, waits 8: deadlines stay 20 ms apart.
    EXPECT_EQ(pacer.wait(t0 + 5ms), 15ms);
    EXPECT_EQ(pacer.wait(t0 + 32ms), 8ms);
    EXPECT_EQ(pacer.wait(t0 + 40ms), 20ms);
}

TEST(FramePacerTest, AnOverrunIsNotMadeUpForByABurst) {
    const Clock::time_point t0{};
    FramePacer pacer(50, t0);
    EXPECT_EQ(pacer.wait(t0), 20ms);
    // 70 ms late: no wait now, and the next frame gets a whole period again.
    EXPECT_EQ(pacer.wait(t0 + 110ms), Clock::duration::zero());
    EXPECT_EQ(pacer.wait(t0 + 115ms), 15ms);
}

}  // namespace
}  // namespace cruscotto
