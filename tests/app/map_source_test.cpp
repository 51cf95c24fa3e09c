// The map source the config asks for, as the window program and the runner make it: an MBTiles
// file opened off the caller's thread, and one that never finishes opening.
#include "app/map_source.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "platform/files/cache_folder.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/headless/scripted_http.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/app/played_script.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// A `tiles` view whose rows never end: counting its zoom levels takes for ever.
std::string endlessFile(const TempDir& dir) {
    const std::string path = dir.file("endless.mbtiles");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE VIEW tiles AS WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL "
                           "SELECT n + 1 FROM r) SELECT n % 20 AS zoom_level, 0 AS tile_column, "
                           "0 AS tile_row, x'00' AS tile_data FROM r",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return path;
}

AppConfig mbtilesConfig(const std::string& path) {
    AppConfig c;
    c.map.source = MapConfig::Source::mbtiles;
    c.map.mbtilesFile = path;
    return c;
}

TEST(MapSource, AnMbtilesFileOpensOnTheMapsThreadAndItsFaultIsLoggedInAPoll) {
    TempDir dir;
    const std::string path = endlessFile(dir);
    EventLog events;
    HeadlessLog log(events);
    SpngDecoder decoder;
    ScriptedHttp http(events, decoder);
    CacheFolder cache("", 1 << 20, false);
    MapSource source = makeMapSource(
        mbtilesConfig(path), cache, http, decoder, log, [] { return 0.0; }, true);
    // Made at once: the open is under way on the map's thread, and says nothing here.
    EXPECT_TRUE(events.logLines().empty());
    const std::string line = "map.mbtiles_file " + path +
                             " cannot serve: reading it took longer than 2 s; the map shows no "
                             "tiles";
    for (int i = 0; i < 3000 && events.logLines().empty(); ++i) {
        source.pictures->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(events.logLines(), std::vector<std::string>{line});
}

TEST(MapSource, TheRunnerFinishesAScriptWithAFileThatNeverOpens) {
    TempDir dir;
    HeadlessOptions options = defaultSceneOptions();
    options.config.map = mbtilesConfig(endlessFile(dir)).map;
    PlayedScript p = playScript(
        "location-status running\nlocation 42.5 12.5\nframe 10\nprint MapArea\n", options);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has("log: map.mbtiles_file " + options.config.map.mbtilesFile +
                      " cannot serve: reading it took longer than 2 s; the map shows no tiles"));
    EXPECT_EQ(p.matching("print MapArea").size(), 1u);
}

}  // namespace
}  // namespace cruscotto
