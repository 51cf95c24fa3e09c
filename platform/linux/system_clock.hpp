#pragma once
// The local wall clock of the Linux runtime (localtime_r: the system's time zone and DST, with
// tm_gmtoff as the offset from UTC).
#include "platform/local_clock.hpp"

namespace cruscotto {

class SystemClock final : public LocalClock {
public:
    LocalTime now() override;
};

}  // namespace cruscotto
