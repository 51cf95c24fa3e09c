#pragma once
// Icons of desktop entries as PNG bytes near a wanted size: the XDG icon theme lookup (the
// given theme and what it inherits, then hicolor, then pixmaps), SVG rasterised with librsvg,
// large PNGs decoded straight down to the wanted size (none past 1024 pixels a side, checked in
// the header first), and a generated tile (the initial on a colour taken from the name) for an
// app with no icon at all. Only PNG and SVG files are read; XPM is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cruscotto {

class XdgIcons final {
public:
    // dataDirs: the XDG data directories, most important first (their "icons" folders and
    // "pixmaps" are searched).
    XdgIcons(std::vector<std::string> dataDirs, std::string theme, int size = 192);

    // The file for an icon name (or an absolute path), none when no theme has it.
    std::optional<std::string> find(const std::string& iconName);
    // PNG bytes of the file, rasterised or scaled to the wanted size as needed; none when the
    // file cannot be read as PNG or SVG, or is a PNG of more than 1024 pixels a side.
    std::optional<std::vector<std::uint8_t>> render(const std::string& file);
    // A tile with the label's initial, coloured from key.
    std::vector<std::uint8_t> generated(const std::string& label, const std::string& key);

    int size() const { return size_; }

private:
    struct ThemeDir {
        std::string subdir;
        int size = 0, minSize = 0, maxSize = 0, threshold = 2;
        enum { fixed, scalable, threshold_ } type = threshold_;
        int distance(int wanted) const;
    };
    std::vector<ThemeDir> themeDirs(const std::string& theme, std::vector<std::string>& inherits);

    std::vector<std::string> dataDirs_;
    std::vector<std::string> themes_;               // lookup order
    std::vector<std::vector<ThemeDir>> themeDirs_;  // per theme, read once
    int size_;
};

}  // namespace cruscotto
