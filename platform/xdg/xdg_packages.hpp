#pragma once
// The desktop's installed applications as the package manager of an emulated Android device:
// the desktop entries of the XDG data directories (earlier directories win an id, as the XDG
// menu rules say; hidden and NoDisplay entries and those whose TryExec is missing are left out),
// in label order. The package name is the desktop-file id, the label the localised Name, the
// version the entry's Version key, the times those of its file, the categories its Categories.
// Icons are the files' own bytes (PNG or SVG, see XdgIconDecoder), or a generated tile.
// Launching goes through GIO, which handles the Exec field codes and starts the program without
// a shell; a Terminal=true program starts in a terminal GIO knows, and is left out where there
// is none.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app_categories.hpp"
#include "platform/emulated/package_source.hpp"
#include "platform/xdg/xdg_icons.hpp"

struct _GDesktopAppInfo;

namespace cruscotto {

class XdgPackages final : public PackageSource, public AppCategories {
public:
    XdgPackages(std::vector<std::string> dataDirs, std::string iconTheme, int iconSize = 192);
    ~XdgPackages() override;
    XdgPackages(const XdgPackages&) = delete;
    XdgPackages& operator=(const XdgPackages&) = delete;

    // $XDG_DATA_HOME then $XDG_DATA_DIRS, with the XDG defaults.
    static std::vector<std::string> dataDirsFromEnvironment();
    // The icon theme named in the GTK settings of $XDG_CONFIG_HOME, else "Adwaita".
    static std::string iconThemeFromEnvironment();

    // Begins the first list on a thread of its own, while the window is made; the first
    // installedPackages() takes it if it comes within aheadLasts, later ones look anew.
    void scanAhead();
    static constexpr std::chrono::seconds aheadLasts{10};
    std::vector<EmulatedPackage> installedPackages() override;
    std::optional<std::string> label(const EmulatedPackage& p) override;
    std::optional<std::vector<std::uint8_t>> icon(const EmulatedPackage& p) override;
    bool hasLaunchIntent(const std::string& packageName) override;
    void launch(const std::string& packageName) override;
    std::vector<std::string> categoriesOf(const std::string& packageName) override;

    // Whether PATH has a terminal that GIO (2.74) starts Terminal=true programs in.
    static bool terminalAvailable();
    // The tile an app without a picture gets (SVG): its label's initial on its own colour.
    std::vector<std::uint8_t> generatedIcon(const std::string& packageName) const;

private:
    struct Scan {
        std::vector<EmulatedPackage> packages;             // in label order
        std::map<std::string, _GDesktopAppInfo*> entries;  // one reference each
        std::map<std::string, std::optional<std::vector<std::uint8_t>>> icons;  // by ownIcon
    };
    static Scan scan(const std::vector<std::string>& dataDirs);
    _GDesktopAppInfo* entry(const std::string& id) const;
    // The bytes of the entry's own picture, if one can be read.
    std::optional<std::vector<std::uint8_t>> ownIcon(_GDesktopAppInfo* info);
    void clear();

    std::vector<std::string> dataDirs_;
    XdgIcons icons_;
    std::map<std::string, _GDesktopAppInfo*> entries_;  // one reference each
    std::optional<Scan> ahead_;
    // The pictures read with the list in use, each handed out once.
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> aheadIcons_;
    std::chrono::steady_clock::time_point aheadSince_;
    std::thread scanning_;
};

}  // namespace cruscotto
