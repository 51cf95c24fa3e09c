/*
 * Turns environment variables into folder paths by text alone; nothing here checks that a folder
 * exists. from() reads $HOME first, since the defaults of the three home folders are built on it.
 */
#include "platform/common/xdg_folders.hpp"

#include <cstdlib>
#include <string_view>

namespace cruscotto {

namespace {

std::string absoluteOr(const char* value, std::string fallback) {
    return value && value[0] == '/' ? std::string(value) : fallback;
}

std::vector<std::string> absoluteEntries(const char* value, std::vector<std::string> fallback) {
    if (!value || !*value) return fallback;
    std::vector<std::string> dirs;
    std::string_view rest = value;
    // "/a:b::/c" gives /a and /c: the relative b and the empty entry are skipped. With no colon
    // left, the whole rest is the last entry. A list of relative entries alone gives no folders,
    // not the fallback.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (entry.starts_with('/')) dirs.emplace_back(entry);
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return dirs;
}

}  // namespace

XdgFolders XdgFolders::from(const Environment& env) {
    auto get = [&](const char* name) -> const char* { return env ? env(name) : std::getenv(name); };
    const char* homeValue = get("HOME");
    std::string home = homeValue && *homeValue ? homeValue : "/";
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    // Keeps a home of "/" from giving "//.config" instead of "/.config".
    const std::string tilde = home == "/" ? "" : home;
    XdgFolders f;
    f.dataHome = absoluteOr(get("XDG_DATA_HOME"), tilde + "/.local/share");
    f.configHome = absoluteOr(get("XDG_CONFIG_HOME"), tilde + "/.config");
    f.cacheHome = absoluteOr(get("XDG_CACHE_HOME"), tilde + "/.cache");
    f.dataDirs = absoluteEntries(get("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    f.configDirs = absoluteEntries(get("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    return f;
}

}  // namespace cruscotto
