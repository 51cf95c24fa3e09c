#pragma once
// Plays a headless script on the default scene, as `cruscotto --headless` would, and keeps
// what it printed.
#include <string>
#include <vector>

#include "app/headless_runner.hpp"

namespace cruscotto::testing {

struct PlayedScript {
    int status = 0;
    std::vector<std::string> lines;  // standard output, a line each
    std::string err;                 // standard error

    bool has(const std::string& line) const;
    std::vector<std::string> matching(const std::string& prefix) const;
};

// The default scene from the build's assets.
HeadlessOptions defaultSceneOptions();
PlayedScript playScript(const std::string& script, HeadlessOptions options = defaultSceneOptions());

}  // namespace cruscotto::testing
