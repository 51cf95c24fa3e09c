// The idle dashboard as a user starts it, in a real X window under Xvfb: with now playing in
// front of the widget gear showing a track that mpv plays on a private session bus, beside the
// same dashboard with an ornament in front and no player, its floor. Each runs as a process of
// its own, the two in turn, pair after pair; the figure is the CPU time of the whole process
// (llvmpipe's threads too) over the same seconds, as a ratio pair by pair, with the machine's
// load beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/temp_dir.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/private_bus.hpp"
#include "tests/support/xvfb_server.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

constexpr double settleSeconds = 4;
constexpr double measureSeconds = 8;
constexpr int pairs = 3;

// User and system time of a process and all its threads, in seconds.
double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) user = std::stod(field);
        if (i == 15) system = std::stod(field);
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A data folder whose settings put widget `widget` in front, and a config with every service on
// a port of this machine where nobody listens.
void prepare(const std::string& folder, int widget) {
    fs::create_directories(folder + "/data");
    std::ofstream settings(folder + "/data/settings.txt");
    for (int line = 1; line <= 100; ++line)
        settings << (line == 1 || line == 2 || line == 69 ? "0"
                     : line == 67                         ? std::to_string(widget)
                     : line == 68                         ? "45"
                                                          : "")
                 << "\n";
    std::ofstream(folder + "/config.toml") << "[window]\nwidth = 1280\nheight = 720\n"
                                           << "[paths]\ndata = \"" << folder << "/data\"\n"
                                           << R"([location]
source = "fixed"
fixed_latitude = 41.9
fixed_longitude = 12.5
[map]
service_url = "http://127.0.0.1:9/wms"
[weather]
ip_echo_url = "http://127.0.0.1:9"
geolocation_url = "http://127.0.0.1:9"
service_url = "http://127.0.0.1:9"
icon_url = "http://127.0.0.1:9"
)";
}

// The unique names on the bus: the program that watches it is one of them.
int clientsOn(const testing::PrivateBus& bus, const std::string& out) {
    ChildProcess list("dbus-send",
                      {"--bus=" + bus.address(), "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"},
                      {}, out);
    list.wait(10);
    std::ifstream in(out);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\":1.") != std::string::npos;
    return n - 1;  // less dbus-send itself
}

// The program's CPU over the measured seconds, as a share of one core; clients, the clients on
// its session bus once it is up.
double idleShare(const std::string& display, const std::string& folder,
                 const testing::PrivateBus& bus, int& clients) {
    const std::string busAddress = bus.address();
    ChildProcess program(CRUSCOTTO_PROGRAM,
                         {"--config", folder + "/config.toml", "--assets", CRUSCOTTO_ASSETS_DIR},
                         {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                          "LP_NUM_THREADS=2", "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder + "/no-system-bus",
                          "XDG_DATA_DIRS=" + folder, "XDG_DATA_HOME=" + folder});
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    clients = clientsOn(bus, folder + "/names.txt");
    const double c0 = cpuSeconds(program.pid());
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(measureSeconds));
    const double c1 = cpuSeconds(program.pid());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return (c1 - c0) / seconds;
}

void MediaWidgetIdle(benchmark::State& state) {
    if (!testing::haveMpvMpris() || !testing::haveProgram("Xvfb")) {
        state.SkipWithError("mpv, mpv-mpris, dbus-daemon or Xvfb missing");
        return;
    }
    testing::XvfbServer x(1280, 720);
    testing::PrivateBus playing, empty;
    TempDir dir("cruscotto-media-idle");
    testing::writeTaggedWav(dir.file("tone.wav"), "Test Band", "Tone Song", 600);
    auto mpv = testing::startMpv(playing, dir.file("tone.wav"));
    prepare(dir.file("with"), 0);
    prepare(dir.file("without"), 2);
    for (auto _ : state) {
        std::vector<double> with, without, ratios, loads;
        for (int i = 0; i < pairs; ++i) {
            loads.push_back(loadAverage());
            int withClients = 0, withoutClients = 0;
            with.push_back(idleShare(x.display(), dir.file("with"), playing, withClients));
            without.push_back(idleShare(x.display(), dir.file("without"), empty, withoutClients));
            // The program on both (GIO may keep a connection of its own beside the media
            // players'), and mpv on the one.
            if (withoutClients < 1 || withClients != withoutClients + 1) {
                state.SkipWithError("the program did not reach its bus");
                return;
            }
            ratios.push_back(with.back() / std::max(without.back(), 1e-6));
        }
        state.counters["with_pct"] = median(with) * 100;
        state.counters["without_pct"] = median(without) * 100;
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["load1"] = median(loads);
    }
}
BENCHMARK(MediaWidgetIdle)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace cruscotto
