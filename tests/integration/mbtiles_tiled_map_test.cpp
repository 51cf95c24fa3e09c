// An MBTiles file under the map pictures composed from tiles: the map never waits on SQLite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/maps/tiled_map.hpp"
#include "platform/mbtiles/mbtiles_file.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/platform/mbtiles/mbtiles_sql.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::endless;
using testing::runSql;
using testing::TempDir;

// At the seam: a source whose lookup is under way when the map goes.
class Entered final : public TileSource {
public:
    explicit Entered(MbtilesFile& file) : file_(file) {}
    std::string prepare() override { return file_.prepare(); }
    void stop() override { file_.stop(); }
    std::optional<StoredTile> tile(const TileKey& key) override {
        entered = true;
        return file_.tile(key);
    }
    int minZoom() const override { return file_.minZoom(); }
    int maxZoom() const override { return file_.maxZoom(); }
    std::atomic<bool> entered{false};

private:
    MbtilesFile& file_;
};

TEST(MbtilesHostileTile, TheMapGoingAwayWaitsForNoLookup) {
    TempDir dir;
    const std::string path = dir.file("hostile.mbtiles");
    runSql(path,
           "CREATE TABLE t (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER);"
           "INSERT INTO t VALUES (0, 0, 0);"
           "CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row, " +
               std::string(endless) + " AS tile_data FROM t");
    // A deadline far past the test's time-out: only the stop can end the lookup.
    MbtilesFile file(path, {2, 3600});
    Entered source(file);
    SpngDecoder decoder;
    EventLog events;
    HeadlessLog log(events);
    auto map = std::make_unique<TiledMap>(
        source, nullptr, decoder, log, [] { return 0.0; }, TiledMap::Options{});
    map->picture({0, 0, 80, 256, 256}, false);
    for (int i = 0; i < 3000 && !source.entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(source.entered);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto gone = std::async(std::launch::async, [&] { map.reset(); });
    // A hang guard only: the lookup would otherwise run for an hour.
    if (gone.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the map waited for the lookup";
        std::_Exit(1);
    }
}

}  // namespace
}  // namespace cruscotto
