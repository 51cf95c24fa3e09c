/*
 * Plays the part of a package manager from a list of scripted apps, loaded from a tab-separated
 * file or filled in directly. Queries find the app by package name and then return its data or
 * throw the JavaException that its flags ask for, so callers can be driven through failure paths.
 * A launch only adds a line to the event log.
 */
#include "platform/headless/scripted_packages.hpp"

#include <fstream>
#include <sstream>

#include "platform/android_bridge.hpp"
#include "platform/files/file_resources.hpp"

namespace cruscotto {

namespace {
// Empty fields are kept, so positions stay fixed: "a", two tabs and "b" give three parts, the
// middle one empty.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}
}  // namespace

bool ScriptedPackages::loadFile(const std::string& path, std::string& error) {
    std::string text;
    if (!readFileBytes(path, text)) {
        error = "cannot read apps file " + path;
        return false;
    }
    // The folder keeps its trailing slash, so "/data/apps.txt" gives "/data/" and an icon name can
    // simply be appended. A path without a slash leaves it empty.
    std::string folder;
    if (auto slash = path.rfind('/'); slash != std::string::npos)
        folder = path.substr(0, slash + 1);
    // Apps are gathered aside and replace the current list only after the last line has parsed, so
    // an error halfway through changes nothing.
    std::vector<ScriptedApp> loaded;
    std::istringstream in(text);
    std::string line;
    // The number also counts blank and comment lines, so the one in an error message matches what
    // an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // Files with Windows line ends would otherwise carry the carriage return into the last
        // field, and a flag there would be unknown.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        auto parts = splitTabs(line);
        auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        if (parts.size() < 3) return fail("expected package, label and icon, tab-separated");
        ScriptedApp app;
        app.package = parts[0];
        app.label = parts[1];
        if (parts[2] != "-") app.iconPath = parts[2].front() == '/' ? parts[2] : folder + parts[2];
        // Flags may come in any order, and empty fields between or after them are ignored. One
        // unknown flag rejects the whole file, so a misspelling cannot pass unnoticed.
        for (size_t i = 3; i < parts.size(); ++i) {
            const std::string& flag = parts[i];
            if (flag == "label-throws")
                app.labelThrows = true;
            else if (flag == "icon-throws")
                app.iconThrows = true;
            else if (flag == "no-launch-intent")
                app.noLaunchIntent = true;
            else if (flag == "launch-throws")
                app.launchThrows = true;
            else if (!flag.empty())
                return fail("unknown flag \"" + flag + "\"");
        }
        loaded.push_back(std::move(app));
    }
    // Pointers obtained from find before this point are no longer valid.
    apps = std::move(loaded);
    return true;
}

// The first match wins. If two apps share a package name, installedPackages lists both, but every
// lookup by name answers with the first one's data.
const ScriptedApp* ScriptedPackages::find(const std::string& package) const {
    for (auto& a : apps)
        if (a.package == package) return &a;
    return nullptr;
}

// Results follow the order of apps, and each install time is 60000 above the one before, so
// reordering the list changes the times.
std::vector<EmulatedPackage> ScriptedPackages::installedPackages() {
    std::vector<EmulatedPackage> out;
    out.reserve(apps.size());
    for (size_t i = 0; i < apps.size(); ++i) {
        EmulatedPackage p;
        p.packageName = apps[i].package;
        p.versionName = "1.0";
        p.versionCode = 1;
        // A fixed, plausible install time per position keeps runs repeatable.
        p.firstInstallTime = 1704067200000LL + std::int64_t(i) * 60000;
        p.lastUpdateTime = p.firstInstallTime;
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<std::string> ScriptedPackages::label(const EmulatedPackage& p) {
    const ScriptedApp* a = find(p.packageName);
    if (!a)
        throw JavaException("android.content.pm.PackageManager$NameNotFoundException: " +
                            p.packageName);
    if (a->labelThrows)
        throw JavaException("android.content.res.Resources$NotFoundException: label of " +
                            p.packageName);
    return a->label;
}

// Having no icon and failing to read one are different results: an unknown package or an empty
// path gives nullopt, while the icon-throws flag or an unreadable file throws. The file is read
// anew on each call.
std::optional<std::vector<std::uint8_t>> ScriptedPackages::icon(const EmulatedPackage& p) {
    const ScriptedApp* a = find(p.packageName);
    if (!a) return std::nullopt;
    if (a->iconThrows)
        throw JavaException("java.lang.IllegalStateException: icon of " + p.packageName);
    if (a->iconPath.empty()) return std::nullopt;
    std::string bytes;
    if (!readFileBytes(a->iconPath, bytes))
        throw JavaException("java.io.FileNotFoundException: " + a->iconPath);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool ScriptedPackages::hasLaunchIntent(const std::string& packageName) {
    const ScriptedApp* a = find(packageName);
    // Tested before noLaunchIntent, so an app with both flags throws. An unknown package simply
    // has no intent.
    if (a && a->launchThrows)
        throw JavaException("java.lang.SecurityException: not allowed to start " + packageName);
    return a && !a->noLaunchIntent;
}

// Neither the package name nor its flags are checked here; any name given is logged.
void ScriptedPackages::launch(const std::string& packageName) {
    events_.emit("launch: " + packageName);
}

std::vector<std::string> ScriptedPackages::categoriesOf(const std::string& packageName) {
    const ScriptedApp* a = find(packageName);
    return a ? a->categories : std::vector<std::string>{};
}

}  // namespace cruscotto
