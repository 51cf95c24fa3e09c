#include "platform/linux/system_clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace cruscotto {
namespace {

// The process's time zone for the length of a test.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

// The offset is the system time zone's, and local time minus it is the instant itself.
TEST(SystemClock, KnowsItsOffsetFromUtc) {
    struct Zone {
        const char* tz;
        int offset;
    };
    // POSIX zones: the sign is west-positive, so "IST-05:30" is UTC+5:30.
    for (Zone z : {Zone{"IST-05:30", 19800}, Zone{"UTC0", 0}, Zone{"XST+08", -28800}}) {
        TimeZone zone(z.tz);
        SystemClock clock;
        const LocalTime now = clock.now();
        EXPECT_EQ(now.utcOffsetSeconds, z.offset) << z.tz;
        EXPECT_NEAR(double(utcSeconds(now)), double(std::time(nullptr)), 2) << z.tz;
    }
}

}  // namespace
}  // namespace cruscotto
