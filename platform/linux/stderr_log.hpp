#pragma once
// The debug log of the Linux runtime: one line per entry on standard error (or a stream a
// test gives), flushed at once so a crash loses nothing.
#include <iostream>
#include <ostream>

#include "platform/log.hpp"

namespace cruscotto {

class StderrLog final : public Log {
public:
    explicit StderrLog(std::ostream& out = std::cerr) : out_(out) {}
    void write(std::string_view line) override { out_ << line << std::endl; }

private:
    std::ostream& out_;
};

}  // namespace cruscotto
