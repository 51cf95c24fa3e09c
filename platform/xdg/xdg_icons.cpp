/*
 * Finds icon files by name in the XDG theme folders, reads and checks them, turns PNG or SVG bytes
 * into pixels, and can write an SVG tile from a label. find() reads the theme descriptions at the
 * first lookup that needs them, then indexes one theme at a time as the search gets that far, with
 * the pixmaps folders last. Later lookups go to those indexes and check just the files listed for
 * the name. The indexes are filled without a lock, so calls of find() on one object must not
 * overlap.
 */
#include "platform/xdg/xdg_icons.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/files/whole_file.hpp"
#include "platform/png/spng_decoder.hpp"
#include "platform/xdg/svg_library.hpp"
#include "platform/xdg/svg_program.hpp"

namespace cruscotto {

namespace {

// The same 8 MiB as SvgProgram::maxSvgBytes, so an SVG accepted here is not refused there for its
// length.
constexpr long long maxIconFileBytes = 8 << 20;

// stat() follows links: a link to a regular file counts, one that leads nowhere does not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxIconFileBytes;
}

// The name without its extension, when it is one of ours.
std::optional<std::string> iconStem(const char* fileName) {
    const size_t n = std::strlen(fileName);
    // Longer than 4, so a file called just ".png" has no stem; "a.png" gives "a". Upper-case
    // extensions do not match.
    if (n > 4 &&
        (std::strcmp(fileName + n - 4, ".png") == 0 || std::strcmp(fileName + n - 4, ".svg") == 0))
        return std::string(fileName, n - 4);
    return std::nullopt;
}

// The names in a folder; nothing for a folder that is not there.
template <class F>
void eachEntry(const std::string& folder, F&& f) {
    // The names include "." and "..", and each is good only until the next readdir(), so f must
    // copy what it keeps.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) f(e->d_name);
    ::closedir(dir);
}

// The icon files in a folder: name, path, whether SVG.
template <class F>
void eachIconFile(const std::string& folder, F&& f) {
    eachEntry(folder, [&](const char* name) {
        // The character after the stem and its dot tells the two kinds apart: 's' for .svg, 'p'
        // for .png.
        if (auto stem = iconStem(name))
            f(*stem, folder + "/" + name, name[stem->size() + 1] == 's');
    });
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    // The length is tested first, since s.size() - n would wrap around for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The whole file in one read; none for what is not a file of a size an icon can have. Opened
// non-blocking, so that a FIFO in an icon folder cannot hold the start.
std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // The limit is given again here because the file may have changed since isFile() looked at it,
    // and some callers' paths may not have passed there at all.
    const WholeFile whole = readWholeFile(fd, maxIconFileBytes);
    ::close(fd);
    if (!whole) return std::nullopt;
    return std::vector<std::uint8_t>(whole.bytes.begin(), whole.bytes.end());
}

}  // namespace

// How far a folder's icons are from the wanted size, 0 being a fit. A scalable folder for 16 to
// 256 is 44 away from 300; a threshold folder of size 48 and threshold 2 fits 46 to 50.
int XdgIcons::ThemeDir::distance(int wanted) const {
    switch (type) {
        case fixed:
            return std::abs(size - wanted);
        case scalable:
            if (wanted < minSize) return minSize - wanted;
            if (wanted > maxSize) return wanted - maxSize;
            return 0;
        case threshold_:
            if (wanted < size - threshold) return minSize - wanted;
            if (wanted > size + threshold) return wanted - maxSize;
            return 0;
    }
    return 0;
}

// Reads nothing yet. The indexes store distances worked out from size_, so they would be stale if
// it changed after the first lookup.
XdgIcons::XdgIcons(std::vector<std::string> dataDirs, std::string theme, int size)
    : dataDirs_(std::move(dataDirs)), theme_(std::move(theme)), size_(size) {}

// Fills themes_ and themeDirs_ side by side: the same position in both means the same theme, which
// themeIndex() relies on.
void XdgIcons::readThemes() {
    // The theme, what it inherits (breadth first), and hicolor last whatever they say.
    std::vector<std::string> pending{theme_};
    // The list grows while it is walked, hence an index rather than an iterator, and a copy of the
    // name. If A inherits B and C, and B inherits D, the order is A, B, C, D, hicolor. At most 16
    // names are looked at, repeats included.
    for (size_t i = 0; i < pending.size() && i < 16; ++i) {
        const std::string name = pending[i];
        // Skipping themes already taken ends circles of inheritance; hicolor is held back for its
        // place at the end.
        if (name.empty() || name == "hicolor" ||
            std::find(themes_.begin(), themes_.end(), name) != themes_.end())
            continue;
        themes_.push_back(name);
        std::vector<std::string> inherits;
        themeDirs_.push_back(themeDirs(name, inherits));
        pending.insert(pending.end(), inherits.begin(), inherits.end());
    }
    themes_.push_back("hicolor");
    std::vector<std::string> unused;
    themeDirs_.push_back(themeDirs("hicolor", unused));
}

// Adds to inherits and returns the folders in the order the index lists them. Without a readable
// index.theme both get nothing, and the theme stays in the search with no folders.
std::vector<XdgIcons::ThemeDir> XdgIcons::themeDirs(const std::string& theme,
                                                    std::vector<std::string>& inherits) {
    std::vector<ThemeDir> dirs;
    for (auto& base : dataDirs_) {
        const std::string index = base + "/icons/" + theme + "/index.theme";
        if (!isFile(index)) continue;
        GKeyFile* kf = g_key_file_new();
        // Lists in index.theme are split by commas, where GLib would expect semicolons.
        g_key_file_set_list_separator(kf, ',');
        // An index that cannot be parsed does not end the search: the next data directory may have
        // a good one.
        if (!g_key_file_load_from_file(kf, index.c_str(), G_KEY_FILE_NONE, nullptr)) {
            g_key_file_free(kf);
            continue;
        }
        const char* group = "Icon Theme";
        if (gchar** list = g_key_file_get_string_list(kf, group, "Inherits", nullptr, nullptr)) {
            for (gchar** p = list; *p; ++p) inherits.emplace_back(*p);
            g_strfreev(list);
        }
        if (gchar** list = g_key_file_get_string_list(kf, group, "Directories", nullptr, nullptr)) {
            for (gchar** p = list; *p; ++p) {
                ThemeDir d;
                d.subdir = *p;
                // A missing key and one that is not a number both give the fallback. The error has
                // to be freed, as GLib hands it to the caller.
                auto intKey = [&](const char* key, int fallback) {
                    GError* err = nullptr;
                    int v = g_key_file_get_integer(kf, *p, key, &err);
                    if (err) {
                        g_error_free(err);
                        return fallback;
                    }
                    return v;
                };
                d.size = intKey("Size", 0);
                // A folder without a positive Size cannot be compared with the wanted size, so it
                // is left out.
                if (d.size <= 0) continue;
                // Size has to be read first: it stands in for either bound when that is missing.
                d.minSize = intKey("MinSize", d.size);
                d.maxSize = intKey("MaxSize", d.size);
                d.threshold = intKey("Threshold", 2);
                // Without a Type the default of ThemeDir stays; an unknown one counts as
                // threshold.
                if (gchar* type = g_key_file_get_string(kf, *p, "Type", nullptr)) {
                    std::string t = type;
                    g_free(type);
                    d.type = t == "Fixed"      ? ThemeDir::fixed
                             : t == "Scalable" ? ThemeDir::scalable
                                               : ThemeDir::threshold_;
                }
                dirs.push_back(std::move(d));
            }
            g_strfreev(list);
        }
        g_key_file_free(kf);
        break;  // the first index.theme describes the theme
    }
    return dirs;
}

// Builds a theme's index at the first request and keeps it. themes_ is complete by then, so the
// resize happens once and references returned earlier stay good.
const XdgIcons::Index& XdgIcons::themeIndex(size_t t) {
    if (indexes_.size() < themes_.size()) indexes_.resize(themes_.size());
    if (indexes_[t]) return *indexes_[t];
    // Made before the scan, so that a theme with no files is remembered as empty and not scanned
    // again.
    Index& index = indexes_[t].emplace();
    int order = 0;
    for (auto& base : dataDirs_) {
        // Only the folders there are: most data directories carry few themes, if any.
        const std::string root = base + "/icons/" + themes_[t];
        std::set<std::string> present;
        eachEntry(root, [&](const char* name) { present.insert(name); });
        for (auto& d : themeDirs_[t]) {
            // The root was listed once, so a folder whose first part is absent costs no further
            // system call: for "48x48/apps" the name looked up is "48x48".
            if (present.count(d.subdir.substr(0, d.subdir.find('/'))))
                eachIconFile(root + "/" + d.subdir,
                             [&](const std::string& name, const std::string& path, bool svg) {
                                 index[name].push_back({path, d.distance(size_), order + svg});
                             });
            // Two numbers for each folder: the first has 0 for a PNG and 1 for an SVG, the second
            // 2 and 3. Absent folders use theirs up too, which leaves the order unchanged.
            order += 2;
        }
    }
    sortCandidates(index);
    return index;
}

// Runs once an index is complete, as firstFile() takes candidates from the front. Within one name
// the order numbers all differ, so the result does not depend on how std::sort treats equals.
void XdgIcons::sortCandidates(Index& index) {
    // Nearest first; of equally near ones, the first in lookup order (data directory, folder,
    // a PNG before an SVG), as a probe of every folder in turn would find them.
    for (auto& [name, candidates] : index)
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
        });
}

// Looks at the disk again for the listed paths, so a file removed since the scan is passed over
// for the next best. One added since is not seen.
std::optional<std::string> XdgIcons::firstFile(const Index& index, const std::string& name) {
    auto it = index.find(name);
    if (it == index.end()) return std::nullopt;
    // Listed is not yet readable: a link to nothing, a folder of that name.
    for (auto& c : it->second)
        if (isFile(c.path)) return c.path;
    return std::nullopt;
}

std::optional<std::string> XdgIcons::find(const std::string& iconName) {
    if (iconName.empty()) return std::nullopt;
    if (iconName.front() == '/') {
        // An absolute path is taken as it is or not at all; it touches neither themes nor indexes.
        if ((endsWith(iconName, ".png") || endsWith(iconName, ".svg")) && isFile(iconName))
            return iconName;
        return std::nullopt;
    }
    // The index keys are bare file names, so a name with a slash could match none of them.
    if (iconName.find('/') != std::string::npos) return std::nullopt;
    std::string name = iconName;
    // All three endings are 4 long, which the resize counts on. "firefox.png" becomes "firefox",
    // while "org.gnome.Maps" stays whole. The loop goes on after a match, so "a.svg.png" ends as
    // "a".
    for (const char* ext : {".png", ".svg", ".xpm"})
        if (endsWith(name, ext)) name.resize(name.size() - 4);

    if (!std::exchange(themesRead_, true)) readThemes();
    // One theme is searched completely before the next, so a poor size in the chosen theme wins
    // over an exact one in an inherited theme. Later themes are not even indexed while earlier
    // ones have the name.
    for (size_t t = 0; t < themes_.size(); ++t)
        if (auto file = firstFile(themeIndex(t), name)) return file;
    // These folders state no size, so each distance is 0 and the lookup order alone decides.
    if (!pixmaps_) {
        pixmaps_.emplace();
        int order = 0;
        for (auto& base : dataDirs_) {
            eachIconFile(base + "/pixmaps",
                         [&](const std::string& stem, const std::string& path, bool svg) {
                             (*pixmaps_)[stem].push_back({path, 0, order + svg});
                         });
            order += 2;
        }
        sortCandidates(*pixmaps_);
    }
    return firstFile(*pixmaps_, name);
}

// A PNG opens with 8 signature bytes, 4 of length and "IHDR"; width then stands at 16 and height
// at 20, so 24 bytes are enough. Nothing after them is checked, and a side of 0 is passed on to
// the caller.
std::optional<std::pair<std::uint32_t, std::uint32_t>> XdgIcons::pngSize(
    std::span<const std::uint8_t> b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // PNG numbers are big-endian: 00 00 01 00 is 256. Each byte is widened before its shift, so a
    // high first byte does not overflow a signed int.
    auto be32 = [&](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
               (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
    };
    return std::pair{be32(16), be32(20)};
}

// Skips a UTF-8 byte order mark and white space, then asks just for a '<'. Other XML passes too
// and is left for the drawing to refuse; empty input does not pass.
bool XdgIcons::looksLikeSvg(std::span<const std::uint8_t> b) {
    size_t i = b.size() >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf ? 3 : 0;
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
    return i < b.size() && b[i] == '<';
}

std::optional<std::vector<std::uint8_t>> XdgIcons::bytesOf(const std::string& file) {
    const bool svg = endsWith(file, ".svg");
    if (!svg && !endsWith(file, ".png")) return std::nullopt;
    auto bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    // An SVG goes back unchecked, as its size in pixels is chosen when it is drawn.
    if (svg) return bytes;
    // No icon needs more pixels; decoding a larger one would cost seconds and gigabytes.
    auto size = pngSize(*bytes);
    if (!size || size->first > unsigned(maxSide) || size->second > unsigned(maxSide))
        return std::nullopt;
    return bytes;
}

std::optional<Image> XdgIcons::picture(std::span<const std::uint8_t> bytes,
                                       const PictureLimits& limits, std::string& error, bool ours) {
    if (pngSize(bytes)) {
        // The caller's limits can be lowered to maxSide here but not raised above what was asked.
        PictureLimits capped = limits;
        capped.maxWidth = std::min(capped.maxWidth, maxSide);
        capped.maxHeight = std::min(capped.maxHeight, maxSide);
        return SpngDecoder(maxSide).decode(bytes, error, capped);
    }
    if (!looksLikeSvg(bytes)) {
        error = "neither a PNG nor an SVG picture";
        return std::nullopt;
    }
    // A side not asked for, 0 or less, becomes 192; a larger one than maxSide is cut to it. Each
    // side is settled by itself, so the two may differ.
    const int width = std::clamp(limits.fitWidth > 0 ? limits.fitWidth : 192, 1, maxSide);
    const int height = std::clamp(limits.fitHeight > 0 ? limits.fitHeight : 192, 1, maxSide);
    auto drawn = SvgProgram::draw(bytes, width, height, error);
    // Other people's SVGs stop here with the program's reason; just the bytes marked as ours go on
    // to librsvg in this process.
    if (drawn || !ours) return drawn;
    // Our own tile is drawn here when the program could not draw it. One at a time: the fonts of
    // an SVG's text come through fontconfig, which two threads must not set up at once.
    static std::mutex oneAtATime;
    // Held over both the opening and the drawing, as each of them may reach fontconfig.
    std::lock_guard lock(oneAtATime);
    std::string missing;
    const SvgLibrary* library = SvgLibrary::get(missing);
    if (!library) {
        // The program's reason is kept in front, so the message tells why both ways failed.
        error += "; SVG: " + missing;
        return std::nullopt;
    }
    // When this succeeds, error still holds the program's complaint, so callers must go by the
    // returned image and not by the text.
    return library->draw(bytes, width, height, error);
}

std::vector<std::uint8_t> XdgIcons::generated(const std::string& label, const std::string& key) {
    // A hue from the key, so one app keeps its colour from run to run.
    std::uint32_t hash = 2166136261u;
    // Unsigned arithmetic wraps around, which this hash relies on, and unsigned char keeps bytes
    // above 127 from turning negative. An empty key leaves the starting value and so gives a fixed
    // hue.
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    // Degrees over 60 give 0 up to but not including 6, so the whole part picks one of the six
    // cases below.
    const double hue = double(hash % 360) / 60.0;
    const double s = 0.55, v = 0.72;
    // HSV to RGB: c = 0.396 and m = 0.324 are the same for all tiles, so channels run from 83 to
    // 184. At 90 degrees hue is 1.5 and x = 0.198, and case 1 gives 133, 184, 83, or #85b853.
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, bl = 0;
    switch (int(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, bl = x;
            break;
        case 3:
            g = x, bl = c;
            break;
        case 4:
            r = x, bl = c;
            break;
        default:
            r = c, bl = x;
            break;
    }
    // Stays for an empty label and for one that is not valid UTF-8, which the GLib calls below
    // must not be given.
    std::string initial = "?";
    if (!label.empty() && g_utf8_validate(label.c_str(), gssize(label.size()), nullptr)) {
        // Counts characters and not bytes, so an accented letter is taken whole. Escaping comes
        // after the upper-casing, or "&amp;" would turn into "&AMP;", which XML does not know.
        // GLib allocates each of the three strings, hence the three frees.
        gchar* first = g_utf8_substring(label.c_str(), 0, 1);
        gchar* upper = g_utf8_strup(first, -1);
        gchar* escaped = g_markup_escape_text(upper, -1);
        initial = escaped;
        g_free(escaped);
        g_free(upper);
        g_free(first);
    }
    // Room for '#', six digits and the closing zero; the channels stay below 256, so two digits
    // hold each.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", int(std::lround((r + m) * 255)),
                  int(std::lround((g + m) * 255)), int(std::lround((bl + m) * 255)));
    // A rounded tile inset by 4 % of the side, the letter at half the side, centred on its caps.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='192' "
        "viewBox='0 0 192 192'><rect x='7.68' y='7.68' width='176.64' height='176.64' "
        "rx='34.56' fill='" +
        std::string(colour) +
        "'/><text x='96' y='130' text-anchor='middle' font-family='DejaVu Sans' "
        "font-weight='bold' font-size='96' fill='#f7f7f7'>" +
        initial + "</text></svg>";
    // The text begins with '<', so it passes looksLikeSvg() and can go through picture() like the
    // bytes of a file.
    return std::vector<std::uint8_t>(svg.begin(), svg.end());
}

}  // namespace cruscotto
