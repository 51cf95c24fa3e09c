#pragma once
// A D-Bus message bus of a test's own (dbus-daemon with the session configuration, listening on
// a socket in a folder of its own), for real players and services to meet on; and the media
// peers the tests start on it.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace cruscotto::testing {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool up() const { return up_; }
    const std::string& address() const { return address_; }
    // The variable a peer started on this bus needs.
    std::string sessionVariable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_, address_;
    std::unique_ptr<ChildProcess> daemon_;
    bool up_ = false;
};

// Half a minute of a quiet tone as 8 kHz mono WAV, with the artist and title in its INFO tags.
void writeTaggedWav(const std::string& path, const std::string& artist, const std::string& title,
                    int seconds = 30);

// mpv with the MPRIS plugin playing file to the null audio output, on the bus, from the start
// or startSeconds into it.
std::unique_ptr<ChildProcess> startMpv(const PrivateBus& bus, const std::string& file,
                                       int startSeconds = 0);
bool haveMpvMpris();

// The test players of tests/platform/dbus/media_peers.py, started with the system's Python
// (whose D-Bus binding Debian packages).
std::unique_ptr<ChildProcess> startMediaPeer(const PrivateBus& bus,
                                             const std::vector<std::string>& args,
                                             const std::string& outputFile);
// How many lines of text are exactly line.
int countLines(const std::string& text, const std::string& line);

// Waits at most seconds until ready() holds, checking every 20 ms; whether it did.
template <class Ready>
bool waitUntil(double seconds, Ready ready);

}  // namespace cruscotto::testing

#include <chrono>
#include <thread>

template <class Ready>
bool cruscotto::testing::waitUntil(double seconds, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
