/*
 * Gives tests a private session bus and real programs to put on it. PrivateBus starts the daemon
 * in a temporary folder; startMpv and startMediaPeer pass its address to their child processes
 * through the environment, so those meet on this bus and not on the user's. writeTaggedWav makes a
 * file for a player to play.
 */
#include "tests/support/private_bus.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.hpp"

namespace cruscotto::testing {

namespace fs = std::filesystem;

PrivateBus::PrivateBus() {
    folder_ = makeTempDir("cruscotto-bus");
    const std::string socket = folder_ + "/bus";
    address_ = "unix:path=" + socket;
    daemon_ = std::make_unique<ChildProcess>(
        "dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--address=" + address_},
        std::vector<std::string>{}, "", folder_ + "/daemon.log");
    // The daemon creates the socket file when it begins to listen, so the file's appearance is the
    // sign that clients can connect.
    up_ = daemon_->started() && waitUntil(10, [&] { return fs::exists(socket); });
}

PrivateBus::~PrivateBus() {
    // The daemon goes before the folder that holds its socket and log. The error code keeps a
    // failed removal from throwing out of the destructor.
    daemon_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void writeTaggedWav(const std::string& path, const std::string& artist, const std::string& title,
                    int seconds) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    auto chunk = [&](const std::string& tag, std::string data) {
        const std::uint32_t size = std::uint32_t(data.size());
        // RIFF chunks start on even offsets, but the size excludes the padding: a title of "Song"
        // with its zero byte is stored as size 5 followed by six bytes.
        if (data.size() % 2) data += '\0';
        return tag + u32(size) + data;
    };
    const std::uint32_t rate = 8000;
    std::string pcm;
    // A square wave that flips every 10 samples: a period of 20 at 8000 Hz is 400 Hz.
    for (std::uint32_t i = 0; i < rate * std::uint32_t(seconds); ++i)
        pcm += u16(std::uint16_t(std::int16_t((i / 10 % 2) ? 600 : -600)));
    // PCM, one channel, the sample rate, 16000 bytes a second, 2 bytes a frame, 16 bits a sample.
    const std::string format = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    const std::string info = "INFO" + chunk("INAM", title + '\0') + chunk("IART", artist + '\0');
    const std::string body =
        "WAVE" + chunk("fmt ", format) + chunk("LIST", info) + chunk("data", pcm);
    std::ofstream(path, std::ios::binary) << "RIFF" << u32(std::uint32_t(body.size())) << body;
}

bool haveMpvMpris() {
    return haveProgram("mpv") && haveProgram("dbus-daemon") &&
           fs::exists("/etc/mpv/scripts/mpris.so");
}

std::unique_ptr<ChildProcess> startMpv(const PrivateBus& bus, const std::string& file,
                                       int startSeconds) {
    return std::make_unique<ChildProcess>(
        "mpv",
        std::vector<std::string>{"--no-config", "--script=/etc/mpv/scripts/mpris.so", "--ao=null",
                                 "--no-video", "--really-quiet", "--no-terminal",
                                 "--start=" + std::to_string(startSeconds), file},
        std::vector<std::string>{bus.sessionVariable()});
}

std::unique_ptr<ChildProcess> startMediaPeer(const PrivateBus& bus,
                                             const std::vector<std::string>& args,
                                             const std::string& outputFile) {
    std::vector<std::string> all{std::string(CRUSCOTTO_SOURCE_DIR) +
                                 "/tests/platform/dbus/media_peers.py"};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(
        "/usr/bin/python3", all, std::vector<std::string>{bus.sessionVariable()}, outputFile);
}

int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    std::istringstream in(text);
    // A last line without a newline is counted too.
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

}  // namespace cruscotto::testing
