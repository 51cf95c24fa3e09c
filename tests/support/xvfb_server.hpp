#pragma once
// An X server of the test's own (Xvfb) with one screen of the given size and no window manager,
// on a display number it picks itself; ended with the test.
#include <memory>
#include <string>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto::testing {

class XvfbServer {
public:
    XvfbServer(int width, int height);
    // ":N" once the server takes clients; empty when it did not start within 30 s.
    const std::string& display() const { return display_; }

private:
    TempDir dir_{"cruscotto-xvfb"};
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

}  // namespace cruscotto::testing
