/*
 * Builds the map pictures and, where they need one, the tile source beneath them. The WMS route
 * makes a KeptMaps and returns early with tiles left null. The XYZ and MBTiles routes first choose
 * a TileSource, then wrap it in a TiledMap that reads through a reference to it.
 */
#include "app/map_source.hpp"

#include "platform/maps/kept_maps.hpp"
#include "platform/maps/tiled_map.hpp"
#include "platform/maps/xyz_tiles.hpp"
#include "platform/mbtiles/mbtiles_file.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

namespace {

// A source with no tiles at all, for one that cannot serve.
class NoTiles final : public TileSource {
public:
    std::optional<StoredTile> tile(const TileKey&) override { return std::nullopt; }
    int minZoom() const override { return 0; }
    int maxZoom() const override { return 0; }
};

}  // namespace

std::string tileUrlBase(const std::string& urlTemplate) {
    // A template such as "tiles/{z}/{x}.png" gives "tiles/"; with no brace, find returns npos and
    // substr keeps the whole string.
    return urlTemplate.substr(0, urlTemplate.find('{'));
}

MapSource makeMapSource(const AppConfig& config, CacheStore& cache, HttpClient& http,
                        ImageDecoder& decoder, Log& log, std::function<double()> clock,
                        bool threaded) {
    const MapConfig& m = config.map;
    MapSource source;
    if (m.source == MapConfig::Source::wms) {
        source.pictures = std::make_unique<KeptMaps>(cache, decoder, log, config.mapServiceUrl,
                                                     m.attribution, threaded);
        return source;
    }
    TiledMap::Options options;
    options.threaded = threaded;
    options.attribution = m.attribution;
    HttpClient* fetcher = nullptr;
    if (m.source == MapConfig::Source::xyz) {
        if (std::string fault = XyzTiles::fault(m.tileUrl); !fault.empty()) {
            log.warning("map.tile_url \"" + logQuote(m.tileUrl) + "\" cannot serve: " + fault +
                        "; the map shows no tiles");
            source.tiles = std::make_unique<NoTiles>();
        } else {
            source.tiles = std::make_unique<XyzTiles>(cache, m.tileUrl);
            // Set on this branch alone: with NoTiles or an MBTiles file the TiledMap gets a null
            // client.
            fetcher = &http;
        }
    } else {
        // Opened by the map's thread: reading a file may take long, and none of it on the frame.
        source.tiles = std::make_unique<MbtilesFile>(m.mbtilesFile);
        options.sourceName = "map.mbtiles_file " + logQuote(m.mbtilesFile);
    }
    // tiles must be filled by now, since it is dereferenced here. Moving the MapSource later keeps
    // this reference good, because the unique_ptr hands over the same heap object.
    source.pictures =
        std::make_unique<TiledMap>(*source.tiles, fetcher, decoder, log, std::move(clock), options);
    return source;
}

}  // namespace cruscotto
