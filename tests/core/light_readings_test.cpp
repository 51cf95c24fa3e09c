// The light's median over the latest readings: a dip or a flash of up to five readings in eleven
// leaves it where the light stands; a change that lasts moves it.
#include "core/light_readings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace cruscotto {
namespace {

struct Run {
    const char* name;
    std::vector<double> lux;  // one a second, oldest first
    double median;
};

class LightMedian : public ::testing::TestWithParam<Run> {};

TEST_P(LightMedian, OfTheLatestReadings) {
    LightReadings r;
    for (double lux : GetParam().lux) r.add(lux);
    EXPECT_DOUBLE_EQ(r.median(), GetParam().median);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LightMedian,
    ::testing::Values(Run{"One", {420}, 420}, Run{"TwoTakeTheirMean", {400, 600}, 500},
                      // A bridge's shadow of five seconds in the sun: the sun still.
                      Run{"FiveSecondDip", {900, 910, 905, 900, 895, 898, 3, 2, 4, 3, 2}, 895},
                      // Headlights for five seconds at night.
                      Run{"FiveSecondFlash", {2, 3, 2, 2, 3, 3, 800, 900, 850, 870, 880}, 3},
                      // Six seconds in a tunnel: it is dark now.
                      Run{"SixSecondsIsTheLight", {900, 910, 905, 900, 895, 3, 2, 4, 3, 2, 3}, 4},
                      // Only the last eleven count: the morning's sun is gone.
                      Run{"OldReadingsLeave",
                          {1000, 1000, 1000, 1000, 1000, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
                          5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LightReadings, EmptyUntilTheFirstReadingAndAfterAClear) {
    LightReadings r;
    EXPECT_TRUE(r.empty());
    r.add(12);
    r.add(14);
    EXPECT_EQ(r.size(), 2);
    r.clear();
    EXPECT_TRUE(r.empty());
    r.add(7);
    EXPECT_DOUBLE_EQ(r.median(), 7) << "nothing of before the clear";
}

}  // namespace
}  // namespace cruscotto
