#pragma once
// SDL's video on its offscreen driver, for the tests that open real windows with GL.
#include <SDL.h>

#include <cstdlib>

namespace cruscotto::testing {

// Called once per test suite. SDL's video and the GL driver stay loaded to the end of the
// process: unloaded between tests, the driver's caches would be reported as leaks with no name
// to suppress them by. A driver set from outside (x11 under Xvfb) is kept.
inline void keepOffscreenVideoLoaded() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_LoadLibrary(nullptr);
}

}  // namespace cruscotto::testing
