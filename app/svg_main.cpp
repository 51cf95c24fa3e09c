// cruscotto-svg WIDTH HEIGHT: the SVG on standard input drawn to fill WIDTH x HEIGHT, its straight
// RGBA pixels (rows top to bottom) on standard output; on failure a reason on standard error and
// status 1. The dashboard runs it for each SVG picture (platform/xdg/svg_program), so that what
// librsvg needs, and whatever a picture does to it, stays out of the dashboard.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/xdg/svg_library.hpp"
#include "platform/xdg/svg_program.hpp"

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

bool writeAll(const std::uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(1, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using cruscotto::SvgProgram;
    if (argc != 3) return fail("usage: cruscotto-svg WIDTH HEIGHT < picture.svg");
    char* end = nullptr;
    const long width = std::strtol(argv[1], &end, 10);
    const bool widthOk = *end == 0;
    const long height = std::strtol(argv[2], &end, 10);
    if (!widthOk || *end != 0 || width < 1 || height < 1 || width > SvgProgram::maxSide ||
        height > SvgProgram::maxSide)
        return fail("a size of 1 to " + std::to_string(SvgProgram::maxSide) + " pixels a side");
    // A picture that loops or swells ends here, whoever waits for it.
    const rlim_t seconds = rlim_t(SvgProgram::timeLimit.count() / 1000);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    std::vector<std::uint8_t> svg;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("the picture could not be read");
        if (n == 0) break;
        svg.insert(svg.end(), buffer, buffer + n);
        if ((long long)svg.size() > SvgProgram::maxSvgBytes)
            return fail("the picture is too large");
    }
    std::string error;
    const cruscotto::SvgLibrary* library = cruscotto::SvgLibrary::get(error);
    if (!library) return fail(error);
    auto image = library->draw(svg, int(width), int(height), error);
    if (!image) return fail(error);
    const bool written = writeAll(image->rgba.data(), image->rgba.size());
    // Nothing to tear down: the libraries' caches (fontconfig's) go with the process, which ends
    // here without their exit handlers.
    std::fflush(stderr);
    ::_exit(written ? 0 : 1);
}
