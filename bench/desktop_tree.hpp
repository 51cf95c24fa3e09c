#pragma once
// A desktop with many installed applications, laid out as a real one is: entries in
// share/applications, each app's icon in hicolor at 48 and 192 px, and a current theme that
// inherits a base theme that inherits hicolor, each with the many size folders (fixed,
// threshold and scalable, several contexts) a real theme has, so that a lookup walks what it
// walks on a real machine. Also the settings file that binds the dashboard's 64 buttons to some
// of the apps, so that a start shows their icons.
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/settings_file.hpp"
#include "core/settings_record.hpp"
#include "text/number_format.hpp"

namespace cruscotto::bench {

// A 192 px icon drawn like a launcher icon: a round tile with a vertical gradient, a lighter
// glyph bar across it and antialiased transparent corners, in a colour of its own.
inline std::string appIconPng(int seed, int side = 192) {
    std::vector<std::uint8_t> px(size_t(side) * side * 4);
    const int r0 = (seed * 53) & 0xff, g0 = (seed * 97 + 80) & 0xff, b0 = (seed * 31 + 160) & 0xff;
    const double c = (side - 1) / 2.0, k = side / 192.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &px[(size_t(y) * side + size_t(x)) * 4];
            const double dx = x - c, dy = y - c;
            const double edge = 88.0 * k - std::sqrt(dx * dx + dy * dy);
            const double alpha = std::clamp(edge + 0.5, 0.0, 1.0);
            const bool glyph = y > 70 * k && y < 122 * k && x > 40 * k && x < 152 * k &&
                               (int(x / (12 * k)) % 3 != 2);
            const double shade = 0.75 + 0.25 * double(side - y) / side;
            p[0] = std::uint8_t(glyph ? 245 : r0 * shade);
            p[1] = std::uint8_t(glyph ? 245 : g0 * shade);
            p[2] = std::uint8_t(glyph ? 245 : b0 * shade);
            p[3] = std::uint8_t(alpha * 255);
        }
    return encodePng(px, side, side, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The desktop-file id of synthetic app i.
inline std::string syntheticAppId(int i) { return "org.example.app" + std::to_string(i); }

struct DesktopTree {
    std::string share, home, config;
    static constexpr const char* theme = "Synthetic";
};

// An index.theme with every size folder of the contexts, as real themes list them.
inline void writeTheme(const std::string& root, const std::string& name,
                       const std::string& inherits, const std::vector<std::string>& contexts) {
    namespace fs = std::filesystem;
    const int sizes[] = {8, 16, 22, 24, 32, 48, 64, 72, 96, 128, 192, 256, 512};
    std::string dirs, groups;
    auto add = [&](const std::string& dir, const std::string& group) {
        fs::create_directories(root + "/" + dir);
        dirs += (dirs.empty() ? "" : ",") + dir;
        groups += "[" + dir + "]\n" + group + "\n";
    };
    for (const auto& context : contexts) {
        for (int s : sizes)
            add(std::to_string(s) + "x" + std::to_string(s) + "/" + context,
                "Size=" + std::to_string(s) + "\nType=Threshold\n");
        add("scalable/" + context, "Size=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        add("symbolic/" + context, "Size=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    }
    std::ofstream(root + "/index.theme") << "[Icon Theme]\nName=" << name << "\n"
                                         << (inherits.empty() ? "" : "Inherits=" + inherits + "\n")
                                         << "Directories=" << dirs << "\n\n"
                                         << groups;
}

// apps applications under root; the icon theme named in the GTK settings of config.
inline DesktopTree writeDesktopTree(const std::string& root, int apps) {
    namespace fs = std::filesystem;
    DesktopTree t{root + "/share", root + "/home", root + "/config"};
    fs::create_directories(t.share + "/applications");
    fs::create_directories(t.home + "/applications");
    fs::create_directories(t.config + "/gtk-3.0");
    std::ofstream(t.config + "/gtk-3.0/settings.ini")
        << "[Settings]\ngtk-icon-theme-name=" << DesktopTree::theme << "\n";
    const std::vector<std::string> contexts = {"actions", "apps",      "categories", "devices",
                                               "emblems", "mimetypes", "places",     "status"};
    writeTheme(t.share + "/icons/" + DesktopTree::theme, DesktopTree::theme, "SyntheticBase",
               contexts);
    writeTheme(t.share + "/icons/SyntheticBase", "SyntheticBase", "hicolor", contexts);
    writeTheme(t.share + "/icons/hicolor", "Hicolor", "", contexts);
    // What themes carry besides app icons: many names in many sizes, none an app's.
    const std::string small = appIconPng(7, 16);
    for (const auto& context : {"actions", "status", "places"})
        for (int n = 0; n < 150; ++n)
            for (const char* size : {"16x16", "24x24", "48x48"}) {
                const std::string name = std::string(context) + "-item-" + std::to_string(n);
                writeFile(t.share + "/icons/" + DesktopTree::theme + "/" + size + "/" + context +
                              "/" + name + ".png",
                          small);
                writeFile(
                    t.share + "/icons/SyntheticBase/" + size + "/" + context + "/" + name + ".png",
                    small);
            }
    for (int i = 0; i < apps; ++i) {
        const std::string id = syntheticAppId(i);
        writeFile(t.share + "/icons/hicolor/192x192/apps/" + id + ".png", appIconPng(i));
        writeFile(t.share + "/icons/hicolor/48x48/apps/" + id + ".png", small);
        std::ofstream(t.share + "/applications/" + id + ".desktop")
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nIcon=" << id
            << "\nExec=true\nCategories=Utility;\n";
    }
    return t;
}

// A settings file binding button k to package prefix + 3k, so that start-up also restores and
// writes back.
inline void writeBoundSettings(const std::string& dir, const std::string& packagePrefix,
                               const std::string& packageSuffix = "") {
    SettingsRecord stored;
    stored.nextAngle = 90;
    for (size_t k = 0; k < SettingsRecord::packageCount; ++k)
        stored.packages[k] = packagePrefix + numbers::integer(std::int64_t(k * 3)) + packageSuffix;
    stored.widgetGearIndex = 2;
    stored.LogoGearAngle = 45;
    stored.kilometers = 12345;
    std::ofstream out(SettingsFile::pathIn(dir));
    for (const std::string& line : stored.toLines()) out << line << "\n";
}

}  // namespace cruscotto::bench
