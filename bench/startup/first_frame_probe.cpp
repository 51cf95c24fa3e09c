// Loaded into a windowed program with LD_PRELOAD by the start-up benchmark, so that the program
// and its floor are timed the same way: the time from CRUSCOTTO_PROBE_T0 (the steady clock's
// seconds when the benchmark started the process) to the return of the first SDL_GL_SwapWindow,
// with the resident memory then (all of it, and the program's own part), go to the file
// CRUSCOTTO_PROBE_OUT; then the process ends.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

struct SDL_Window;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of /proc/self/status in bytes: "VmRSS", or its parts "RssAnon" (the program's own
// memory) and "RssFile" (pages of the libraries and files it maps).
double statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) * 1024;
    return 0;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    const double t = now();
    const char* start = std::getenv("CRUSCOTTO_PROBE_T0");
    const char* path = std::getenv("CRUSCOTTO_PROBE_OUT");
    if (FILE* out = path ? std::fopen(path, "w") : nullptr) {
        std::fprintf(out, "%.6f %.0f %.0f\n", t - (start ? std::atof(start) : t),
                     statusBytes("VmRSS"), statusBytes("RssAnon"));
        std::fclose(out);
    }
    _exit(0);
}
