#include "platform/xdg/xdg_icons.hpp"

#include <cairo.h>
#include <glib.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/png/spng_decoder.hpp"

namespace cruscotto {

namespace {

constexpr long long maxIconFileBytes = 8 << 20;
// No icon needs more pixels than this; a larger file would cost seconds and gigabytes.
constexpr int maxIconSide = 1024;

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxIconFileBytes;
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
    if (!isFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::optional<std::vector<std::uint8_t>> pngOf(cairo_surface_t* surface) {
    std::vector<std::uint8_t> out;
    if (cairo_surface_write_to_png_stream(surface, appendPng, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

struct Surface {
    cairo_surface_t* s;
    ~Surface() { cairo_surface_destroy(s); }
};

std::optional<std::vector<std::uint8_t>> pngOf(const Image& image) {
    Surface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height)};
    if (cairo_surface_status(surface.s) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(surface.s);
    unsigned char* data = cairo_image_surface_get_data(surface.s);
    const int stride = cairo_image_surface_get_stride(surface.s);
    // Cairo keeps native-endian ARGB with the colour premultiplied by alpha.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + x) * 4];
            const std::uint32_t a = p[3];
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            const std::uint32_t argb = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
            std::memcpy(data + size_t(y) * size_t(stride) + size_t(x) * 4, &argb, 4);
        }
    cairo_surface_mark_dirty(surface.s);
    return pngOf(surface.s);
}
struct Context {
    cairo_t* c;
    ~Context() { cairo_destroy(c); }
};

}  // namespace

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

XdgIcons::XdgIcons(std::vector<std::string> dataDirs, std::string theme, int size)
    : dataDirs_(std::move(dataDirs)), size_(size) {
    // The theme, what it inherits (breadth first), and hicolor last whatever they say.
    std::vector<std::string> pending{std::move(theme)};
    for (size_t i = 0; i < pending.size() && i < 16; ++i) {
        const std::string name = pending[i];
        if (name.empty() || name == "hicolor" ||
            std::find(themes_.begin(), themes_.end(), name) != themes_.end())
            continue;
        themes_.push_back(name);
        std::vector<std::string> inherits;
        themeDirs(name, inherits);
        pending.insert(pending.end(), inherits.begin(), inherits.end());
    }
    themes_.push_back("hicolor");
    for (auto& t : themes_) {
        std::vector<std::string> unused;
        themeDirs_.push_back(themeDirs(t, unused));
    }
}

std::vector<XdgIcons::ThemeDir> XdgIcons::themeDirs(const std::string& theme,
                                                    std::vector<std::string>& inherits) {
    std::vector<ThemeDir> dirs;
    for (auto& base : dataDirs_) {
        const std::string index = base + "/icons/" + theme + "/index.theme";
        if (!isFile(index)) continue;
        GKeyFile* kf = g_key_file_new();
        g_key_file_set_list_separator(kf, ',');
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
                if (d.size <= 0) continue;
                d.minSize = intKey("MinSize", d.size);
                d.maxSize = intKey("MaxSize", d.size);
                d.threshold = intKey("Threshold", 2);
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

std::optional<std::string> XdgIcons::find(const std::string& iconName) {
    if (iconName.empty()) return std::nullopt;
    if (iconName.front() == '/') {
        if ((endsWith(iconName, ".png") || endsWith(iconName, ".svg")) && isFile(iconName))
            return iconName;
        return std::nullopt;
    }
    if (iconName.find('/') != std::string::npos) return std::nullopt;
    std::string name = iconName;
    for (const char* ext : {".png", ".svg", ".xpm"})
        if (endsWith(name, ext)) name.resize(name.size() - 4);

    for (size_t t = 0; t < themes_.size(); ++t) {
        const std::string& theme = themes_[t];
        const auto& dirs = themeDirs_[t];
        std::optional<std::string> best;
        int bestDistance = 0;
        for (auto& base : dataDirs_) {
            for (auto& d : dirs) {
                for (const char* ext : {".png", ".svg"}) {
                    std::string path = base + "/icons/" + theme + "/" + d.subdir + "/" + name + ext;
                    if (!isFile(path)) continue;
                    int distance = d.distance(size_);
                    if (!best || distance < bestDistance) {
                        best = path;
                        bestDistance = distance;
                    }
                }
            }
        }
        if (best) return best;
    }
    for (auto& base : dataDirs_)
        for (const char* ext : {".png", ".svg"})
            if (std::string path = base + "/pixmaps/" + name + ext; isFile(path)) return path;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> XdgIcons::render(const std::string& file) {
    if (endsWith(file, ".svg")) {
        if (!isFile(file)) return std::nullopt;
        GError* err = nullptr;
        RsvgHandle* svg = rsvg_handle_new_from_file(file.c_str(), &err);
        if (!svg) {
            if (err) g_error_free(err);
            return std::nullopt;
        }
        Surface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size_, size_)};
        std::optional<std::vector<std::uint8_t>> out;
        {
            Context cr{cairo_create(surface.s)};
            RsvgRectangle viewport{0, 0, double(size_), double(size_)};
            if (rsvg_handle_render_document(svg, cr.c, &viewport, &err)) {
                cairo_surface_flush(surface.s);
                out = pngOf(surface.s);
            }
        }
        if (err) g_error_free(err);
        g_object_unref(svg);
        return out;
    }
    if (!endsWith(file, ".png")) return std::nullopt;
    auto bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    // At most the wanted size: the file as it is (the decoder checks it). Larger: refused past
    // the cap from its header, else decoded straight down to the wanted size, row by row.
    const std::uint8_t* b = bytes->data();
    if (bytes->size() < 24 || b[0] != 0x89 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G')
        return std::nullopt;
    auto be32 = [&](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
               (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w <= std::uint32_t(size_) && h <= std::uint32_t(size_)) return bytes;
    SpngDecoder decoder(maxIconSide);
    std::string error;
    auto shown = decoder.decode(*bytes, error, {maxIconSide, maxIconSide, size_, size_});
    if (!shown) return std::nullopt;
    return pngOf(*shown);
}

std::vector<std::uint8_t> XdgIcons::generated(const std::string& label, const std::string& key) {
    // A hue from the key, so one app keeps its colour from run to run.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    const double hue = double(hash % 360) / 60.0;
    const double s = 0.55, v = 0.72;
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
    std::string initial = "?";
    if (!label.empty() && g_utf8_validate(label.c_str(), gssize(label.size()), nullptr)) {
        gchar* first = g_utf8_substring(label.c_str(), 0, 1);
        gchar* upper = g_utf8_strup(first, -1);
        initial = upper;
        g_free(upper);
        g_free(first);
    }
    Surface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size_, size_)};
    {
        Context cr{cairo_create(surface.s)};
        const double d = size_, radius = d * 0.18, inset = d * 0.04;
        cairo_new_sub_path(cr.c);
        cairo_arc(cr.c, d - inset - radius, inset + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr.c, d - inset - radius, d - inset - radius, radius, 0, M_PI / 2);
        cairo_arc(cr.c, inset + radius, d - inset - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr.c, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr.c);
        cairo_set_source_rgb(cr.c, r + m, g + m, bl + m);
        cairo_fill(cr.c);
        cairo_select_font_face(cr.c, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr.c, d * 0.5);
        cairo_text_extents_t ext;
        cairo_text_extents(cr.c, initial.c_str(), &ext);
        cairo_move_to(cr.c, (d - ext.width) / 2 - ext.x_bearing,
                      (d - ext.height) / 2 - ext.y_bearing);
        cairo_set_source_rgb(cr.c, 0.97, 0.97, 0.97);
        cairo_show_text(cr.c, initial.c_str());
    }
    cairo_surface_flush(surface.s);
    return pngOf(surface.s).value_or(std::vector<std::uint8_t>{});
}

}  // namespace cruscotto
