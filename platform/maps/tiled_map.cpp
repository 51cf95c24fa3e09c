/*
 * Composes map pictures from tiles and fetches the ones that are missing or out of date. A
 * picture's job looks tiles up in memory, then in the source, and lists what it wants; its finish
 * step hands that list to want(), which queues downloads. poll() collects finished downloads, and
 * a second job decodes and stores each before its finish step raises revision_. Jobs own the
 * decoded tiles and the composer, while the queue, retries and hold belong to the finish steps and
 * poll(). Only notes and the credit cross over under a mutex.
 */
#include "platform/maps/tiled_map.hpp"

#include <algorithm>
#include <span>

#include "platform/maps/tile_policy.hpp"
#include "text/log_text.hpp"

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
    // The first job posted, so preparing the source does not hold up the constructor. Its warning
    // is left to the finish step.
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

// Runs before any member is destroyed, so the source is told to stop while jobs_ still exists.
TiledMap::~TiledMap() { source_.stop(); }

std::string TiledMap::attribution() const {
    std::lock_guard lock(creditMutex_);
    // The source's own credit wins; until the first job has read it, or if it is empty, the
    // configured one is shown.
    return credit_.empty() ? options_.attribution : credit_;
}

MapPictureRef TiledMap::picture(const MapView& view, bool fetch) {
    auto picture = std::make_shared<MapPicture>();
    picture->view = view;
    // Taken once, so all tiles of this picture are judged fresh or stale at the same instant.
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
            // A map without a position fetches nothing, and asks nothing again.
            want(fetch ? std::move(*wanted) : std::vector<TileKey>{});
        };
    });
    return picture;
}

// Job side. A stale tile is both returned and wanted, so the old picture shows until its
// replacement lands; a missing or undecodable one is wanted and gives null.
const Image* TiledMap::lookUp(const TileKey& key, double now, std::vector<TileKey>& wanted) {
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        // Moves the key to the front as most recently used; splice keeps the iterator stored in
        // decoded_ valid.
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

// decoded_ and recent_ hold the same keys and must change together. The returned pointer lasts
// until that tile is replaced or evicted.
const Image* TiledMap::remember(const TileKey& key, Image image, double freshUntil) {
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        recent_.erase(it->second.second);
        decoded_.erase(it);
    }
    recent_.push_front(key);
    auto& slot = decoded_[key];
    slot = {Decoded{std::move(image), freshUntil}, recent_.begin()};
    // Evicts from the least recently used end: with room for two, adding C to B and A drops A.
    // memoryTiles must be at least 1, or the new tile itself would go and at() below would throw.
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
    // The limits cap the size only from above, so smaller tiles are turned away here.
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
    // What failed outside this view and is due again starts afresh when it is next in one.
    std::erase_if(retries_, [&](const auto& r) {
        // An entry still waiting is kept even outside the view, so moving away and back does not
        // shorten its wait.
        return r.second.at <= now && std::find(keys.begin(), keys.end(), r.first) == keys.end();
    });
    // Only what the latest picture lacks: a view left behind is never fetched for.
    missing_ = std::move(keys);
    queueMissing(now);
}

// Covers a tile from its request until the finish step of its decoding job, so it is not asked for
// twice.
bool TiledMap::underWay(const TileKey& k) const {
    return landing_.count(k) || std::any_of(fetches_.begin(), fetches_.end(),
                                            [&](const Fetch& f) { return f.key == k; });
}

bool TiledMap::retryDue(double now) const {
    // A queue with entries needs no rebuilding; startFetches() works through it as requests end.
    if (now < heldUntil_ || !queue_.empty()) return false;
    // A pause the server asked for is over: the view's tiles go again, failed or not.
    if (heldUntil_ > 0) return true;
    for (const TileKey& k : missing_)
        if (auto r = retries_.find(k); r != retries_.end() && r->second.at <= now && !underWay(k))
            return true;
    return false;
}

void TiledMap::queueMissing(double now) {
    // Rebuilt from missing_, which survives a hold, so nothing is lost by emptying the queue here.
    queue_.clear();
    if (now < heldUntil_) return;
    heldUntil_ = 0;
    for (const TileKey& k : missing_) {
        // A picture composed while a tile was on its way still lacks it.
        auto r = retries_.find(k);
        if (!underWay(k) && (r == retries_.end() || r->second.at <= now)) queue_.push_back(k);
    }
    startFetches();
}

void TiledMap::failed(const TileKey& key, double now, bool busy, double asked) {
    Retry& r = retries_[key];
    ++r.failures;
    double wait = options_.firstRetrySeconds;
    // Doubles for each failure in a row: with a first wait of 10 and a longest of 60, the waits
    // are 10, 20, 40 and 60.
    for (int i = 1; i < r.failures && wait < options_.longestRetrySeconds; ++i) wait *= 2;
    wait = std::min(wait, options_.longestRetrySeconds);
    if (busy) {
        // The whole server waits, not only this tile, and at least as long as it asked.
        wait = std::max(wait, std::min(asked, options_.longestHoldSeconds));
        // A later, shorter answer cannot bring the end of the hold forward. Requests already sent
        // are left to finish.
        heldUntil_ = std::max(heldUntil_, now + wait);
        queue_.clear();
    }
    r.at = now + wait;
}

// http_ needs no check: queue_ is filled from missing_, which want() sets only when there is a
// client.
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
    // Finished requests leave fetches_ before they are handled, which frees their places for
    // startFetches() at the end of this poll.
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
    if (const double now = clock_(); retryDue(now)) queueMissing(now);
    startFetches();
}

void TiledMap::fetched(const Fetch& f) {
    const HttpRequest& r = *f.request;
    const double now = clock_();
    if (!r.error.empty()) {
        // Too Many Requests and Service Unavailable speak for the whole server, unlike an error on
        // one tile.
        const bool busy = r.status == 429 || r.status == 503;
        // retryAfter gives an instant, turned into a wait here. No header makes it 0 and a past
        // date makes it negative; failed() then uses its own wait.
        failed(f.key, now, busy,
               busy ? tiles::retryAfter(r.retryAfter, now).value_or(now) - now : 0);
        // One warning per run of failures; the next successful reply resets it.
        if (!failing_)
            log_.warning("map tiles: cannot fetch " + logQuote(r.url) + ": " + logQuote(r.error) +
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
    // Marked before posting, so the finish step is sure to find the key and the tile counts as
    // under way throughout.
    landing_.insert(key);
    jobs_.post([this, key, url, tile = std::move(tile)]() -> JobQueue::Finish {
        std::string why;
        std::optional<Image> image = decodeTile(tile.bytes, why);
        if (!image) {
            if (!badTileNoted_)
                note("map tiles: " + logQuote(url) + " is not a 256-pixel PNG tile (" + why +
                     "); such tiles are left out");
            badTileNoted_ = true;
            // An unreadable reply counts as a failure of this tile alone, so it is retried with
            // growing waits and the server is not held.
            return [this, key] {
                landing_.erase(key);
                failed(key, clock_(), false, 0);
            };
        }
        // Stored only after decoding has succeeded, so an unreadable reply never replaces a stored
        // tile.
        source_.keep(key, tile);
        remember(key, std::move(*image), tile.freshUntil);
        // Clears the tile's failures and takes it off the missing list before revision_ tells the
        // map to ask for a new picture.
        return [this, key] {
            landing_.erase(key);
            retries_.erase(key);
            std::erase(missing_, key);
            ++revision_;
        };
    });
}

}  // namespace cruscotto
