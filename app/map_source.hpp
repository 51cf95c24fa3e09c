#pragma once
// The map pictures the config asks for: WMS replies kept in the cache folder (the default),
// XYZ tiles fetched into it, or an MBTiles file. A source that cannot serve (a tile URL without
// its placeholders, an MBTiles file that is missing or is not one, found as the map's thread
// opens it) is one log line, and the map then shows no tiles; the dashboard starts all the same.
#include <functional>
#include <memory>
#include <utility>

#include "platform/app_config.hpp"
#include "platform/cache_store.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"
#include "platform/log.hpp"
#include "platform/map_pictures.hpp"
#include "platform/tile_source.hpp"

namespace cruscotto {

struct MapSource {
    std::unique_ptr<TileSource> tiles;  // what pictures (below) reads; goes after it
    std::unique_ptr<MapPictures> pictures;

    MapSource() = default;
    MapSource(MapSource&&) = default;
    // The old pictures go before the tiles they read (a defaulted one would free tiles first).
    MapSource& operator=(MapSource&& other) noexcept {
        pictures.reset();
        tiles = std::move(other.tiles);
        pictures = std::move(other.pictures);
        return *this;
    }
};

// clock: the wall clock in seconds; threaded: work on a thread (a scripted run: at once).
MapSource makeMapSource(const AppConfig& config, CacheStore& cache, HttpClient& http,
                        ImageDecoder& decoder, Log& log, std::function<double()> clock,
                        bool threaded);

// The part of the tile URL before its first placeholder: what the runner's "tile" answers.
std::string tileUrlBase(const std::string& urlTemplate);

}  // namespace cruscotto
