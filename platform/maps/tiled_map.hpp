#pragma once
// Map pictures composed from tiles, off the frame: each picture takes the tiles there are now
// (decoded ones stay in memory for the next), and for a source that fetches, the tiles it
// lacked or showed out of date are then fetched, the nearest first, at most two at a time and
// only for the latest picture (never ahead of it). A tile of that picture that could not be
// fetched is asked for again by itself, parked or not: after a minute, then after twice as long
// each time, up to a quarter of an hour, and never before a server that answered 429 or 503 asked
// (Retry-After). Tiles that arrive raise revision(), so the map asks anew. The source is prepared
// on the map's own thread, and stopped when the map goes, so that neither waits on the frame.
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/common/job_queue.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"
#include "platform/log.hpp"
#include "platform/map_pictures.hpp"
#include "platform/maps/tile_grid.hpp"
#include "platform/tile_source.hpp"

namespace cruscotto {

class TiledMap final : public MapPictures {
public:
    struct Options {
        bool threaded = true;
        std::string attribution;
        int maxFetches = 2;
        double firstRetrySeconds = 60;
        double longestRetrySeconds = 15 * 60;
        // Longer waits that a server asks for are cut to this.
        double longestHoldSeconds = 24 * 3600;
        // How the source is named when it cannot serve ("map.mbtiles_file /path").
        std::string sourceName = "map tiles";
        long maxTileBytes = 1 << 20;
        size_t memoryTiles = 64;
    };
    // http: for a source that fetches. clock: the wall clock in seconds, which tiles' times
    // are counted in.
    TiledMap(TileSource& source, HttpClient* http, ImageDecoder& decoder, Log& log,
             std::function<double()> clock, Options options);
    ~TiledMap() override;
    TiledMap(const TiledMap&) = delete;
    TiledMap& operator=(const TiledMap&) = delete;

    bool tiled() const override { return true; }
    MapPictureRef picture(const MapView& view, bool fetch) override;
    void keep(const MapView&, const Image&) override {}
    unsigned revision() const override { return revision_; }
    std::string attribution() const override;
    void poll() override;

    // Tests and benchmarks.
    void waitRun() { jobs_.waitRun(); }
    size_t fetching() const { return fetches_.size(); }

private:
    struct Decoded {
        Image image;
        double freshUntil;
    };
    struct Fetch {
        TileKey key;
        HttpRequestRef request;
    };
    // Worker side.
    const Image* lookUp(const TileKey& key, double now, std::vector<TileKey>& wanted);
    const Image* remember(const TileKey& key, Image image, double freshUntil);
    std::optional<Image> decodeTile(const std::string& bytes, std::string& why);
    void note(std::string line);
    // Main side.
    void want(std::vector<TileKey> keys);
    void queueMissing(double now);
    bool underWay(const TileKey& key) const;
    bool retryDue(double now) const;
    // busy: the server answered 429 or 503, and asked for a pause of asked seconds (or 0).
    void failed(const TileKey& key, double now, bool busy, double asked);
    void startFetches();
    void fetched(const Fetch& f);

    TileSource& source_;
    HttpClient* http_;
    ImageDecoder& decoder_;
    Log& log_;
    std::function<double()> clock_;
    Options options_;

    tiles::Composer composer_;
    std::list<TileKey> recent_;  // most recent first
    std::map<TileKey, std::pair<Decoded, std::list<TileKey>::iterator>> decoded_;
    bool badTileNoted_ = false;
    std::mutex notesMutex_;
    std::vector<std::string> notes_;

    std::deque<TileKey> queue_;
    std::vector<Fetch> fetches_;
    std::set<TileKey> landing_;  // fetched, being checked and kept
    struct Retry {
        double at = 0;
        int failures = 0;
    };
    std::map<TileKey, Retry> retries_;
    std::vector<TileKey> missing_;  // what the latest picture lacked, nearest first
    double heldUntil_ = 0;          // the server asked for a pause
    unsigned revision_ = 0;
    bool failing_ = false;
    mutable std::mutex creditMutex_;
    std::string credit_;  // the source's own, once prepared

    JobQueue jobs_;  // last: its thread stops first
};

}  // namespace cruscotto
