/*
 * Works out file locations from the environment and from where the running executable sits. The
 * executable's path feeds both the assets search and the SVG program search, which step from its
 * folder to sibling folders. The searches test the disk and take the first candidate that fits,
 * while the config search path is only a list of names, not checked here.
 */
#include "app/install_layout.hpp"

#include <unistd.h>

#include <filesystem>

#include "platform/common/xdg_folders.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a folder that is absent or cannot be examined count as no, instead
// of throwing.
bool holdsScene(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "dashboard.json", ec);
}

}  // namespace

std::vector<std::string> configSearchPath(const Environment& env) {
    const std::string file = "/cruscotto/config.toml";
    const XdgFolders xdg = XdgFolders::from(env);
    std::vector<std::string> paths{xdg.configHome + file};
    for (const std::string& dir : xdg.configDirs) paths.push_back(dir + file);
    return paths;
}

std::string executablePath(const char* argv0) {
    std::error_code ec;
    // Resolves symlinks, so a link to the program elsewhere still leads to the folder it is
    // installed in.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0 ? argv0 : "cruscotto", ec);
    return exe.string();
}

std::string AssetsLookup::missing() const {
    std::string list;
    for (const auto& dir : tried) list += (list.empty() ? "" : ", ") + dir;
    return "no assets folder (looked in " + list + ")";
}

AssetsLookup findAssets(const std::string& asked, const std::string& executable,
                        const std::string& buildAssets) {
    AssetsLookup found;
    if (!asked.empty()) {
        // Asked for by name: a folder is enough, since --scene may name a scene of its own.
        std::error_code ec;
        // Recorded before the test, so missing() can name the folder when it is refused. The other
        // candidates are not tried then.
        found.tried.push_back(asked);
        if (fs::is_directory(asked, ec)) found.dir = asked;
        return found;
    }
    // For /opt/x/bin/cruscotto, bin is /opt/x/bin and the first candidate becomes
    // /opt/x/share/cruscotto.
    fs::path bin = fs::path(executable).parent_path();
    // The install rules put the assets in share/cruscotto beside bin/.
    std::vector<fs::path> candidates = {(bin / ".." / "share" / "cruscotto").lexically_normal(),
                                        bin / "assets"};
    if (!buildAssets.empty()) candidates.push_back(buildAssets);
    for (const auto& dir : candidates) {
        found.tried.push_back(dir.string());
        if (holdsScene(dir)) {
            found.dir = dir.string();
            break;
        }
    }
    return found;
}

std::optional<std::string> findSvgProgram(const std::string& executable) {
    const fs::path bin = fs::path(executable).parent_path();
    for (const fs::path& program :
         {(bin / ".." / "lib" / "cruscotto" / "cruscotto-svg").lexically_normal(),
          bin / "cruscotto-svg"}) {
        std::error_code ec;
        // Both tests are needed: a directory can pass X_OK as well.
        if (fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0)
            return program.string();
    }
    return std::nullopt;
}

AssetsLookup findAssets(const std::string& asked, const std::string& executable) {
#ifdef CRUSCOTTO_BUILD_ASSETS
    return findAssets(asked, executable, CRUSCOTTO_BUILD_ASSETS);
#else
    return findAssets(asked, executable, "");
#endif
}

}  // namespace cruscotto
