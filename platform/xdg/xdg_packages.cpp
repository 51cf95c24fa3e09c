/*
 * Reads the desktop entries below each data directory into a sorted package list and a map from id
 * to GDesktopAppInfo, then answers the per-package calls from that map. scan() does the reading,
 * on the thread scanAhead() starts or inside installedPackages(), which puts the result in use.
 * The other calls find an id through entry(), so they know what the last installedPackages()
 * brought in and nothing before it. The thread hands its result over in ahead_, which is read
 * after a join.
 */
#include "platform/xdg/xdg_packages.hpp"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/android_bridge.hpp"
#include "platform/common/xdg_folders.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

std::int64_t millis(const struct timespec& t) {
    // 12 s and 345678901 ns give 12345: the part below a millisecond is cut off, not rounded.
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Install and change times of the entry's file, in milliseconds since 1970.
void fileTimes(const char* path, EmulatedPackage& p) {
    struct statx sx;
    if (path && ::statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        p.lastUpdateTime =
            std::int64_t(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000;
        // A file system that keeps no creation time leaves STATX_BTIME out of the mask, even
        // though it was asked for; the modification time then stands for both.
        p.firstInstallTime =
            (sx.stx_mask & STATX_BTIME)
                ? std::int64_t(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000
                : p.lastUpdateTime;
        return;
    }
    struct stat st;
    // Used when statx fails. If the path is null or this fails too, the times in p stay as they
    // were.
    if (path && ::stat(path, &st) == 0) p.firstInstallTime = p.lastUpdateTime = millis(st.st_mtim);
}

// A collation key puts the locale's order into the bytes themselves, so the sort in scan() can
// compare plain strings. Folding first makes upper and lower case sort together.
std::string casefoldKey(const char* label) {
    gchar* folded = g_utf8_casefold(label, -1);
    gchar* key = g_utf8_collate_key(folded, -1);
    std::string out = key;
    g_free(key);
    g_free(folded);
    return out;
}

}  // namespace

// Members are initialised in the order they are declared: dataDirs_ copies the list before icons_
// moves it away, so dataDirs_ must stay declared ahead of icons_.
XdgPackages::XdgPackages(std::vector<std::string> dataDirs, std::string iconTheme, int iconSize)
    : dataDirs_(dataDirs), icons_(std::move(dataDirs), std::move(iconTheme), iconSize) {}

XdgPackages::~XdgPackages() {
    // The thread uses dataDirs_ and icons_ and writes ahead_, so it has to end before any member
    // goes; destroying a joinable std::thread would also terminate the program.
    if (scanning_.joinable()) scanning_.join();
    // A list that was read ahead but never fetched still owns its references.
    if (ahead_)
        for (auto& [id, info] : ahead_->entries) g_object_unref(info);
    clear();
}

void XdgPackages::clear() {
    for (auto& [id, info] : entries_) g_object_unref(info);
    entries_.clear();
}

std::vector<std::string> XdgPackages::dataDirsFromEnvironment() {
    XdgFolders xdg = XdgFolders::from();
    // The user's own folder comes first, because scan() gives an id to the first directory that
    // has it.
    std::vector<std::string> dirs{xdg.dataHome};
    dirs.insert(dirs.end(), xdg.dataDirs.begin(), xdg.dataDirs.end());
    return dirs;
}

std::string XdgPackages::iconThemeFromEnvironment() {
    const std::string config = XdgFolders::from().configHome;
    std::string theme = "Adwaita";
    GKeyFile* kf = g_key_file_new();
    const std::string ini = config + "/gtk-3.0/settings.ini";
    if (g_key_file_load_from_file(kf, ini.c_str(), G_KEY_FILE_NONE, nullptr))
        if (gchar* v = g_key_file_get_string(kf, "Settings", "gtk-icon-theme-name", nullptr)) {
            // An empty value counts as no setting and keeps the default, as do a missing file and
            // a missing key.
            if (*v) theme = v;
            g_free(v);
        }
    g_key_file_free(kf);
    return theme;
}

bool XdgPackages::terminalAvailable() {
    // The terminals GIO looks for, in its order; it does not ask x-terminal-emulator.
    for (const char* name : {"gnome-terminal", "mate-terminal", "xfce4-terminal", "kgx", "tilix",
                             "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm"})
        if (gchar* path = g_find_program_in_path(name)) {
            g_free(path);
            return true;
        }
    return false;
}

// Touches no member, which lets scanAhead() run it on its thread. Files are gathered per
// directory, reduced to one entry per id, and sorted by label at the end. The caller takes over
// one reference for each pointer in entries.
XdgPackages::Scan XdgPackages::scan(const std::vector<std::string>& dataDirs) {
    const bool terminal = terminalAvailable();
    struct Found {
        std::string sortKey;
        EmulatedPackage package;
    };
    std::vector<Found> found;
    Scan out;
    std::map<std::string, bool> seen;
    for (auto& base : dataDirs) {
        const fs::path root = fs::path(base) / "applications";
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        std::vector<fs::path> files;
        // An error while walking ends the loop without throwing, and the files gathered so far
        // still count.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->path().extension() == ".desktop" && it->is_regular_file(ec))
                files.push_back(it->path());
        // A folder is listed in no set order, and two files can give the same id: a/b.desktop and
        // a-b.desktop both become a-b.desktop. Sorting makes the winner the same each time, here
        // a/b.desktop, since paths compare part by part.
        std::sort(files.begin(), files.end());
        for (auto& file : files) {
            // The path below the folder (not fs::relative, which looks up every part of both).
            std::string id = file.string().substr(root.string().size() + 1);
            // With the root /usr/share/applications, the file kde/foo.desktop below it gets the id
            // kde-foo.desktop; the + 1 above drops the slash after the root.
            std::replace(id.begin(), id.end(), '/', '-');
            // An id is decided by the first directory that has it, shown or not.
            if (!seen.emplace(id, true).second) continue;
            GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
            // The id stays in seen, so a copy in a later directory does not step in for an entry
            // that cannot be loaded.
            if (!info) continue;
            // A terminal program started without a terminal runs unseen, or not at all.
            if (!g_app_info_should_show(G_APP_INFO(info)) ||
                (!terminal && g_desktop_app_info_get_boolean(info, "Terminal"))) {
                g_object_unref(info);
                continue;
            }
            Found f;
            const char* name = g_app_info_get_name(G_APP_INFO(info));
            // Entries with the same label are ordered by id, which keeps the list the same from
            // one scan to the next.
            f.sortKey = casefoldKey(name ? name : "") + '\x01' + id;
            f.package.packageName = id;
            if (gchar* v = g_desktop_app_info_get_string(info, "Version")) {
                f.package.versionName = v;
                g_free(v);
            }
            fileTimes(file.c_str(), f.package);
            found.push_back(std::move(f));
            // The reference passes to the map here. The id is new to it, as seen lets each id
            // through once.
            out.entries.emplace(id, info);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.sortKey < b.sortKey; });
    out.packages.reserve(found.size());
    for (auto& f : found) out.packages.push_back(std::move(f.package));
    return out;
}

void XdgPackages::scanAhead() {
    // ahead_ is looked at only when no thread is joinable, so the thread cannot be writing it at
    // that moment.
    if (scanning_.joinable() || ahead_) return;
    aheadSince_ = std::chrono::steady_clock::now();
    // The pictures too: the catalogue asks for every app's at once.
    scanning_ = std::thread([this] {
        Scan found = scan(dataDirs_);
        // ownIcon() goes through icons_, which fills its indexes as it looks up, so nothing else
        // may look up icons until this thread is joined. An app without a picture is stored as
        // none, which spares icon() a second search.
        for (auto& [id, info] : found.entries) found.icons.emplace(id, ownIcon(info));
        ahead_ = std::move(found);
    });
}

std::vector<EmulatedPackage> XdgPackages::installedPackages() {
    if (scanning_.joinable()) scanning_.join();
    // A list from start-up is the desktop's only while start-up lasts.
    const bool fresh = std::chrono::steady_clock::now() - aheadSince_ < aheadLasts;
    // Moving out of ahead_ would leave it engaged with an emptied Scan; the exchange clears it, so
    // the next call scans anew.
    std::optional<Scan> ahead = std::exchange(ahead_, std::nullopt);
    if (ahead && !fresh) {
        for (auto& [id, info] : ahead->entries) g_object_unref(info);
        ahead.reset();
    }
    Scan found = ahead ? std::move(*ahead) : scan(dataDirs_);
    // Drops the references of the old list, so pointers got from entry() before this call must not
    // be used after it.
    clear();
    entries_ = std::move(found.entries);
    // A scan made here brings no icons, so this also discards pictures left over from the list
    // before.
    aheadIcons_ = std::move(found.icons);
    return std::move(found.packages);
}

// The pointer is borrowed from entries_ and holds until the next clear().
_GDesktopAppInfo* XdgPackages::entry(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
}

std::optional<std::string> XdgPackages::label(const EmulatedPackage& p) {
    GDesktopAppInfo* info = entry(p.packageName);
    if (!info)
        throw JavaException("android.content.pm.PackageManager$NameNotFoundException: " +
                            p.packageName);
    const char* name = g_app_info_get_name(G_APP_INFO(info));
    if (!name) return std::nullopt;
    return std::string(name);
}

std::optional<std::vector<std::uint8_t>> XdgPackages::icon(const EmulatedPackage& p) {
    GDesktopAppInfo* info = entry(p.packageName);
    if (!info)
        throw JavaException("android.content.pm.PackageManager$NameNotFoundException: " +
                            p.packageName);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (auto it = aheadIcons_.find(p.packageName); it != aheadIcons_.end()) {
        // Moved out and erased, so the bytes are not kept twice; asking again for the same app
        // reads the file again.
        bytes = std::move(it->second);
        aheadIcons_.erase(it);
    } else {
        bytes = ownIcon(info);
    }
    // An app is never left out for want of a picture.
    return bytes ? bytes : generatedIcon(p.packageName);
}

std::optional<std::vector<std::uint8_t>> XdgPackages::ownIcon(_GDesktopAppInfo* info) {
    GIcon* gicon = g_app_info_get_icon(G_APP_INFO(info));
    if (!gicon) return std::nullopt;
    std::vector<std::string> candidates;
    if (G_IS_THEMED_ICON(gicon)) {
        for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(gicon)); n && *n; ++n)
            candidates.emplace_back(*n);
    } else if (G_IS_FILE_ICON(gicon)) {
        // The path is null for an icon that is not a local file, which leaves no candidates.
        if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(gicon)))) {
            candidates.emplace_back(path);
            g_free(path);
        }
    }
    // A name whose file is found but cannot be used does not end the search; the next name is
    // tried.
    for (auto& name : candidates)
        if (auto file = icons_.find(name))
            if (auto bytes = XdgIcons::bytesOf(*file)) return bytes;
    return std::nullopt;
}

std::vector<std::uint8_t> XdgPackages::generatedIcon(const std::string& packageName) const {
    GDesktopAppInfo* info = entry(packageName);
    const char* name = info ? g_app_info_get_name(G_APP_INFO(info)) : nullptr;
    // The colour comes from the id, not the label, so it stays the same when the label is
    // translated.
    return XdgIcons::generated(name ? name : packageName, packageName);
}

std::vector<std::string> XdgPackages::categoriesOf(const std::string& packageName) {
    std::vector<std::string> out;
    GDesktopAppInfo* info = entry(packageName);
    const char* list = info ? g_desktop_app_info_get_categories(info) : nullptr;
    if (!list) return out;
    std::string_view rest(list);
    // "Network;WebBrowser;" gives Network and WebBrowser: after the last semicolon rest is empty
    // and the loop ends. Without a closing semicolon, substr takes all that remains and the break
    // ends it.
    while (!rest.empty()) {
        size_t semicolon = rest.find(';');
        std::string_view one = rest.substr(0, semicolon);
        if (!one.empty()) out.emplace_back(one);
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return out;
}

bool XdgPackages::hasLaunchIntent(const std::string& packageName) {
    GDesktopAppInfo* info = entry(packageName);
    if (!info) return false;
    // Removed since the list was made: nothing to start.
    const char* file = g_desktop_app_info_get_filename(info);
    struct stat st;
    return file && ::stat(file, &st) == 0;
}

void XdgPackages::launch(const std::string& packageName) {
    GDesktopAppInfo* info = entry(packageName);
    if (!info) throw JavaException("android.content.ActivityNotFoundException: " + packageName);
    // Lets GIO reap the programs it started before.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    GError* err = nullptr;
    if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &err)) {
        std::string why = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw JavaException("android.content.ActivityNotFoundException: " + packageName + ": " +
                            why);
    }
}

}  // namespace cruscotto
