#include "app/renderer_threads.hpp"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace cruscotto {

int rendererThreadsFor(int cores) {
    // On one core a thread of its own only adds the switches to it: the frame is drawn inline.
    if (cores <= 1) return 0;
    return std::clamp(cores / 4, 2, 4);
}

std::string chooseRendererThreads() {
    if (const char* told = std::getenv("LP_NUM_THREADS"))
        return std::string("renderer threads: LP_NUM_THREADS=") + told + " as set";
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    const std::string threads = std::to_string(rendererThreadsFor(cores));
    setenv("LP_NUM_THREADS", threads.c_str(), 0);
    return "renderer threads: LP_NUM_THREADS=" + threads + " for " + std::to_string(cores) +
           " cores";
}

}  // namespace cruscotto
