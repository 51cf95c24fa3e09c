#pragma once
// What the window benchmarks share. Their figures are taken where a user's window lives: X
// (Xvfb, through tools/bench.sh) with SDL's x11 driver, never SDL's offscreen driver, which
// cannot show part of a frame. Programs are started as processes (the dashboard as a user starts
// it, the floors beside it) and measured from outside: CPU over every thread, resident memory.
// Each figure goes with the machine's load when it was taken.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.hpp"

namespace cruscotto::bench {

// Whether the window figures can be taken here; if not, the benchmark is skipped saying why.
inline bool underX(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (display && *display && (!driver || std::string(driver) == "x11")) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }
    state.SkipWithError("needs X with SDL_VIDEODRIVER=x11: run it through tools/bench.sh");
    return false;
}

inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The value LP_NUM_THREADS had when this process started, before a dashboard made in it chose
// one: what a program started "as a user starts it" inherits.
inline const std::string& startingLpThreads() {
    static const std::string told = [] {
        const char* v = std::getenv("LP_NUM_THREADS");
        return std::string(v ? v : "");
    }();
    return told;
}
// Taken before main() runs.
[[maybe_unused]] inline const std::string& startingLpThreadsSeen = startingLpThreads();

// A program started with an argument list and this process's environment, with the given
// NAME=VALUE entries winning and the named variables left out; output to the file given (or
// nowhere), errors nowhere. Ended (SIGTERM, then SIGKILL) when it goes.
class Spawned {
public:
    Spawned(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::vector<std::string>& unset = {},
            const std::string& output = "") {
        std::vector<std::string> argv{program}, envs(env);
        argv.insert(argv.end(), args.begin(), args.end());
        auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
        for (char** e = environ; *e; ++e) {
            const std::string inherited = *e, name = nameOf(inherited);
            const bool given = std::any_of(env.begin(), env.end(),
                                           [&](const std::string& g) { return nameOf(g) == name; });
            const bool left = std::any_of(unset.begin(), unset.end(),
                                          [&](const std::string& u) { return u + "=" == name; });
            if (!given && !left) envs.push_back(inherited);
        }
        std::vector<char*> av, ev;
        for (auto& a : argv) av.push_back(a.data());
        av.push_back(nullptr);
        for (auto& e : envs) ev.push_back(e.data());
        ev.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = output.empty() ? "/dev/null" : output;
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, av.data(), ev.data()) == 0)
            pid_ = pid;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Spawned() { stop(); }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        return true;
    }
    // Waits at most seconds for it to end by itself; its exit status, or -1.
    int wait(double seconds) {
        const double until = steadySeconds() + seconds;
        while (running() && steadySeconds() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return running() ? -1 : status_;
    }
    void stop() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        if (wait(2) == -1 && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // CPU seconds of every thread it has run, user and system.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the command name, which may hold blanks, closed by the last ")".
        std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 2)));
        std::string f;
        double ticks = 0;
        for (int i = 3; fields >> f && i <= 15; ++i)
            if (i >= 14) ticks += std::atof(f.c_str());
        return ticks / double(sysconf(_SC_CLK_TCK));
    }
    int pid() const { return pid_; }
    // The most resident memory it held, as the kernel counted it; known once it has ended.
    double peakBytes() const { return double(usage_.ru_maxrss) * 1024; }
    double residentBytes() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024;
        return 0;
    }
    // Its CPU over seconds from now, as a share of one core (100 = one core busy).
    double cpuPercentOver(double seconds) {
        const double c0 = cpuSeconds(), t0 = steadySeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        if (!running()) return -1;
        return (cpuSeconds() - c0) / (steadySeconds() - t0) * 100;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    struct rusage usage_ {};
};

// The cores this process may run on (taskset limits them).
inline int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// How many rasteriser threads llvmpipe runs in a process ("llvmpipe-N"): the count it was
// given, or took by default; 0 when it runs none (or another driver draws).
inline int llvmpipeThreads(const std::string& pid = "self") {
    int n = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        n += name.rfind("llvmpipe-", 0) == 0;
    }
    return n;
}

// Lines for the offline config's tables, and tables of its own.
struct ConfigExtra {
    std::string paths, map, tables;
};

// A config that keeps every service on this machine, on a port where nobody listens, and the
// position fixed.
inline std::string writeOfflineConfig(const std::string& dir, const std::string& dataDir,
                                      const ConfigExtra& extra = {}) {
    const std::string path = dir + "/config.toml";
    std::ofstream(path) << "[paths]\ndata = \"" << dataDir << "\"\n"
                        << extra.paths
                        << "[location]\nsource = \"fixed\"\nfixed_latitude = 42.5\n"
                           "fixed_longitude = 12.5\n[map]\nservice_url = "
                           "\"http://127.0.0.1:9/wms\"\n"
                        << extra.map
                        << "[weather]\nip_echo_url = "
                           "\"http://127.0.0.1:9\"\ngeolocation_url = \"http://127.0.0.1:9\"\n"
                           "service_url = \"http://127.0.0.1:9\"\nicon_url = "
                           "\"http://127.0.0.1:9\"\n"
                        << extra.tables;
    return path;
}

}  // namespace cruscotto::bench
