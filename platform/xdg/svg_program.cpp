/*
 * Runs a separate program to draw one SVG, feeding and draining it in a single poll loop under one
 * deadline. The SVG leaves through a socket while pixels and error text come back through two
 * pipes. Once both pipes have closed or the time is up, the child is reaped, and its exit status
 * and the count of pixel bytes decide whether the image is returned. The program's path is the one
 * thing calls share, kept under a lock; the rest is local to a call.
 */
#include "platform/xdg/svg_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

extern char** environ;

namespace cruscotto {

namespace {

std::mutex pathLock;
// Hands out a reference, so callers hold pathLock for as long as they use it. Without the build's
// macro the path starts empty, which draw() reports as no program.
std::string& programPath() {
#ifdef CRUSCOTTO_SVG_PROGRAM
    static std::string path = CRUSCOTTO_SVG_PROGRAM;
#else
    static std::string path;
#endif
    return path;
}

// Closes its descriptor once: reset() leaves -1 behind, which the destructor skips and poll()
// ignores. It must not be copied, or both copies would close the same number.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The child's standard error, as one line of reason.
std::string reason(const std::string& said) {
    // Without a newline find() gives npos, and substr() then takes the whole text.
    std::string line = said.substr(0, said.find('\n'));
    if (line.empty()) return "SVG: the drawing program failed and gave no reason";
    return line.rfind("SVG: ", 0) == 0 ? line : "SVG: " + line;
}

}  // namespace

void SvgProgram::use(std::string path) {
    std::lock_guard lock(pathLock);
    programPath() = std::move(path);
}

std::string SvgProgram::path() {
    std::lock_guard lock(pathLock);
    return programPath();
}

std::optional<Image> SvgProgram::draw(std::span<const std::uint8_t> svg, int width, int height,
                                      std::string& error) {
    // path() gives a copy, so the lock is not held while the program draws.
    return draw(path(), svg, width, height, timeLimit, error);
}

std::optional<Image> SvgProgram::draw(const std::string& program, std::span<const std::uint8_t> svg,
                                      int width, int height, std::chrono::milliseconds limit,
                                      std::string& error) {
    if (program.empty()) {
        error = "SVG: no cruscotto-svg program to draw it";
        return std::nullopt;
    }
    // Checked before anything is opened. With both sides at most 1024, the pixels take at most
    // 1024 * 1024 * 4 bytes, 4 MiB.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide ||
        (long long)svg.size() > maxSvgBytes) {
        error = "SVG: larger than pictures are drawn";
        return std::nullopt;
    }
    // The SVG goes through a socket, so that a program that ends before reading it all gives
    // EPIPE rather than SIGPIPE.
    int in[2], out[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        error = std::string("SVG: no socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Each pair goes to its guards as soon as it exists, so the early returns further down close
    // it.
    Fd inOurs{in[0]}, inTheirs{in[1]};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("SVG: no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    Fd outOurs{out[0]}, outTheirs{out[1]};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("SVG: no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    Fd errOurs{err[0]}, errTheirs{err[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose close-on-exec and stay open in the child as 0, 1 and 2; the
    // originals close when the program starts.
    posix_spawn_file_actions_adddup2(&actions, inTheirs.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, outTheirs.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errTheirs.fd, 2);
    const std::string w = std::to_string(width), h = std::to_string(height);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(w.c_str()),
                    const_cast<char*>(h.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so the message below is made from that and not
    // from errno.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "SVG: " + program + " not run: " + std::strerror(spawned);
        return std::nullopt;
    }
    // The child's ends must be closed here. While this process held a writing end, its pipe would
    // never report end of file and the loop would run to the deadline.
    inTheirs.reset();
    outTheirs.reset();
    errTheirs.reset();
    // A blocking write of a large SVG could wait for a child that is itself waiting for its pixels
    // to be read. Non-blocking ends let the loop serve whichever side is ready.
    for (int fd : {inOurs.fd, outOurs.fd, errOurs.fd})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    const size_t expected = size_t(width) * size_t(height) * 4;
    Image image{width, height, std::vector<std::uint8_t>(expected)};
    size_t sent = 0, got = 0;
    bool tooMuch = false, late = false;
    std::string said;
    // With nothing to send the loop never polls the socket, so the end of the input is told here.
    if (svg.empty()) ::shutdown(inOurs.fd, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (outOurs.fd >= 0 || errOurs.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        // poll() skips negative descriptors and leaves their revents at 0, so a finished stream
        // drops out without further tests.
        pollfd fds[3] = {{sent < svg.size() ? inOurs.fd : -1, POLLOUT, 0},
                         {outOurs.fd, POLLIN, 0},
                         {errOurs.fd, POLLIN, 0}};
        // The cast cuts off part of a millisecond, so one is added: 7.9 ms left becomes a wait of
        // 8 and wakes past the deadline, not just short of it. After EINTR, revents still holds
        // the zeros set above.
        if (::poll(fds, 3, int(left.count()) + 1) < 0 && errno != EINTR) break;
        if (fds[0].revents) {
            const ssize_t n = ::send(inOurs.fd, svg.data() + sent, svg.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += size_t(n);
            // A program that stops reading has said why on its standard error.
            if (n < 0 && errno != EAGAIN && errno != EINTR) sent = svg.size();
            if (sent == svg.size()) ::shutdown(inOurs.fd, SHUT_WR);
        }
        if (fds[1].revents) {
            std::uint8_t spare[4096];
            // Once the image is full, further bytes go to the spare buffer and only set tooMuch.
            // For 2x2 pixels 16 bytes are expected: of 20 sent, 16 fill the image and 4 are found
            // to be extra.
            std::uint8_t* to = got < expected ? image.rgba.data() + got : spare;
            const size_t room = got < expected ? expected - got : sizeof spare;
            const ssize_t n = ::read(outOurs.fd, to, room);
            if (n > 0) {
                tooMuch |= got >= expected;
                got += got < expected ? size_t(n) : 0;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                outOurs.reset();
            }
        }
        if (fds[2].revents) {
            char buffer[512];
            const ssize_t n = ::read(errOurs.fd, buffer, sizeof buffer);
            // At most 2047 + 512 bytes are kept. The rest is still read and dropped, so that a
            // talkative child does not block on a full pipe.
            if (n > 0 && said.size() < 2048) said.append(buffer, size_t(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) errOurs.reset();
        }
    }
    if (late) ::kill(pid, SIGKILL);
    int status = 0;
    // Waited for after the time limit too, so that no zombie is left behind; the kill above comes
    // first to keep this wait short.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the signal, or a child killed here would be reported as having died of SIGKILL
    // by itself.
    if (late) {
        error = "SVG: not drawn within " + std::to_string(limit.count()) + " ms";
        return std::nullopt;
    }
    if (WIFSIGNALED(status)) {
        error = "SVG: the drawing program died of signal " + std::to_string(WTERMSIG(status));
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = reason(said);
        return std::nullopt;
    }
    // A clean exit is not enough: with too few bytes the rest of the image would still be the
    // zeros it was made with.
    if (got != expected || tooMuch) {
        error = "SVG: the drawing program gave " + std::string(tooMuch ? "more" : "fewer") +
                " pixels than asked";
        return std::nullopt;
    }
    return image;
}

}  // namespace cruscotto
