#pragma once
// Icons of desktop entries: the XDG icon theme lookup near a wanted size (the given theme and
// what it inherits, then hicolor, then pixmaps), each theme's folders listed once rather than
// probed per icon; the icon file's bytes as they stand (PNG or SVG; a PNG past 1024 pixels a side
// refused from its header); those bytes drawn at the size shown (SVG rasterised with librsvg, a
// larger PNG decoded straight down); and a generated tile (the initial on a colour taken from the
// name, as SVG) for an app with no icon at all. XPM is skipped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/image_decoder.hpp"

namespace cruscotto {

class XdgIcons final {
public:
    // dataDirs: the XDG data directories, most important first (their "icons" folders and
    // "pixmaps" are searched). size: the size looked for.
    XdgIcons(std::vector<std::string> dataDirs, std::string theme, int size = 192);

    // The file for an icon name (or an absolute path), none when no theme has it. The themes'
    // index files are read at the first lookup (not when made: that is on the way to the first
    // frame), a theme's folders listed at the first lookup that reaches the theme.
    std::optional<std::string> find(const std::string& iconName);
    // The file's bytes, PNG or SVG by its name; none when it cannot be read, or is a PNG of more
    // than 1024 pixels a side.
    static std::optional<std::vector<std::uint8_t>> bytesOf(const std::string& file);
    // PNG or SVG bytes drawn to fit limits' box (an SVG at that size by SvgProgram, a PNG only
    // ever smaller); none, with the reason in error, when they do not decode. ours: the bytes
    // are generated()'s, drawn in this process when the program cannot draw them. Safe on any
    // thread.
    static std::optional<Image> picture(std::span<const std::uint8_t> bytes,
                                        const PictureLimits& limits, std::string& error,
                                        bool ours = false);
    // A tile with the label's initial, coloured from key (SVG).
    static std::vector<std::uint8_t> generated(const std::string& label, const std::string& key);
    // The width and height a PNG's header gives; none for what is no PNG.
    static std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(
        std::span<const std::uint8_t> bytes);
    // Whether bytes look like SVG (XML, an element first).
    static bool looksLikeSvg(std::span<const std::uint8_t> bytes);

    static constexpr int maxSide = 1024;

private:
    struct ThemeDir {
        std::string subdir;
        int size = 0, minSize = 0, maxSize = 0, threshold = 2;
        enum { fixed, scalable, threshold_ } type = threshold_;
        int distance(int wanted) const;
    };
    struct Candidate {
        std::string path;
        int distance;
        int order;  // where a probe of each folder in turn would meet it
    };
    // Icon names to their files, nearest first: one theme's folders as listed, or the pixmaps.
    using Index = std::unordered_map<std::string, std::vector<Candidate>>;

    void readThemes();
    std::vector<ThemeDir> themeDirs(const std::string& theme, std::vector<std::string>& inherits);
    const Index& themeIndex(size_t theme);
    static void sortCandidates(Index& index);
    static std::optional<std::string> firstFile(const Index& index, const std::string& name);

    std::vector<std::string> dataDirs_;
    std::string theme_;
    bool themesRead_ = false;
    std::vector<std::string> themes_;               // lookup order
    std::vector<std::vector<ThemeDir>> themeDirs_;  // per theme, read once
    std::vector<std::optional<Index>> indexes_;     // per theme, listed once
    std::optional<Index> pixmaps_;
    int size_;
};

}  // namespace cruscotto
