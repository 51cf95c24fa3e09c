#include "platform/maps/tiled_map.hpp"

#include <algorithm>
#include <span>

#include "platform/maps/tile_policy.hpp"

namespace cruscotto {

TiledMap::TiledMap(TileSource& source, HttpClient* http, ImageDecoder& decoder, Log& log,
                   std::function<double()> clock, Options options)
    : source_(source),
      http_(http),
      decoder_(decoder),
      log_(log),
      clock_(std::move(clock)),
      options_(std::move(options)),
      jobs_(options_.threaded) {
    jobs_.post([this]() -> JobQueue::Finish {
        std::string why = source_.prepare();
        {
            std::lock_guard lock(creditMutex_);
            credit_ = source_.attribution();
        }
        if (why.empty()) return {};
        return [this, why] {
            log_.warning(options_.sourceName + " cannot serve: " + why +
                         "; the map shows no tiles");
        };
    });
}

TiledMap::~TiledMap() { source_.stop(); }

std::string TiledMap::attribution() const {
    std::lock_guard lock(creditMutex_);
    return credit_.empty() ? options_.attribution : credit_;
}

MapPictureRef TiledMap::picture(const MapView& view, bool fetch) {
    auto picture = std::make_shared<MapPicture>();
    picture->view = view;
    const double now = clock_();
    jobs_.post([this, picture, now, fetch]() -> JobQueue::Finish {
        const MapView& v = picture->view;
        const tiles::Placement p =
            tiles::place(v, tiles::zoomFor(v, source_.minZoom(), source_.maxZoom()));
        auto wanted = std::make_shared<std::vector<TileKey>>();
        auto image = std::make_shared<Image>(
            composer_.compose(p, [&](const TileKey& key) { return lookUp(key, now, *wanted); }));
        // Nearest first, as tilesFor orders them: the composer asks row by row.
        std::vector<TileKey> order = tiles::tilesFor(p);
        std::erase_if(order, [&](const TileKey& k) {
            return std::find(wanted->begin(), wanted->end(), k) == wanted->end();
        });
        *wanted = std::move(order);
        return [this, picture, image, wanted, fetch] {
            picture->picture = std::move(*image);
            picture->done = true;
            if (fetch) want(std::move(*wanted));
        };
    });
    return picture;
}

const Image* TiledMap::lookUp(const TileKey& key, double now, std::vector<TileKey>& wanted) {
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second.second);
        if (now > it->second.first.freshUntil) wanted.push_back(key);
        return &it->second.first.image;
    }
    std::optional<StoredTile> stored = source_.tile(key);
    if (!stored) {
        wanted.push_back(key);
        return nullptr;
    }
    std::string why;
    std::optional<Image> image = decodeTile(stored->bytes, why);
    if (!image) {
        if (!badTileNoted_)
            note("map tiles: the tile " + std::to_string(key.z) + "/" + std::to_string(key.x) +
                 "/" + std::to_string(key.y) + " is not a 256-pixel PNG (" + why +
                 "); such tiles are left out");
        badTileNoted_ = true;
        wanted.push_back(key);
        return nullptr;
    }
    if (now > stored->freshUntil) wanted.push_back(key);
    return remember(key, std::move(*image), stored->freshUntil);
}

const Image* TiledMap::remember(const TileKey& key, Image image, double freshUntil) {
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        recent_.erase(it->second.second);
        decoded_.erase(it);
    }
    recent_.push_front(key);
    auto& slot = decoded_[key];
    slot = {Decoded{std::move(image), freshUntil}, recent_.begin()};
    while (decoded_.size() > options_.memoryTiles) {
        decoded_.erase(recent_.back());
        recent_.pop_back();
    }
    return &decoded_.at(key).first.image;
}

std::optional<Image> TiledMap::decodeTile(const std::string& bytes, std::string& why) {
    PictureLimits limits;
    limits.maxWidth = tiles::side;
    limits.maxHeight = tiles::side;
    auto image = decoder_.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), why, limits);
    if (image && (image->width != tiles::side || image->height != tiles::side)) {
        why = std::to_string(image->width) + "x" + std::to_string(image->height) + " pixels";
        return std::nullopt;
    }
    return image;
}

void TiledMap::note(std::string line) {
    std::lock_guard lock(notesMutex_);
    notes_.push_back(std::move(line));
}

void TiledMap::want(std::vector<TileKey> keys) {
    if (!source_.fetches() || !http_) return;
    const double now = clock_();
    std::erase_if(retryAt_, [&](auto& r) { return r.second <= now; });
    // Only what the latest picture lacks: a view left behind is never fetched for.
    queue_.clear();
    for (const TileKey& k : keys) {
        // A picture composed while a tile was on its way still lacks it.
        const bool underWay =
            landing_.count(k) || std::any_of(fetches_.begin(), fetches_.end(),
                                             [&](const Fetch& f) { return f.key == k; });
        if (!underWay && !retryAt_.count(k)) queue_.push_back(k);
    }
    startFetches();
}

void TiledMap::startFetches() {
    while (int(fetches_.size()) < options_.maxFetches && !queue_.empty()) {
        const TileKey key = queue_.front();
        queue_.pop_front();
        fetches_.push_back(
            {key, http_->get(source_.url(key), ReplyLimits::text(options_.maxTileBytes))});
    }
}

void TiledMap::poll() {
    // Fetches first, so that a tile checked at once (a scripted run) counts in this poll.
    std::vector<Fetch> done;
    std::erase_if(fetches_, [&](const Fetch& f) {
        if (!f.request->done) return false;
        done.push_back(f);
        return true;
    });
    for (const Fetch& f : done) fetched(f);
    for (auto& failure : jobs_.collect()) log_.warning("map tiles: " + failure);
    std::vector<std::string> notes;
    {
        std::lock_guard lock(notesMutex_);
        notes.swap(notes_);
    }
    for (auto& n : notes) log_.warning(n);
    for (auto& n : source_.takeNotes()) log_.warning(n);
    startFetches();
}

void TiledMap::fetched(const Fetch& f) {
    const HttpRequest& r = *f.request;
    const double now = clock_();
    if (!r.error.empty()) {
        retryAt_[f.key] = now + options_.retryAfterSeconds;
        if (!failing_)
            log_.warning("map tiles: cannot fetch " + r.url + ": " + r.error +
                         "; the map shows the tiles it has");
        failing_ = true;
        return;
    }
    if (failing_) log_.write("map tiles: the tile server answers again");
    failing_ = false;
    StoredTile tile{std::move(f.request->body), tiles::freshUntil(r.cacheControl, r.expires, now)};
    f.request->body.clear();
    const TileKey key = f.key;
    const std::string url = r.url;
    landing_.insert(key);
    jobs_.post([this, key, url, tile = std::move(tile)]() -> JobQueue::Finish {
        std::string why;
        std::optional<Image> image = decodeTile(tile.bytes, why);
        if (!image) {
            if (!badTileNoted_)
                note("map tiles: " + url + " is not a 256-pixel PNG tile (" + why +
                     "); such tiles are left out");
            badTileNoted_ = true;
            return [this, key] {
                landing_.erase(key);
                retryAt_[key] = clock_() + options_.retryAfterSeconds;
            };
        }
        source_.keep(key, tile);
        remember(key, std::move(*image), tile.freshUntil);
        return [this, key] {
            landing_.erase(key);
            ++revision_;
        };
    });
}

}  // namespace cruscotto
