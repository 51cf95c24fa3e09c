#pragma once
// The XDG base directories, read from the environment in this one place. A folder variable that
// is unset, empty or not an absolute path counts as unset, and relative entries of a list are
// dropped, as the XDG base-directory rules say; a list unset or empty takes its default.
#include <functional>
#include <string>
#include <vector>

namespace cruscotto {

// The environment as getenv gives it; tests pass their own.
using Environment = std::function<const char*(const char*)>;

struct XdgFolders {
    std::string dataHome;                 // $XDG_DATA_HOME, else ~/.local/share
    std::string configHome;               // $XDG_CONFIG_HOME, else ~/.config
    std::string cacheHome;                // $XDG_CACHE_HOME, else ~/.cache
    std::vector<std::string> dataDirs;    // $XDG_DATA_DIRS, else /usr/local/share, /usr/share
    std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS, else /etc/xdg

    // An empty env reads the process's own environment. Without $HOME, "~" is "/".
    static XdgFolders from(const Environment& env = {});
};

}  // namespace cruscotto
