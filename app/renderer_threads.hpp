#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) draws with, chosen for the machine when
// the user has not said (LP_NUM_THREADS). Left to itself llvmpipe runs one a core and wakes every
// one of them for every frame shown, which costs the idle dashboard more than its drawing does;
// two or three draw a turning carousel at 60 frames a second (tools/bench.sh shows the figures).
// Only llvmpipe reads the variable, when the window's GL context is made.
#include <string>

namespace cruscotto {

// The count for a machine whose process may run on this many cores.
int rendererThreadsFor(int cores);

// Sets LP_NUM_THREADS for the cores this process may run on, unless it is set (the user's own
// setting wins); to be called before the window is made. What was done, for the log.
std::string chooseRendererThreads();

}  // namespace cruscotto
