/*
 * Starts programs directly with posix_spawnp, follows them by process id and ends them by process
 * group, and offers port and PATH checks for tests that need a real peer. The constructor records
 * the process id, and wait and stop clear it once the program has been reaped, so later calls
 * return at once. A test typically picks a free port, starts the program on it and waits until the
 * port accepts connections.
 */
#include "tests/support/child_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace cruscotto::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& outputFile,
                           const std::string& errorFile) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> av;
    // av points into the strings of argv, so argv must not change again before the spawn. The same
    // holds for ev and envs.
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    // The given variables win over the inherited ones of the same name (getenv takes the first).
    auto named = [](const std::string& entry, const std::string& other) {
        const size_t eq = entry.find('=');
        return eq != std::string::npos && other.compare(0, eq + 1, entry, 0, eq + 1) == 0;
    };
    std::vector<std::string> envs(env.begin(), env.end());
    for (char** e = environ; *e; ++e) {
        const std::string inherited = *e;
        bool overridden = false;
        for (const std::string& given : env) overridden = overridden || named(given, inherited);
        if (!overridden) envs.push_back(inherited);
    }
    std::vector<char*> ev;
    for (auto& e : envs) ev.push_back(e.data());
    ev.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outputFile.empty() ? "/dev/null" : outputFile;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string err = errorFile.empty() ? "/dev/null" : errorFile;
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that stopping it reaches what it started (gpsfake's gpsd).
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Zero makes the child's own process id the group id, which is why kill can address the group
    // as -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    // On failure pid_ stays -1 and started() reports false; nothing is thrown.
    if (posix_spawnp(&pid, program.c_str(), &actions, &attr, av.data(), ev.data()) == 0) pid_ = pid;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // -1 can only mean time-out here, since a real status is never negative.
    if (wait(1.0) == -1) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Anything left of the group (a gpsd that outlived gpsfake) goes too.
    kill(-pid_, SIGKILL);
    pid_ = -1;
}

int ChildProcess::wait(double seconds) {
    // Repeated calls give the stored status, or -1 if the program never started.
    if (pid_ <= 0) return status_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // An exit code is passed on as it is; death by a signal gives 128 plus its number, so
            // SIGTERM (15) reads as 143.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            kill(-pid_, SIGKILL);
            pid_ = -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Tries each PATH directory in turn and skips empty parts: "/a::/b" checks /a and /b. With PATH
// unset, two usual directories are searched.
bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    while (from <= p.size()) {
        size_t colon = p.find(':', from);
        std::string dir =
            p.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return false;
}

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then tells which one it took. The result is 0 if
    // bind fails.
    a.sin_port = 0;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
}

bool waitForPort(int port, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Each try needs a new socket, as one whose connect failed cannot be relied on for
        // another. The peer sees the successful try as a connection that closes at once.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace cruscotto::testing
