#pragma once
// The debug log: one line per call, exactly as the system words it.
#include <string_view>

namespace cruscotto {

class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

}  // namespace cruscotto
