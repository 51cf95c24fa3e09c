/*
 * Starts Xvfb and waits for it to announce its display number through a file, polling every 20 ms;
 * display_ stays empty if the process doesn't start or the time runs out.
 */
#include "tests/support/xvfb_server.hpp"

#include <chrono>
#include <thread>

#include "tests/support/png_writer.hpp"

namespace cruscotto::testing {

XvfbServer::XvfbServer(int width, int height) {
    // Xvfb writes the display number it took once it takes clients.
    const std::string numberFile = dir_.file("display");
    server_ = std::make_unique<ChildProcess>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{}, numberFile);
    if (!server_->started()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::string number; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        number = readText(numberFile);
        // The newline shows that the number is complete, since a read could catch it half written:
        // "99" keeps waiting, "99\n" gives ":99".
        if (number.find('\n') != std::string::npos) {
            display_ = ":" + number.substr(0, number.find('\n'));
            return;
        }
    }
}

}  // namespace cruscotto::testing
