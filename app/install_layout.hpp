#pragma once
// Where the program finds its files, installed or in a build folder: the config file it reads
// when none is named, and the assets folder (scenes/, resources/, sounds/).
#include <optional>
#include <string>
#include <vector>

#include "app/config.hpp"

namespace cruscotto {

// The config files looked for, in order, when --config is not given: the user's
// ($XDG_CONFIG_HOME, else ~/.config), then the system's ($XDG_CONFIG_DIRS, else /etc/xdg).
// The first that exists is read alone; relative entries are ignored, as XDG asks.
std::vector<std::string> configSearchPath(const Environment& env);

// The running program's own file (/proc/self/exe), or argv0 made absolute.
std::string executablePath(const char* argv0);

struct AssetsLookup {
    std::optional<std::string> dir;  // none when no candidate holds a scene
    std::vector<std::string> tried;  // every folder looked at, for the message

    // "no assets folder (looked in A, B)": what to say when dir is none.
    std::string missing() const;
};

// The assets folder. One that was asked for (--assets or paths.assets) is taken when it is a
// folder. Otherwise the first that holds scenes/dashboard.json of: PREFIX/share/cruscotto for an
// installed PREFIX/bin/cruscotto, assets/ beside the program (build/cruscotto), and buildAssets
// (the build folder this program was compiled in, for a developer's copy of the binary).
AssetsLookup findAssets(const std::string& asked, const std::string& executable,
                        const std::string& buildAssets);

// The SVG drawing program (cruscotto-svg): PREFIX/lib/cruscotto/ for an installed
// PREFIX/bin/cruscotto, else beside the program (a build folder); none when neither can be run.
std::optional<std::string> findSvgProgram(const std::string& executable);

// findAssets with this build's folder.
AssetsLookup findAssets(const std::string& asked, const std::string& executable);

}  // namespace cruscotto
