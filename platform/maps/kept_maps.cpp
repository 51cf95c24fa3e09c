/*
 * Keeps map replies as cache entries and builds later pictures from them. Both keep and picture
 * post a job: one encodes a reply and stores it behind a one-line heading, the other picks entries
 * from kept_, decodes them and paints them over one another. The first job of either kind fills
 * kept_ from the store's keys. Jobs alone touch kept_ and indexed_, which have no lock, while
 * notes pass to poll under notesMutex_. A picture's result is filled in by the finish step its job
 * returns, not by the job itself.
 */
#include "platform/maps/kept_maps.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/files/cache_folder.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/png/png_encoder.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

constexpr std::string_view title = "view ";
constexpr double unitsPerDegree = 1e7;

// Whole ten-millionths of a degree, so a key part needs no decimal point: 48.5 becomes 485000000
// and -3.25 becomes -32500000. index() reads them back through degrees().
std::string units(double degrees) {
    return numbers::integer(std::llround(degrees * unitsPerDegree));
}

std::optional<double> degrees(std::string_view text) {
    auto v = numbers::parseDouble(text);
    if (!v) return std::nullopt;
    return *v / unitsPerDegree;
}

// Measured in plain degrees, which is enough for ranking kept centres against one view.
double distance(double lat, double lon, double lat2, double lon2) {
    // Not std::hypot: the maths library answers differently by architecture.
    const double dLat = lat - lat2, dLon = lon - lon2;
    return std::sqrt(dLat * dLat + dLon * dLon);
}

// Scales come as floats from the map and as decimals from the keys.
bool sameScale(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(a, b); }

// Samples the kept picture (showing the box of `kept`) into out (showing `view`), bilinear in
// degrees, where the kept box covers.
void place(const Image& picture, const MapView& kept, const MapView& view, Image& out) {
    // A view pixel i reads the kept column ax * i + bx; the halves make pixel centres, not edges,
    // line up. With one centre, scales 1 (kept) and 0.5 (view) and both 100 pixels wide, ax is 0.5
    // and bx is 24.75, so columns 0 to 99 read 24.75 to 74.25. Rows work alike, counted down from
    // the northern edges.
    const double ks = kept.scale, vs = view.scale;
    const double ax = (2 * vs / view.width) * picture.width / (2 * ks);
    const double bx = (view.lon - vs - (kept.lon - ks)) * picture.width / (2 * ks) + ax / 2 - 0.5;
    const double ay = (2 * vs / view.height) * picture.height / (2 * ks);
    const double by = (kept.lat + ks - (view.lat + vs)) * picture.height / (2 * ks) + ay / 2 - 0.5;
    const int pw = picture.width, ph = picture.height;
    for (int j = 0; j < view.height; ++j) {
        const double v = ay * j + by;
        // Rows outside the kept box stay untouched, so the ground or an earlier layer still shows
        // there.
        if (v < -0.5 || v > ph - 0.5) continue;
        // Within half a pixel of the border there is no second row to blend with; the clamps then
        // repeat the edge row instead of reading outside the picture.
        const int y0 = std::clamp(int(std::floor(v)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
        const double fy = std::clamp(v - y0, 0.0, 1.0);
        for (int i = 0; i < view.width; ++i) {
            const double u = ax * i + bx;
            if (u < -0.5 || u > pw - 0.5) continue;
            const int x0 = std::clamp(int(std::floor(u)), 0, pw - 1), x1 = std::min(x0 + 1, pw - 1);
            const double fx = std::clamp(u - x0, 0.0, 1.0);
            const std::uint8_t* a = &picture.rgba[(size_t(y0) * pw + x0) * 4];
            const std::uint8_t* b = &picture.rgba[(size_t(y0) * pw + x1) * 4];
            const std::uint8_t* c = &picture.rgba[(size_t(y1) * pw + x0) * 4];
            const std::uint8_t* d = &picture.rgba[(size_t(y1) * pw + x1) * 4];
            std::uint8_t* o = &out.rgba[(size_t(j) * view.width + i) * 4];
            for (int ch = 0; ch < 4; ++ch) {
                const double top = a[ch] + (b[ch] - a[ch]) * fx;
                const double bottom = c[ch] + (d[ch] - c[ch]) * fx;
                o[ch] = std::uint8_t(std::lround(top + (bottom - top) * fy));
            }
        }
    }
}

}  // namespace

// The hash of the service's address is part of the prefix, so replies of two services do not mix
// in one cache.
KeptMaps::KeptMaps(CacheStore& store, ImageDecoder& decoder, Log& log,
                   const std::string& serviceUrl, std::string attribution, bool threaded)
    : store_(store),
      decoder_(decoder),
      log_(log),
      prefix_("map/wms-" + hexName(fnv1a64(serviceUrl)) + "/"),
      attribution_(std::move(attribution)),
      jobs_(threaded) {}

std::string KeptMaps::keyOf(const MapView& v) const {
    return prefix_ + units(v.scale) + "/" + units(v.lat) + "_" + units(v.lon);
}

// Runs at the start of each job but lists the store only once; after that, keep and picture
// maintain kept_ themselves. Keys that do not read as scale/lat_lon are passed over.
void KeptMaps::index() {
    if (indexed_) return;
    indexed_ = true;
    for (const std::string& key : store_.keysUnder(prefix_)) {
        std::string_view rest = std::string_view(key).substr(prefix_.size());
        const size_t slash = rest.find('/'), bar = rest.find('_');
        if (slash == std::string_view::npos || bar == std::string_view::npos || bar < slash)
            continue;
        auto scale = degrees(rest.substr(0, slash));
        auto lat = degrees(rest.substr(slash + 1, bar - slash - 1));
        auto lon = degrees(rest.substr(bar + 1));
        if (scale && lat && lon && *scale > 0) kept_.push_back({key, *lat, *lon, *scale});
    }
}

void KeptMaps::keep(const MapView& view, const Image& picture) {
    // Written as a negation so that a NaN scale is refused too.
    if (!(view.scale > 0) || view.width <= 0 || view.height <= 0) return;
    // The job owns copies of the view and the pixels, so the caller may drop its own as soon as
    // this returns.
    jobs_.post([this, view, picture]() -> JobQueue::Finish {
        index();
        // For a scale of 0.5 a kept centre less than 0.25 degrees away in both directions counts
        // as the same place. The earlier reply stays and the new one is dropped.
        for (const Kept& k : kept_)
            if (sameScale(k.scale, view.scale) && std::abs(k.lat - view.lat) < view.scale / 2 &&
                std::abs(k.lon - view.lon) < view.scale / 2)
                return {};  // a near-copy of a place kept already
        std::string why;
        std::optional<std::string> png = encodePng(picture, why);
        if (!png) {
            // Only the first encoding failure is noted; otherwise each further reply could add the
            // same line to the log.
            std::lock_guard lock(notesMutex_);
            if (!encodeNoted_) notes_.push_back("map: a reply cannot be kept: " + why);
            encodeNoted_ = true;
            return {};
        }
        // The heading holds the exact placement as text and ends at the first newline. The PNG
        // follows as raw bytes, in which later newlines mean nothing.
        std::string entry = std::string(title) + numbers::general(double(view.lat)) + " " +
                            numbers::general(double(view.lon)) + " " +
                            numbers::general(double(view.scale)) + "\n" + *png;
        const std::string key = keyOf(view);
        // Listed only once stored, so a failed write leaves the place open for the next reply.
        if (store_.store(key, entry)) kept_.push_back({key, view.lat, view.lon, view.scale});
        return {};
    });
}

// Gives the decoded picture and, in shown, the box it covers, taken from the entry's heading
// rather than from its key. Any malformed part yields none, and shown is set only on success.
std::optional<Image> KeptMaps::loadPicture(const Kept& k, MapView& shown) {
    std::optional<std::string> entry = store_.load(k.key);
    if (!entry || !entry->starts_with(title)) return std::nullopt;
    const size_t end = entry->find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string_view head = std::string_view(*entry).substr(title.size(), end - title.size());
    double values[3];
    for (double& v : values) {
        const size_t space = head.find(' ');
        auto parsed = numbers::parseDouble(head.substr(0, space));
        if (!parsed) return std::nullopt;
        v = *parsed;
        head = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
    }
    // On the globe, and no wider than it: what a float and the map's box can hold.
    if (!(std::abs(values[0]) <= 90 && std::abs(values[1]) <= 180 && values[2] > 0 &&
          values[2] <= 360))
        return std::nullopt;
    std::string why;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(entry->data() + end + 1),
                           entry->size() - end - 1);
    std::optional<Image> image = decoder_.decode(bytes, why);
    // place() clamps indices to width - 1 and height - 1, so an image without pixels must not
    // reach it.
    if (!image || image->width <= 0 || image->height <= 0) return std::nullopt;
    shown.lat = float(values[0]);
    shown.lon = float(values[1]);
    shown.scale = float(values[2]);
    shown.width = image->width;
    shown.height = image->height;
    return image;
}

MapPictureRef KeptMaps::picture(const MapView& view, bool) {
    auto result = std::make_shared<MapPicture>();
    result->view = view;
    // An unusable view is done at once, with no picture and no error. The limit of 4096 a side
    // bounds the output at 64 MiB.
    if (!(view.scale > 0) || view.width <= 0 || view.height <= 0 || view.width > 4096 ||
        view.height > 4096) {
        result->done = true;
        return result;
    }
    jobs_.post([this, view, result]() -> JobQueue::Finish {
        index();
        std::optional<Image> out;
        // A kept reply that is gone from the folder (dropped for room, or damaged) is forgotten
        // and the next best one taken.
        for (int attempt = 0; attempt < 4 && !out; ++attempt) {
            const Kept* best = nullptr;
            // Compares scale by ratio first and distance second. For a view of 0.1, a kept 0.15
            // (log ratio 0.41) beats 0.06 (0.51), although 0.06 is closer by subtraction.
            auto rank = [&](const Kept& k) {
                return std::pair(std::abs(std::log(k.scale / view.scale)),
                                 distance(k.lat, k.lon, view.lat, view.lon));
            };
            for (const Kept& k : kept_)
                if (std::abs(view.lat - k.lat) <= k.scale &&
                    std::abs(view.lon - k.lon) <= k.scale && (!best || rank(k) < rank(*best)))
                    best = &k;
            if (!best) break;
            // These pointers lead into kept_, so kept_ must not change until the layers are
            // painted.
            std::vector<const Kept*> layers;
            // Neighbours need only overlap the view, not cover its centre: with both scales at
            // 0.5, centres less than one degree apart on each axis qualify.
            for (const Kept& k : kept_)
                if (&k != best && sameScale(k.scale, best->scale) &&
                    std::abs(view.lat - k.lat) < k.scale + view.scale &&
                    std::abs(view.lon - k.lon) < k.scale + view.scale)
                    layers.push_back(&k);
            std::sort(layers.begin(), layers.end(), [&](const Kept* a, const Kept* b) {
                return rank(*a).second < rank(*b).second;
            });
            // Cut while the nearest come first, then reversed: the farthest is painted first and
            // best last, on top of them all.
            if (layers.size() > size_t(neighbours)) layers.resize(neighbours);
            std::reverse(layers.begin(), layers.end());
            layers.push_back(best);

            MapView shown;
            std::optional<Image> top = loadPicture(*best, shown);
            if (!top) {
                // A copy of the key, because erasing moves the elements best points into.
                const std::string gone = best->key;
                std::erase_if(kept_, [&](const Kept& k) { return k.key == gone; });
                continue;
            }
            Image picture;
            picture.width = view.width;
            picture.height = view.height;
            picture.rgba.resize(size_t(view.width) * view.height * 4);
            for (size_t i = 0; i < picture.rgba.size(); i += 4)
                std::copy(tiles::ground, tiles::ground + 4, &picture.rgba[i]);
            for (const Kept* k : layers) {
                if (k == best) {
                    place(*top, shown, view, picture);
                } else if (MapView at; auto image = loadPicture(*k, at)) {
                    place(*image, at, view, picture);
                }
            }
            out = std::move(picture);
        }
        auto image = std::make_shared<std::optional<Image>>(std::move(out));
        return [result, image] {
            result->picture = std::move(*image);
            result->done = true;
        };
    });
    return result;
}

void KeptMaps::poll() {
    for (auto& failure : jobs_.collect()) log_.warning("map: " + failure);
    std::vector<std::string> notes;
    {
        std::lock_guard lock(notesMutex_);
        // Swapped out under the lock so that logging does not hold up a job that wants to add a
        // note.
        notes.swap(notes_);
    }
    for (auto& n : notes) log_.warning(n);
}

}  // namespace cruscotto
